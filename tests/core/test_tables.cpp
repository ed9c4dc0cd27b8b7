#include <gtest/gtest.h>

#include "core/Etat.h"

namespace arbrelio {
namespace {

TEST(Tables, CroissanceLiberationEtColonnesOptionnelles) {
  Etat etat;
  etat.Agrandit_Individus();
  EXPECT_EQ(etat.Individus.capacite(), 20);
  EXPECT_TRUE(etat.Individus.existe(champ::Nom));
  EXPECT_FALSE(etat.Individus.existe(champ::Profession));
  etat.Individus.ecrit(20, champ::Nom, "DUPONT");
  etat.Individus.Unions_Individu.ecrit(20, 3, 7);
  etat.Agrandit_Individus();
  EXPECT_EQ(etat.Individus.capacite(), 40);
  EXPECT_EQ(etat.Individus.texte(20, champ::Nom), "DUPONT");
  EXPECT_EQ(etat.Individus.texte(40, champ::Nom), "");
  EXPECT_EQ(etat.Individus.Unions_Individu.lit(20, 3), 7);
  EXPECT_EQ(etat.Individus.Nb_Enfants(40), 0);

  etat.Vide_Individus();
  EXPECT_EQ(etat.Individus.capacite(), 0);
  etat.Vide_Individus();  // releasing a released table does nothing
  etat.Correspondance[champ::Profession] = 3;
  etat.Agrandit_Individus();
  EXPECT_EQ(etat.Individus.capacite(), 20);
  EXPECT_TRUE(etat.Individus.existe(champ::Profession));
  EXPECT_EQ(etat.Individus.texte(20, champ::Nom), "");
  EXPECT_EQ(etat.Individus.Unions_Individu.lit(20, 3), 0);
}

TEST(Tables, CellulesReecritesEtLongues) {
  Etat etat;
  etat.Agrandit_Individus();
  const std::string longue(300, 'x');
  etat.Individus.ecrit(1, champ::Nom, longue);
  etat.Individus.ecrit(2, champ::Nom, "A");
  etat.Individus.ecrit(1, champ::Nom, "B");
  EXPECT_EQ(etat.Individus.texte(1, champ::Nom), "B");
  EXPECT_EQ(etat.Individus.texte(2, champ::Nom), "A");
  etat.Individus.ecrit(2, champ::Nom, longue);
  EXPECT_EQ(etat.Individus.texte(2, champ::Nom), longue);
  etat.Individus.ecrit(2, champ::Nom, "");
  EXPECT_EQ(etat.Individus.texte(2, champ::Nom), "");
}

TEST(Tables, UnionsColonnesOptionnelles) {
  Etat etat;
  etat.Correspondance[champ::Note_Union] = 2;
  etat.Agrandit_Unions();
  EXPECT_TRUE(etat.Unions.existe(champ::Date_Union));
  EXPECT_TRUE(etat.Unions.existe(champ::Ville_Union));
  EXPECT_TRUE(etat.Unions.existe(champ::Note_Union));
  EXPECT_FALSE(etat.Unions.existe(champ::Date_Divorce));
  etat.Unions.ecrit(20, champ::Note_Union, "note");
  etat.Unions.Enfants_Union(20)[19] = 5;
  etat.Agrandit_Unions();
  EXPECT_EQ(etat.Unions.capacite(), 40);
  EXPECT_EQ(etat.Unions.texte(20, champ::Note_Union), "note");
  EXPECT_EQ(etat.Unions.Enfants_Union(20)[19], 5);
  etat.Vide_Unions();
  EXPECT_EQ(etat.Unions.capacite(), 0);
}

}  // namespace
}  // namespace arbrelio

namespace arbrelio {
namespace {

// Texts spread over several byte blocks, some larger than a block (one
// while the next block is already made ready), and rows past the first
// block of cells: every value reads back as written, also once the table is
// emptied while its pages are still being made present, and filled again.
TEST(Tables, GrandesColonnesSurPlusieursBlocs) {
  Etat etat;
  const std::int32_t lignes = 600000;
  const std::string enorme(3 << 20, 'e');
  const auto valeur = [&enorme](std::int32_t l) {
    return l == 40000 || l == 67000 || l == 67001 ? enorme : "NOM" + std::to_string(l) + std::string(l % 50, 'x');
  };
  for (int fois = 0; fois < 2; ++fois) {
    while (etat.Individus.capacite() < lignes) etat.Agrandit_Individus();
    for (std::int32_t l = 1; l <= lignes; ++l) etat.Individus.ecrit(l, champ::Nom, valeur(l));
    for (std::int32_t l = 1; l <= lignes; ++l) ASSERT_EQ(etat.Individus.texte(l, champ::Nom), valeur(l)) << l;
    EXPECT_EQ(etat.Individus.texte(lignes, champ::Prenom), "");
    EXPECT_THROW(static_cast<void>(etat.Individus.texte(etat.Individus.capacite() + 1, champ::Nom)), std::out_of_range);
    etat.Vide_Individus();
  }
}

}  // namespace
}  // namespace arbrelio
