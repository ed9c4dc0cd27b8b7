#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Texte.h"
#include "gedcom/Ansel.h"
#include "import/Import.h"
#include "mapping/Modele_Champs.h"
#include "tests/core/Dossier_Temporaire.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"
#include "tests/core/Verif_Gedcom.h"

using arbrelio::test::Ecrit_Fichier;
using arbrelio::test::Lit_Fichier;

namespace arbrelio {
namespace {

class Import : public ::testing::Test {
 protected:
  test::Dossier_Temporaire dossier;
  Etat etat;
  test::Plateforme_Fictive plateforme{&etat};

  void SetUp() override {
    etat.Dossier_Gedcom = dossier.chemin() / "ged";
    std::filesystem::create_directories(etat.Dossier_Gedcom);
    // The mapping dialog: assign by identical names, then apply.
    plateforme.correspondance = [this](Etat& e) {
      Modele_Champs m;
      if (!m.Charge(e, plateforme)) return;
      m.Synchroniser(plateforme);
      m.Appliquer(e);
    };
  }
  std::filesystem::path Source(const std::string& nom, const std::string& contenu) {
    const auto chemin = dossier.chemin() / nom;
    Ecrit_Fichier(chemin, contenu);
    plateforme.choix_source = [chemin](Etat& e) { e.Chemin_Source = chemin; };
    return chemin;
  }
  std::vector<std::string> Textes() const { return plateforme.textes(); }
};

const char* Famille =
    "No_Individu;Nom;Prénom;Sexe;Date naissance;No_Père;No_Mère\r\n"
    "1;Dupont;Pierre;M;1880;2;3\r\n"
    "2;Dupont;Louis;M;1850;0;0\r\n"
    "3;Martin;Marie;F;1855;0;0\r\n";

TEST_F(Import, CheminsSeparateurEtFichiersProduits) {
  const auto source = Source("famille.csv", Utf8_Vers_Cp1252(Famille).texte);
  plateforme.reponses = {Reponse::Non};  // do not open the trace
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
  EXPECT_EQ(etat.Separateur, ';');
  EXPECT_EQ(etat.Chemin_Liens, dossier.chemin() / "famille_Liens_AR.txt");
  EXPECT_EQ(etat.Chemin_Trace, dossier.chemin() / "famille_Trace_AR.txt");
  EXPECT_EQ(etat.Chemin_Gedcom, dossier.chemin() / "ged" / "famille.ged");
  EXPECT_EQ(etat.NbIndividus, 3);
  EXPECT_EQ(etat.NbUnions, 1);
  EXPECT_TRUE(test::Verifie_Gedcom(Lit_Fichier(etat.Chemin_Gedcom)).empty());
  const std::string trace = Lit_Fichier(etat.Chemin_Trace);
  EXPECT_NE(trace.find("\r\nLecture\r\n-------\r\nNombre de lignes : 3\r\n"), std::string::npos);
  EXPECT_NE(trace.find("Nombre d'individus : 3\r\nNombre d'unions : 1\r\n"), std::string::npos);
  EXPECT_EQ(plateforme.panneaux["nbIndividu"], "3 individus");
  EXPECT_EQ(plateforme.panneaux["nbUnion"], "1 unions");
  EXPECT_TRUE(plateforme.navigateur_visible);
  EXPECT_FALSE(plateforme.annuler_visible);
  EXPECT_FALSE(plateforme.sablier_ouvert);
  EXPECT_EQ(plateforme.journal.back(), "navigateur D");
}

// Derived files come from the source's own name in its own folder, whatever
// its extension; the GEDCOM file goes to the GEDCOM folder.
TEST_F(Import, FichiersDerivesACoteDeLaSource) {
  struct Cas {
    const char* source;  // under the test folder
    const char* liens;
    const char* trace;
    const char* gedcom;  // under ged/
  };
  const Cas cas[] = {
      {"sous/abc", "sous/abc_Liens_AR.txt", "sous/abc_Trace_AR.txt", "abc.ged"},
      {"sous/a.b", "sous/a_Liens_AR.txt", "sous/a_Trace_AR.txt", "a.ged"},
      {"sous/arbre.xlsx.txt", "sous/arbre.xlsx_Liens_AR.txt", "sous/arbre.xlsx_Trace_AR.txt", "arbre.xlsx.ged"},
      {"sous/famille.csv", "sous/famille_Liens_AR.txt", "sous/famille_Trace_AR.txt", "famille.ged"},
  };
  std::filesystem::create_directories(dossier.chemin() / "sous");
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.source);
    const bool csv = std::string_view(c.source).ends_with(".csv");
    Source(c.source, csv ? "Nom;Prénom\r\nDupont;Pierre\r\n" : "Nom\tPrénom\r\nDupont\tPierre\r\n");
    plateforme.reponses = {Reponse::Non};
    plateforme.messages.clear();
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee) << ::testing::PrintToString(Textes());
    EXPECT_EQ(etat.Chemin_Liens, dossier.chemin() / c.liens);
    EXPECT_EQ(etat.Chemin_Trace, dossier.chemin() / c.trace);
    EXPECT_EQ(etat.Chemin_Gedcom, dossier.chemin() / "ged" / c.gedcom);
    EXPECT_TRUE(std::filesystem::is_regular_file(etat.Chemin_Liens));
    EXPECT_TRUE(std::filesystem::is_regular_file(etat.Chemin_Trace));
    EXPECT_TRUE(std::filesystem::is_regular_file(etat.Chemin_Gedcom));
  }
  // Nothing strayed into the parent folder or got an empty name.
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "ged" / ".ged"));
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "sou_Liens_AR.txt"));
}

