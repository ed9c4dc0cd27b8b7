// The mapping file: what Ecrit_Liens writes, what Lit_Liens gives back.

#include <gtest/gtest.h>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "mapping/Liens.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"

namespace arbrelio {
namespace {

using test::Plateforme_Fictive;

// Fixture that gives each test its own temporary folder and points the source and mapping paths
// into it, so Ecrit_Liens and Lit_Liens touch only files that this test created.
class Liens : public ::testing::Test {
 protected:
  void SetUp() override {
    // Joining the run's random seed and the test name gives each test a folder of its own, so
    // tests never read each other's mapping file.
    dossier_ = std::filesystem::temp_directory_path() /
               ("arbrelio_liens_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first removes anything left by an earlier run with the same seed and name; the
    // one-entry directory count in AllerRetour depends on starting empty.
    std::filesystem::remove_all(dossier_);
    std::filesystem::create_directories(dossier_);
    etat.Chemin_Source = dossier_ / "famille.csv";
    etat.Chemin_Liens = dossier_ / "famille_Liens_AR.txt";
  }
  void TearDown() override { std::filesystem::remove_all(dossier_); }

  std::string Contenu() const { return test::Lit_Fichier(etat.Chemin_Liens); }
  void Ecrit_Fichier(const std::string& octets) const { test::Ecrit_Fichier(etat.Chemin_Liens, octets); }
  // Joins n copies with ';' and no trailing separator: Joint(3, "0") gives "0;0;0", and Joint(0,
  // v) gives "".
  static std::string Joint(int n, const std::string& valeur) {
    std::string r;
    for (int i = 0; i < n; ++i) r += (i ? ";" : "") + valeur;
    return r;
  }

  std::filesystem::path dossier_;
  Etat etat;
  // The tests read back what the platform was asked to show through plateforme.messages, and an
  // empty list proves that a call stayed silent.
  Plateforme_Fictive plateforme{&etat};
};

TEST_F(Liens, AllerRetour) {
  // Only Nom gets a rank, 3, so the rank line must hold 0, then 3, then 63 zeros: one value per
  // field in field order.
  etat.Correspondance[champ::Nom] = 3;
  Ecrit_Liens(etat);
  const std::string octets = Contenu();
  const auto fin1 = octets.find("\r\n");
  ASSERT_NE(fin1, std::string::npos);
  const std::string ligne1 = octets.substr(0, fin1);
  EXPECT_EQ(ligne1.substr(0, 23), "No_Individu;Nom;Pr\xE9nom;");  // Windows-1252, as it always was
  EXPECT_TRUE(ligne1.ends_with(";Date divorce"));
  // 64 separators means 65 labels, one per field.
  EXPECT_EQ(std::count(ligne1.begin(), ligne1.end(), ';'), 64);
  // The 3 sits in second place, so Nom is field 2, and the line ends with CRLF like the label
  // line.
  EXPECT_EQ(octets.substr(fin1 + 2), "0;3;" + Joint(63, "0") + "\r\n");
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier_), {}), 1);

