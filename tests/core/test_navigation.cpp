/*
 * Tests the letter buttons, the surname index and the text shown for one person. Remplit fills the
 * individuals' table from a list of rows, and Ajoute_Union then links couples and children to
 * those rows, so it must come after Remplit. Index_Navigation::Construit reads the filled state,
 * and the tests call it again whenever the state changes. Each test checks whole strings or whole
 * vectors, so the expected values fix the exact layout, spaces and line breaks included.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Etat.h"
#include "core/Navigation.h"
#include "core/Plateforme.h"
#include "core/Texte.h"

namespace arbrelio {
namespace {

// W and U copy the bytes unchanged; the tests use them to mark where text enters or leaves the
// state.
std::string W(std::string_view utf8) { return std::string(utf8); }
std::string U(std::string_view cp1252) { return std::string(cp1252); }

// Every field but the surname defaults to empty, so a brace list gives only the leading fields and
// the order matters: {"ROBIN", "Claude", "", "", "", "1900", "", "", "NANTES"} sets the birth date
// and the death town.
struct Personne {
  const char* nom;
  const char* prenom = "";
  const char* autres = "";
  const char* sexe = "";
  const char* sosa = "";
  const char* naissance = "";
  const char* ville_naissance = "";
  const char* deces = "";
  const char* ville_deces = "";
};

// A state holding these rows (UTF-8 texts stored as Windows-1252), with the
// given optional fields mapped.
void Remplit(Etat& e, const std::vector<Personne>& personnes, std::initializer_list<int> mappes = {}) {
  // Each listed field gets the next rank, starting at 1, in list order: {Profession,
  // Code_Lieu_Deces} gives Profession 1 and Code_Lieu_Deces 2. Fields not listed keep what Etat
  // gave them.
  int rang = 1;
  for (int c : mappes) e.Correspondance[static_cast<std::size_t>(c)] = rang++;
  while (e.Individus.capacite() < static_cast<std::int32_t>(personnes.size())) e.Agrandit_Individus();
  std::int32_t i = 0;
  for (const auto& p : personnes) {
    // Rows are numbered from 1, so the counter goes up before the first write.
    ++i;
    auto& t = e.Individus;
    t.ecrit(i, champ::Nom, W(p.nom));
    t.ecrit(i, champ::Prenom, W(p.prenom));
    t.ecrit(i, champ::Autres_Prenoms, W(p.autres));
    t.ecrit(i, champ::Sexe, p.sexe);
    t.ecrit(i, champ::No_Sosa, p.sosa);
    t.ecrit(i, champ::Date_Naissance, W(p.naissance));
    t.ecrit(i, champ::Ville_Naissance, W(p.ville_naissance));
    t.ecrit(i, champ::Date_Deces, W(p.deces));
    t.ecrit(i, champ::Ville_Deces, W(p.ville_deces));
  }
  // Set after the loop to the number of rows written, so an empty list leaves 0.
  e.NbIndividus = i;
}

// A zero spouse stands for an unknown partner. It still fills Mari or Femme, but no individual's
// union list records the union.
std::int32_t Ajoute_Union(Etat& e, std::int32_t mari, std::int32_t femme, const char* date = "",
                          const char* ville = "") {
  const std::int32_t u = e.Nouvelle_Union();
  e.Unions.Mari(u) = mari;
  e.Unions.Femme(u) = femme;
  e.Unions.ecrit(u, champ::Date_Union, date);
  e.Unions.ecrit(u, champ::Ville_Union, W(ville));
  for (std::int32_t conjoint : {mari, femme}) {
    if (conjoint == 0) continue;
    // The count comes back by reference, so ++n both raises it and gives the new slot: a first
    // union goes to slot 1.
    auto& n = e.Individus.Nb_Unions_Individu(conjoint);
    e.Individus.Unions_Individu.ecrit(conjoint, ++n, u);
  }
  return u;
}

std::vector<std::string> En_Utf8(const std::vector<std::string>& noms) {
  std::vector<std::string> r;
  for (const auto& n : noms) r.push_back(U(n));
  return r;
}

// Letters A to Z give buttons 1 to 26, and 0 is the "?" bucket. Ligatures go under their first
// letter: Œ under O (15), Æ under A (1).
TEST(Navigation, BoutonDeLInitiale) {
  struct Cas {
    const char* nom;
    int bouton;
  };
  const Cas cas[] = {
      {"DUPONT", 4},
      {"dupont", 4},
      {"Zola", 26},
      {"ÉLIE", 5},
      {"élie", 5},
      {"Çava", 3},
      {"Œuvre", 15},
      {"œuvre", 15},
      {"Æbelø", 1},
      {"Žak", 26},
      {"Šimon", 19},
      {"Ÿvon", 25},
      {"Ñuñez", 14},
      {"Øster", 15},
      {"Ürbach", 21},
      {"Ýves", 25},
      {"Àdam", 1},
      {"ÎLE", 9},
      {"?inconnue1", 0},
      {"", 0},
      {"1er", 0},
      {"-x", 0},
      {" DUPONT", 0},
      {"ß", 0},
      {"Þor", 0},
      {"×", 0},
      {"«A»", 0},
      {"?", 0},
      {"A", 1},
      {"Z", 26},
      // Beyond Windows-1252: a decomposable letter under its base, the
      // stroke letters under theirs, any other script under "?".
      {"Łukasz", 12},
      {"łódź", 12},
      {"Đặng", 4},
      {"Őrs", 15},
      {"Şahin", 19},
      {"Ǆuro", 4},
      {"Иванов", 0},
      {"Παπάς", 0},
      {"😀", 0},
      {"\u0301a", 0},
  };
  // The surname is streamed into the failure message so the failing case can be told apart.
  for (const auto& c : cas) EXPECT_EQ(Bouton_Initiale(W(c.nom)), c.bouton) << c.nom;
}

TEST(Navigation, LettresEtPatronymes) {
  Etat e;
  Remplit(e, {{"Dupont", "Jean"},
              {"SP"},
              {"DUPONT", "Paul"},
              {"?inconnue1", "?"},
              {"Martin"},
              {"?inconnue2", "?"},
              {""},
              {"ÉMERY"},
              {"Eymard"},
              {"dupont", "Luc"},
              {"sp"},
              {"1789"},
              {"Œillet"},
              {"émery"}});
  Index_Navigation index;
  index.Construit(e);

  // "S" has only couple rows: disabled; "?" gathers what no letter takes.
  std::vector<int> actifs;
  for (int b = 0; b < Nb_Boutons_Lettres; ++b)
    if (index.Active(b)) actifs.push_back(b);
  // "?" gathers "?inconnue1", "?inconnue2", the empty name and "1789". D, E, M and O each have a
  // surname, while "SP" and "sp" switch no button on.
  EXPECT_EQ(actifs, (std::vector<int>{0, 4, 5, 13, 15}));

  // The three spellings of Dupont are listed once, under the spelling met first (row 1), as ÉMERY
  // is under button 5.
  EXPECT_EQ(En_Utf8(index.Patronymes(4)), (std::vector<std::string>{"Dupont"}));
  EXPECT_EQ(En_Utf8(index.Patronymes(0)), (std::vector<std::string>{"?inconnue1", "?inconnue2", "", "1789"}));
  EXPECT_EQ(En_Utf8(index.Patronymes(5)), (std::vector<std::string>{"ÉMERY", "Eymard"}));
  EXPECT_EQ(En_Utf8(index.Patronymes(15)), (std::vector<std::string>{"Œillet"}));
  EXPECT_TRUE(index.Patronymes(19).empty());
  EXPECT_TRUE(index.Patronymes(27).empty());

  // The letter the import passes: the first character of row 1's surname,
  // accented or lower case, lists the bucket of its base letter.
  EXPECT_EQ(Bouton_Lettre(W("É")), 5);
  EXPECT_EQ(Bouton_Lettre("d"), 4);
  EXPECT_EQ(Bouton_Lettre(""), 0);
  EXPECT_EQ(Bouton_Lettre("?"), 0);

  // The lookup ignores case and accents: "DUPONT" finds rows 1, 3 and 10, and "Émery" finds rows 8
  // and 14.
  EXPECT_EQ(index.Lignes("DUPONT"), (std::vector<std::int32_t>{1, 3, 10}));
  EXPECT_EQ(index.Lignes(W("Émery")), (std::vector<std::int32_t>{8, 14}));
  EXPECT_EQ(index.Lignes(""), (std::vector<std::int32_t>{7}));
  EXPECT_TRUE(index.Lignes("SP").empty());
  EXPECT_TRUE(index.Lignes("ABSENT").empty());

  // Building again from an emptied state has to clear every button the first build set.
  e.NbIndividus = 0;
  index.Construit(e);
  for (int b = 0; b < Nb_Boutons_Lettres; ++b) EXPECT_FALSE(index.Active(b)) << b;
}

// The index of a larger import, its surnames' table grown many times over:
// every row under its surname, in row order, "SP" nowhere.
TEST(Navigation, GrandIndexDansLOrdreDesLignes) {
  // With 12293 rows, 12293 = 4 × 3073 + 1. Dupont holds i % 4 == 0, which is 3074 rows numbered 4k
  // + 1. Émery holds i % 4 == 2, which is 3073 rows.
  constexpr int Nb = 12293;
  std::vector<Personne> personnes;
  const char* noms[] = {"Dupont", "Martin", "Émery", "SP"};
  for (int i = 0; i < Nb; ++i) personnes.push_back({noms[i % 4]});
  Etat e;
  Remplit(e, personnes);
  Index_Navigation index;
  index.Construit(e);
  const auto& dupont = index.Lignes("DUPONT");
  ASSERT_EQ(dupont.size(), static_cast<std::size_t>((Nb + 3) / 4));
  for (std::size_t k = 0; k < dupont.size(); ++k) ASSERT_EQ(dupont[k], static_cast<std::int32_t>(4 * k + 1));
  EXPECT_EQ(index.Lignes("émery").size(), static_cast<std::size_t>((Nb + 1) / 4));
  EXPECT_TRUE(index.Lignes("SP").empty());
  // Three surnames, because "SP" is never counted.
  EXPECT_EQ(index.Nb_Noms(), 3u);
}

TEST(Navigation, AnneeEtEntreeDUnIndividu) {
  struct Cas {
    const char* date;
    const char* annee;
  };
  const Cas annees[] = {{"vers 1880", "1880"}, {"1945", "1945"}, {"12/03/1945", "1945"}, {"188003", "1880"},
                        {"85", "85"},          {"ab", "  ab"},   {"An III", " III"},     {"1880.5", "1880"}};
  // A four-digit year is taken from the date. Other texts are kept as they are, with the padding
  // the expected strings show.
  for (const auto& c : annees) EXPECT_EQ(Annee_Texte(c.date), c.annee) << c.date;

  Etat e;
  Remplit(e, {{"DUPONT", "Pierre", "Louis", "M", "12", "vers 1880", "", "12/03/1945"},
              {"DUPONT", "Anne", "", "F"},
              {"DUPONT", "Luc", "", "M", "", "", "", "1945"}});
  // The layout is the given names, then °birth year, +death year and [sosa]. Each part is left out
  // when its field is empty, but the space after the first name stays, as "Anne " shows.
  EXPECT_EQ(U(Texte_Individu(e, 1)), "Pierre Louis °1880 +1945 [12]");
  EXPECT_EQ(U(Texte_Individu(e, 2)), "Anne ");
  EXPECT_EQ(U(Texte_Individu(e, 3)), "Luc  +1945");
}

TEST(Navigation, LibelleEvenement) {
  struct Cas {
    const char* type;
    const char* sexe;
    const char* libelle;
  };
  // Only the exact codes "M" and "F" pick a form. Empty, "X" and lower-case "f" all give the
  // neutral "(e)".
  const Cas cas[] = {{"N", "M", "né"},     {"N", "F", "née"},     {"N", "", "né(e)"},     {"N", "X", "né(e)"},
                     {"D", "M", "décédé"}, {"D", "F", "décédée"}, {"D", "", "décédé(e)"}, {"D", "f", "décédé(e)"}};
  for (const auto& c : cas) EXPECT_EQ(U(Libelle_Evenement(c.type, c.sexe)), c.libelle) << c.type << c.sexe;
}

TEST(Navigation, DetailComplet) {
  Etat e;
  Remplit(e,
          {{"DUPONT", "Pierre", "Louis", "M", "12", "12/03/1880", "LYON"},
           {"DUPONT", "Louis", "", "M"},
           {"MARTIN", "Marie", "", "F"},
           {"BERNARD", "Anne", "", "F"},
           {"ROUX", "Lucie", "", "F"}},
          {champ::Profession, champ::Code_Lieu_Deces, champ::Pays_Deces, champ::Lieu_Dit_Deces});
  // This write is only possible because Remplit mapped Profession above.
  e.Individus.ecrit(1, champ::Profession, "cultivateur");
  const auto parents = Ajoute_Union(e, 2, 3);
  // Union_Parents points the child at its parents' union, which is where the "fils de" lines come
  // from.
  e.Individus.Union_Parents(1) = parents;
  // Unions are shown in the order they were added: the first reads "marié le", and the later ones
  // "et le".
  Ajoute_Union(e, 1, 4, "02/05/1905", "LYON");
  Ajoute_Union(e, 1, 5, "1920");

  const Detail d = Affiche_Detail(e, 1);
  EXPECT_EQ(U(d.texte),
            "DUPONT\nPierre Louis [12]\ncultivateur\n\nné 12/03/1880 LYON\n\nfils de DUPONT Louis \n"
            "et de MARTIN Marie \n\nmarié le 02/05/1905 LYON avec BERNARD Anne \net le 1920 avec ROUX Lucie ");
  EXPECT_EQ(d.numero, "1");
  EXPECT_EQ(d.nom, "DUPONT Pierre Louis");

  // The wife's side of the first union, with her death place in full.
  e.Individus.ecrit(4, champ::Ville_Deces, "PARIS");
  e.Individus.ecrit(4, champ::Code_Lieu_Deces, "75056");
  e.Individus.ecrit(4, champ::Pays_Deces, "France");
  e.Individus.ecrit(4, champ::Lieu_Dit_Deces, "Montmartre");
  EXPECT_EQ(U(Affiche_Detail(e, 4).texte),
            "BERNARD\nAnne \n\ndécédée PARIS (75056) France Montmartre\n\nmariée le 02/05/1905 LYON avec DUPONT Pierre "
            "Louis");
}

TEST(Navigation, DetailParentsEtConjointsManquants) {
  Etat e;
  Remplit(e, {{"DURAND", "Paul", "", "M"},
              {"LEBLANC", "Rose", "", "F"},
              {"ROBIN", "Claude", "", "", "", "1900", "", "", "NANTES"},
              {"MOREL", "Jeanne", "", "F"},
              {"MOREL", "Jean", "Marc", "M"},
              {"PETIT", "Lise", "", "F"}});
  // Paul's father is unknown: his mother's union has no husband.
  const auto mere_seule = Ajoute_Union(e, 0, 2, "1899", "BREST");
  // With no husband on her union, Paul's "fils de" line stays empty.
  e.Individus.Union_Parents(1) = mere_seule;
  const auto couple = Ajoute_Union(e, 5, 6);
  e.Individus.Union_Parents(3) = couple;
  // A union with no wife: Jeanne gets only her father's line, and Jean's second union prints a
  // bare "et".
  e.Individus.Union_Parents(4) = Ajoute_Union(e, 5, 0);

  EXPECT_EQ(U(Affiche_Detail(e, 1).texte), "DURAND\nPaul \n\nfils de \net de LEBLANC Rose ");
  EXPECT_EQ(U(Affiche_Detail(e, 2).texte), "LEBLANC\nRose \n\nmariée le 1899 BREST");
  EXPECT_EQ(U(Affiche_Detail(e, 3).texte),
            "ROBIN\nClaude \n\nné(e) 1900\n\ndécédé(e) NANTES\n\nenfant de MOREL Jean Marc\net de PETIT Lise ");
  EXPECT_EQ(U(Affiche_Detail(e, 4).texte), "MOREL\nJeanne \n\nfille de MOREL Jean Marc");
  EXPECT_EQ(U(Affiche_Detail(e, 5).texte), "MOREL\nJean Marc\n\nmarié avec PETIT Lise \net");
  // The occupation is not mapped: its column does not exist and is never read.
  EXPECT_FALSE(e.Individus.existe(champ::Profession));
}

}  // namespace
}  // namespace arbrelio