TEST_F(Import, SuffixeInconnuAvertiPuisTabulations) {
  Source("famille.dat", "Nom\tPrénom\nA\tB\n");
  plateforme.reponses = {Reponse::Non};
  Lance_Import(etat, plateforme);
  ASSERT_FALSE(plateforme.messages.empty());
  EXPECT_EQ(Textes()[0],
            "Le fichier " + (dossier.chemin() / "famille.dat").string() +
                " a un suffixe : dat non connu, il sera traité comme un fichier texte avec des tabulations.");
  EXPECT_EQ(etat.Separateur, '\t');
  EXPECT_EQ(etat.Chemin_Trace, dossier.chemin() / "famille_Trace_AR.txt");
}

TEST_F(Import, MajusculesDuSuffixeSansAvertissement) {
  Source("famille.TXT", "Nom\nA\n");
  plateforme.reponses = {Reponse::Non};
  Lance_Import(etat, plateforme);
  EXPECT_EQ(etat.Separateur, '\t');
  for (const auto& t : Textes()) EXPECT_EQ(t.find("suffixe"), std::string::npos);
}

TEST_F(Import, ArretsSilencieux) {
  // No source chosen.
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Sans_Source);
  EXPECT_FALSE(plateforme.navigateur_visible);
  EXPECT_EQ(etat.Individus.capacite(), 0);
  EXPECT_TRUE(plateforme.messages.empty());
  // Mapping dialog closed without Appliquer: no trace created.
  Source("famille.txt", "Nom\nA\n");
  plateforme.correspondance = [](Etat&) {};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Sans_Affectation);
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "famille_Trace_AR.txt"));
  EXPECT_FALSE(plateforme.annuler_visible);
}

