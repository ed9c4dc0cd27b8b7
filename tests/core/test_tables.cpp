#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Dictionnaire.h"
#include "core/Etat.h"
#include "core/Tableau_Zero.h"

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
  // The second time as a large import: huge pages from the first block.
  for (int fois = 0; fois < 2; ++fois) {
    etat.Individus.Prevoit(fois == 0 ? lignes : std::int64_t{1} << 20);
    while (etat.Individus.capacite() < lignes) etat.Agrandit_Individus();
    for (std::int32_t l = 1; l <= lignes; ++l) etat.Individus.ecrit(l, champ::Nom, valeur(l));
    for (std::int32_t l = 1; l <= lignes; ++l) ASSERT_EQ(etat.Individus.texte(l, champ::Nom), valeur(l)) << l;
    EXPECT_EQ(etat.Individus.texte(lignes, champ::Prenom), "");
    EXPECT_THROW(static_cast<void>(etat.Individus.texte(etat.Individus.capacite() + 1, champ::Nom)), std::out_of_range);
    etat.Vide_Individus();
  }
}

// Rows stored whole read as if each cell had been written in its column:
// through the table, a view and a row's reader, after a cell is written
// again (its neighbour's start is told by its end), after a row is handed
// out again, and for a row too long to be kept together.
TEST(Tables, RangeesEntieres) {
  Etat etat;
  const std::vector<int> champs = {champ::No_Individu,  champ::Nom,         champ::Profession,
                                   champ::Nom_Pere,     champ::Prenom_Pere, champ::Ville_Naissance,
                                   champ::Note_Individu};
  for (const int c : champs) etat.Correspondance[static_cast<std::size_t>(c)] = c;
  etat.Individus.Champs_Rangee(champs);
  const auto valeur = [](std::int32_t l, std::size_t k) -> std::string {
    if (l % 7 == 0) return "";                             // a row without any text
    if (l == 9 && k == 6) return std::string(40000, 'n');  // too long to be kept together
    if ((l + static_cast<std::int32_t>(k)) % 3 == 0) return "";
    return std::to_string(l) + "." + std::to_string(k) + std::string(static_cast<std::size_t>(l % 5), 'x');
  };
  const std::int32_t lignes = 45;
  const auto remplit = [&] {
    etat.NbIndividus = 0;
    for (std::int32_t l = 1; l <= lignes; ++l) {
      const std::int32_t r = etat.Nouvel_Individu();
      std::string octets;
      std::vector<std::uint32_t> bornes;
      for (std::size_t k = 0; k < champs.size(); ++k) {
        octets += ';';  // bytes between cells, as a split line has
        bornes.push_back(static_cast<std::uint32_t>(octets.size()));
        octets += valeur(l, k);
        bornes.push_back(static_cast<std::uint32_t>(octets.size()));
      }
      etat.Individus.Ecrit_Rangee(r, octets.data(), bornes.data());
    }
  };
  const auto verifie = [&](const char* quand) {
    for (std::size_t k = 0; k < champs.size(); ++k) {
      const auto vue = etat.Individus.vue(champs[k]);
      for (std::int32_t l = 1; l <= lignes; ++l) {
        ASSERT_EQ(etat.Individus.texte(l, champs[k]), valeur(l, k)) << quand << " " << l << " " << k;
        ASSERT_EQ(vue.lit(l), valeur(l, k)) << quand << " " << l << " " << k;
        ASSERT_EQ(etat.Individus.rangee(l).texte(champs[k]), valeur(l, k)) << quand << " " << l << " " << k;
      }
    }
  };
  remplit();
  verifie("rangées");

  // Written again: the cell, and only it, changes.
  etat.Individus.ecrit(5, champ::Nom_Pere, "MARTIN");
  etat.Individus.ecrit(8, champ::Profession, "");
  etat.Individus.ecrit(9, champ::Note_Individu, "courte");
  EXPECT_EQ(etat.Individus.texte(5, champ::Nom_Pere), "MARTIN");
  EXPECT_EQ(etat.Individus.vue(champ::Nom_Pere).lit(5), "MARTIN");
  EXPECT_EQ(etat.Individus.texte(5, champ::Prenom_Pere), valeur(5, 4));
  EXPECT_EQ(etat.Individus.vue(champ::Prenom_Pere).lit(5), valeur(5, 4));
  EXPECT_EQ(etat.Individus.rangee(5).texte(champ::Nom_Pere), "MARTIN");
  EXPECT_EQ(etat.Individus.rangee(5).texte(champ::Prenom_Pere), valeur(5, 4));
  EXPECT_EQ(etat.Individus.texte(8, champ::Profession), "");
  EXPECT_EQ(etat.Individus.texte(8, champ::Nom_Pere), valeur(8, 3));
  EXPECT_EQ(etat.Individus.texte(9, champ::Note_Individu), "courte");

  // Handed out again, as by a second import: every cell empty, then refilled.
  etat.NbIndividus = 0;
  const std::int32_t r = etat.Nouvel_Individu();
  for (const int c : champs) EXPECT_EQ(etat.Individus.texte(r, c), "") << c;
  remplit();
  verifie("deuxième import");

  // Another list of fields: rows stored from then on follow it.
  const std::vector<int> autres = {champ::Ville_Naissance, champ::Nom};
  etat.Individus.Champs_Rangee(autres);
  etat.NbIndividus = 0;
  const std::int32_t s = etat.Nouvel_Individu();
  const std::string octets = "ParisDURAND";
  const std::uint32_t bornes[] = {0, 5, 5, 11};
  etat.Individus.Ecrit_Rangee(s, octets.data(), bornes);
  EXPECT_EQ(etat.Individus.texte(s, champ::Ville_Naissance), "Paris");
  EXPECT_EQ(etat.Individus.texte(s, champ::Nom), "DURAND");
  EXPECT_EQ(etat.Individus.texte(s, champ::Nom_Pere), "");
  EXPECT_THROW(etat.Individus.Champs_Rangee({champ::Nom, champ::Nom}), std::invalid_argument);
}