  // Reading back what was just written must give the same ranks and raise no message.
  const auto rangs = Lit_Liens(etat, plateforme);
  ASSERT_TRUE(rangs);
  EXPECT_EQ(*rangs, etat.Correspondance);
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(Liens, RienAffecteDonneSoixanteCinqZeros) {
  Ecrit_Liens(etat);
  // With no field assigned, the last line is 65 zeros.
  EXPECT_TRUE(Contenu().ends_with("\r\n" + Joint(65, "0") + "\r\n"));
  const auto rangs = Lit_Liens(etat, plateforme);
  ASSERT_TRUE(rangs);
  for (int c = 1; c <= Nb_Champs; ++c) EXPECT_EQ((*rangs)[static_cast<std::size_t>(c)], 0);
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(Liens, PasDeFichierNiMessage) {
  // A missing mapping file is not an error: Lit_Liens returns nothing and shows no message.
  EXPECT_FALSE(Lit_Liens(etat, plateforme));
  EXPECT_TRUE(plateforme.messages.empty());
}

// Only the number of labels counts; ranks apply by position, extra ranks are ignored.
TEST_F(Liens, LibellesModifiesEtRangsEnTrop) {
  // All 65 labels are "x", the rank line ends with a bare LF instead of CRLF, and it carries 66
  // values, the last being 9.
  Ecrit_Fichier(Joint(65, "x") + "\r\n" + "7;00;-2;" + Joint(62, "0") + ";9\n");
  const auto rangs = Lit_Liens(etat, plateforme);
  ASSERT_TRUE(rangs);
  EXPECT_EQ((*rangs)[1], 7);
  EXPECT_EQ((*rangs)[2], 0);   // "00": no column
  EXPECT_EQ((*rangs)[3], -2);  // left to the dialog, which names the missing column
  // Field 65 takes the 65th value, 0, and the extra 9 is dropped.
  EXPECT_EQ((*rangs)[65], 0);
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(Liens, AutreNombreDeLibellesAvertitEnNommantLaSource) {
  // 64, 66 and 1 labels all differ from the 65 fields, while the rank line is well formed, so only
  // the label count triggers the warning.
  for (const int n : {64, 66, 1}) {
    plateforme.messages.clear();
    Ecrit_Fichier(Joint(n, "x") + "\r\n" + Joint(65, "1") + "\r\n");
    // The read returns nothing and gives exactly one warning, which names the source path, not the
    // mapping file.
    EXPECT_FALSE(Lit_Liens(etat, plateforme)) << n;
    ASSERT_EQ(plateforme.messages.size(), 1u) << n;
    EXPECT_EQ(plateforme.messages[0].icone, Icone::Avertissement);
    EXPECT_EQ(plateforme.messages[0].texte,
              "La description du fichier \"Source\" : " + Texte_Chemin(etat.Chemin_Source) +
                  std::string(" est différente de la fois précédente, vous devez réaffecter les champs."sv));
  }
}

TEST_F(Liens, FichierInutilisableLeveUneErreurNommantLeFichier) {
  const std::string libelles = Joint(65, "x") + "\r\n";
  // Each case keeps a correct label line and breaks the rank line: no rank line, too few ranks,
  // letters, a leading blank, an empty value, a sign with no digits, or a value too large for a
  // rank.
  const struct {
    const char* nom;
    std::string octets;
  } cas[] = {
      {"une seule ligne", libelles},
      {"64 rangs", libelles + Joint(64, "0") + "\r\n"},
      {"lettres", libelles + "a;" + Joint(64, "0") + "\r\n"},
      {"blanc", libelles + " 1;" + Joint(64, "0") + "\r\n"},
      {"vide", libelles + ";" + Joint(64, "0") + "\r\n"},
      {"signe seul", libelles + "-;" + Joint(64, "0") + "\r\n"},
      {"trop grand", libelles + "12345678901;" + Joint(64, "0") + "\r\n"},
  };
  for (const auto& c : cas) {
    Ecrit_Fichier(c.octets);
    try {
      Lit_Liens(etat, plateforme);
      // Reached only when Lit_Liens returned instead of throwing.
      ADD_FAILURE() << c.nom << " : aucune erreur";
    } catch (const Erreur& e) {
      // Every case must throw Format_Liens with the mapping file's path in the description, and
      // none may show a message.
      EXPECT_EQ(e.numero(), erreur::Format_Liens) << c.nom;
      EXPECT_NE(e.description().find(Texte_Chemin(etat.Chemin_Liens)), std::string::npos) << c.nom;
    }
  }
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(Liens, EcritureImpossibleLeveUneErreur) {
  // The parent folder does not exist, so the write cannot open the file, and Ecrit_Liens must
  // throw Erreur.
  etat.Chemin_Liens = dossier_ / "absent" / "famille_Liens_AR.txt";
  EXPECT_THROW(Ecrit_Liens(etat), Erreur);
}

}  // namespace
}  // namespace arbrelio