TEST_F(Import, UnImportArreteAvantLaLectureLaissePrecedentAffiche) {
  Source("famille.csv", Utf8_Vers_Cp1252(Famille).texte);
  plateforme.reponses = {Reponse::Non};
  ASSERT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
  const auto precedent = [this] {
    EXPECT_TRUE(plateforme.navigateur_visible);
    EXPECT_EQ(etat.NbIndividus, 3);
    EXPECT_EQ(etat.NbUnions, 1);
    EXPECT_EQ(etat.Individus.texte(2, champ::Prenom), "Louis");
    EXPECT_EQ(plateforme.panneaux["nbIndividu"], "3 individus");
  };
  // The chooser cancelled, the mapping dialog closed, a source that is
  // missing once chosen: the previous import stays, browser and counts.
  const auto choix = plateforme.choix_source;
  plateforme.choix_source = [](Etat&) {};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Sans_Source);
  precedent();
  plateforme.choix_source = choix;
  const auto correspondance = plateforme.correspondance;
  plateforme.correspondance = [](Etat&) {};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Sans_Affectation);
  precedent();
  plateforme.correspondance = correspondance;
  plateforme.choix_source = [this](Etat& e) { e.Chemin_Source = dossier.chemin() / "absente.csv"; };
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  precedent();
  EXPECT_FALSE(plateforme.sablier_ouvert);
  EXPECT_FALSE(plateforme.annuler_visible);

  // Once the reading starts, the browser goes before the tables.
  std::string s = "Nom\n";
  for (int i = 0; i < 10; ++i) s += "N\n";
  Source("autre.txt", s);
  plateforme.tours = 0;
  plateforme.abandon_au_tour = 4;
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Abandon);
  EXPECT_FALSE(plateforme.navigateur_visible);
  EXPECT_EQ(plateforme.panneaux["nbIndividu"], "");
}

TEST_F(Import, AbandonPendantLaLecture) {
  std::string s = "Nom\n";
  for (int i = 0; i < 10; ++i) s += "N\n";
  Source("famille.txt", s);
  plateforme.abandon_au_tour = 4;
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Abandon);
  const std::string trace = Lit_Fichier(etat.Chemin_Trace);
  EXPECT_TRUE(trace.ends_with("Nombre de lignes : 4\r\n"));
  EXPECT_FALSE(std::filesystem::exists(etat.Chemin_Gedcom));
  EXPECT_FALSE(plateforme.navigateur_visible);
  EXPECT_FALSE(plateforme.sablier_ouvert);
}

TEST_F(Import, AbandonPendantLesLiens) {
  Source("famille.csv", Utf8_Vers_Cp1252(Famille).texte);
  plateforme.abandon_au_tour = 3 + 1;  // three lines read, then the first individual linked
  plateforme.reponses = {Reponse::Non};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Abandon);
  const std::string trace = Lit_Fichier(etat.Chemin_Trace);
  EXPECT_TRUE(
      trace.ends_with("Liens des parents\r\n-----------------\r\n"
                      "Abandon de l'import pendant le traitement des unions...\r\n"));
  EXPECT_FALSE(std::filesystem::exists(etat.Chemin_Gedcom));
  EXPECT_TRUE(plateforme.navigateur_visible);  // the trace is offered and the browser shown
  EXPECT_EQ(plateforme.messages.back().boutons, Boutons::Oui_Non);
}

TEST_F(Import, AbandonPendantLEcritureGardeLesComptes) {
  Source("famille.csv", Utf8_Vers_Cp1252(Famille).texte);
  plateforme.abandon_au_tour = 3 + 3 + 1;  // during the individuals of the GEDCOM file
  plateforme.reponses = {Reponse::Non};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Abandon);
  const std::string ged = Lit_Fichier(etat.Chemin_Gedcom);
  // Complete and well formed, but the families are not written after a
  // cancel: the only dangling pointers left are those to @F1@.
  for (const auto& probleme : test::Verifie_Gedcom(ged))
    EXPECT_NE(probleme.find("le pointeur @F1@ ne nomme aucun"), std::string::npos) << probleme;
  EXPECT_TRUE(ged.ends_with("0 TRLR\r\n"));
  EXPECT_EQ(ged.find("FAM\r\n"), std::string::npos);
  EXPECT_TRUE(Lit_Fichier(etat.Chemin_Trace).ends_with("Nombre d'individus : 3\r\nNombre d'unions : 1\r\n"));
}

