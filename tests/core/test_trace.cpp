/*
 * Tests the trace file and its header, path splitting and deriving, the offer to open a file with
 * its associated program, and text writers that replace a file atomically or report write
 * failures. The trace is written to memory with Ouvre_Memoire or to a real file, and lignes()
 * reads back what the memory trace holds. A fictive platform records messages, answers and
 * launches, so each check reads what would have been shown or run. Panne_Disque is a global hook
 * that injects an errno into disk operations; the test that sets it puts it back to nullptr, or
 * later writes in the run would keep failing.
 */
#include <gtest/gtest.h>

#include "core/Chemins.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Texte.h"
#include "core/Trace.h"
#include "tests/core/Dossier_Temporaire.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"

namespace arbrelio {
namespace {

// Widths are in characters, not bytes: "Prénom" (seven bytes) is padded with 19 spaces like any
// six-letter label, so 5 + 6 + 19 = 30 before the tab. The source column is also 30 characters.
// Prénom gives 6 + 23 dots + "7". A 30-character title with rank 12 is cut to 25 characters, then
// "...", then "12". An unmapped field gets "[non défini]" and no rank.
TEST(Trace, LignesDeCorrespondance) {
  Etat etat;
  etat.Correspondance[champ::Prenom] = 7;
  etat.Titre_Source[champ::Prenom] = std::string("Prénom"sv);
  etat.Correspondance[champ::Nom] = 12;
  etat.Titre_Source[champ::Nom] = "Un titre de trente caracteres!";
  EXPECT_EQ(Ligne_Correspondance(etat, champ::Prenom), "     " + std::string("Prénom"sv) + std::string(19, ' ') + "\t" +
                                                           std::string("Prénom"sv) + std::string(19, '.') + "....7");
  EXPECT_EQ(Ligne_Correspondance(etat, champ::Nom),
            "     Nom" + std::string(22, ' ') + "\tUn titre de trente caract...12");
  EXPECT_EQ(Ligne_Correspondance(etat, champ::Sexe),
            "     Sexe" + std::string(21, ' ') + "\t" + std::string("[non défini]"sv));
}

TEST(Trace, EnteteComplete) {
  Etat etat;
  test::Plateforme_Fictive plateforme;
  etat.Chemin_Source = "/g/famille.csv";
  etat.Chemin_Gedcom = "/d/famille.ged";
  etat.Chemin_Liens = "/g/famille_Liens_AR.txt";
  etat.Code_Caracteres = 2;
  etat.Ville_Majuscules = false;
  Fichier_Trace trace;
  trace.Ouvre_Memoire();
  Ecrit_Entete_Trace(etat, trace, plateforme);
  const auto& l = trace.lignes();
  // This total fixes every index used below; a line added to or taken from the header moves them
  // all.
  ASSERT_EQ(l.size(), 5u + 3 + 3 + 3 + 3 + 3 + 1 + 65);
  EXPECT_EQ(std::string(l[0]), "Arbrelio 2.0.3 - Création d'un fichier GedCom");
  // The underline counts characters, so the two-byte é of "Création" gets one dash.
  EXPECT_EQ(l[1], std::string(Nb_Caracteres(l[0]), '-'));
  EXPECT_EQ(l[2], "Date");
  EXPECT_EQ(l[3], "----");
  EXPECT_EQ(l[4], "05/03/2025 14:07:09");
  EXPECT_EQ(l[5], "--------");
  EXPECT_EQ(l[6], "Fichiers");
  EXPECT_EQ(l[8], "- Source :  /g/famille.csv");
  EXPECT_EQ(l[9], "- GedCom :  /d/famille.ged");
  EXPECT_EQ(l[10], "- Liens :   /g/famille_Liens_AR.txt");
  EXPECT_EQ(std::string(l[12]), "Préférences");
  // A section title is preceded by dashes as long as the title in characters: eight for "Fichiers"
  // (l[5]), eleven for "Préférences".
  EXPECT_EQ(l[11], std::string(11, '-'));
  EXPECT_EQ(std::string(l[14]), "- Sélection code :                 ANSEL");
  EXPECT_EQ(l[15], "- Nom patronymique en majuscules : Oui");
  EXPECT_EQ(l[16], "- Nom des villes en majuscules :   Non");
  // Ecrit_Entete_Trace stores the name of the chosen coding in the state as well as printing it.
  EXPECT_EQ(etat.Codage_Gedcom, "ANSEL");
  EXPECT_EQ(l[18], "Correspondances");
  EXPECT_EQ(l[20], "     Champs \"Arbrelio\"        \tChamps \"Source\"          Rang \"Source\"");
  // Byte 30 in both the heading and the first mapping line keeps the two columns aligned.
  EXPECT_EQ(l[20].find('\t'), 30u);
  EXPECT_EQ(l[21].find('\t'), 30u);
  EXPECT_TRUE(plateforme.messages.empty());
}

// Codes 1 to 5 each name a coding; any other code, including 0 and negatives, falls back to ANSI
// with exactly one warning.
TEST(Trace, CodageDeChaqueChoixEtHorsListe) {
  const struct {
    std::int16_t code;
    const char* codage;
    bool avertit;
  } cas[] = {{1, "ANSI", false},  {2, "ANSEL", false}, {3, "IBMPC", false}, {4, "MACINTOSH", false},
             {5, "UTF-8", false}, {0, "ANSI", true},   {6, "ANSI", true},   {-1, "ANSI", true}};
  for (const auto& c : cas) {
    Etat etat;
    test::Plateforme_Fictive plateforme;
    etat.Code_Caracteres = c.code;
    Fichier_Trace trace;
    trace.Ouvre_Memoire();
    Ecrit_Entete_Trace(etat, trace, plateforme);
    EXPECT_EQ(etat.Codage_Gedcom, c.codage) << c.code;
    EXPECT_EQ(std::string(trace.lignes()[14]), std::string("- Sélection code :                 ") + c.codage);
    // The stored code stays: the next import warns again.
    EXPECT_EQ(etat.Code_Caracteres, c.code);
    ASSERT_EQ(plateforme.messages.size(), c.avertit ? 1u : 0u) << c.code;
    if (c.avertit) {
      EXPECT_EQ(std::string(plateforme.messages[0].texte), "Choix du codage des caractères non proposé.");
      EXPECT_EQ(plateforme.messages[0].icone, Icone::Avertissement);
    }
  }
}

// Two traces opened on the same path in turn: the second replaces the first rather than appending.
// Lines end in CRLF, and Titre_Trace frames its text with dashes as long as the text (six for
// "second").
TEST(Trace, FichierEnCrlfEtRemplace) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "t_Trace_AR.txt";
  for (const char* contenu : {"premier", "second"}) {
    Fichier_Trace trace;
    trace.Ouvre(chemin);
    trace.Titre_Trace(contenu);
    trace.Ferme();
  }
  EXPECT_EQ(test::Lit_Fichier(chemin), "------\r\nsecond\r\n------\r\n");
}

// The split is at the last '/': "/x.ged" gives an empty folder. A name without '/' leaves the
// folder as it was and empties the file name. An empty path also leaves the folder as it was.
TEST(Chemins, DecoupeChemin) {
  std::string dossier = "avant", fichier = "avant";
  Decoupe_Chemin("/home/g/famille_Trace_AR.txt", dossier, fichier);
  EXPECT_EQ(dossier, "/home/g");
  EXPECT_EQ(fichier, "famille_Trace_AR.txt");
  Decoupe_Chemin("/x.ged", dossier, fichier);
  EXPECT_EQ(dossier, "");
  EXPECT_EQ(fichier, "x.ged");
  dossier = "garde";
  Decoupe_Chemin("sansdossier.txt", dossier, fichier);
  EXPECT_EQ(dossier, "garde");
  EXPECT_EQ(fichier, "");
  Decoupe_Chemin("", dossier, fichier);
  EXPECT_EQ(dossier, "garde");
}

// Only the extension of the file name is replaced. A name that starts with a dot, such as
// ".arbre", keeps that dot, and the suffix is appended.
TEST(Chemins, Derives) {
  EXPECT_EQ(Chemin_Derive("/g/famille.csv", "_Liens_AR.txt"), "/g/famille_Liens_AR.txt");
  EXPECT_EQ(Chemin_Derive("/g/famille.TXT", ".ged"), "/g/famille.ged");
  EXPECT_EQ(Chemin_Derive("/g/Généalogé.txt", "_Trace_AR.txt"), "/g/Généalogé_Trace_AR.txt");
  EXPECT_EQ(Chemin_Derive("/g/arbre.é12", ".ged"), "/g/arbre.ged");
  // Any extension, or none: the name stays in its own folder.
  EXPECT_EQ(Chemin_Derive("/g/sous/abc", "_Liens_AR.txt"), "/g/sous/abc_Liens_AR.txt");
  EXPECT_EQ(Chemin_Derive("/g/a.b", ".ged"), "/g/a.ged");
  EXPECT_EQ(Chemin_Derive("/g/arbre.xlsx", "_Trace_AR.txt"), "/g/arbre_Trace_AR.txt");
  EXPECT_EQ(Chemin_Derive("/g/.arbre", ".ged"), "/g/.arbre.ged");
  EXPECT_EQ(Chemin_Derive("famille.csv", ".ged"), "famille.ged");
}

// The path reaches the launch as one argument, unchanged, so its spaces, semicolon and $( ) stay
// inside it. The question quotes the file's label and then the path on its own line.
TEST(Visualise, QuestionProgrammeEtArgumentUnique) {
  test::Plateforme_Fictive p;
  p.reponses = {Reponse::Oui};
  p.programme_associe = "/usr/bin/editeur";
  Visualise_Fichier(p, "/g/mon fichier; $(rm -rf x)_Trace_AR.txt", "Log");
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].texte,
            "Voulez-vous visualiser le fichier \"Log\" : \n/g/mon fichier; $(rm -rf x)_Trace_AR.txt");
  EXPECT_EQ(p.messages[0].boutons, Boutons::Oui_Non);
  ASSERT_EQ(p.lances.size(), 1u);
  EXPECT_EQ(p.lances[0].first, "/usr/bin/editeur");
  EXPECT_EQ(p.lances[0].second, "/g/mon fichier; $(rm -rf x)_Trace_AR.txt");
}

