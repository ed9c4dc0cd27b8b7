// The rules of the mapping dialog, driven without any window.

#include <gtest/gtest.h>

#include <fstream>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "mapping/Liens.h"
#include "mapping/Modele_Champs.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"

namespace arbrelio {
namespace {

using test::Plateforme_Fictive;

// Fixture that writes a source file into a per-test temporary folder and reads the model's two
// lists back as plain vectors.
class ModeleChamps : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = std::filesystem::temp_directory_path() /
               ("arbrelio_champs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dossier_);
    std::filesystem::create_directories(dossier_);
  }
  void TearDown() override { std::filesystem::remove_all(dossier_); }

  // Writes the source (Windows-1252 lines joined by CRLF) and sets the
  // paths the import driver would set.
  void Source(const std::vector<std::string>& lignes, const std::string& extension = ".txt") {
    etat.Chemin_Source = dossier_ / ("famille" + extension);
    // The separator follows the extension: ';' for .csv, a tab for anything else. The separator
    // cases below depend on this.
    etat.Separateur = extension == ".csv" ? ';' : '\t';
    etat.Chemin_Liens = dossier_ / "famille_Liens_AR.txt";
    // Binary mode keeps the CRLF line ends exactly as written on every platform.
    std::ofstream f(etat.Chemin_Source, std::ios::binary);
    for (const auto& l : lignes) f << l << "\r\n";
  }
  void Liens(const std::string& octets) const { test::Ecrit_Fichier(etat.Chemin_Liens, octets); }
  // An ASSERT in a void helper ends only the helper, so a test calling Charge() goes on even after
  // a failed load.
  void Charge() { ASSERT_TRUE(modele.Charge(etat, plateforme)); }

  std::vector<std::string> Titres() const {
    std::vector<std::string> r;
    for (const auto& s : modele.sources()) r.push_back(s.titre);
    return r;
  }
  std::vector<std::int32_t> Rangs() const {
    std::vector<std::int32_t> r;
    for (const auto& s : modele.sources()) r.push_back(s.rang);
    return r;
  }
  // Fields that hold a rank, as (field, rank) pairs.
  std::vector<std::pair<int, std::int32_t>> Affectes() const {
    std::vector<std::pair<int, std::int32_t>> r;
    for (int c = 1; c <= Nb_Champs; ++c)
      if (modele.destination(c).rang != 0) r.emplace_back(c, modele.destination(c).rang);
    return r;
  }
  // Drags source row `ligne` onto field `cible`.
  bool Glisse_Source(int ligne, int cible) {
    // A drag starts only from a press on column 0, the title, that the model accepts; Depose then
    // ends it on field cible.
    if (!modele.Appui_Source(ligne, 0)) return false;
    return modele.Depose(cible);
  }