TEST_F(Import, ErreurRapporteeFichiersFermesEtNouvelImportPossible) {
  Source("famille.csv", Utf8_Vers_Cp1252(Famille).texte);
  // The GEDCOM folder does not exist: the writing fails.
  etat.Dossier_Gedcom = dossier.chemin() / "absent";
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  const auto& m = plateforme.messages.back();
  EXPECT_EQ(m.icone, Icone::Erreur);
  EXPECT_TRUE(m.texte.starts_with("Erreur n°"));
  EXPECT_NE(m.texte.find("famille.ged"), std::string::npos);
  EXPECT_TRUE(m.texte.ends_with("\nAttention, ce traitement va être abandonné !"));
  EXPECT_FALSE(plateforme.annuler_visible);
  EXPECT_FALSE(plateforme.sablier_ouvert);
  EXPECT_FALSE(plateforme.navigateur_visible);
  EXPECT_FALSE(etat.Trace.ouvert());
  // Right after, the same import works.
  etat.Dossier_Gedcom = dossier.chemin() / "ged";
  plateforme.reponses = {Reponse::Non};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
}

TEST_F(Import, MappingIllisibleArreteLImport) {
  Source("famille.txt", "Nom\nA\n");
  Ecrit_Fichier(dossier.chemin() / "famille_Liens_AR.txt", "juste une ligne\r\n");
  plateforme.correspondance = [this](Etat& e) {
    Modele_Champs m;
    if (m.Charge(e, plateforme)) m.Appliquer(e);
  };
  // One line of one label: the warning, and nothing restored.
  plateforme.reponses = {Reponse::Non};
  Lance_Import(etat, plateforme);
  EXPECT_NE(Textes()[0].find("est différente de la fois précédente"), std::string::npos);
  // 65 labels but no second line: a failure naming the mapping file.
  std::string labels = "a";
  for (int i = 2; i <= 65; ++i) labels += ";a";
  Ecrit_Fichier(dossier.chemin() / "famille_Liens_AR.txt", labels + "\r\n");
  plateforme.messages.clear();
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  EXPECT_NE(plateforme.messages.back().texte.find("famille_Liens_AR.txt"), std::string::npos);
}

// A source with its title line only cannot be mapped: the dialog needs a
// second line to show, and says so.
TEST_F(Import, SourceSansDonneesSignalee) {
  Source("vide.txt", "Nom\tPrénom\r\n");
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  EXPECT_NE(plateforme.messages.back().texte.find("vide.txt"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "vide_Trace_AR.txt"));
}

// An applied mapping on a table that stays empty goes through every phase:
// an empty GEDCOM file (header, submitter, trailer) and a browser opened on
// no initial. A source field mapped has no column to look at.
TEST_F(Import, TableVideTraverseToutesLesPhases) {
  Source("vide.txt", "Nom\tPrénom\r\n");
  plateforme.correspondance = [](Etat& e) {
    e.Correspondance[champ::Nom] = 1;
    e.Correspondance[champ::Source_Naissance] = 2;
    e.Affectation_Appliquee = true;
  };
  plateforme.reponses = {Reponse::Non};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
  EXPECT_EQ(etat.NbIndividus, 0);
  const std::string ged = Lit_Fichier(etat.Chemin_Gedcom);
  EXPECT_TRUE(test::Verifie_Gedcom(ged).empty());
  EXPECT_EQ(ged.find("INDI"), std::string::npos);
  EXPECT_EQ(plateforme.journal.back(), "navigateur ");
}