// Answering No makes no launch, and the question is the only message. With no associated program,
// a warning follows the question. A launch returning pid 0 gives an error naming the program.
TEST(Visualise, NonAucunProgrammeEtEchec) {
  test::Plateforme_Fictive non;
  non.reponses = {Reponse::Non};
  non.programme_associe = "/usr/bin/editeur";
  Visualise_Fichier(non, "/g/t.txt", "Log");
  EXPECT_TRUE(non.lances.empty());
  EXPECT_EQ(non.messages.size(), 1u);

  test::Plateforme_Fictive aucun;
  aucun.reponses = {Reponse::Oui};
  Visualise_Fichier(aucun, "/g/t.txt", "Log");
  ASSERT_EQ(aucun.messages.size(), 2u);
  EXPECT_EQ(aucun.messages[1].texte, "Aucun programme ne permet d'ouvrir le fichier : \n/g/t.txt");
  EXPECT_EQ(aucun.messages[1].icone, Icone::Avertissement);

  test::Plateforme_Fictive echec;
  echec.reponses = {Reponse::Oui};
  echec.programme_associe = "/usr/bin/editeur";
  echec.pid = 0;
  Visualise_Fichier(echec, "/g/t.txt", "Log");
  ASSERT_EQ(echec.messages.size(), 2u);
  EXPECT_EQ(std::string(echec.messages[1].texte),
            "L'application \"/usr/bin/editeur\" n'a pas été correctement exécutée");
  EXPECT_EQ(echec.messages[1].icone, Icone::Erreur);
}

