/*
 * Tests the family chart that Fiche_Familiale builds around one row once Recherche_Parents has
 * linked the rows: who stands in each box, the chart's columns and levels, box positions, labels,
 * arrow-key moves and spoken names. Each chart test fills an Etat with Ajoute_Ligne, opens its
 * trace, links with a Plateforme_Fictive and only then queries, so added parents already exist.
 * Name search is tested by building Index_Navigation from the Etat, then Recherche_Noms from that
 * index, and asking Cherche with case and accents ignored. The chart window's scale and its
 * placement beside the main window are tested as plain functions of sizes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Etat.h"
#include "core/Fiche.h"
#include "core/Navigation.h"
#include "core/Texte.h"
#include "linking/Parents.h"
#include "tests/core/Lignes_Liens.h"
#include "tests/core/Plateforme_Fictive.h"

namespace arbrelio {
namespace {

using test::Ajoute_Ligne;
using test::Ligne;
using test::Plateforme_Fictive;

// Returns its argument unchanged as a std::string.
std::string W(const char* utf8) { return std::string(utf8); }

// "P:2 M:3 ..." in reading order: who stands in each box, 0 for an empty one.
std::string Decrit(const Fiche& f) {
  // Indexed by the Place value cast to int, so it relies on Place listing the four grandparents,
  // father, mother, individual, spouse and child in this order.
  static const char* const noms[] = {"GPP", "GMP", "GPM", "GMM", "P", "M", "I", "C", "E"};
  std::string s;
  for (const auto& c : f.cases) {
    if (!s.empty()) s += ' ';
    s += noms[static_cast<int>(c.place)];
    // A spouse carries its union rank and a child carries union.child; for example "E2.1:5" is the
    // first child of the second union, in row 5.
    if (c.place == Place::Conjoint) s += std::to_string(c.union_rang);
    if (c.place == Place::Enfant) s += std::to_string(c.union_rang) + "." + std::to_string(c.enfant_rang);
    s += ':' + std::to_string(c.ligne);
  }
  return s;
}

// Every chart shown here opens with these six ascendant boxes, each 0 when no one is known.
const std::string Sans_Ascendants = "GPP:0 GMP:0 GPM:0 GMM:0 P:0 M:0";

// Rows linked by the real linking pass, as an import leaves them.
struct Cas_Fiche {
  const char* nom;
  // Fills the Etat and returns the row the chart is centred on.
  std::function<std::int32_t(Etat&)> source;  // rows; returns the row to centre on
  std::string attendu;
  // Expected chart width in columns and depth in levels.
  int colonnes, niveaux;
};

Ligne Homme(std::string no, std::string nom, std::string prenom) {
  return {.no = std::move(no), .nom = std::move(nom), .prenom = std::move(prenom), .sexe = "M"};
}

// Row 1 is the individual, rows 2..22 are the 21 wives and rows 23..43 the children, child k in
// row 22+k. Only 20 unions are expected: for k=1 this gives "C1:2 E1.1:23" and for k=20 "C20:21
// E20.1:42"; row 22 and row 43 are left out.
std::string Vingt_Unions() {
  std::string s = Sans_Ascendants + " I:1";
  for (int k = 1; k <= 20; ++k)
    s += " C" + std::to_string(k) + ":" + std::to_string(1 + k) + " E" + std::to_string(k) +
         ".1:" + std::to_string(22 + k);
  return s;
}

// Twenty children, rows 3..22, all in the one union with row 2.
std::string Vingt_Enfants() {
  std::string s = Sans_Ascendants + " I:1 C1:2";
  for (int k = 1; k <= 20; ++k) s += " E1." + std::to_string(k) + ":" + std::to_string(2 + k);
  return s;
}

const Cas_Fiche Cas_Fiches[] = {
    {"sans parents", [](Etat& e) { return Ajoute_Ligne(e, Homme("1", "DUPONT", "Pierre")); }, Sans_Ascendants + " I:1",
     4, 3},
    {"mère ajoutée par les liens",
     [](Etat& e) {
       // No row has number "12", so linking adds a mother, who becomes row 2 (M:2).
       Ajoute_Ligne(e, {.no = "1", .nom = "DUPONT", .prenom = "Paul", .sexe = "M", .no_mere = "12"});
       return 1;
     },
     "GPP:0 GMP:0 GPM:0 GMM:0 P:0 M:2 I:1", 4, 3},
    {"vingt unions, la vingt et unième non retenue",
     [](Etat& e) {
       Ajoute_Ligne(e, Homme("1", "DUPONT", "Louis"));
       // Wives numbered 101..121 land in rows 2..22.
       for (int k = 1; k <= 21; ++k)
         Ajoute_Ligne(e,
                      {.no = std::to_string(100 + k), .nom = "F" + std::to_string(k), .prenom = "Anne", .sexe = "F"});
       // Each child names father 1 and a different mother, so each child makes its own union.
       for (int k = 1; k <= 21; ++k)
         Ajoute_Ligne(
             e,
             {.nom = "DUPONT", .prenom = "E" + std::to_string(k), .no_pere = "1", .no_mere = std::to_string(100 + k)});
       return 1;
     },
     Vingt_Unions(), 20, 5},
    {"vingt enfants d'une union",
     [](Etat& e) {
       // The expected 24 levels are grandparents, parents, the individual and the spouse on levels
       // 0..3, plus the twenty children on levels 4..23.
       Ajoute_Ligne(e, Homme("1", "DUPONT", "Louis"));
       Ajoute_Ligne(e, {.no = "2", .nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
       for (int k = 1; k <= 20; ++k)
         Ajoute_Ligne(e, {.nom = "DUPONT", .prenom = "E" + std::to_string(k), .no_pere = "1", .no_mere = "2"});
       return 1;
     },
     Vingt_Enfants(), 4, 24},
    {"ligne SP : le couple sans l'enfant, ni comme parent",
     [](Etat& e) {
       Ajoute_Ligne(e, Homme("1", "DUPONT", "Louis"));
       Ajoute_Ligne(e, {.no = "2", .nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
       // Row 3 is a couple-only SP row; the chart of row 2 shows the couple (C1:1) with no child
       // from it.
       Ajoute_Ligne(e, {.nom = "SP", .no_pere = "1", .no_mere = "2"});
       // Row 4 is named "sp" in lower case, and the chart shows it nowhere: Jean's union with row
       // 2 appears with an empty spouse box (C2:0) and Jean as E2.1:5.
       Ajoute_Ligne(e, {.no = "4", .nom = "sp", .sexe = "M"});
       Ajoute_Ligne(e, {.nom = "DUPONT", .prenom = "Jean", .no_pere = "4", .no_mere = "2"});
       return 2;
     },
     Sans_Ascendants + " I:2 C1:1 C2:0 E2.1:5", 4, 5},
    {"son propre grand-père par une boucle de la source",
     [](Etat& e) {
       // Rows 1 and 2 each name the other as father, so row 1 shows up as its own paternal
       // grandfather and row 2 both as father and as child of an empty-spouse union.
       Ajoute_Ligne(e, {.no = "1", .nom = "DUPONT", .prenom = "Louis", .sexe = "M", .no_pere = "2"});
       Ajoute_Ligne(e, {.no = "2", .nom = "DUPONT", .prenom = "Jean", .sexe = "M", .no_pere = "1"});
       return 1;
     },
     "GPP:1 GMP:0 GPM:0 GMM:0 P:2 M:0 I:1 C1:0 E1.1:2", 4, 5},
};

TEST(Fiche, QuiSeTientOuAutourDUneLigne) {
  for (const auto& cas : Cas_Fiches) {
    SCOPED_TRACE(cas.nom);
    Etat etat;
    // The trace is opened before any row is added or linked, as in each chart test.
    etat.Trace.Ouvre_Memoire();
    Plateforme_Fictive plateforme{&etat};
    const std::int32_t centre = cas.source(etat);
    Recherche_Parents(etat, plateforme);
    // Linking must send no message to the platform for any of these sources.
    ASSERT_TRUE(plateforme.messages.empty());
    const Fiche f = Fiche_Familiale(etat, centre);
    EXPECT_EQ(f.centre, centre);
    EXPECT_EQ(Decrit(f), cas.attendu);
    EXPECT_EQ(f.colonnes, cas.colonnes);
    EXPECT_EQ(f.niveaux, cas.niveaux);
    // Every box lies inside the chart, and no two share a place.
    std::set<std::pair<int, int>> places;
    // Each box lies at x from 1 to 2*colonnes-1 and below niveaux; insert().second is false when
    // an (x, niveau) pair is already taken. The box index handed to Case_Voisine is found by
    // pointer difference from cases.data().
    for (const auto& c : f.cases) {
      EXPECT_GT(c.x, 0);
      EXPECT_LT(c.x, 2 * f.colonnes);
      EXPECT_LT(c.niveau, f.niveaux);
      EXPECT_TRUE(places.insert({c.x, c.niveau}).second) << Libelle_Place(c);
      // Arrow keys always lead to a box of the chart.
      for (auto d : {Direction::Haut, Direction::Bas, Direction::Gauche, Direction::Droite})
        EXPECT_LT(Case_Voisine(f, static_cast<std::size_t>(&c - f.cases.data()), d), f.cases.size());
    }
  }
}

TEST(Fiche, ParentAjouteEtLigneSPOuHorsTable) {
  Etat etat;
  etat.Trace.Ouvre_Memoire();
  Plateforme_Fictive plateforme{&etat};
  // Paul's mother "12" is missing, so linking adds her as row 3, after the SP row 2, which gives
  // the count of 3.
  Ajoute_Ligne(etat, {.no = "1",
                      .nom = "DUPONT",
                      .prenom = "Paul",
                      .sexe = "M",
                      .naissance = "12/03/1880",
                      .deces = "1945",
                      .no_mere = "12"});
  Ajoute_Ligne(etat, {.nom = "SP", .no_pere = "1"});
  Recherche_Parents(etat, plateforme);
  ASSERT_EQ(etat.NbIndividus, 3);

  const Texte_Case paul = Texte_De_Case(etat, 1);
  EXPECT_EQ(paul.nom, "DUPONT");
  EXPECT_EQ(paul.prenoms, "Paul");
  // Years come from the birth and death texts as "°1880 +1945"; the birth's day and month are
  // dropped.
  EXPECT_EQ(std::string(paul.annees), "°1880 +1945");
  EXPECT_EQ(paul.sexe, 'M');
  EXPECT_FALSE(paul.ajoute);
  const Texte_Case mere = Texte_De_Case(etat, 3);
  // The added mother gets a placeholder surname with a counter, "?" as first names, the sex of a
  // mother, and the added flag.
  EXPECT_EQ(mere.nom, "?inconnue1");
  EXPECT_EQ(mere.prenoms, "?");
  EXPECT_EQ(mere.sexe, 'F');
  EXPECT_TRUE(mere.ajoute);

  // The couple-only row and rows outside the table give no chart.
  for (const std::int32_t r : {0, 2, 4}) EXPECT_EQ(Fiche_Familiale(etat, r).centre, 0) << r;
  EXPECT_TRUE(Fiche_Familiale(etat, 2).cases.empty());

  // Released tables know no added parent.
  etat.Vide_Individus();
  // Once the individuals are released, row 3 is no longer reported as an added parent.
  EXPECT_FALSE(etat.Parent_Ajoute(3));
}

TEST(Fiche, PlacesEtLibelles) {
  Etat etat;
  etat.Trace.Ouvre_Memoire();
  Plateforme_Fictive plateforme{&etat};
  Ajoute_Ligne(etat, Homme("1", "DUPONT", "Louis"));
  Ajoute_Ligne(etat, {.no = "2", .nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  Ajoute_Ligne(etat, {.no = "3", .nom = "ROUX", .prenom = "Anne", .sexe = "F"});
  Ajoute_Ligne(etat, {.nom = "DUPONT", .prenom = "A", .no_pere = "1", .no_mere = "2"});
  Ajoute_Ligne(etat, {.nom = "DUPONT", .prenom = "B", .no_pere = "1", .no_mere = "2"});
  Ajoute_Ligne(etat, {.nom = "DUPONT", .prenom = "C", .no_pere = "1", .no_mere = "3"});
  Recherche_Parents(etat, plateforme);
  const Fiche f = Fiche_Familiale(etat, 1);
  // Unions come in order, each spouse followed by that union's children.
  ASSERT_EQ(Decrit(f), Sans_Ascendants + " I:1 C1:2 E1.1:4 E1.2:5 C2:3 E2.1:6");

  struct Attendu {
    const char* libelle;
    int x, niveau;
  };
  // Grandparents sit at x 1, 3, 5 and 7, the parents at 2 and 6, the individual at 4. Each union
  // takes its own column (x 3, then 5), with the children stacked on the levels below their
  // spouse.
  const Attendu attendus[] = {
      {"Grand-père paternel", 1, 0},
      {"Grand-mère paternelle", 3, 0},
      {"Grand-père maternel", 5, 0},
      {"Grand-mère maternelle", 7, 0},
      {"Père", 2, 1},
      {"Mère", 6, 1},
      {"Individu", 4, 2},
      {"Conjoint, union 1", 3, 3},
      {"Enfant 1 de l'union 1", 3, 4},
      {"Enfant 2 de l'union 1", 3, 5},
      {"Conjoint, union 2", 5, 3},
      {"Enfant 1 de l'union 2", 5, 4},
  };
  ASSERT_EQ(f.cases.size(), std::size(attendus));
  for (std::size_t i = 0; i < f.cases.size(); ++i) {
    EXPECT_EQ(std::string(Libelle_Place(f.cases[i])), attendus[i].libelle);
    EXPECT_EQ(f.cases[i].x, attendus[i].x) << attendus[i].libelle;
    EXPECT_EQ(f.cases[i].niveau, attendus[i].niveau) << attendus[i].libelle;
  }
  // An empty box is labelled with its place plus "inconnu" or "inconnue", agreeing with the
  // place's gender.
  EXPECT_EQ(std::string(Libelle_Case_Vide(f.cases[1])), "Grand-mère paternelle inconnue");
  EXPECT_EQ(std::string(Libelle_Case_Vide(f.cases[4])), "Père inconnu");

  // Arrow keys, from box to box (indexes in reading order).
  struct Fleche {
    std::size_t de;
    Direction d;
    std::size_t vers;
  };
  // Reading-order indexes: 0..3 grandparents, 4 father, 5 mother, 6 individual, 7 first spouse, 8
  // and 9 its children, 10 second spouse, 11 its child. Where no move is possible, Case_Voisine
  // returns the box it started from.
  const Fleche fleches[] = {
      {6, Direction::Haut, 4},                                 // individual -> father
      {4, Direction::Haut, 0},                                 // father -> his father
      {4, Direction::Droite, 5},                               // father -> mother, along the line
      {5, Direction::Gauche, 4},  {6, Direction::Bas, 7},      // individual -> first spouse
      {7, Direction::Bas, 8},                                  // spouse -> first child
      {8, Direction::Bas, 9},     {9, Direction::Droite, 11},  // second child of union 1 -> the nearest line of union 2
      {9, Direction::Bas, 10},                                 // the last child -> the next union's spouse
      {10, Direction::Haut, 6},                                // a spouse -> the individual
      {11, Direction::Bas, 11},                                // nothing after the last box
      {8, Direction::Droite, 11}, {11, Direction::Gauche, 8},
      {8, Direction::Haut, 7},    {7, Direction::Haut, 6},  // spouse -> individual
      {0, Direction::Haut, 0},                              // nothing above the grandparents
      {0, Direction::Gauche, 0},
  };
  for (const auto& fl : fleches)
    EXPECT_EQ(Case_Voisine(f, fl.de, fl.d), fl.vers) << fl.de << " " << static_cast<int>(fl.d);
}

// Search ignores case and accents, keeps rows in the order the cases list, and never returns
// couple-only rows.
TEST(Fiche, RechercheSansCasseNiAccents) {
  Etat etat;
  const struct {
    const char* nom;
    const char* prenom;
    const char* autres;
  } lignes[] = {
      {"DUPONT", "Pierre", "Louis"},   // 1
      {"Dupont", "Albert", ""},        // 2
      {"DUPRÉ", "Luc", ""},            // 3
      {"Émery", "Jules", ""},          // 4
      {"EMERY", "Anne", ""},           // 5
      {"SP", "", ""},                  // 6
      {"?inconnue1", "?", ""},         // 7
      {"DE LA FONTAINE", "Jean", ""},  // 8
      {"ŒUVRARD", "Zoé", ""},          // 9
  };
  for (const auto& l : lignes) {
    // Rows 1..9 are added in table order; the extra first names go into the Autres_Prenoms field.
    const std::int32_t r = Ajoute_Ligne(etat, {.nom = W(l.nom), .prenom = W(l.prenom)});
    etat.Individus.ecrit(r, champ::Autres_Prenoms, W(l.autres));
  }
  // The index is built from the Etat first, then the search from the index; Cherche still needs
  // the Etat.
  Index_Navigation index;
  index.Construit(etat);
  Recherche_Noms recherche;
  recherche.Construit(index);

  struct Cas {
    const char* texte;
    std::vector<std::int32_t> lignes;
    // Caps the rows listed, while total counts every match.
    std::size_t maximum = 100;
    std::size_t total = 0;  // 0: as many as listed
  };
  // For "d" the matches are rows 1, 2, 3 and 8. With maximum 2 only DE LA FONTAINE (8) and Dupont
  // Albert (2) are listed, ahead of DUPONT Pierre and DUPRÉ, and total stays 4.
  const Cas cas[] = {
      {"dup", {2, 1, 3}},  // DUPONT (both spellings, by first names), then DUPRÉ
      {"dupre", {3}},
      {"DUPRÉ", {3}},
      {"emery", {5, 4}},         // Émery and EMERY are one name to the search
      {"  dupont   p", {1}},     // blanks around and between are not counted
      {"dupont pierre l", {1}},  // into the other first names
      {"dupont x", {}},
      {"dupont ", {2, 1}},
      {"de la fontaine j", {8}},  // a surname with blanks, then first names
      {"de la", {8}},
      {"oeuvrard", {9}},
      {"sp", {}},  // couple-only rows are nobody
      {"?inc", {7}},
      {"", {}},
      {"   ", {}},
      {"d", {8, 2}, 2, 4},  // listed up to the maximum, all counted
      // Beginnings: of the surname, then of first names, in their order.
      {"emer jul", {4}},
      {"du p l", {1}},
      {"du l", {1, 3}},  // any first name, after the ones skipped: Pierre Louis, Luc
      {"du l p", {}},    // but in their order
      {"de la font j", {8}},
      {"la fontaine", {8}},  // from a word inside a compound surname
      {"fontaine j", {8}},
      // A single word: surnames first (from their start, then a word inside),
      // then first names.
      {"jules", {4}},
      {"zoe", {9}},
      {"l", {8, 1, 3}},  // DE LA FONTAINE, then Pierre Louis and Luc by their surnames
      {"fontaine", {8}},
      {"a", {2, 5}},  // Albert, Anne
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    const auto r = recherche.Cherche(etat, W(c.texte), c.maximum);
    EXPECT_EQ(r.lignes, c.lignes);
    // A zero total in the table stands for the number of rows listed.
    EXPECT_EQ(r.total, c.total ? c.total : c.lignes.size());
  }
}

// Tests word matching inside surnames and first names, after blanks and hyphens, in Latin,
// Cyrillic and Greek script.
TEST(Fiche, RechercheParMotsDesNomsEtDesPrenoms) {
  Etat etat;
  const struct {
    const char* nom;
    const char* prenom;
  } lignes[] = {
      {"DE LA TOUR", "Charles"},       // 1
      {"TOURNIER", "Marie"},           // 2
      {"ÉMERY", "Jean-Baptiste"},      // 3
      {"MARIE", "Louise"},             // 4
      {"LATOUR", "Anne Marie"},        // 5
      {"MARTIN-TOURNEL", "Baptiste"},  // 6
      {"Иванов", "Пётр"},              // 7
      {"Łódź", "Wanda"},               // 8
      {"ΣΟΦΊΑ", "Ελένη"},              // 9
  };
  // Rows 1..9 in table order, with no other first names.
  for (const auto& l : lignes) Ajoute_Ligne(etat, {.nom = W(l.nom), .prenom = W(l.prenom)});
  Index_Navigation index;
  index.Construit(etat);
  Recherche_Noms recherche;
  recherche.Construit(index);
  const struct {
    const char* texte;
    std::vector<std::int32_t> lignes;
  } cas[] = {
      {"emer jean", {3}},
      {"de la tour c", {1}},
      {"tour", {2, 1, 6}},   // TOURNIER from its start, then DE LA TOUR, MARTIN-TOURNEL by a word inside
      {"marie", {4, 5, 2}},  // the surname, then the first names by surname
      {"Jean-Baptiste", {3}},
      {"baptiste", {3, 6}},  // after a hyphen too
      {"jean b", {}},        // a first word of a surname is no first name
      {"emery jean-b", {3}},
      {"martin t", {6}},  // both words in the surname
      {"martin-t", {6}},
      {"martin b t", {}},
      // Case and accents ignored in every script.
      {"иванов пётр", {7}},
      {"ИВАНОВ ПЕТР", {7}},
      {"lodz", {8}},
      {"ŁÓDŹ W", {8}},
      {"σοφια", {9}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    // Only the order of the listed rows is checked here, with a maximum of 100.
    EXPECT_EQ(recherche.Cherche(etat, W(c.texte), 100).lignes, c.lignes);
  }
}

TEST(Fiche, NomsAccessiblesEnToutesLettres) {
  Etat etat;
  etat.Trace.Ouvre_Memoire();
  // Mother "9" is missing, so linking adds her as row 4.
  Ajoute_Ligne(etat, {.no = "1",
                      .nom = W("ÉMERY"),
                      .prenom = "Jean-Baptiste",
                      .sexe = "M",
                      .sosa = "12",
                      .naissance = "12/03/1850",
                      .deces = "1920",
                      .no_mere = "9"});
  Ajoute_Ligne(etat,
               {.no = "2", .nom = "ROUX", .prenom = "Anne", .sexe = "F", .naissance = "vers 1855", .deces = "1901"});
  Ajoute_Ligne(etat, {.no = "3", .nom = "ROUX", .prenom = "Camille", .naissance = "1880", .deces = "1950"});
  Plateforme_Fictive plateforme{&etat};
  Recherche_Parents(etat, plateforme);
  // Builds a box for a row at a place and returns its spoken name and its place description.
  const auto nom = [&etat](std::int32_t ligne, Place place = Place::Individu) {
    Case_Fiche c;
    c.place = place;
    c.ligne = ligne;
    return std::pair(Nom_Accessible(etat, c), Description_Case(etat, c));
  };
  using Paire = std::pair<std::string, std::string>;
  // The wording follows the sex: né/mort for a man, née/morte for a woman, naissance/décès when
  // the sex is unknown. A Sosa number is appended, and "vers 1855" still yields 1855.
  EXPECT_EQ(nom(1), (Paire{"ÉMERY Jean-Baptiste, né en 1850, mort en 1920, Sosa 12", "Individu, homme"}));
  EXPECT_EQ(nom(2, Place::Mere), (Paire{"ROUX Anne, née en 1855, morte en 1901", "Mère, femme"}));
  EXPECT_EQ(nom(3, Place::Conjoint).first, "ROUX Camille, naissance en 1880, décès en 1950");
  EXPECT_EQ(nom(3).second, "Individu, sexe inconnu");
  // Row 0 names the empty place, with the matching "inconnue".
  EXPECT_EQ(nom(0, Place::Mere), (Paire{"Mère inconnue", "Mère"}));
  // The mother that linking added.
  const Fiche f = Fiche_Familiale(etat, 1);
  // Box 5 is the mother's place; it holds the parent linking added, flagged at the end of its
  // name.
  EXPECT_TRUE(Nom_Accessible(etat, f.cases[5]).ends_with(", parent ajouté"));
}

// Tests how the chart scale depends on the chart size, the room available and the zoom.
TEST(Fiche, EchelleSelonLaPlaceEtLeZoom) {
  struct Cas {
    const char* nom;
    double largeur, hauteur, place_l, place_h, zoom, echelle;
  };
  const Cas cas[] = {
      {"petite fiche agrandie, jusqu'à la limite", 832, 300, 2000, 1000, 1, Echelle_Max},
      {"tout montré quand c'est lisible", 832, 500, 832, 400, 1, 0.8},
      {"trop haute : la largeur, moins la barre", 832, 2262, 940, 640, 1, (940.0 - 16) / 832},
      {"trop haute et étroite : pas en dessous du minimum", 832, 2262, 400, 640, 1, Echelle_Min},
      {"zoom", 832, 500, 832, 400, Pas_Zoom, 0.8 * Pas_Zoom},
      {"zoom borné", 832, 500, 832, 400, 100, 0.8 * Zoom_Max},
  };
  // The 16 passed here is subtracted from the room's width when the chart is too tall. Worked
  // cases: 400/500 = 0.8 when everything fits; (940-16)/832 when the chart is too tall; a zoom
  // step multiplies 0.8 and is capped at Zoom_Max.
  for (const auto& c : cas)
    EXPECT_DOUBLE_EQ(Echelle_Fiche(c.largeur, c.hauteur, c.place_l, c.place_h, 16, c.zoom), c.echelle) << c.nom;
}

// Tests where the chart window goes beside the main window, given the screen, the main window, the
// wanted size and 560.
TEST(Fiche, PlaceACoteDeLaFenetrePrincipale) {
  struct Cas {
    const char* nom;
    Cadre ecran, principale;
    int largeur, hauteur;
    Cadre attendu;
  };
  const Cas cas[] = {
      {"de la place à droite", {0, 0, 2560, 1400}, {300, 100, 1020, 630}, 970, 760, {1320, 100, 970, 760}},
      {"plus de place à gauche", {0, 0, 2560, 1400}, {1400, 100, 1020, 630}, 970, 760, {430, 100, 970, 760}},
      {"rétrécie pour tenir à côté", {0, 0, 1600, 1000}, {0, 40, 1020, 630}, 970, 760, {1020, 40, 580, 760}},
      {"trop peu de place : contre le bord, sur la fenêtre",
       {0, 0, 1600, 1000},
       {290, 185, 1020, 630},
       970,
       760,
       {630, 185, 970, 760}},
      {"petit écran : réduite à l'écran", {0, 24, 1024, 676}, {5, 47, 1020, 630}, 970, 760, {0, 24, 970, 676}},
      {"écran plus étroit que la fenêtre", {0, 0, 800, 600}, {0, 0, 800, 600}, 970, 760, {0, 0, 800, 600}},
      {"en bas de l'écran : remontée", {0, 0, 2560, 1400}, {300, 900, 1020, 630}, 970, 760, {1320, 640, 970, 760}},
  };
  // Worked cases: the main window ends at x 1320 with 1240 free on the right, so the chart goes
  // there. On a 1600 screen, 580 left on the right is kept, narrowed to 580. With 290 on each side
  // it goes against the right edge at 1600-970 = 630. Starting at y 900 it would end at 1660, so
  // it is raised to 1400-760 = 640.
  for (const auto& c : cas)
    EXPECT_EQ(Place_A_Cote(c.ecran, c.principale, c.largeur, c.hauteur, 560), c.attendu) << c.nom;
}

}  // namespace
}  // namespace arbrelio