// The rows' dates are looked at lot by lot, on other threads than linking:
// over several lots, each unreadable date is counted once, in its field,
// the first ones by their line; empty names and the unions' dates too.
TEST_F(Import, VerificationSurPlusieursLotsDeDates) {
  constexpr int Lignes = 3000;
  std::string source = "No_Individu;Nom;Prénom;Sexe;Date naissance;Date décès;No_Père;No_Mère;Date union\r\n";
  std::int64_t naissances = 0, deces = 0, noms = 0, unions = 0;
  std::vector<std::int64_t> premieres_naissances;
  for (int i = 1; i <= Lignes; ++i) {
    const bool naissance = i % 7 == 3, mort = i % 500 == 0, sans_nom = i % 1000 == 1;
    // Each row from the 11th is the child of rows 1 and 2, then of rows 3
    // and 4...: a union for each pair, its date unreadable one time in three.
    const int couple = i > 10 ? (i - 11) % 5 : -1;
    source += std::to_string(i) + ";" + (sans_nom ? "" : "Dupont") + ";Jean;M;" +
              (naissance ? "vers la Saint-Jean" : "12/03/1880") + ";" + (mort ? "jamais" : "1950") + ";" +
              (couple >= 0 ? std::to_string(2 * couple + 1) + ";" + std::to_string(2 * couple + 2) : "0;0") + ";" +
              (couple >= 0 ? (couple % 3 == 0 ? "à la Noël" : "1905") : "") + "\r\n";
    naissances += naissance;
    deces += mort;
    noms += sans_nom;
    if (naissance && premieres_naissances.size() < Bilan_Verification::Premiers_Max)
      premieres_naissances.push_back(i + 1);
  }
  // A union takes the dates of the row that made it: the first child of each couple.
  for (int couple = 0; couple < 5; ++couple) unions += couple % 3 == 0;
  Source("famille.csv", source);
  Bilan_Verification bilan;
  ASSERT_EQ(Lance_Verification(etat, plateforme, bilan), Fin_Import::Terminee);
  EXPECT_EQ(bilan.lignes, Lignes);
  const auto genre = [&](const std::string& nom) -> const Bilan_Verification::Genre* {
    for (const auto& g : bilan.genres)
      if (g.nom == nom) return &g;
    return nullptr;
  };
  const auto* n = genre("Dates illisibles (Date naissance)");
  const auto* d = genre("Dates illisibles (Date décès)");
  const auto* v = genre("Noms vides");
  const auto* u = genre("Dates illisibles (Date union)");
  ASSERT_TRUE(n && d && v && u) << Texte_Bilan(bilan);
  EXPECT_EQ(n->nombre, naissances);
  EXPECT_EQ(n->numeros, premieres_naissances);
  EXPECT_EQ(n->premiers[0], "ligne 4 : \"vers la Saint-Jean\"");
  EXPECT_EQ(d->nombre, deces);
  EXPECT_EQ(d->numeros.front(), 501);
  EXPECT_EQ(v->nombre, noms);
  EXPECT_EQ(v->numeros.back(), 2002);
  EXPECT_EQ(u->nombre, unions);
  EXPECT_EQ(u->premiers[0], "union n°1 : \"à la Noël\"");
}