// A writer opened with Ouvre_Remplacement and dropped without Valide leaves the previous content
// in place. No stray temporary file is left: the folder holds one entry.
TEST(Fichiers, RemplacementAtomique) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "f.ged";
  {
    Ecrivain_Texte e;
    e.Ouvre_Remplacement(chemin);
    e.Ecrit_Ligne("bon");
    e.Valide();
  }
  {
    Ecrivain_Texte e;
    e.Ouvre_Remplacement(chemin);
    e.Ecrit_Ligne("moitie");
    // dropped without Valide: a failure in the middle of the writing
  }
  EXPECT_EQ(Lit_Lignes(chemin, 10), std::vector<std::string>{"bon"});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.chemin()), {}), 1);
}

// A full disk is reported when the buffer goes out, at the latest when the
// file is closed; a device such as /dev/full is not even opened for writing.
TEST(Fichiers, DisquePleinSignale) {
  // Every write operation fails with ENOSPC. Roughly four megabytes of lines are written, more
  // than a buffer can hold, so the failure must surface during writing or at the latest on Ferme.
  test::Dossier_Temporaire d;
  Panne_Disque = [](Operation_Disque operation, const std::filesystem::path&) {
    return operation == Operation_Disque::Ecriture ? ENOSPC : 0;
  };
  Ecrivain_Texte e;
  e.Ouvre(d.chemin() / "plein.txt");
  EXPECT_THROW(
      {
        for (int i = 0; i < 100000; ++i) e.Ecrit_Ligne("0123456789012345678901234567890123456789");
        e.Ferme();
      },
      Erreur);
  // A block written as it is, without the buffer, is reported as well.
  {
    // Static, so the capture-less lambda can count through it; it is reset before the hook is
    // installed.
    static int ecritures;
    ecritures = 0;
    Panne_Disque = [](Operation_Disque operation, const std::filesystem::path&) {
      // Only the third disk write fails. The count ending at exactly 3 pins how many writes the
      // calls before the failing one make.
      return operation == Operation_Disque::Ecriture && ++ecritures == 3 ? ENOSPC : 0;
    };
    const auto chemin = d.chemin() / "blocs.txt";
    Ecrivain_Texte b;
    b.Ouvre(chemin);
    const std::string bloc(1 << 20, 'b');
    b.Ecrit(bloc);
    b.Ecrit("petit");
    b.Ecrit(bloc);  // after buffered bytes: through the buffer
    EXPECT_THROW(b.Ecrit(bloc), Erreur);
    EXPECT_EQ(ecritures, 3);
  }
  // Put back so that no later test inherits the injected failure.
  Panne_Disque = nullptr;
  // Guarded because the device exists only on some systems.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_THROW(e.Ouvre("/dev/full"), Erreur);
  }
}

}  // namespace
}  // namespace arbrelio
