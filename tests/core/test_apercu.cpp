/*
 * Tests the import preview. A parameterised suite writes a CSV with one data row whose columns map
 * to given fields, then compares every preview column's title, text and problem. A second test
 * covers the row limit, the cut of an oversized cell, a header-only source and a missing source.
 * The last test runs a full import through a fictive platform. It checks that the GEDCOM's NAME,
 * SEX, DATE and PLAC values equal the preview, and that the trace carries the preview's wording of
 * an unreadable date. Each time, Lit reads the source and Calcule then applies the given ranks.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Catalogue.h"
#include "core/Etat.h"
#include "core/Jeux_Caracteres.h"
#include "core/Texte.h"
#include "import/Apercu.h"
#include "import/Import.h"
#include "mapping/Modele_Champs.h"
#include "tests/core/Dossier_Temporaire.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"

using arbrelio::test::Ecrit_Fichier;
using arbrelio::test::Lit_Fichier;

namespace arbrelio {
namespace {

struct Attendu {
  std::string titre;
  std::string texte;
  std::string probleme;  // a part of the trace's words; empty: the value reads
};

// One preview scenario. `champs` may hold fewer entries than `attendus`, because the preview adds
// summary columns such as "Père" and "Mère".
struct Cas {
  const char* nom;
  std::string ligne;        // one data line, ';' between fields
  std::vector<int> champs;  // the field of each column of the line, 0 for none
  bool nom_majuscules = true;
  bool ville_majuscules = true;
  // The order follows the catalogue, not the source. In "colonnes_dans_l_ordre_du_catalogue", the
  // date comes first in the line but "Nom" comes first in the preview. Places join city,
  // department and country with commas and keep empty parts: "Lyon" with the country "France"
  // gives "LYON,,France". A quoted comma becomes a space, as in " /DUPONT  DIT MARTIN/".
  std::vector<Attendu> attendus;  // every column, in order
};

// clang-format off
const std::vector<Cas> Cas_Apercu = {
    {"nom_en_majuscules", "dupont;Jean;Paul;m", {champ::Nom, champ::Prenom, champ::Autres_Prenoms, champ::Sexe}, true, true,
     {{"Nom", "Jean Paul/DUPONT/", ""}, {"Prénom", "Jean", ""}, {"Autres prénoms", "Paul", ""}, {"Sexe", "M", ""}}},
    {"nom_tel_quel", "d'Artagnan;Charles", {champ::Nom, champ::Prenom}, false, true,
     {{"Nom", "Charles /d'Artagnan/", ""}, {"Prénom", "Charles", ""}}},
    {"nom_vide", ";Jean", {champ::Nom, champ::Prenom}, true, true, {{"Nom", "Jean /inconnu/", ""}, {"Prénom", "Jean", ""}}},
    {"colonnes_dans_l_ordre_du_catalogue", "1880;dupont", {champ::Date_Naissance, champ::Nom}, true, true,
     {{"Nom", " /DUPONT/", ""}, {"Date naissance", "1880", ""}}},
    {"dates", "12/03/1880;12 vendémiaire an XII", {champ::Date_Naissance, champ::Date_Bapteme}, true, true,
     {{"Date naissance", "12 MAR 1880", ""}, {"Date baptême", "@#DFRENCH R@ 12 VEND AN XII", ""}}},
    {"date_illisible", "vers la guerre;3 mai 18x0", {champ::Date_Deces, champ::Date_Sepulture}, true, true,
     {{"Date décès", "vers la guerre", "non reconnue"}, {"Date sépulture", "3 mai 18x0", "non reconnue"}}},
    {"lieux_avec_juridictions", "Paris;75;France;Lyon", {champ::Ville_Naissance, champ::Departement_Naissance,
      champ::Pays_Deces, champ::Ville_Deces}, true, true,
     {{"Ville naissance", "PARIS,75,", ""}, {"Département naissance", "75", ""}, {"Ville décès", "LYON,,France", ""},
      {"Pays décès", "France", ""}}},
    {"ville_tel_quel", "Saint-Jean", {champ::Ville_Bapteme}, true, false, {{"Ville baptême", "Saint-Jean", ""}}},
    {"union", "1 mai 1900;Lyon;1910", {champ::Date_Union, champ::Ville_Union, champ::Date_Divorce}, true, true,
     {{"Date union", "1 MAY 1900", ""}, {"Ville union", "LYON", ""}, {"Date divorce", "1910", ""}}},
    {"parents", "12;4;martin;Marie", {champ::No_Pere, champ::No_Sosa_Pere, champ::Nom_Mere, champ::Prenom_Mere}, true, true,
     {{"No_Père", "12", ""}, {"No Sosa Père", "4", ""}, {"Père", "n° 12 ; Sosa 4", ""}, {"Nom Mère", "MARTIN", ""},
      {"Prénom Mère", "Marie", ""}, {"Mère", "MARTIN Marie", ""}}},
    {"parent_sans_rien", ";", {champ::No_Pere, champ::Nom_Pere}, true, true,
     {{"No_Père", "0", ""}, {"Nom Père", "", ""}, {"Père", "", ""}}},
    {"ligne_plus_courte_que_les_titres", "dupont", {champ::Nom, champ::Date_Naissance, champ::Ville_Naissance}, true, true,
     {{"Nom", " /DUPONT/", ""}, {"Date naissance", "", ""}, {"Ville naissance", "", ""}}},
    {"guillemets_et_virgules", "\"Dupont, dit Martin\"", {champ::Nom}, true, true, {{"Nom", " /DUPONT  DIT MARTIN/", ""}}},
    {"caracteres_illisibles", "dup\x81nt;1880", {champ::Nom, champ::Date_Naissance}, true, true,
     {{"Nom", " /DUP?NT/", "- Ligne 2 : 1 caractère(s) illisible(s)"}, {"Date naissance", "1880", ""}}},
};
// clang-format on

void PrintTo(const Cas& cas, std::ostream* os) { *os << cas.nom; }

// Each parameter gets its own temporary folder.
class Apercu_Test : public ::testing::TestWithParam<Cas> {
 protected:
  test::Dossier_Temporaire dossier;
};

TEST_P(Apercu_Test, UneLigneEnEntreeSesTextesEnSortie) {
  const Cas& cas = GetParam();
  Etat etat;
  etat.Chemin_Source = dossier.chemin() / "source.csv";
  etat.Separateur = ';';
  etat.Nom_Majuscules = cas.nom_majuscules;
  etat.Ville_Majuscules = cas.ville_majuscules;
  std::string titres;
  Correspondances rangs{};
  for (std::size_t i = 0; i < cas.champs.size(); ++i) {
    // The titles T1, T2 and so on are placeholders. A field's rank is its 1-based column, so
    // {Date_Naissance, Nom} gives Date_Naissance rank 1 and Nom rank 2. A 0 in `champs` leaves
    // that column unassigned.
    titres += (i > 0 ? ";" : "") + std::string("T") + std::to_string(i + 1);
    if (cas.champs[i] != 0) rangs[static_cast<std::size_t>(cas.champs[i])] = static_cast<std::int32_t>(i + 1);
  }
  Ecrit_Fichier(etat.Chemin_Source, titres + "\r\n" + cas.ligne + "\r\n");

  Apercu apercu;
  apercu.Lit(etat);
  // Calcule uses the ranks passed to it, which the test builds itself.
  apercu.Calcule(etat, rangs);
  ASSERT_EQ(apercu.nb_lignes(), 1);
  ASSERT_EQ(apercu.nb_colonnes(), static_cast<int>(cas.attendus.size()));
  for (int k = 0; k < apercu.nb_colonnes(); ++k) {
    const Attendu& a = cas.attendus[static_cast<std::size_t>(k)];
    SCOPED_TRACE(a.titre);
    EXPECT_EQ(apercu.titre(k), a.titre);
    EXPECT_EQ(apercu.cellule(0, k).texte, a.texte);
    // A problem is matched as a substring, so only the key words of the message are fixed.
    if (a.probleme.empty()) EXPECT_EQ(apercu.cellule(0, k).probleme, "");
    else EXPECT_NE(apercu.cellule(0, k).probleme.find(a.probleme), std::string::npos) << apercu.cellule(0, k).probleme;
  }
}

// Each instance is named after Cas::nom, so a failure names its scenario.
INSTANTIATE_TEST_SUITE_P(Cas, Apercu_Test, ::testing::ValuesIn(Cas_Apercu),
                         [](const ::testing::TestParamInfo<Cas>& p) { return std::string(p.param.nom); });

TEST(Apercu, LitLesPremieresLignesSeulementEtUneSourceDeSesSeulsTitres) {
  test::Dossier_Temporaire dossier;
  Etat etat;
  etat.Chemin_Source = dossier.chemin() / "s.csv";
  etat.Separateur = ';';
  std::string contenu = "Nom\r\n";
  // 30 data rows, more than the preview keeps.
  for (int i = 1; i <= 30; ++i) contenu += "n" + std::to_string(i) + "\r\n";
  Ecrit_Fichier(etat.Chemin_Source, contenu);
  Correspondances rangs{};
  rangs[champ::Nom] = 1;
  Apercu apercu;
  apercu.Lit(etat);
  apercu.Calcule(etat, rangs);
  ASSERT_EQ(apercu.nb_lignes(), Apercu::Lignes_Max);
  EXPECT_EQ(apercu.cellule(19, 0).texte, " /N20/");
  EXPECT_EQ(apercu.numero_ligne(19), 21);

  // A cell of 8 MB is kept by its start.
  Ecrit_Fichier(etat.Chemin_Source, "Nom\r\n" + std::string(8 << 20, 'e') + "\r\n");
  // The same Apercu is read again. The row count must drop from Lignes_Max to 1, so rows from an
  // earlier read must not remain.
  apercu.Lit(etat);
  apercu.Calcule(etat, rangs);
  ASSERT_EQ(apercu.nb_lignes(), 1);
  // The 8 MB cell comes back as its first 1000 characters, upper-cased.
  EXPECT_EQ(apercu.cellule(0, 0).texte, " /" + std::string(1000, 'E') + "/");

  Ecrit_Fichier(etat.Chemin_Source, "Nom\r\n");
  apercu.Lit(etat);
  apercu.Calcule(etat, rangs);
  EXPECT_EQ(apercu.nb_lignes(), 0);
  // With only a header, there are no rows but the header's column is still listed.
  EXPECT_EQ(apercu.nb_colonnes(), 1);

  std::filesystem::remove(etat.Chemin_Source);
  // Lit must throw when the source file is gone.
  EXPECT_ANY_THROW(apercu.Lit(etat));
}

// The preview and the import on the same rows: every NAME, SEX, DATE and
// PLAC line of the file is what the preview shows.
TEST(Apercu, MontreCeQueLImportEcrit) {
  test::Dossier_Temporaire dossier;
  Etat etat;
  test::Plateforme_Fictive plateforme{&etat};
  etat.Dossier_Gedcom = dossier.chemin() / "ged";
  etat.Codage_Gedcom = std::string(Jeu_Utf8.nom);
  std::filesystem::create_directories(etat.Dossier_Gedcom);
  std::string titres;
  const std::vector<int> champs = {champ::No_Individu,
                                   champ::Nom,
                                   champ::Prenom,
                                   champ::Autres_Prenoms,
                                   champ::Sexe,
                                   champ::Date_Naissance,
                                   champ::Ville_Naissance,
                                   champ::Pays_Naissance,
                                   champ::Date_Bapteme,
                                   champ::Date_Deces,
                                   champ::Ville_Deces,
                                   champ::Departement_Deces,
                                   champ::Date_Sepulture,
                                   champ::Ville_Sepulture};
  for (const int c : champs) titres += (titres.empty() ? "" : ";") + std::string(Libelle_Champ(c));
  // Row 2 has a quoted name containing a comma and the unreadable birth date "3 mai 18x1". Row 3
  // is shorter than the header.
  const std::string lignes =
      "1;dupont;Jean;Paul;m;12/03/1880;Paris;France;12 vendémiaire an XII;vers 1950;Lyon;69;;\r\n"
      "2;\"Martin, dit Le Roux\";Marie;;F;3 mai 18x1;;;;1er janvier 1950;;;2 janv 1950;Saint-Jean\r\n"
      "3;;;;;1900;Orléans\r\n";
  const auto chemin = dossier.chemin() / "famille.csv";
  Ecrit_Fichier(chemin, titres + "\r\n" + lignes);
  plateforme.choix_source = [chemin](Etat& e) { e.Chemin_Source = chemin; };
  Correspondances rangs{};
  // Loads the field model, assigns the same-named fields, applies them and copies the resulting
  // ranks, so the preview below uses the import's own mapping.
  plateforme.correspondance = [&](Etat& e) {
    Modele_Champs m;
    if (!m.Charge(e, plateforme)) return;
    m.Synchronise();
    m.Appliquer(e);
    rangs = e.Correspondance;
  };
  // The only queued answer is "Non", given to the first question the import asks the platform.
  plateforme.reponses = {Reponse::Non};
  ASSERT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);

  // The lines of each individual's record, by row.
  std::map<int, std::vector<std::string>> fiches;
  std::string contenu = Lit_Fichier(etat.Chemin_Gedcom);
  if (!Semble_Utf8(contenu)) contenu = Cp1252_Vers_Utf8(contenu);
  std::istringstream ged(contenu);
  int courant = 0;
  for (std::string l; std::getline(ged, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.starts_with("0 @I")) courant = std::stoi(l.substr(4));
    else if (l.starts_with("0 ")) courant = 0;
    else if (courant != 0) fiches[courant].push_back(l);
  }

  Apercu apercu;
  apercu.Lit(etat);
  apercu.Calcule(etat, rangs);
  ASSERT_EQ(apercu.nb_lignes(), 3);
  const std::map<int, std::string> evenements = {
      {champ::Date_Naissance, "1 BIRT "}, {champ::Ville_Naissance, "1 BIRT "}, {champ::Date_Bapteme, "1 CHR "},
      {champ::Date_Deces, "1 DEAT "},     {champ::Ville_Deces, "1 DEAT "},     {champ::Date_Sepulture, "1 BURI "},
      {champ::Ville_Sepulture, "1 BURI "}};
  int comparees = 0;
  for (int l = 0; l < apercu.nb_lignes(); ++l) {
    const auto& fiche = fiches[l + 1];
    // The value of the first line of the record starting with `debut`,
    // after `apres` when given; "" when there is none.
    const auto valeur = [&fiche](const std::string& apres, const std::string& debut) {
      auto i = fiche.begin();
      if (!apres.empty()) {
        i = std::find(fiche.begin(), fiche.end(), apres);
        if (i == fiche.end()) return std::string();
      }
      for (; i != fiche.end(); ++i) {
        if (i->starts_with(debut)) return i->substr(debut.size());
        // The search stops at the next level-1 line after `apres`. A DEAT event without PLAC
        // therefore gives "" instead of the BURI place.
        if (!apres.empty() && *i != apres && i->starts_with("1 ")) break;
      }
      return std::string();
    };
    for (int k = 0; k < apercu.nb_colonnes(); ++k) {
      const int c = apercu.champ(k);
      const std::string& montre = apercu.cellule(l, k).texte;
      SCOPED_TRACE("ligne " + std::to_string(l + 2) + ", " + apercu.titre(k));
      // When the field is empty and the record has no such line, both sides are "".
      if (c == champ::Nom) EXPECT_EQ(montre, valeur("", "1 NAME "));
      else if (c == champ::Sexe) EXPECT_EQ(montre, valeur("", "1 SEX "));
      else if (evenements.contains(c)) {
        const bool date = c == champ::Date_Naissance || c == champ::Date_Bapteme || c == champ::Date_Deces ||
                          c == champ::Date_Sepulture;
        // For example, Date_Bapteme is compared with the "2 DATE " line under "1 CHR ".
        EXPECT_EQ(montre, valeur(evenements.at(c), date ? "2 DATE " : "2 PLAC "));
      } else {
        continue;
      }
      ++comparees;
    }
  }
  // Nine columns are compared in each of the 3 rows: Nom, Sexe and the seven event columns. The
  // other five columns are skipped by the `continue` above.
  EXPECT_EQ(comparees, 3 * 9);
  // The unreadable date is said in the trace in the preview's words.
  std::string trace = Lit_Fichier(etat.Chemin_Trace);
  if (!Semble_Utf8(trace)) trace = Cp1252_Vers_Utf8(trace);
  for (int k = 0; k < apercu.nb_colonnes(); ++k)
    if (apercu.champ(k) == champ::Date_Naissance) {
      // Row index 1 is the second data row, whose birth date "3 mai 18x1" does not read.
      ASSERT_FALSE(apercu.cellule(1, k).probleme.empty());
      // The preview's problem text must appear word for word in the trace.
      EXPECT_NE(trace.find(apercu.cellule(1, k).probleme), std::string::npos) << apercu.cellule(1, k).probleme;
    }
}

}  // namespace
}  // namespace arbrelio