// The check's limits on families: a 21st union of one individual is still
// made but left off his own list, and counted by the check, whoever he
// is; a 21st child of a couple stops the check as it stops an import. At
// 20 of either, nothing.
TEST_F(Import, VerificationDesLimitesDeFamille) {
  struct Cas {
    const char* nom;
    int conjoints;  // spouses of individual 1 (pere: he is the father, else the mother)
    bool pere;
    int enfants_du_premier;  // children of individual 1 and his first spouse
    const char* genre;       // the kind expected, none when null
    const char* premier;
    std::int64_t numero;
    bool complet;
  };
  const Cas cas[] = {
      {"20 unions", 20, true, 1, nullptr, nullptr, 0, true},
      {"21 unions d'un père", 21, true, 1, "Plus de 20 unions pour un individu",
       "ligne 2 : Jean DUPONT, 21 unions, les 1 dernière(s) absente(s) de sa fiche", 2, true},
      {"23 unions d'une mère", 23, false, 1, "Plus de 20 unions pour un individu",
       "ligne 2 : Jeanne DUPONT, 23 unions, les 3 dernière(s) absente(s) de sa fiche", 2, true},
      {"20 enfants", 1, true, 20, nullptr, nullptr, 0, true},
      {"21 enfants", 1, true, 21, "Plus de 20 enfants pour un couple (vérification arrêtée)",
       "Le nombre d'enfants de Jean DUPONT et de Marie MARTIN1 est supérieur à 20.", 0, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Individual 1, his spouses 2.., then one child per union and the
    // first couple's other children.
    std::string source = "No_Individu;Nom;Prénom;Sexe;No_Père;No_Mère\r\n";
    source += std::string("1;Dupont;") + (c.pere ? "Jean;M" : "Jeanne;F") + ";0;0\r\n";
    for (int k = 0; k < c.conjoints; ++k)
      source += std::to_string(2 + k) + ";Martin" + std::to_string(k + 1) + ";" + (c.pere ? "Marie;F" : "Paul;M") +
                ";0;0\r\n";
    int n = 2 + c.conjoints;
    const auto enfant = [&](int conjoint) {
      const std::string a = "1", b = std::to_string(conjoint);
      source += std::to_string(n++) + ";Enfant;Luc;M;" + (c.pere ? a + ";" + b : b + ";" + a) + "\r\n";
    };
    for (int k = 0; k < c.conjoints; ++k) enfant(2 + k);
    for (int k = 1; k < c.enfants_du_premier; ++k) enfant(2);
    Source("famille.csv", source);
    Bilan_Verification bilan;
    ASSERT_EQ(Lance_Verification(etat, plateforme, bilan), Fin_Import::Terminee);
    EXPECT_EQ(bilan.complet, c.complet);
    const auto g = std::find_if(bilan.genres.begin(), bilan.genres.end(),
                                [](const auto& x) { return x.nom.starts_with("Plus de 20"); });
    if (c.genre == nullptr) {
      EXPECT_EQ(g, bilan.genres.end()) << Texte_Bilan(bilan);
      continue;
    }
    ASSERT_NE(g, bilan.genres.end()) << Texte_Bilan(bilan);
    EXPECT_EQ(g->nom, c.genre);
    EXPECT_EQ(g->nombre, 1);
    ASSERT_EQ(g->premiers.size(), 1u);
    EXPECT_EQ(g->premiers[0], c.premier);
    EXPECT_EQ(g->numeros[0], c.numero);
  }
  // Nothing written.
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "famille_Trace_AR.txt"));
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "famille_Liens_AR.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(etat.Dossier_Gedcom));
}

}  // namespace
}  // namespace arbrelio

namespace arbrelio {
namespace {

// The expected GEDCOM files of the whole-import cases are themselves checked
// by the independent reader.
TEST(CasAttendus, GedcomBienFormes) {
  int vus = 0;
  for (const auto& cas : std::filesystem::directory_iterator(std::filesystem::path(ARBRELIO_TEST_DATA) / "cas")) {
    const auto ged = cas.path() / "attendu.ged";
    if (!std::filesystem::exists(ged)) continue;
    ++vus;
    // The working folder's path stands as @TRAVAIL@ in the expected files.
    std::string contenu = Lit_Fichier(ged);
    for (std::size_t p; (p = contenu.find("@TRAVAIL@")) != std::string::npos;) contenu.replace(p, 9, "/travail");
    for (const auto& probleme : test::Verifie_Gedcom(contenu)) ADD_FAILURE() << ged << " : " << probleme;
  }
  EXPECT_GE(vus, 3);
}

}  // namespace
}  // namespace arbrelio