// Per-row counts and the indexes of the parent search grow by moving their
// pages: values kept, new elements zero, even after a shrink.
TEST(Tables, TableauZeroGardeSesValeursEtRemetDesZeros) {
  Tableau_Zero<std::array<std::int32_t, 3>> t;
  EXPECT_TRUE(t.empty());
  std::size_t n = 0;
  for (std::size_t taille : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{1} << 20}) {
    t.resize(taille);
    for (std::size_t i = 0; i < taille; ++i) {
      if (i < n) ASSERT_EQ(t[i][2], static_cast<std::int32_t>(i)) << i;
      else ASSERT_EQ(t[i], (std::array<std::int32_t, 3>{0, 0, 0})) << i;
      t[i] = {1, 2, static_cast<std::int32_t>(i)};
    }
    n = taille;
  }
  t.resize(10);
  t.resize(5000);
  EXPECT_EQ(t[9][2], 9);
  EXPECT_EQ(t[10], (std::array<std::int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(t[4999], (std::array<std::int32_t, 3>{0, 0, 0}));
  EXPECT_THROW(static_cast<void>(t.at(5000)), std::out_of_range);

  Tableau_Zero<std::array<std::int32_t, 3>> u(std::move(t));
  EXPECT_EQ(u.size(), 5000u);
  EXPECT_EQ(u[9][2], 9);
  EXPECT_TRUE(t.empty());  // NOLINT(bugprone-use-after-move): a moved-from array is empty
  u.libere();
  EXPECT_TRUE(u.empty());
  u.resize(3);
  EXPECT_EQ(u[2], (std::array<std::int32_t, 3>{0, 0, 0}));
}

// A dictionary rebuilt bigger, many times over, loses no key and keeps
// each one's first row and load.
TEST(Tables, DictionnaireGrandissantGardeSesCles) {
  std::vector<std::string> cles;
  for (int i = 0; i < 50000; ++i) cles.push_back("cle" + std::to_string(i));
  const auto egal = [&cles](const std::string& cle) {
    return [&cles, &cle](std::int32_t l) { return cles[static_cast<std::size_t>(l - 1)] == cle; };
  };
  Dictionnaire<std::int32_t> d;
  bool nouvelle = false;
  for (std::size_t i = 0; i < cles.size(); ++i) {
    auto& e = d.Place(Hache_Sans_Casse(cles[i]), static_cast<std::int32_t>(i + 1), egal(cles[i]), nouvelle);
    ASSERT_TRUE(nouvelle);
    ASSERT_EQ(e.charge, 0);  // a new entry starts from its default load
    e.charge = static_cast<std::int32_t>(i) * 2;
  }
  for (std::size_t i = 0; i < cles.size(); ++i) {
    const auto* e = d.Trouve(Hache_Sans_Casse(cles[i]), egal(cles[i]));
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->ligne, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(e->charge, static_cast<std::int32_t>(i) * 2);
  }
  // A key placed again keeps its first row.
  d.Place(Hache_Sans_Casse(cles[7]), 99999, egal(cles[7]), nouvelle);
  EXPECT_FALSE(nouvelle);
  EXPECT_EQ(d.Trouve(Hache_Sans_Casse(cles[7]), egal(cles[7]))->ligne, 8);
}

}  // namespace
}  // namespace arbrelio
