/*
 * Tests Creation_Unions, which takes a row j with father F and mother M (0 when absent), finds or
 * creates the union of that couple, and links j to it. It adds j as a child, unless the row is an
 * SP row, and updates each parent's list of unions and count of children. The fixture adds rows
 * through Ajoute_Ligne into an Etat whose trace is in memory. It keeps one Index_Couples across
 * calls, the way a pass of the import would, and its helpers read back a union's children, a
 * person's unions and child counts. The cases cover shared unions, missing parents, SP rows,
 * optional fields, the limit of 20 children, growth of the table, and the index against a plain
 * scan.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Etat.h"
#include "core/Texte.h"
#include "linking/Unions.h"
#include "tests/core/Lignes_Liens.h"
#include "tests/core/Plateforme_Fictive.h"

namespace arbrelio {
namespace {

using test::Ajoute_Ligne;
using test::Ligne;
using test::Plateforme_Fictive;

class Unions : public ::testing::Test {
 protected:
  // The trace is kept in memory so the tests can read the line written when the child limit is
  // hit.
  Unions() { etat.Trace.Ouvre_Memoire(); }

  // Returns the new row's number. Rows are numbered from 1 in the order they are added, which is
  // why the tests can name children by literal numbers such as 3 to 9.
  std::int32_t L(const Ligne& l) { return Ajoute_Ligne(etat, l); }
  void Cree(std::int32_t j, std::int32_t F, std::int32_t M) { Creation_Unions(etat, plateforme, couples, j, F, M); }
  // Enfants_Union returns all slots; only the first Nb_Enfants_Union of them hold children.
  std::vector<std::int32_t> enfants(std::int32_t u) const {
    const auto& slots = etat.Unions.Enfants_Union(u);
    return {slots.begin(), slots.begin() + etat.Unions.Nb_Enfants_Union(u)};
  }
  // A person's unions are read from position 1 up to Nb_Unions_Individu.
  std::vector<std::int32_t> unions_de(std::int32_t r) const {
    std::vector<std::int32_t> v;
    for (int k = 1; k <= etat.Individus.Nb_Unions_Individu(r); ++k)
      v.push_back(etat.Individus.Unions_Individu.lit(r, k));
    return v;
  }
  std::int32_t nb_enfants(std::int32_t r) const { return etat.Individus.Nb_Enfants(r); }
  std::int32_t union_parents(std::int32_t r) const { return etat.Individus.Union_Parents(r); }

  Etat etat;
  Plateforme_Fictive plateforme{&etat};
  Index_Couples couples;
};

// Rows 3, 5 and 9 share one couple, so they share one union. Its date and town come from row 3,
// the first linked, and are not overwritten by rows 5 and 9. Row 4 is never linked, so it keeps 0.
TEST_F(Unions, TroisEnfantsUneUnionAvecLesDonneesDuPremier) {
  const auto pere = L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  const auto mere = L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  for (int i = 3; i <= 9; ++i)
    L({.nom = "DUPONT",
       .prenom = std::to_string(i),
       .date_union = "1870 " + std::to_string(i),
       .ville_union = "LYON" + std::to_string(i)});
  for (const std::int32_t j : {3, 5, 9}) Cree(j, pere, mere);

  ASSERT_EQ(etat.NbUnions, 1);
  EXPECT_EQ(etat.Unions.Mari(1), pere);
  EXPECT_EQ(etat.Unions.Femme(1), mere);
  EXPECT_EQ(enfants(1), (std::vector<std::int32_t>{3, 5, 9}));
  EXPECT_EQ(etat.Unions.texte(1, champ::Date_Union), "1870 3");
  EXPECT_EQ(etat.Unions.texte(1, champ::Ville_Union), "LYON3");
  EXPECT_EQ(nb_enfants(pere), 3);
  EXPECT_EQ(nb_enfants(mere), 3);
  EXPECT_EQ(unions_de(pere), std::vector<std::int32_t>{1});
  EXPECT_EQ(unions_de(mere), std::vector<std::int32_t>{1});
  for (const std::int32_t j : {3, 5, 9}) EXPECT_EQ(union_parents(j), 1);
  EXPECT_EQ(union_parents(4), 0);
}

// With neither parent nothing happens: the table is not even allocated (capacity 0). A mother
// alone makes a union with Mari 0. The same mother with a father is a different couple, so it gets
// union 2.
TEST_F(Unions, SansParentRienEtPereManquantUneUnionAPart) {
  const auto pere = L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  const auto mere = L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  const auto a = L({.nom = "MARTIN", .prenom = "Paul"});
  const auto b = L({.nom = "DUPONT", .prenom = "Jean"});
  const auto c = L({.nom = "X", .prenom = "y"});
  Cree(c, 0, 0);
  EXPECT_EQ(etat.NbUnions, 0);
  EXPECT_EQ(etat.Unions.capacite(), 0);
  EXPECT_EQ(union_parents(c), 0);

  Cree(a, 0, mere);
  Cree(b, pere, mere);
  ASSERT_EQ(etat.NbUnions, 2);
  EXPECT_EQ(etat.Unions.Mari(1), 0);
  EXPECT_EQ(etat.Unions.Femme(1), mere);
  EXPECT_EQ(unions_de(mere), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(unions_de(pere), std::vector<std::int32_t>{2});
  EXPECT_EQ(nb_enfants(mere), 2);
  EXPECT_EQ(nb_enfants(pere), 1);
  EXPECT_EQ(union_parents(a), 1);
  EXPECT_EQ(union_parents(b), 2);
}

// An SP row, with any case, creates or joins the couple's union without counting as a child, yet
// its Union_Parents points to that union. The first row of the couple supplies the date and town:
// here the SP row. A later child or a later SP row changes neither.
TEST_F(Unions, LigneSPAvantEtApres) {
  const auto pere = L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  const auto mere = L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  const auto sp = L({.nom = "SP", .date_union = "1870", .ville_union = "LYON"});
  const auto enfant = L({.nom = "DUPONT", .prenom = "Paul", .date_union = "1871", .ville_union = "PARIS"});
  const auto sp2 = L({.nom = "sp", .date_union = "1900", .ville_union = "NICE"});

  Cree(sp, pere, mere);
  ASSERT_EQ(etat.NbUnions, 1);
  EXPECT_TRUE(enfants(1).empty());
  EXPECT_EQ(nb_enfants(pere), 0);
  EXPECT_EQ(unions_de(pere), std::vector<std::int32_t>{1});
  EXPECT_EQ(union_parents(sp), 1);

  Cree(enfant, pere, mere);
  Cree(sp2, pere, mere);
  EXPECT_EQ(etat.NbUnions, 1);
  EXPECT_EQ(enfants(1), std::vector<std::int32_t>{enfant});
  EXPECT_EQ(etat.Unions.texte(1, champ::Date_Union), "1870");
  EXPECT_EQ(etat.Unions.texte(1, champ::Ville_Union), "LYON");
  EXPECT_EQ(nb_enfants(pere), 1);
  EXPECT_EQ(nb_enfants(mere), 1);
  EXPECT_EQ(union_parents(sp2), 1);
}

// Only optional fields with a Correspondance set are copied into the union; the unmapped ones have
// no column at all.
TEST_F(Unions, ChampsFacultatifsCopiesSeulementQuandAffectes) {
  etat.Correspondance[champ::Note_Union] = 4;
  etat.Correspondance[champ::Date_Divorce] = 5;
  const auto pere = L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  const auto enfant = L({.nom = "DUPONT", .prenom = "Paul"});
  etat.Individus.ecrit(enfant, champ::Note_Union, "mariage secret");
  etat.Individus.ecrit(enfant, champ::Date_Divorce, "1890");
  Cree(enfant, pere, 0);
  EXPECT_EQ(etat.Unions.texte(1, champ::Note_Union), "mariage secret");
  EXPECT_EQ(etat.Unions.texte(1, champ::Date_Divorce), "1890");
  EXPECT_FALSE(etat.Unions.existe(champ::Lieu_Dit_Union));
  EXPECT_FALSE(etat.Unions.existe(champ::Pays_Union));
}

// Twenty children fit. The 21st sets Abandon_Demande, shows one error with an OK button, and
// writes one trace line. That row is left unlinked, and no count moves.
TEST_F(Unions, VingtEnfantsPuisLeVingtEtUniemeAbandonne) {
  const auto pere = L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  const auto mere = L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  for (int i = 0; i < 21; ++i) L({.nom = "DUPONT", .prenom = std::to_string(i)});
  for (std::int32_t j = 3; j <= 22; ++j) Cree(j, pere, mere);
  EXPECT_FALSE(etat.Abandon_Demande);
  EXPECT_TRUE(plateforme.messages.empty());
  EXPECT_EQ(enfants(1).size(), 20u);

  Cree(23, pere, mere);
  EXPECT_TRUE(etat.Abandon_Demande);
  ASSERT_EQ(plateforme.messages.size(), 1u);
  EXPECT_EQ(plateforme.textes()[0],
            "Le nombre d'enfants de Louis DUPONT et de Marie MARTIN est supérieur à 20 ?\nAbandon du traitement.");
  EXPECT_EQ(plateforme.messages[0].icone, Icone::Erreur);
  EXPECT_EQ(plateforme.messages[0].boutons, Boutons::Ok);
  ASSERT_EQ(etat.Trace.lignes().size(), 1u);
  EXPECT_EQ(std::string(etat.Trace.lignes()[0]),
            "Le nombre d'enfants de Louis DUPONT et de Marie MARTIN est supérieur à 20.");
  EXPECT_EQ(union_parents(23), 0);
  // The refused child leaves no trace in the union or the parents' counts.
  EXPECT_EQ(etat.Unions.Nb_Enfants_Union(1), 20);
  EXPECT_EQ(nb_enfants(pere), 20);
  EXPECT_EQ(nb_enfants(mere), 20);
}

// Without a father, his first name and name are empty, which leaves three spaces between "de" and
// "et".
TEST_F(Unions, LimiteDEnfantsSansPereDonneDesNomsVides) {
  const auto mere = L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  for (int i = 0; i < 21; ++i) Cree(L({.nom = "MARTIN", .prenom = std::to_string(i)}), 0, mere);
  EXPECT_EQ(std::string(etat.Trace.lignes().at(0)), "Le nombre d'enfants de   et de Marie MARTIN est supérieur à 20.");
}

// The table grows by doubling: capacity 20 holds 20 unions, and the 21st raises it to 40. The
// father's own list stops at 20 entries. Union 21 is still made with him as husband and counts his
// child, and it raises no message or trace line.
TEST_F(Unions, VingtEtUniemeUnionDUnIndividuEtCroissanceDeLaTable) {
  const auto pere = L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  std::vector<std::int32_t> meres;
  for (int i = 0; i < 21; ++i) meres.push_back(L({.nom = "M", .prenom = std::to_string(i), .sexe = "F"}));
  for (int i = 0; i < 21; ++i) {
    const auto enfant = L({.nom = "DUPONT", .prenom = "e" + std::to_string(i), .date_union = std::to_string(1850 + i)});
    Cree(enfant, pere, meres[static_cast<std::size_t>(i)]);
    if (i == 19) {
      EXPECT_EQ(etat.Unions.capacite(), 20);
    }
  }
  ASSERT_EQ(etat.NbUnions, 21);
  EXPECT_EQ(etat.Unions.capacite(), 40);
  for (std::int32_t u = 1; u <= 20; ++u) {
    EXPECT_EQ(etat.Unions.Mari(u), pere);
    EXPECT_EQ(etat.Unions.Femme(u), meres[static_cast<std::size_t>(u - 1)]);
    EXPECT_EQ(etat.Unions.texte(u, champ::Date_Union), std::to_string(1849 + u));
  }
  EXPECT_EQ(etat.Unions.Mari(21), pere);
  EXPECT_EQ(enfants(21).size(), 1u);
  EXPECT_EQ(etat.Individus.Nb_Unions_Individu(pere), 20);
  EXPECT_EQ(etat.Individus.Unions_Individu.lit(pere, 20), 20);
  EXPECT_EQ(unions_de(meres.back()), std::vector<std::int32_t>{21});
  EXPECT_EQ(nb_enfants(pere), 21);
  EXPECT_TRUE(plateforme.messages.empty());
  EXPECT_TRUE(etat.Trace.lignes().empty());
}

// The index kept over a pass finds the same union as a scan from the first,
// across its own growths and after the table is emptied for a new import.
TEST_F(Unions, IndexDesCouplesCommeLExamen) {
  // A fixed seed makes the draws, and so any failure, repeatable. With 400 rows over at most 31 ×
  // 26 couples, many couples repeat, and the index must return the union of their first
  // occurrence.
  std::mt19937 alea(7);
  const std::int32_t n = 400;
  for (std::int32_t i = 0; i < n; ++i) L({.nom = "N", .prenom = std::to_string(i)});
  for (int tour = 0; tour < 2; ++tour) {
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> attendu;
    for (std::int32_t j = 1; j <= n; ++j) {
      const std::int32_t F = std::uniform_int_distribution<std::int32_t>(0, 30)(alea);
      const std::int32_t M = std::uniform_int_distribution<std::int32_t>(0, 25)(alea);
      Creation_Unions(etat, plateforme, couples, j, F, M);
      if (F == 0 && M == 0) {
        EXPECT_EQ(union_parents(j), 0);
        continue;
      }
      // try_emplace keeps the first union number of each couple. A couple met for the first time
      // must hold the number NbUnions has just reached.
      const auto [it, nouveau] = attendu.try_emplace({F, M}, etat.NbUnions);
      ASSERT_EQ(union_parents(j), it->second) << j;
      static_cast<void>(nouveau);
    }
    EXPECT_EQ(etat.NbUnions, static_cast<std::int32_t>(attendu.size()));
    // If some couple drew more than 20 children, the limit stops the import, and the second pass
    // is skipped.
    if (etat.Abandon_Demande) break;
    // A new import: both tables emptied, the same index object reused.
    etat.Vide_Unions();
    etat.NbUnions = 0;
    for (std::int32_t j = 1; j <= n; ++j) etat.Individus.Union_Parents(j) = 0;
  }
  EXPECT_FALSE(etat.Abandon_Demande);
}

}  // namespace
}  // namespace arbrelio