namespace arbrelio {
namespace {

// The same genealogy written once with Windows-1252 letters and once with
// letters that Windows-1252 lacks, swapped case for case, gives the same
// UTF-8 GEDCOM and trace, swapped back, and the same ANSEL GEDCOM, decoded:
// upper case, parent search, unions, cuts and widths work for every script.
class Import_Unicode : public Import {
 protected:
  // Windows-1252 letter, then the letter that stands for it.
  static constexpr std::pair<std::string_view, std::string_view> Echanges[] = {
      {"é", "ę"}, {"É", "Ę"}, {"è", "ě"}, {"È", "Ě"}, {"à", "ą"}, {"À", "Ą"}, {"ç", "č"},
      {"Ç", "Č"}, {"ô", "ő"}, {"Ô", "Ő"}, {"ü", "ű"}, {"Ü", "Ű"}, {"œ", "ł"}, {"Œ", "Ł"}};
  static std::string Echange(std::string texte, bool aller) {
    for (const auto& [a, b] : Echanges) {
      const std::string_view de = aller ? a : b, vers = aller ? b : a;
      for (std::size_t p = texte.find(de); p != std::string::npos; p = texte.find(de, p + vers.size()))
        texte.replace(p, de.size(), vers);
    }
    return texte;
  }
  // ANSEL read back for the letters used here: each one's ANSEL bytes.
  static std::string Decode_Ansel(std::string octets) {
    std::vector<std::pair<std::string, std::string>> formes;
    for (const auto& [a, b] : Echanges)
      for (const std::string_view l : {a, b}) formes.emplace_back(Utf8_Vers_Ansel(l).texte, std::string(l));
    for (const auto& [ansel, utf8] : formes)
      for (std::size_t p = octets.find(ansel); p != std::string::npos; p = octets.find(ansel, p + utf8.size()))
        octets.replace(p, ansel.size(), utf8);
    return octets;
  }
  struct Produit {
    std::string gedcom, trace;
  };
  Produit Importe(const std::string& donnees, std::int16_t code) {
    const std::string titres =
        "No_Individu;Nom;Prénom;Sexe;Date naissance;Ville naissance;Note Individu;Nom Père;Prénom Père;Nom "
        "Mère;Prénom Mère\r\n";
    Source("famille.csv", titres + donnees);
    etat.Code_Caracteres = code;
    plateforme.reponses = {Reponse::Non};
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
    return {Lit_Fichier(etat.Chemin_Gedcom), Lit_Fichier(etat.Chemin_Trace)};
  }
};

TEST_F(Import_Unicode, LettresEchangeesDonnentLesMemesFichiers) {
  std::string note;
  for (int i = 0; i < 30; ++i) note += "Née à Besançon, baptisée à Saint-Étienne - ";
  const std::string donnees = "1;Lefèvre;Hélène;F;12/03/1880;Besançon;" + note +
                              ";lefèvre;françois;CŒUR;zoé\r\n"
                              "2;LEFÈVRE;François;M;1850;Orléans;;;;;\r\n"
                              "3;Cœur;Zoé;F;1855;Mâcon;;;;;\r\n"
                              "4;Lefèvre;Jérôme;M;1882;Besançon;Frère d'Hélène;Lefèvre;François;Cœur;Zoé\r\n"
                              "5;Müller;Çécile;F;1884;Cöln;;Lefèvre;Jérôme;Bœuf;Ève\r\n";
  const std::string echangees = Echange(donnees, true);
  ASSERT_NE(echangees, donnees);
  ASSERT_EQ(Echange(echangees, false), donnees);

  const Produit a = Importe(donnees, 5), b = Importe(echangees, 5);
  EXPECT_EQ(std::count(a.trace.begin(), a.trace.end(), '\n'), std::count(b.trace.begin(), b.trace.end(), '\n'));
  // Hélène's parents and Jérôme's are found by name whatever the case;
  // Çécile's are added.
  EXPECT_EQ(etat.NbIndividus, 7);
  EXPECT_EQ(Echange(b.gedcom, false), a.gedcom);
  EXPECT_EQ(Echange(b.trace, false), a.trace);
  ASSERT_TRUE(b.trace.starts_with("\xEF\xBB\xBF"));  // the trace of a UTF-8 GEDCOM is UTF-8
  EXPECT_NE(b.trace.find("LEFĚVRE"), std::string::npos);
  EXPECT_NE(b.gedcom.find("1 NAME Hęlěne /LEFĚVRE/"), std::string::npos);

  const Produit c = Importe(donnees, 2), d = Importe(echangees, 2);
  EXPECT_EQ(Echange(Decode_Ansel(d.gedcom), false), Decode_Ansel(c.gedcom));
  EXPECT_FALSE(c.trace.starts_with("\xEF\xBB\xBF"));  // Windows-1252 otherwise
}

}  // namespace
}  // namespace arbrelio