  std::filesystem::path dossier_;
  Etat etat;
  Plateforme_Fictive plateforme{&etat};
  Modele_Champs modele;
};

using Paires = std::vector<std::pair<int, std::int32_t>>;
const std::string Tab = "\t";
const std::string Prenom{"Prénom"sv};

TEST_F(ModeleChamps, ChargementListeLesTitresAvecLeurContenu) {
  // The third title has a leading blank, the second value is quoted, the third holds a comma, and
  // the fourth column has no value.
  Source({"No" + Tab + "Nom" + Tab + " " + Prenom + Tab + "Ville", "12" + Tab + "\"DUPONT\"" + Tab + "Jean, Paul"});
  Charge();
  EXPECT_EQ(Titres(), (std::vector<std::string>{"No", "Nom", Prenom, "Ville"}));
  EXPECT_EQ(Rangs(), (std::vector<std::int32_t>{1, 2, 3, 4}));
  // The quotes are removed and the comma becomes a space, which leaves two spaces in "Jean  Paul".
  EXPECT_EQ(modele.sources()[1].contenu, "DUPONT");
  EXPECT_EQ(modele.sources()[2].contenu, "Jean  Paul");
  // A column missing from the second line shows empty content.
  EXPECT_EQ(modele.sources()[3].contenu, "");
  EXPECT_EQ(modele.nb_titres(), 4);
  EXPECT_EQ(etat.Nb_Champs_Ligne, 3);  // the second line's own count
  EXPECT_TRUE(Affectes().empty());
  // Both cursors start on row 1, and loading alone does not mark the mapping as applied.
  EXPECT_EQ(modele.source_courante(), 1);
  EXPECT_EQ(modele.destination_courante(), 1);
  EXPECT_TRUE(plateforme.messages.empty());
  EXPECT_FALSE(etat.Affectation_Appliquee);
}

TEST_F(ModeleChamps, DeuxiemeLigneTropLongueSignaleeAuChargementEtApresEffacer) {
  // Two titles but three values on the second line.
  Source({"A;B", "1;2;3"}, ".csv");
  Charge();
  const std::vector<std::string> attendu{"La deuxième ligne comporte plus de champs que la ligne titre."};
  EXPECT_EQ(plateforme.textes(), attendu);
  EXPECT_EQ(plateforme.messages[0].icone, Icone::Erreur);
  // The count stays at the number of titles, and the third value is dropped.
  EXPECT_EQ(etat.Nb_Champs_Ligne, 2);
  EXPECT_EQ(modele.sources()[1].contenu, "2");

  plateforme.messages.clear();
  // Effacer rereads the source, so the same check runs again and gives the same error.
  EXPECT_TRUE(modele.Effacer(etat, plateforme));
  EXPECT_EQ(plateforme.textes(), attendu);
  EXPECT_EQ(etat.Nb_Champs_Ligne, 2);
}

TEST_F(ModeleChamps, SourceSansDeuxiemeLigneEstUneErreurNommantLeFichier) {
  // An empty file and a file with only a title line both fail with Source_Courte and name the
  // source path.
  for (const auto& lignes : {std::vector<std::string>{}, std::vector<std::string>{"Nom" + Tab + "Ville"}}) {
    Source(lignes);
    try {
      modele.Charge(etat, plateforme);
      ADD_FAILURE() << lignes.size() << " ligne(s) : aucune erreur";
    } catch (const Erreur& e) {
      EXPECT_EQ(e.numero(), erreur::Source_Courte);
      EXPECT_NE(e.description().find(Texte_Chemin(etat.Chemin_Source)), std::string::npos);
    }
  }
  // An absent source also throws; its error number is not checked here.
  etat.Chemin_Source = dossier_ / "absente.txt";
  EXPECT_THROW(modele.Charge(etat, plateforme), Erreur);
}

// One title holding the other separator: the file was not split by ours.
TEST_F(ModeleChamps, MauvaisSeparateurFermeLeDialogue) {
  const struct {
    std::string extension, titres;
    bool conforme;
    std::string fin;
  } cas[] = {
      {".txt", "Nom;" + Prenom, false, "tabulations."},
      {".csv", "Nom" + Tab + Prenom, false, "points-virgules."},
      {".txt", "Nom", true, ""},                // one column: a genuine source
      {".csv", "Nom, dit", true, ""},           // a comma proves nothing
      {".txt", "Nom" + Tab + "A;B", true, ""},  // split, so the separator is right
  };
  // Charge returns false when the only title holds the other separator, with one error message
  // that ends with the separator the extension expects.
  for (const auto& c : cas) {
    plateforme.messages.clear();
    // The second line is a single value, so only the title line decides the outcome.
    Source({c.titres, "x"}, c.extension);
    EXPECT_EQ(modele.Charge(etat, plateforme), c.conforme) << c.titres;
    if (c.conforme) {
      EXPECT_TRUE(plateforme.messages.empty()) << c.titres;
      continue;
    }
    ASSERT_EQ(plateforme.messages.size(), 1u);
    EXPECT_EQ(
        plateforme.textes()[0],
        "Le fichier \"Source\" en entrée n'est pas conforme.\nVérifier que les champs sont séparés par des " + c.fin);
    EXPECT_EQ(plateforme.messages[0].icone, Icone::Erreur);
  }
}

// Titles match field labels exactly, so case and trailing blanks matter. The message depends on
// the count: plural, singular, or none found.
TEST_F(ModeleChamps, SynchroniserCompareExactement) {
  const struct {
    std::vector<std::string> titres;
    Paires affectes;
    std::vector<std::string> restent;
    std::string message;
  } cas[] = {
      {{"Nom", Prenom, "Ville"},
       {{champ::Nom, 1}, {champ::Prenom, 2}},
       {"Ville"},
       "2 champs ayant les mêmes noms ont été synchronisés."},
      {{"nom", "Nom ", "Sexe"},
       {{champ::Sexe, 3}},
       {"nom", "Nom "},
       "Un seul champ ayant le même nom a été synchronisé."},
      {{"NOM", "Ville"}, {}, {"NOM", "Ville"}, "Aucun champ de même nom n'a été trouvé."},
      // The rightmost of two equal titles wins; the other stays listed.
      {{"Nom", "Sexe", "Nom"},
       {{champ::Nom, 3}, {champ::Sexe, 2}},
       {"Nom"},
       "2 champs ayant les mêmes noms ont été synchronisés."},
  };
  for (const auto& c : cas) {
    plateforme.messages.clear();
    std::string titres, valeurs;
    // Builds the tab-joined title line and a second line with one "v" per title. The value string
    // starts with a tab, which substr(1) removes.
    for (const auto& t : c.titres) {
      titres += (titres.empty() ? "" : Tab) + t;
      valeurs += Tab + "v";
    }
    Source({titres, valeurs.substr(1)});
    Charge();
    // Synchroniser returns the number of fields it assigned, which equals the number of expected
    // pairs.
    EXPECT_EQ(modele.Synchroniser(plateforme), static_cast<int>(c.affectes.size()));
    EXPECT_EQ(Affectes(), c.affectes) << titres;
    // Synchronised columns leave the source list; the unmatched ones stay in their original order.
    EXPECT_EQ(Titres(), c.restent) << titres;
    ASSERT_EQ(plateforme.messages.size(), 1u);
    EXPECT_EQ(plateforme.textes()[0], c.message);
    EXPECT_EQ(plateforme.messages[0].icone, Icone::Information);
    EXPECT_EQ(plateforme.messages[0].titre, "Synchronisation automatique des champs");
  }
}

TEST_F(ModeleChamps, SynchroniserNEcrasePasUneAffectation) {
  // "Ville" is rank 1 and "Nom" is rank 2.
  Source({"Ville" + Tab + "Nom", "a" + Tab + "b"});
  Charge();
  modele.Choisit_Destination(champ::Nom);
  ASSERT_TRUE(modele.Double_Clic_Source(1, 0));  // "Ville" taken by field "Nom"
  // Field Nom already holds rank 1, so the matching title "Nom" is not given to it, and
  // Synchroniser returns 0 and leaves that title listed.
  EXPECT_EQ(modele.Synchroniser(plateforme), 0);
  EXPECT_EQ(Affectes(), (Paires{{champ::Nom, 1}}));
  EXPECT_EQ(Titres(), (std::vector<std::string>{"Nom"}));
}

TEST_F(ModeleChamps, DoubleClicAffecteAuChampCourant) {
  Source({"A" + Tab + "B" + Tab + "C", "1" + Tab + "2" + Tab + "3"});
  Charge();
  // Field 7 becomes current before the double click.
  modele.Choisit_Destination(7);
  // A press on column 0 is accepted, which starts a capture.
  EXPECT_TRUE(modele.Appui_Source(2, 0));
  EXPECT_TRUE(modele.Double_Clic_Source(2, 0));
  EXPECT_EQ(modele.destination(7).affectation, "B");
  EXPECT_EQ(Titres(), (std::vector<std::string>{"A", "C"}));
  // After assigning, the current field moves on by one, from 7 to 8.
  EXPECT_EQ(modele.destination_courante(), 8);

  // Double click on "Contenu": the row under the pointer, like its title.
  EXPECT_FALSE(modele.Appui_Source(2, 1));
  EXPECT_EQ(modele.source_courante(), 2);
  // Now that "B" is gone, row 2 is "C" (rank 3), and it goes to field 8.
  EXPECT_TRUE(modele.Double_Clic_Source(2, 1));
  EXPECT_EQ(Affectes(), (Paires{{7, 2}, {8, 3}}));

  // An assigned field refuses, and the source row stays.
  modele.Choisit_Destination(7);
  // Field 7 already holds "B", so the double click returns false.
  EXPECT_FALSE(modele.Double_Clic_Source(1, 0));
  EXPECT_EQ(Titres(), (std::vector<std::string>{"A"}));
  EXPECT_EQ(modele.destination(7).affectation, "B");

  // The last field stays current.
  modele.Choisit_Destination(Nb_Champs);
  EXPECT_TRUE(modele.Double_Clic_Source(1, 0));
  // At field Nb_Champs the current field does not move past the end.
  EXPECT_EQ(modele.destination_courante(), Nb_Champs);
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(ModeleChamps, ToutAffecteLaisseUneLigneVideInerte) {
  Source({"A" + Tab + "B", "1" + Tab + "2"});
  Charge();
  // Row 2 ("B", rank 2) goes to field 1, then row 1 ("A", rank 1) goes to field 2.
  ASSERT_TRUE(modele.Double_Clic_Source(2, 0));
  ASSERT_TRUE(modele.Double_Clic_Source(1, 0));
  ASSERT_EQ(modele.sources().size(), 1u);
  // Once every column is assigned, the list keeps one empty row instead of none, and press, double
  // click and drop on it all return false.
  EXPECT_TRUE(modele.sources()[0].vide());
  EXPECT_EQ(modele.sources()[0].titre, "");
  EXPECT_EQ(modele.sources()[0].contenu, "");
  EXPECT_FALSE(modele.Appui_Source(1, 0));
  EXPECT_FALSE(modele.Double_Clic_Source(1, 0));
  EXPECT_FALSE(modele.Depose(10));
  EXPECT_EQ(Affectes(), (Paires{{1, 2}, {2, 1}}));
  EXPECT_EQ(modele.destination_courante(), 3);
}

TEST_F(ModeleChamps, ReouvertureApresAffectationDeLaDerniereColonne) {
  Source({"A" + Tab + "B" + Tab + "C", "1" + Tab + "2" + Tab + "3"});
  Charge();
  modele.Choisit_Destination(champ::Nom);
  // Rank 3 is the last column; Appliquer writes the mapping file that the new model reads.
  ASSERT_TRUE(modele.Double_Clic_Source(3, 0));
  modele.Appliquer(etat);

  Modele_Champs reouvert;
  // Loading again restores Nom from the mapping file and lists only the two columns left, in their
  // original order.
  ASSERT_TRUE(reouvert.Charge(etat, plateforme));
  ASSERT_EQ(reouvert.sources().size(), 2u);
  EXPECT_EQ(reouvert.sources()[0].titre, "A");
  EXPECT_EQ(reouvert.sources()[1].titre, "B");
  EXPECT_EQ(reouvert.destination(champ::Nom).affectation, "C");
  EXPECT_EQ(reouvert.destination(champ::Nom).rang, 3);
}

TEST_F(ModeleChamps, RestaurationDeToutesLesColonnes) {
  Source({"A" + Tab + "B", "1" + Tab + "2"});
  std::string rangs = "2;0;1";
  for (int i = 0; i < 62; ++i) rangs += ";0";
  // 64 separators give 65 empty labels, which is the right count. The ranks 2, 0, 1 then 62 zeros
  // make 65 values.
  Liens(std::string(64, ';') + "\r\n" + rangs + "\r\n");
  Charge();
  // Field 1 gets column 2 ("B") and field 3 gets column 1 ("A"), so both columns are taken and
  // only the empty row is left.
  EXPECT_EQ(Affectes(), (Paires{{1, 2}, {3, 1}}));
  EXPECT_EQ(modele.destination(1).affectation, "B");
  EXPECT_EQ(modele.destination(3).affectation, "A");
  ASSERT_EQ(modele.sources().size(), 1u);
  EXPECT_TRUE(modele.sources()[0].vide());
}

TEST_F(ModeleChamps, GlisserDUnChampAUnAutre) {
  Source({"A" + Tab + "B", "1" + Tab + "2"});
  Charge();
  // Dropping on field 2 makes field 3 current, one past the target.
  ASSERT_TRUE(Glisse_Source(1, 2));
  EXPECT_EQ(modele.destination_courante(), 3);
  EXPECT_EQ(Titres(), (std::vector<std::string>{"B"}));
  EXPECT_FALSE(modele.Appui_Destination(3, 1));  // empty "Affectation"
  EXPECT_FALSE(modele.Appui_Destination(2, 0));  // label column

  // A press on column 1 of an assigned field starts a drag from that field, and the model reports
  // 1 and 2 as the drag's origin and row.
  ASSERT_TRUE(modele.Appui_Destination(2, 1));
  EXPECT_EQ(modele.origine_glisse(), 1);
  EXPECT_EQ(modele.ligne_origine(), 2);
  // Field 3 is free, so the assignment moves there and field 2 becomes empty. The column does not
  // return to the source list.
  EXPECT_TRUE(modele.Depose(3));
  EXPECT_EQ(Affectes(), (Paires{{3, 1}}));
  EXPECT_EQ(modele.destination(2).affectation, "");
  EXPECT_EQ(modele.destination(3).affectation, "A");
  EXPECT_EQ(Titres(), (std::vector<std::string>{"B"}));

  // Onto an assigned field: nothing changes.
  ASSERT_TRUE(Glisse_Source(1, 5));
  ASSERT_TRUE(modele.Appui_Destination(3, 1));
  EXPECT_FALSE(modele.Depose(5));
  // The refused drop leaves field 5 current and both assignments unchanged.
  EXPECT_EQ(modele.destination_courante(), 5);
  EXPECT_EQ(Affectes(), (Paires{{3, 1}, {5, 2}}));
  // A drop is only the end of a drag that a press started.
  EXPECT_FALSE(modele.Depose(9));
  EXPECT_EQ(Affectes(), (Paires{{3, 1}, {5, 2}}));
}

TEST_F(ModeleChamps, LigneDeDepot) {
  // List rows of 20 pixels under a title row of 24.
  const struct {
    // T is the top visible row, y the pointer's pixel, haut the title height and h the row height.
    // Every case fits T + (y - haut) / h, with T when y < haut, and 0 once the result passes 65 or
    // h is 0. Example: T 1, y 44 gives 1 + 20/20 = 2.
    int T, y, haut, h, attendu;
  } cas[] = {
      {1, 5, 24, 20, 1},  // on the title row: the top visible data row
      {1, 30, 24, 20, 1},
      {1, 44, 24, 20, 2},    // the boundary belongs to the next row
      {30, 30, 24, 20, 30},  // scrolled so that row 30 is at the top
      {30, 50, 24, 20, 31},
      {60, 24 + 5 * 20 + 1, 24, 20, 65},
      {60, 24 + 6 * 20 + 1, 24, 20, 0},  // below field 65
      {1, 24 + 65 * 20, 24, 20, 0},      // beyond 65 rows
      {1, 10, 24, 0, 0},
  };
  for (const auto& c : cas)
    EXPECT_EQ(Modele_Champs::Ligne_Depot(c.T, c.y, c.haut, c.h), c.attendu) << c.T << " " << c.y;
}

TEST_F(ModeleChamps, PrecedentEtSuivantAuxBouts) {
  Source({"A" + Tab + "B" + Tab + "C", "1"});
  Charge();
  // At row 1 Precedent stays on row 1, and at row 3, the last, Suivant stays on row 3.
  modele.Precedent();
  EXPECT_EQ(modele.source_courante(), 1);
  modele.Suivant();
  modele.Suivant();
  EXPECT_EQ(modele.source_courante(), 3);
  modele.Suivant();
  EXPECT_EQ(modele.source_courante(), 3);
  modele.Precedent();
  EXPECT_EQ(modele.source_courante(), 2);
  // Taking out the last row moves the current row up.
  modele.Suivant();
  // Row 3 is current, so removing it makes row 2 current.
  modele.Retire_Source(3);
  EXPECT_EQ(modele.source_courante(), 2);
}

TEST_F(ModeleChamps, AppliquerSansRienAffecte) {
  Source({"A", "1"});
  // A rank left from earlier must be reset by Appliquer.
  etat.Correspondance[4] = 9;
  Charge();
  // With nothing assigned, Appliquer still sets every field to 0, marks the mapping as applied and
  // writes a file whose last line is 65 zeros.
  modele.Appliquer(etat);
  EXPECT_TRUE(etat.Affectation_Appliquee);
  for (int c = 1; c <= Nb_Champs; ++c) EXPECT_EQ(etat.Correspondance[static_cast<std::size_t>(c)], 0);
  std::string zeros = "0";
  for (int i = 1; i < Nb_Champs; ++i) zeros += ";0";
  EXPECT_TRUE(test::Lit_Fichier(etat.Chemin_Liens).ends_with("\r\n" + zeros + "\r\n"));
}

TEST_F(ModeleChamps, AppliquerRemplitCorrespondanceEtTitres) {
  Source({"No" + Tab + "Nom", "1" + Tab + "X"});
  Charge();
  // Synchroniser gives "Nom" (rank 2) to field Nom, which leaves "No" as row 1 for the double
  // click on No_Individu.
  modele.Synchroniser(plateforme);
  modele.Choisit_Destination(champ::No_Individu);
  modele.Double_Clic_Source(1, 0);
  modele.Appliquer(etat);
  EXPECT_EQ(etat.Correspondance[champ::No_Individu], 1);
  EXPECT_EQ(etat.Correspondance[champ::Nom], 2);
  // Titre_Source takes each assigned column's title and stays empty for fields with no column.
  EXPECT_EQ(etat.Titre_Source[champ::No_Individu], "No");
  EXPECT_EQ(etat.Titre_Source[champ::Nom], "Nom");
  EXPECT_EQ(etat.Titre_Source[champ::Prenom], "");
  // The file that Appliquer wrote reads back as the same ranks.
  EXPECT_EQ(Lit_Liens(etat, plateforme), etat.Correspondance);
}

// A mapping file that cannot be written leaves the previous mapping in force.
TEST_F(ModeleChamps, AppliquerImpossibleNeChangeRien) {
  // A single column titled "Nom", which Synchroniser assigns to field Nom.
  Source({"Nom", "X"});
  Charge();
  modele.Synchroniser(plateforme);
  etat.Correspondance[champ::Sexe] = 4;
  etat.Titre_Source[champ::Sexe] = "S";
  etat.Chemin_Liens = dossier_ / "absent" / "famille_Liens_AR.txt";
  EXPECT_THROW(modele.Appliquer(etat), Erreur);
  // Nom was synchronised but got no rank in etat, Sexe keeps its old 4 and "S", and the mapping is
  // not marked as applied.
  EXPECT_EQ(etat.Correspondance[champ::Nom], 0);
  EXPECT_EQ(etat.Correspondance[champ::Sexe], 4);
  EXPECT_EQ(etat.Titre_Source[champ::Sexe], "S");
  EXPECT_FALSE(etat.Affectation_Appliquee);
}

TEST_F(ModeleChamps, FichierDeLiensDAutreTailleAvertitEtNeRestaureRien) {
  for (const int n : {64, 66}) {
    plateforme.messages.clear();
    Source({"A" + Tab + "B", "1" + Tab + "2"});
    // 63 or 65 separators give 64 or 66 labels. The short rank line "1;2" is never used because
    // the label count is checked first.
    Liens(std::string(static_cast<std::size_t>(n - 1), ';') + "\r\n1;2\r\n");
    Charge();
    // Charge still succeeds: nothing is restored, both columns stay listed, and one warning names
    // the source.
    EXPECT_TRUE(Affectes().empty());
    EXPECT_EQ(Titres().size(), 2u);
    ASSERT_EQ(plateforme.messages.size(), 1u);
    EXPECT_EQ(plateforme.messages[0].icone, Icone::Avertissement);
    EXPECT_NE(plateforme.messages[0].texte.find(Texte_Chemin(etat.Chemin_Source)), std::string::npos);
  }
}

TEST_F(ModeleChamps, FichierDeLiensInutilisableInterromptLeChargement) {
  std::string zeros;
  for (int i = 1; i < Nb_Champs; ++i) zeros += ";0";
  const std::string libelles = std::string(64, ';') + "\r\n";
  const struct {
    const char* nom;
    std::string octets;
    int numero;
    std::string champ;  // the field named, when one is
  } cas[] = {
      {"courte", libelles, erreur::Format_Liens, ""},
      {"non numerique", libelles + "x" + zeros + "\r\n", erreur::Format_Liens, "No_Individu"},
      {"rang trop grand", libelles + "0;3" + zeros.substr(2) + "\r\n", erreur::Rang_Inconnu, "« Nom »"},
      {"rang negatif", libelles + "0;0;-1" + zeros.substr(4) + "\r\n", erreur::Rang_Inconnu, Prenom},
  };
  for (const auto& c : cas) {
    Source({"A" + Tab + "B", "1" + Tab + "2"});
    Liens(c.octets);
    try {
      modele.Charge(etat, plateforme);
      ADD_FAILURE() << c.nom << " : aucune erreur";
    } catch (const Erreur& e) {
      // Lit_Liens accepts negative ranks, so Rang_Inconnu comes from the model's own check. Every
      // error names the mapping file, and the field too where one is expected.
      EXPECT_EQ(e.numero(), c.numero) << c.nom;
      EXPECT_NE(e.description().find(Texte_Chemin(etat.Chemin_Liens)), std::string::npos) << c.nom;
      EXPECT_NE(e.description().find(c.champ), std::string::npos) << c.nom << " : " << std::string(e.description());
    }
  }
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(ModeleChamps, RangZeroEcritAutrementResteLibre) {
  Source({"A" + Tab + "B", "1" + Tab + "2"});
  // "00" reads as rank 0, so field 1 stays free, and field 2 gets column 2.
  std::string rangs = "00;2";
  for (int i = 2; i < Nb_Champs; ++i) rangs += ";0";
  Liens(std::string(64, ';') + "\r\n" + rangs + "\r\n");
  Charge();
  EXPECT_EQ(Affectes(), (Paires{{2, 2}}));
  EXPECT_EQ(modele.destination(1).affectation, "");
  EXPECT_EQ(Titres(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(ModeleChamps, EffacerRelitLaSourceMaisPasLesLiens) {
  Source({"Nom" + Tab + "B" + Tab + "C", "1" + Tab + "2" + Tab + "3"});
  Charge();
  modele.Synchroniser(plateforme);
  modele.Appliquer(etat);
  // A second Charge restores Nom from the file written by Appliquer, so Effacer must clear
  // assignments that came from the file as well as manual ones.
  ASSERT_TRUE(modele.Charge(etat, plateforme));  // restored from the file
  ASSERT_EQ(Affectes(), (Paires{{champ::Nom, 1}}));
  modele.Choisit_Destination(9);
  modele.Double_Clic_Source(2, 0);
  modele.Suivant();

  // Effacer clears every assignment, rereads titles and contents from the source (not the mapping
  // file) and puts both cursors back on row 1.
  EXPECT_TRUE(modele.Effacer(etat, plateforme));
  EXPECT_TRUE(Affectes().empty());
  EXPECT_EQ(Titres(), (std::vector<std::string>{"Nom", "B", "C"}));
  EXPECT_EQ(modele.sources()[2].contenu, "3");
  EXPECT_EQ(modele.source_courante(), 1);
  EXPECT_EQ(modele.destination_courante(), 1);
}

TEST_F(ModeleChamps, EffacerQuandLaSourceADisparuGardeLesListes) {
  Source({"Nom" + Tab + "B", "1" + Tab + "2"});
  Charge();
  modele.Synchroniser(plateforme);
  plateforme.messages.clear();
  std::filesystem::remove(etat.Chemin_Source);
  // With the source gone, Effacer still returns true, shows one error naming the source, and keeps
  // the lists and Nb_Champs_Ligne unchanged.
  EXPECT_TRUE(modele.Effacer(etat, plateforme));
  ASSERT_EQ(plateforme.messages.size(), 1u);
  EXPECT_EQ(plateforme.messages[0].icone, Icone::Erreur);
  EXPECT_NE(plateforme.messages[0].texte.find(Texte_Chemin(etat.Chemin_Source)), std::string::npos);
  EXPECT_EQ(Affectes(), (Paires{{champ::Nom, 1}}));
  EXPECT_EQ(Titres(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(etat.Nb_Champs_Ligne, 2);

  // Rewritten with a single line: the same, not a failure.
  Source({"Nom" + Tab + "B"});
  plateforme.messages.clear();
  // A source with only a title line is treated like a missing one: one message, and the lists are
  // left as they were.
  EXPECT_TRUE(modele.Effacer(etat, plateforme));
  EXPECT_EQ(plateforme.messages.size(), 1u);
  EXPECT_EQ(Titres(), (std::vector<std::string>{"B"}));
}

// A press that captured a column, then Synchroniser taking that column: a
// later drop must not give the same column to a second field.
TEST_F(ModeleChamps, SynchroniserAnnuleUneCaptureEnCours) {
  Source({"Nom" + Tab + "Ville", "a" + Tab + "b"});
  Charge();
  ASSERT_TRUE(modele.Appui_Source(1, 0));  // "Nom" captured, not dropped
  EXPECT_EQ(modele.Synchroniser(plateforme), 1);
  // Synchroniser dropped the capture made by the press, so this drop returns false and column 1
  // stays only on field Nom.
  EXPECT_FALSE(modele.Depose(champ::Profession));
  EXPECT_EQ(Affectes(), (Paires{{champ::Nom, 1}}));
  EXPECT_EQ(Titres(), (std::vector<std::string>{"Ville"}));
}

}  // namespace
}  // namespace arbrelio
