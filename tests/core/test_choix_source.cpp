/*
 * Tests the helpers that choose a source file: the list of source types with their codes and
 * patterns, matching names against wildcard patterns, listing a folder's matching files, building
 * folder-tree lines from a root down to the current folder, and deciding what happens when the
 * user asks to open a typed name. Folder tests use a fixture that gives each test a fresh
 * directory under the system temp directory and deletes it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/Choix_Source.h"
#include "core/Texte.h"

namespace fs = std::filesystem;
using namespace arbrelio;
using namespace arbrelio::choix;

namespace {

class Choix_Source_Dossier : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name joins the run's random seed and the test's name, so each test gets its own folder,
    // and a run with another seed gets another.
    racine_ = fs::temp_directory_path() /
              ("choix_source_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears anything left by an earlier interrupted run with the same seed and
    // name, so every test starts from an empty folder.
    fs::remove_all(racine_);
    fs::create_directories(racine_);
  }
  void TearDown() override { fs::remove_all(racine_); }
  // Writes a one-byte file; a name with a subfolder, such as "Généalogie/fichier.csv", needs that
  // folder to exist already.
  void Cree(const std::string& nom) { std::ofstream(racine_ / nom) << "x"; }
  fs::path racine_;
};

}  // namespace

// The list order differs from the codes: CSV is listed first with code 1, while tab-separated text
// has code 0.
TEST(Choix_Source, types_dans_leur_ordre_avec_leurs_codes) {
  const auto& t = Types_Source();
  EXPECT_EQ(std::string(t[0].libelle), "CSV (Séparateur : point-virgule)(*.csv)");
  EXPECT_EQ(t[0].code, 1);
  EXPECT_EQ(std::string(t[1].libelle), "Texte (Séparateur : tabulation)(*.txt)");
  EXPECT_EQ(t[1].code, 0);
  EXPECT_EQ(t[2].libelle, "Classeur OpenDocument (*.ods)");
  EXPECT_EQ(t[2].code, 2);
  EXPECT_EQ(t[3].libelle, "Classeur Excel (*.xlsx)");
  EXPECT_EQ(t[3].code, 3);
  EXPECT_EQ(Motif_Du_Code(0), "*.txt");
  EXPECT_EQ(Motif_Du_Code(1), "*.csv");
  EXPECT_EQ(Motif_Du_Code(2), "*.ods");
  EXPECT_EQ(Motif_Du_Code(3), "*.xlsx");
}

TEST(Choix_Source, motifs) {
  struct Cas {
    const char* nom;
    const char* motif;
    bool attendu;
  };
  // Matching ignores letter case, accented capitals included. '?' takes one character whatever its
  // UTF-8 length, and '*' may match nothing. ';' separates alternatives, with spaces around it
  // ignored. An empty pattern matches no name.
  const Cas cas[] = {
      {"famille.csv", "*.csv", true},
      {"famille.CSV", "*.csv", true},
      {"famille.csv.bak", "*.csv", false},
      {"famille.txt", "*.csv", false},
      {".csv", "*.csv", true},
      {"Généalogie.txt", "GÉNÉALOGIE.TXT", true},   // capitals of accented letters fold
      {"Genealogie.txt", "Généalogie.txt", false},  // accents are kept
      {"f1.csv", "f?.csv", true},
      {"f12.csv", "f?.csv", false},
      {"é.csv", "?.csv", true},  // one character, whatever its UTF-8 length
      {"a.txt", "*.csv;*.txt", true},
      {"a.txt", "*.csv ; *.txt", true},
      {"sans_point", "*.*", true},
      {"abc", "a*b*c*", true},
      {"acb", "a*b*c", false},
      {"x", "", false},
  };
  for (const auto& c : cas) EXPECT_EQ(Correspond_Motif(c.nom, c.motif), c.attendu) << c.nom << " ~ " << c.motif;
}

TEST_F(Choix_Source_Dossier, fichiers_du_dossier_filtres_et_tries) {
  for (const char* n : {"b.csv", "A.csv", "c.txt", ".cache.csv", "Z.CSV"}) Cree(n);
  fs::create_directory(racine_ / "dossier.csv");
  // Hidden files and a folder named like a CSV are left out, and sorting ignores case, so "b.csv"
  // comes before "Z.CSV".
  EXPECT_EQ(Fichiers_Du_Dossier(racine_, "*.csv"), (std::vector<std::string>{"A.csv", "b.csv", "Z.CSV"}));
  EXPECT_EQ(Fichiers_Du_Dossier(racine_, "*.txt"), (std::vector<std::string>{"c.txt"}));
  EXPECT_TRUE(Fichiers_Du_Dossier(racine_ / "absent", "*.csv").empty());
}

TEST_F(Choix_Source_Dossier, lignes_des_dossiers_de_la_racine_au_courant_puis_sous_dossiers) {
  fs::create_directories(racine_ / "Généalogie" / "b");
  fs::create_directories(racine_ / "Généalogie" / "A");
  fs::create_directories(racine_ / "Généalogie" / ".cache");
  Cree("Généalogie/fichier.csv");
  // The empty last component adds a trailing separator. Four lines are expected: the open root,
  // "Généalogie" at level 1 as current, then "A" and "b" at level 2, closed. ".cache" and the file
  // make no line.
  const auto lignes = Lignes_Dossiers(racine_, racine_ / "Généalogie" / "");
  ASSERT_EQ(lignes.size(), 4u);
  EXPECT_EQ(lignes[0].chemin, racine_);
  EXPECT_TRUE(lignes[0].ouvert);
  EXPECT_EQ(lignes[1].nom, "Généalogie");
  EXPECT_EQ(lignes[1].niveau, 1);
  EXPECT_TRUE(lignes[1].courant);
  EXPECT_EQ(lignes[2].nom, "A");
  EXPECT_EQ(lignes[2].niveau, 2);
  EXPECT_FALSE(lignes[2].ouvert);
  EXPECT_EQ(lignes[3].chemin, racine_ / "Généalogie" / "b");

  // A folder outside the given root starts from the system's root.
  const auto hors = Lignes_Dossiers(racine_ / "Généalogie" / "A", racine_);
  // The current folder lies outside the given root, so the lines start at the system root.
  EXPECT_EQ(hors.front().chemin, racine_.root_path());
  const auto courant = std::find_if(hors.begin(), hors.end(), [](const Ligne_Dossier& l) { return l.courant; });
  ASSERT_NE(courant, hors.end());
  EXPECT_EQ(courant->chemin, racine_);

  const auto systeme = Lignes_Dossiers("/", "/");
  ASSERT_FALSE(systeme.empty());
  EXPECT_EQ(systeme.front().chemin, fs::path("/"));
  EXPECT_TRUE(systeme.front().courant);
}

TEST_F(Choix_Source_Dossier, ouvrir) {
  Cree("famille.csv");
  Cree("Notes.TXT");
  fs::create_directory(racine_ / "sous");
  const std::string d = racine_.string();
  struct Cas {
    std::string dossier;
    std::string nom;
    Decision decision;
    std::string chemin;
  };
  // Only Accepte carries a path. A name matching a file in another case gives the file's real
  // name. A wildcard pattern gives Remet_Motif only when some file matches it.
  const Cas cas[] = {
      {d, "famille.csv", Decision::Accepte, d + "/famille.csv"},
      {d + "/", "famille.csv", Decision::Accepte, d + "/famille.csv"},  // separator never doubled
      {d, "notes.txt", Decision::Accepte, d + "/Notes.TXT"},            // the file's real name
      {d, "", Decision::Rien, ""},
      {d, "absent.csv", Decision::Rien, ""},
      {d, "sous", Decision::Rien, ""},  // a folder is no source
      {d, "sous/x.csv", Decision::Rien, ""},
      {d, "*.csv", Decision::Remet_Motif, ""},
      {d, "*.dat", Decision::Rien, ""},  // no file matches: nothing at all
      {d, "fam*.csv", Decision::Remet_Motif, ""},
  };
  for (const auto& c : cas) {
    const auto r = Decide_Ouvrir(c.dossier, c.nom);
    EXPECT_EQ(r.decision, c.decision) << c.nom;
    EXPECT_EQ(r.chemin.string(), c.chemin) << c.nom;
  }
}