namespace arbrelio {
namespace {

// The check says the characters the GEDCOM would lose as the import's trace
// says them, the writer's rules included: once a record and field, nothing
// past a cut line, nothing of a row not written ("SP"), a place only with
// its event, the rows added for parents and the sources and unions too.
TEST_F(Import_Unicode, VerificationDitLesCaracteresPerdusCommeLaTrace) {
  const std::string titres =
      "No_Individu;Nom;Prénom;Sexe;Ville naissance;Département naissance;Date naissance;Note Individu;"
      "Source naissance;No_Père;No_Mère;Ville union;Source union;Nom Père;Prénom Père;Profession\r\n";
  const std::string loin = std::string(300, 'x') + "ł";  // past the line's cut
  const std::string donnees =
      "1;Wałęsa;Łucja;F;;;;;Akt ł;0;0;;;;;" + loin +
      "\r\n"
      "2;Wałęsa;Jan;M;Łódź;Łódzkie;1850;ł ł ł;;0;0;;;;;\r\n"
      "3;SP;Иван;M;;;;;;0;0;;;;;\r\n"
      "4;Nowak;Zoé;F;;Śląskie;1852;\u202Eabc;;0;0;;;;;\r\n"  // a department without its town: no place
      "5;Wałęsa;Piotr;M;;;1880;;;2;4;Łowicz;Ślub;;;\r\n"     // a union's place without its date
      "6;Kowalski;Jan;M;;;1890;;;0;0;;;Kowalczyk;Władysław;\r\n";
  Source("famille.csv", titres + donnees);
  for (const std::int16_t code : {1, 2, 5}) {
    SCOPED_TRACE(code);
    etat.Code_Caracteres = code;
    Bilan_Verification bilan;
    ASSERT_EQ(Lance_Verification(etat, plateforme, bilan), Fin_Import::Terminee);
    plateforme.reponses = {Reponse::Non};
    ASSERT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
    std::vector<std::string> manque, omis;
    std::string texte = Lit_Fichier(etat.Chemin_Trace);
    if (!texte.starts_with("\xEF\xBB\xBF")) texte = Cp1252_Vers_Utf8(texte);
    std::istringstream trace(texte);
    for (std::string l; std::getline(trace, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (!l.starts_with("- Caractère ")) continue;
      (l.find(" omis : ") != std::string::npos ? omis : manque).push_back(l);
    }
    // As the trace holds them: in its code, which may lack a character too.
    const auto genre = [&](std::string_view nom) -> std::vector<std::string> {
      for (const auto& g : bilan.genres) {
        if (g.nom != nom) continue;
        std::vector<std::string> v;
        for (const auto& l : g.premiers) v.push_back(code == 5 ? l : Cp1252_Vers_Utf8(Utf8_Vers_Cp1252(l).texte));
        return v;
      }
      return {};
    };
    const auto premiers = [](std::vector<std::string> v) {
      v.resize(std::min(v.size(), Bilan_Verification::Premiers_Max));
      return v;
    };
    ASSERT_EQ(omis.size(), 1u);
    EXPECT_EQ(genre("Caractères de contrôle bidirectionnel omis"), omis);
    EXPECT_EQ(genre("Caractères sans équivalent dans le code du fichier GEDCOM"), premiers(manque));
    std::int64_t nombre = 0;
    for (const auto& g : bilan.genres)
      if (g.nom == "Caractères sans équivalent dans le code du fichier GEDCOM") nombre = g.nombre;
    EXPECT_EQ(nombre, static_cast<std::int64_t>(manque.size()));
    if (code == 1) {
      // Łucja WAŁĘSA: Ł in the first names, Ł and Ę in the surname, ł in
      // her source (not the one past her profession's cut); Jan: Ł and Ę,
      // Łódź's Ł and ź, Łódzkie's Ł, ł once in his note; Piotr: Ł, Ę; the
      // union's place and source; Władysław, added.
      EXPECT_EQ(manque.size(), 15u) << Texte_Bilan(bilan);
      EXPECT_NE(std::find(manque.begin(), manque.end(),
                          "- Caractère « ? » (U+0142) sans équivalent ANSI remplacé par \"?\" : individu n°1, champ "
                          "\"Source naissance\""),
                manque.end());
    }
  }
}

}  // namespace
}  // namespace arbrelio
