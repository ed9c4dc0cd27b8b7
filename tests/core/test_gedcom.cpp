/*
 * Tests of GEDCOM writing, built around a fixture that fills an `Etat` with individuals and unions
 * in a temporary folder and runs `Ecriture_GedCom` through a fake platform. The fixture then reads
 * the file back, turns it into UTF-8 text for the chosen code, splits it on CRLF and compares it
 * with the expected lines. Each check also covers what the independent checker reports, the
 * platform's messages, journal and turns, and the trace lines. `Enregistrement` and `Contient`
 * pick out single records and lines, so a test can check one part of the file at a time. Platform
 * subclasses move the clock or throw during events, to test dates of change and failures. A
 * derived fixture fills enough rows that writing uses a second thread, and requires the same file
 * and trace as writing on one thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Plateforme_Fictive.h"
#include "Verif_Gedcom.h"
#include "Version.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Passage.h"
#include "core/Texte.h"
#include "gedcom/Dates.h"
#include "gedcom/Dates_Avance.h"
#include "gedcom/GedCom.h"
#include "tests/core/Fichiers_Test.h"

using arbrelio::test::Lit_Fichier;

namespace arbrelio {
namespace {

using test::Plateforme_Fictive;

// Splits only on CRLF, so a lone CR or LF stays inside its line. A final CRLF adds no empty line,
// because the loop stops once `debut` reaches the size: "a\r\nb\r\n" gives "a" (debut 3), then "b"
// (debut 6, the size), so {"a","b"}. Empty content gives an empty vector.
std::vector<std::string> Lignes(const std::string& contenu) {
  std::vector<std::string> r;
  for (std::size_t debut = 0; debut < contenu.size();) {
    const std::size_t fin = contenu.find("\r\n", debut);
    if (fin == std::string::npos) {
      r.push_back(contenu.substr(debut));
      break;
    }
    r.push_back(contenu.substr(debut, fin - debut));
    debut = fin + 2;
  }
  return r;
}

// Whole files compared line by line, so a failure names the first difference.
::testing::AssertionResult Memes_Lignes(const std::vector<std::string>& obtenu,
                                        const std::vector<std::string>& attendu) {
  // Only the common prefix is compared first, so when one file is the other plus extra lines, the
  // failure reports the two line counts rather than a line.
  for (std::size_t i = 0; i < std::min(obtenu.size(), attendu.size()); ++i)
    if (obtenu[i] != attendu[i])
      return ::testing::AssertionFailure() << "ligne " << i + 1 << " : \"" << std::string(obtenu[i])
                                           << "\" au lieu de \"" << std::string(attendu[i]) << '"';
  if (obtenu.size() != attendu.size())
    return ::testing::AssertionFailure() << obtenu.size() << " lignes au lieu de " << attendu.size();
  return ::testing::AssertionSuccess();
}

// Matches a whole line exactly; a line that only starts with `ligne` does not count.
bool Contient(const std::vector<std::string>& lignes, const std::string& ligne) {
  return std::find(lignes.begin(), lignes.end(), ligne) != lignes.end();
}

// Lines from the one equal to `debut` up to the next level-0 line.
std::vector<std::string> Enregistrement(const std::vector<std::string>& lignes, const std::string& debut) {
  // An empty result means the start line is absent, so callers can test absence through `Contient`
  // on it.
  std::vector<std::string> r;
  auto it = std::find(lignes.begin(), lignes.end(), debut);
  if (it == lignes.end()) return r;
  r.push_back(*it);
  // Only the first character is tested, so "0 TRLR" and any other level-0 line end the record, and
  // so does the end of the file.
  for (++it; it != lignes.end() && (*it)[0] != '0'; ++it) r.push_back(*it);
  return r;
}

// Each test gets its own temporary folder and a fresh `Etat` whose GEDCOM path lies inside it; the
// destructor removes the folder and ignores any error from doing so.
class GedCom : public ::testing::Test {
 protected:
  GedCom() {
    std::random_device alea;
    // The random suffix keeps concurrent runs of the suite from writing into the same folder.
    dossier_ = std::filesystem::temp_directory_path() / ("arbrelio-gedcom-" + std::to_string(alea()));
    std::filesystem::create_directories(dossier_);
    etat.Chemin_Gedcom = dossier_ / "arbre.ged";
    // The trace goes to memory so that tests can read `etat.Trace.lignes()`; tests that change the
    // code reopen it to start a fresh list.
    etat.Trace.Ouvre_Memoire();
    // Every CHAN date and the header's DATE are compared with this text, so it must be the
    // normalised form of the fake platform's day.
    aujourdhui = Normalise_Date("05/03/2025").texte;
  }
  ~GedCom() override {
    std::error_code ec;
    std::filesystem::remove_all(dossier_, ec);
  }

  // Mapping first: the tables allocate the columns of mapped fields as they grow.
  void Mappe(std::initializer_list<int> champs) {
    // Each field is mapped to its own number, which makes the field present for the writer.
    for (int c : champs) etat.Correspondance[static_cast<std::size_t>(c)] = c;
  }

  std::int32_t Individu(std::string_view nom, std::string_view prenom, std::string_view sexe = "M") {
    // Rows are 1-based: the first call returns 1. The table is grown until its capacity covers the
    // new row, and name, given name and sex are written; sex defaults to "M" and may be empty.
    const std::int32_t n = ++etat.NbIndividus;
    while (etat.Individus.capacite() < n) etat.Agrandit_Individus();
    etat.Individus.ecrit(n, champ::Nom, nom);
    etat.Individus.ecrit(n, champ::Prenom, prenom);
    etat.Individus.ecrit(n, champ::Sexe, sexe);
    return n;
  }
  void Ecrit(std::int32_t n, int c, std::string_view valeur) { etat.Individus.ecrit(n, c, valeur); }

  // A union with its links on the individuals' side, as union building leaves them.
  std::int32_t Union(std::int32_t mari, std::int32_t femme, std::initializer_list<std::int32_t> enfants = {}) {
    // A parent of 0 means no one and is skipped. Each real parent gets the union at its next union
    // slot, and its child count rises by the number of children given. Each child is appended to
    // the union's list and gets the union as its parents' union.
    const std::int32_t u = etat.Nouvelle_Union();
    etat.Unions.Mari(u) = mari;
    etat.Unions.Femme(u) = femme;
    for (std::int32_t parent : {mari, femme}) {
      if (parent == 0) continue;
      // The pre-increment makes a parent's first union land in slot 1, matching the 1-based count.
      const std::int32_t k = ++etat.Individus.Nb_Unions_Individu(parent);
      etat.Individus.Unions_Individu.ecrit(parent, k, u);
      etat.Individus.Nb_Enfants(parent) += static_cast<std::int32_t>(enfants.size());
    }
    for (std::int32_t e : enfants) {
      etat.Unions.Enfants_Union(u)[static_cast<std::size_t>(etat.Unions.Nb_Enfants_Union(u)++)] = e;
      etat.Individus.Union_Parents(e) = u;
    }
    return u;
  }

  // Writes the file and checks its form; `problemes_attendus` lists what the
  // independent checker must report (nothing, for a complete import).
  std::vector<std::string> Produit(const std::vector<std::string>& problemes_attendus = {}) {
    // The checker gets the content without a UTF-8 byte-order mark, so the mark is never reported
    // as a fault of the first line.
    Ecriture_GedCom(etat, plateforme);
    const std::string contenu = Lit_Fichier(etat.Chemin_Gedcom);
    EXPECT_EQ(test::Verifie_Gedcom(contenu.starts_with("\xEF\xBB\xBF") ? contenu.substr(3) : contenu),
              problemes_attendus);
    // Windows-1252 files read as the text they hold; ANSEL's bytes as they are.
    const bool cp1252 = etat.Codage_Gedcom != "ANSEL" && etat.Codage_Gedcom != "UTF-8";
    // A UTF-8 file without the mark falls through to the last line and is read as it is, because
    // `cp1252` is false for UTF-8.
    if (etat.Codage_Gedcom == "UTF-8" && contenu.starts_with("\xEF\xBB\xBF")) return Lignes(contenu.substr(3));
    return Lignes(cp1252 ? Cp1252_Vers_Utf8(contenu) : contenu);
  }

  // `forme_lieux` is the FORM line of the place jurisdictions, which grows with each mapped place
  // field. `codage` is what the CHAR line must name.
  std::vector<std::string> Entete(std::string_view forme_lieux = "2 FORM Ville",
                                  std::string_view codage = "ANSI") const {
    return {"0 HEAD",
            "1 SOUR Arbrelio",
            "2 VERS " + std::to_string(VersionMajeure) + "." + std::to_string(VersionMineure) + "." +
                std::to_string(VersionRevision),
            "2 NAME Dorvalen",
            "2 CORP Oculane",
            "3 ADDR Ortelune France",
            "1 DATE " + aujourdhui,
            "2 TIME 14:07:09",
            "1 GEDC",
            "2 VERS 5.5",
            "2 FORM LINEAGE-LINKED",
            "1 CHAR " + std::string(codage),
            "1 SUBM @S1@",
            "1 FILE " + Texte_Chemin(etat.Chemin_Gedcom),
            "1 LANG FRENCH",
            "1 PLAC",
            std::string(forme_lieux),
            "0 @S1@ SUBM",
            "1 NAME /INCONNU/"};
  }

  // `a` is taken by value, so the header can be extended with a record list in one expression.
  static std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Text of the final information message, which names the written path.
  std::string Message_Fin() const { return "Le fichier Gedcom : " + Texte_Chemin(etat.Chemin_Gedcom) + " a été créé."; }

  // The state under test; the fake platform below is bound to it and reads it during events.
  Etat etat;
  Plateforme_Fictive plateforme{&etat};
  std::string aujourdhui;
  std::filesystem::path dossier_;
};

// With one plain individual, the other given names join the given name in NAME and GIVN. There is
// one final information message, one progress bar and action in the journal, the bar ends at 1
// after one turn, and no trace line is written.
TEST_F(GedCom, UnIndividuSansChampFacultatif) {
  Individu("MARTIN", "Louis");
  Ecrit(1, champ::Autres_Prenoms, "Pierre");

  const auto lignes = Produit();
  EXPECT_TRUE(Memes_Lignes(
      lignes, Plus(Entete(), {"0 @I1@ INDI", "1 NAME Louis Pierre/MARTIN/", "2 GIVN Louis Pierre", "2 SURN MARTIN",
                              "1 SEX M", "1 NMR 0", "1 NCHI 0", "1 CHAN", "2 DATE " + aujourdhui, "0 TRLR"})));
  ASSERT_EQ(plateforme.messages.size(), 1u);
  EXPECT_EQ(plateforme.textes()[0], Message_Fin());
  EXPECT_EQ(plateforme.messages[0].icone, Icone::Information);
  EXPECT_EQ(plateforme.journal,
            (std::vector<std::string>{"barre 0 1 0", "action Ecriture des individus du fichier GedCom..."}));
  EXPECT_EQ(plateforme.barre_valeur, 1);
  EXPECT_EQ(plateforme.tours, 1);
  EXPECT_TRUE(etat.Trace.lignes().empty());
}

TEST_F(GedCom, FamilleAvecEvenementsLieuxNotesEtSources) {
  // Mapping Code_Lieu_Naissance adds "Code Lieu" to the place form for every event. So a death
  // with only a town gets "BREST," with its code column left empty.
  Mappe({champ::Code_Lieu_Naissance, champ::Note_Naissance, champ::Source_Naissance, champ::Source_Deces,
         champ::Profession, champ::Note_Union, champ::Source_Union, champ::Date_Divorce});
  const auto pere = Individu("MARTIN", "Pierre");
  const auto mere = Individu("DURAND", "Marie", "F");
  const auto fils = Individu("MARTIN", "Louis");
  Ecrit(pere, champ::No_Sosa, "2");
  Ecrit(pere, champ::Profession, "laboureur");
  Ecrit(fils, champ::Date_Naissance, "1850");
  Ecrit(fils, champ::Ville_Naissance, "NANTES");
  Ecrit(fils, champ::Code_Lieu_Naissance, "44");
  Ecrit(fils, champ::Note_Naissance, "né à la ferme"sv);
  Ecrit(fils, champ::Source_Naissance, "AD44 naissances 1850");
  Ecrit(fils, champ::Ville_Deces, "BREST");
  Ecrit(fils, champ::Source_Deces, "AD29 décès"sv);
  const auto u = Union(pere, mere, {fils});
  etat.Unions.ecrit(u, champ::Date_Union, "1849");
  etat.Unions.ecrit(u, champ::Ville_Union, "NANTES");
  etat.Unions.ecrit(u, champ::Note_Union, "contrat chez le notaire");
  etat.Unions.ecrit(u, champ::Source_Union, "AD44 mariages");
  etat.Unions.ecrit(u, champ::Date_Divorce, "1860");

  const auto lignes = Produit();
  // All records share the same CHAN date, because the fake clock does not move during this test.
  const std::string chan = "2 DATE " + aujourdhui;
  EXPECT_TRUE(Memes_Lignes(
      lignes,
      Plus(Entete("2 FORM Ville, Code Lieu"),
           {"0 @I1@ INDI", "1 NAME Pierre /MARTIN/", "2 GIVN Pierre ", "2 SURN MARTIN", "1 SEX M", "1 OCCU laboureur",
            "1 REFN 2", "1 NMR 1", "1 FAMS @F1@", "1 NCHI 1", "1 CHAN", chan, "0 @I2@ INDI", "1 NAME Marie /DURAND/",
            "2 GIVN Marie ", "2 SURN DURAND", "1 SEX F", "1 NMR 1", "1 FAMS @F1@", "1 NCHI 1", "1 CHAN", chan,
            "0 @I3@ INDI", "1 NAME Louis /MARTIN/", "2 GIVN Louis ", "2 SURN MARTIN", "1 SEX M", "1 BIRT ",
            "2 TYPE Naissance", "2 DATE 1850", "2 PLAC NANTES,44", std::string("2 NOTE né à la ferme"sv),
            "2 SOUR @SN3@", "1 DEAT ", std::string("2 TYPE Décès"sv), "2 PLAC BREST,", "2 SOUR @SD3@", "1 FAMC @F1@",
            "1 NMR 0", "1 NCHI 0", "1 CHAN", chan, "0 @F1@ FAM", "1 HUSB @I1@", "1 WIFE @I2@", "1 NCHI 1",
            "1 CHIL @I3@", "1 MARR ", "2 TYPE Mariage", "2 DATE 1849", "2 PLAC NANTES,",
            "2 NOTE contrat chez le notaire", "2 SOUR @SU1@", "1 DIV ", "2 TYPE Divorce", "2 DATE 1860", "1 CHAN", chan,
            // Sources by number: the union's first, then row 3's.
            "0 @SU1@ SOUR", "1 TITL AD44 mariages", "0 @SN3@ SOUR", "1 TITL AD44 naissances 1850", "0 @SD3@ SOUR",
            std::string("1 TITL AD29 décès"sv), "0 TRLR"})));
  EXPECT_EQ(plateforme.journal,
            (std::vector<std::string>{"barre 0 3 0", "action Ecriture des individus du fichier GedCom...",
                                      "barre 0 1 0", "action Ecriture des unions du fichier GedCom..."}));
  EXPECT_EQ(plateforme.tours, 4);  // once per individual, once per union
  EXPECT_EQ(plateforme.textes(), std::vector<std::string>{Message_Fin()});
}

TEST_F(GedCom, JuridictionsPresentesEtVirgules) {
  struct Cas {
    std::vector<int> mappes;
    std::string forme;
    std::string plac_naissance;
    std::string plac_deces;
  };
  // Each case maps some place fields; the cases check the FORM line and the PLAC lines of birth
  // and death that follow from those fields.
  const std::vector<Cas> cas = {
      {{}, "2 FORM Ville", "2 PLAC PARIS", "2 PLAC LYON"},
      {{champ::Code_Lieu_Naissance, champ::Departement_Naissance, champ::Region_Naissance, champ::Pays_Naissance,
        champ::Lieu_Dit_Naissance},
       "2 FORM Ville, Code Lieu, Département, Région, Pays, Subdivision",
       "2 PLAC PARIS,75,Seine,Ile-de-France,France,Les Halles",
       "2 PLAC LYON,,,,,"},
      // Present through another event only: the birth gets the empty column.
      {{champ::Departement_Deces}, "2 FORM Ville, Département", "2 PLAC PARIS,", "2 PLAC LYON,Rhône"},
      {{champ::Lieu_Dit_Union}, "2 FORM Ville, Subdivision", "2 PLAC PARIS,", "2 PLAC LYON,"},
  };
  for (const auto& c : cas) {
    // A fresh state per case, so one case's mapping cannot add columns to the next. Only the path
    // is shared, so each case overwrites the same file.
    Etat e;
    e.Chemin_Gedcom = etat.Chemin_Gedcom;
    e.Trace.Ouvre_Memoire();
    for (int m : c.mappes) e.Correspondance[static_cast<std::size_t>(m)] = m;
    // The single row is counted before the table is grown, as `Individu` does.
    e.NbIndividus = 1;
    e.Agrandit_Individus();
    // Unmapped optional fields have no column, so writing them is skipped rather than attempted;
    // this leaves the birth with only the parts its mapping allows.
    auto mets = [&e](int champ, std::string_view v) {
      if (e.Individus.existe(champ)) e.Individus.ecrit(1, champ, v);
    };
    mets(champ::Nom, "X");
    mets(champ::Ville_Naissance, "PARIS");
    mets(champ::Code_Lieu_Naissance, "75");
    mets(champ::Departement_Naissance, "Seine");
    mets(champ::Region_Naissance, "Ile-de-France");
    mets(champ::Pays_Naissance, "France");
    mets(champ::Lieu_Dit_Naissance, "Les Halles");
    mets(champ::Ville_Deces, "LYON");
    mets(champ::Departement_Deces, "Rhône"sv);
    Plateforme_Fictive p(&e);
    Ecriture_GedCom(e, p);
    const std::string contenu = Lit_Fichier(e.Chemin_Gedcom);
    // The file is read without the fixture's `Produit`, so the checker is run here directly; none
    // of these cases may leave any fault.
    EXPECT_TRUE(test::Verifie_Gedcom(contenu).empty());
    const auto lignes = Lignes(Cp1252_Vers_Utf8(contenu));
    EXPECT_TRUE(Contient(lignes, c.forme)) << c.forme;
    EXPECT_TRUE(Contient(lignes, c.plac_naissance)) << c.plac_naissance;
    EXPECT_TRUE(Contient(lignes, c.plac_deces)) << c.plac_deces;
  }
}

// Rows named "SP" in any case are skipped, while "SPA" is kept. The kept rows keep their own
// numbers (I5 stays I5), and skipped rows still cost a turn, so the bar and turns both reach 5.
TEST_F(GedCom, LignesSPSauteesSansCasseAvecTrouDeNumeros) {
  Mappe({champ::Source_Naissance});
  Individu("DUPONT", "Jean");
  Individu("SP", "");
  Individu("sp", "");
  Individu("Sp", "");
  Individu("SPA", "Luc");
  Ecrit(3, champ::Source_Naissance, "acte du couple");

  const auto lignes = Produit();
  std::vector<std::string> individus;
  // Level-0 individual lines are the ones ending in "INDI"; the size test keeps the suffix
  // comparison in range.
  for (const auto& l : lignes)
    if (l.size() > 4 && l.compare(l.size() - 4, 4, "INDI") == 0) individus.push_back(l);
  EXPECT_EQ(individus, (std::vector<std::string>{"0 @I1@ INDI", "0 @I5@ INDI"}));
  // The row is nobody, but its source text is still kept.
  EXPECT_EQ(Enregistrement(lignes, "0 @SN3@ SOUR"),
            (std::vector<std::string>{"0 @SN3@ SOUR", "1 TITL acte du couple"}));
  EXPECT_EQ(plateforme.barre_valeur, 5);
  EXPECT_EQ(plateforme.tours, 5);
}

TEST_F(GedCom, BlocsEvenementSelonDateEtVille) {
  // An event block is written only when it has a date or a town. Row 2's birth has neither, so its
  // note is dropped and no pointer to its source appears, yet the source record SN2 is still
  // written.
  Mappe({champ::Note_Naissance, champ::Source_Naissance, champ::Note_Bapteme, champ::Source_Bapteme,
         champ::Departement_Sepulture});
  Individu("A", "date sans ville");
  Ecrit(1, champ::Date_Naissance, "1850");
  Ecrit(1, champ::Note_Naissance, "n");
  Individu("B", "ni date ni ville");
  Ecrit(2, champ::Note_Naissance, "note perdue");
  Ecrit(2, champ::Source_Naissance, "source gardée"sv);
  Individu("C", "ville sans date");
  Ecrit(3, champ::Ville_Bapteme, "VANNES");
  Ecrit(3, champ::Source_Bapteme, "registre");
  Ecrit(3, champ::Departement_Sepulture, "Morbihan");  // no town nor date: no burial block

  const auto lignes = Produit();
  EXPECT_EQ(Enregistrement(lignes, "0 @I1@ INDI"),
            (std::vector<std::string>{"0 @I1@ INDI", "1 NAME date sans ville /A/", "2 GIVN date sans ville ",
                                      "2 SURN A", "1 SEX M", "1 BIRT ", "2 TYPE Naissance", "2 DATE 1850", "2 NOTE n",
                                      "1 NMR 0", "1 NCHI 0", "1 CHAN", "2 DATE " + aujourdhui}));
  const auto b = Enregistrement(lignes, "0 @I2@ INDI");
  EXPECT_FALSE(Contient(b, "1 BIRT "));
  EXPECT_FALSE(Contient(b, "2 NOTE note perdue"));
  EXPECT_FALSE(Contient(b, "2 SOUR @SN2@"));
  EXPECT_TRUE(Contient(lignes, "0 @SN2@ SOUR"));
  const auto c = Enregistrement(lignes, "0 @I3@ INDI");
  // The five lines before are the INDI, NAME, GIVN, SURN and SEX lines, so the baptism block comes
  // first. Its place ends in "," because the mapped Departement_Sepulture adds a Département
  // column to every place.
  EXPECT_EQ(std::vector<std::string>(c.begin() + 5, c.begin() + 9),
            (std::vector<std::string>{"1 CHR ", std::string("2 TYPE Baptême"sv), "2 PLAC VANNES,", "2 SOUR @SB3@"}));
  EXPECT_FALSE(Contient(c, "1 BURI "));
}

// Values are not validated; only "@" is doubled, as GEDCOM requires.
TEST_F(GedCom, ValeursEcritesTellesQuellesSansValidation) {
  // An empty given name gives a double blank in NAME and a lone blank in GIVN. An empty sex gives
  // "1 SEX ", and a Sosa number of 0 is still written as REFN.
  Mappe({champ::Profession, champ::Religion});
  Individu("MARTIN", "", "");
  Ecrit(1, champ::No_Sosa, "0");
  Ecrit(1, champ::Religion, "catholique @romaine@");

  const auto i = Enregistrement(Produit(), "0 @I1@ INDI");
  EXPECT_EQ(i, (std::vector<std::string>{"0 @I1@ INDI", "1 NAME  /MARTIN/", "2 GIVN  ", "2 SURN MARTIN", "1 SEX ",
                                         "1 RELI catholique @@romaine@@", "1 REFN 0", "1 NMR 0", "1 NCHI 0", "1 CHAN",
                                         "2 DATE " + aujourdhui}));
}

TEST_F(GedCom, NotesEnMorceauxDe80Caracteres) {
  // The text cycles through the 26 letters, with blanks at indexes 79 and 80 on either side of the
  // first cut. The lengths sit at and around multiples of 80.
  Mappe({champ::Note_Individu});
  std::string texte;
  for (int k = 0; k < 200; ++k) texte += static_cast<char>('a' + k % 26);
  texte[79] = ' ';  // a blank at the cut stays where it is
  texte[80] = ' ';
  const std::vector<std::size_t> longueurs = {1, 80, 81, 160, 161, 200};
  for (std::size_t l : longueurs) Ecrit(Individu("N", std::to_string(l)), champ::Note_Individu, texte.substr(0, l));

  const auto lignes = Produit();
  for (std::size_t k = 0; k < longueurs.size(); ++k) {
    const std::size_t l = longueurs[k];
    const auto r = Enregistrement(lignes, "0 @I" + std::to_string(k + 1) + "@ INDI");
    std::vector<std::string> notes;
    for (const auto& ligne : r)
      if (ligne.rfind("1 NOTE ", 0) == 0 || ligne.rfind("2 CONC ", 0) == 0) notes.push_back(ligne);
    std::vector<std::string> attendu;
    // Expected lines are NOTE for the first 80 characters and CONC for each further 80. For 161
    // that is 80, 80 and 1, which is (161 + 79) / 80 = 3 lines; for 80 it is 159 / 80 = 1.
    for (std::size_t debut = 0; debut < l; debut += 80)
      attendu.push_back((debut == 0 ? "1 NOTE " : "2 CONC ") +
                        texte.substr(debut, std::min<std::size_t>(80, l - debut)));
    EXPECT_EQ(notes, attendu) << l;
    EXPECT_EQ(notes.size(), (l + 79) / 80) << l;
  }
}

// Each code keeps what it can hold: UTF-8 every character, ANSEL the Latin
// letters it can spell, Windows-1252 its own; any other is "?" with one trace
// line per character and line, naming the code, the record and the field.
// Bidirectional controls are left out everywhere, DEL is a blank.
TEST_F(GedCom, CaracteresSelonLeCodeChoisi) {
  Mappe({champ::Note_Individu, champ::Ville_Naissance});
  struct Cas {
    const char* codage;
    std::vector<std::string> lignes;  // as read back: UTF-8 of the file's text, ANSEL's own bytes
    std::vector<std::string> trace;
  };
  const std::string bidi = "- Caractère de contrôle bidirectionnel U+202E omis : individu n°1, champ \"Note Individu\"";
  // Builds the trace line for a character the code cannot hold, with the character as the trace
  // names it, the code and the field's label.
  const auto manque = [](const char* c, const char* code, const char* champ) {
    return std::string("- Caractère ") + c + " sans équivalent " + code +
           " remplacé par \"?\" : individu n°1, champ \"" + champ + "\"";
  };
  const Cas cas[] = {
      {"UTF-8",
       {"1 NAME Łucja Thị /Wałęsa/", "1 NOTE Иванов ☃ abc x y??", "2 PLAC Łódź"},
       {bidi, manque("U+FFFE", "UTF-8", "Note Individu")}},
      {"ANSI",
       {"1 NAME ?ucja Th? /Wa??sa/", "1 NOTE ?????? ? abc x y??", "2 PLAC ?ód?"},
       {manque("« Ł » (U+0141)", "ANSI", "Prénom"), manque("« ị » (U+1ECB)", "ANSI", "Prénom"),
        manque("« ł » (U+0142)", "ANSI", "Nom"), manque("« ę » (U+0119)", "ANSI", "Nom"),
        manque("« И » (U+0418)", "ANSI", "Note Individu"), manque("« в » (U+0432)", "ANSI", "Note Individu"),
        manque("« а » (U+0430)", "ANSI", "Note Individu"), manque("« н » (U+043D)", "ANSI", "Note Individu"),
        manque("« о » (U+043E)", "ANSI", "Note Individu"), manque("« ☃ » (U+2603)", "ANSI", "Note Individu"), bidi,
        manque("U+FFFE", "ANSI", "Note Individu"), manque("« Ł » (U+0141)", "ANSI", "Ville naissance"),
        manque("« ź » (U+017A)", "ANSI", "Ville naissance")}},
      {"ANSEL",
       {"1 NAME \xA1ucja Th\xF2i /Wa\xB1\xF1"
        "esa/",
        "1 NOTE ?????? ? abc x y??",
        "2 PLAC \xA1\xE2"
        "od\xE2"
        "z"},
       {}},
  };
  // One individual, written once per code, with names from several scripts, and a note holding a
  // right-to-left override, a DEL and a noncharacter before a literal "?".
  const std::int32_t n = Individu("Wałęsa", "Łucja Thị");
  Ecrit(n, champ::Note_Individu, "Иванов ☃ \u202Eabc x\x7Fy\uFFFE?");
  Ecrit(n, champ::Ville_Naissance, "Łódź");
  // The same rows are written again for each code; the trace is reopened each time, so each code's
  // list stands on its own.
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.codage);
    etat.Codage_Gedcom = c.codage;
    etat.Trace.Ouvre_Memoire();
    const auto lignes = Produit();
    for (const auto& l : c.lignes) EXPECT_TRUE(Contient(lignes, l)) << l;
    if (std::string_view(c.codage) != "ANSEL") {
      // The order follows the writing: given name, then surname, then note, then birth town. "в"
      // appears twice in the note but gives one line, as one line is written per character and
      // line.
      EXPECT_EQ(etat.Trace.lignes(), c.trace);
    } else {
      // ANSEL lacks the Cyrillic letters, the snowman and the noncharacter.
      EXPECT_EQ(etat.Trace.lignes().size(), 8u);
      EXPECT_TRUE(Contient(etat.Trace.lignes(), bidi));
      EXPECT_TRUE(Contient(etat.Trace.lignes(), manque("« ☃ » (U+2603)", "ANSEL", "Note Individu")));
    }
  }
}

// A line stays within 255 bytes of its code and a note is cut every 80
// characters (fewer when they would not fit), never inside a character nor
// between a letter and its marks; nothing of a note is lost.
TEST_F(GedCom, CoupesEnCaracteres) {
  // The two rows are rewritten for each code because the count is reset. Row 1's note puts a
  // letter with two marks at the 80th character, and row 2 has 100 four-byte emoji in a note and
  // in a profession.
  Mappe({champ::Note_Individu, champ::Profession});
  const std::string emoji = "😀";
  const std::string marques = std::string(79, 'a') + "e\xCC\x81\xCC\x82" + "fin";  // the 80th carries two marks
  std::string emojis;
  for (int i = 0; i < 100; ++i) emojis += emoji;
  for (const char* codage : {"UTF-8", "ANSEL", "ANSI"}) {
    SCOPED_TRACE(codage);
    etat.Codage_Gedcom = codage;
    etat.NbIndividus = 0;
    etat.Trace.Ouvre_Memoire();
    Ecrit(Individu("X", "Y"), champ::Note_Individu, marques);
    const std::int32_t n = Individu("X", "Z");
    Ecrit(n, champ::Note_Individu, emojis);
    Ecrit(n, champ::Profession, emojis);
    const auto lignes = Produit();
    const bool utf8 = std::string_view(codage) == "UTF-8";
    // Two is added for the CRLF. Lines of the other codes are measured after conversion, so the
    // bound is checked in the code's bytes.
    for (const auto& l : lignes) EXPECT_LE((utf8 ? l : Utf8_Vers_Cp1252(l).texte).size() + 2, 255u) << l;
    if (!utf8) continue;
    const auto notes = [&lignes](std::size_t i) {
      std::vector<std::string> r;
      for (const auto& l : Enregistrement(lignes, "0 @I" + std::to_string(i) + "@ INDI"))
        if (l.starts_with("1 NOTE ") || l.starts_with("2 CONC ")) r.push_back(l);
      return r;
    };
    // The cut falls before the letter, so the letter stays with its two marks: the first line
    // holds only 79 characters.
    EXPECT_EQ(notes(1), (std::vector<std::string>{"1 NOTE " + std::string(79, 'a'),
                                                  "2 CONC e\xCC\x81\xCC\x82"
                                                  "fin"}));
    std::string e61, e39;
    for (int i = 0; i < 61; ++i) e61 += emoji;
    for (int i = 0; i < 39; ++i) e39 += emoji;
    // The note holds 61 emoji, because 7 + 62 × 4 = 255 plus CRLF would pass 255. The 39 left make
    // up the 100.
    EXPECT_EQ(notes(2), (std::vector<std::string>{"1 NOTE " + e61, "2 CONC " + e39}));  // 7 + 61 × 4 bytes
    EXPECT_TRUE(Contient(lignes, "1 OCCU " + e61));                                     // no CONC there: cut, and said
    // Only the profession is traced as cut; the notes lose nothing, so they add no trace line.
    EXPECT_EQ(etat.Trace.lignes(),
              std::vector<std::string>{"- Ligne GEDCOM coupée à 255 caractères : individu n°2, champ \"Profession\""});
  }
}

TEST_F(GedCom, AbandonPendantLesIndividus) {
  // The cancel comes on turn 2, so the two parents are written and the son and the family are not.
  // The parents' FAMS lines point to @F1@, which the checker then reports twice.
  Mappe({champ::Source_Naissance, champ::Source_Union});
  const auto pere = Individu("MARTIN", "Pierre");
  const auto mere = Individu("DURAND", "Marie", "F");
  const auto fils = Individu("MARTIN", "Louis");
  Ecrit(fils, champ::Source_Naissance, "acte 3");
  const auto u = Union(pere, mere, {fils});
  etat.Unions.ecrit(u, champ::Source_Union, "acte union");
  plateforme.abandon_au_tour = 2;

  // Individuals already written point to the families that the cancel skipped.
  const auto lignes = Produit({"ligne 26 : le pointeur @F1@ ne nomme aucun enregistrement",
                               "ligne 36 : le pointeur @F1@ ne nomme aucun enregistrement"});
  EXPECT_TRUE(Contient(lignes, "0 @I2@ INDI"));
  EXPECT_FALSE(Contient(lignes, "0 @I3@ INDI"));
  EXPECT_FALSE(Contient(lignes, "0 @F1@ FAM"));
  // After the cancel, the source pass still writes the union's source and the son's birth source,
  // in that order, before the trailer.
  EXPECT_EQ(std::vector<std::string>(lignes.end() - 5, lignes.end()),
            (std::vector<std::string>{"0 @SU1@ SOUR", "1 TITL acte union", "0 @SN3@ SOUR", "1 TITL acte 3", "0 TRLR"}));
  EXPECT_EQ(plateforme.textes(),
            (std::vector<std::string>{"Abandon de l'import pendant l'écriture GedCom...", Message_Fin()}));
  EXPECT_EQ(plateforme.messages[0].icone, Icone::Information);
  // A cancel during the individuals leaves the trace empty; a cancel during the unions adds a
  // line, as the test below shows.
  EXPECT_TRUE(etat.Trace.lignes().empty());
  EXPECT_FALSE(Contient(plateforme.journal, "action Ecriture des unions du fichier GedCom..."));
}

// Sources are written even after a cancel, for every row, with no turn of
// their own: nothing there tests the cancel.
TEST_F(GedCom, LesSourcesSEcriventApresUnAbandon) {
  // There are 8192 rows and a cancel on the first turn: one turn is counted, yet the source of the
  // last row is still written.
  Mappe({champ::Source_Naissance});
  for (int i = 0; i < 8192; ++i) Individu("N", "p");
  Ecrit(8192, champ::Source_Naissance, "acte");
  plateforme.abandon_au_tour = 1;
  const auto lignes = Produit({});
  EXPECT_EQ(plateforme.tours, 1);  // the one individual written
  EXPECT_EQ(std::vector<std::string>(lignes.end() - 3, lignes.end()),
            (std::vector<std::string>{"0 @SN8192@ SOUR", "1 TITL acte", "0 TRLR"}));
}

TEST_F(GedCom, AbandonPendantLesUnions) {
  const auto a = Individu("A", "a");
  const auto b = Individu("B", "b", "F");
  const auto c = Individu("C", "c", "F");
  Union(a, b);
  Union(a, c);
  plateforme.abandon_au_tour = 4;  // three individuals, then the first union

  // I1 and I3 are in the second union, whose record is never written, so their FAMS pointers to
  // @F2@ are the faults the checker reports.
  const auto lignes = Produit({"ligne 27 : le pointeur @F2@ ne nomme aucun enregistrement",
                               "ligne 47 : le pointeur @F2@ ne nomme aucun enregistrement"});
  EXPECT_TRUE(Contient(lignes, "0 @F1@ FAM"));
  EXPECT_FALSE(Contient(lignes, "0 @F2@ FAM"));
  EXPECT_EQ(lignes.back(), "0 TRLR");
  EXPECT_EQ(plateforme.textes(),
            (std::vector<std::string>{"Abandon de l'import pendant l'écriture GedCom...", Message_Fin()}));
  // Here the cancel also goes to the trace, unlike a cancel during the individuals.
  EXPECT_EQ(etat.Trace.lignes(),
            std::vector<std::string>{std::string("Abandon de l'import pendant l'écriture GedCom..."sv)});
}

TEST_F(GedCom, SourcesUnionNumeroteesParUnion) {
  // Union sources are numbered by their union, SU1 and SU2. Union 1 has a source but no event
  // block, so its source record exists with no pointer from F1.
  Mappe({champ::Source_Union});
  for (int k = 0; k < 5; ++k) Individu("I", std::to_string(k));
  Union(1, 2, {3});
  Union(1, 4, {5});
  etat.Unions.ecrit(1, champ::Source_Union, "union un");  // no date nor town: record without pointer
  etat.Unions.ecrit(2, champ::Source_Union, "union deux");
  etat.Unions.ecrit(2, champ::Date_Union, "1900");

  const auto lignes = Produit();
  std::vector<std::string> sources;
  for (const auto& l : lignes)
    if (l.rfind("0 @S", 0) == 0 && l != "0 @S1@ SUBM") sources.push_back(l);
  EXPECT_EQ(sources, (std::vector<std::string>{"0 @SU1@ SOUR", "0 @SU2@ SOUR"}));
  EXPECT_FALSE(Contient(Enregistrement(lignes, "0 @F1@ FAM"), "2 SOUR @SU1@"));
  EXPECT_TRUE(Contient(Enregistrement(lignes, "0 @F2@ FAM"), "2 SOUR @SU2@"));
}

// A very long title goes on in CONC lines that join back into it.
TEST_F(GedCom, TitreDeSourceTresLongSurUneSeuleLigne) {
  // The 200000-character title is written in ANSEL as a TITL line followed by CONC lines. Joining
  // their values gives the title with each of its two special characters converted.
  Mappe({champ::Source_Naissance});
  etat.Codage_Gedcom = "ANSEL";
  std::string titre(200000, 'x');
  titre[70000] = static_cast<char>(0xE9);  // é, far beyond any buffer's first block
  titre.back() = static_cast<char>(0x80);  // €
  Individu("A", "a");
  Ecrit(1, champ::Source_Naissance, titre);

  const auto lignes = Produit();
  // The expected text is characters 0 to 69999 as they are, the converted character, characters
  // 70001 to 199998 (200000 − 70002 of them), and "EUR" for the last one.
  const std::string attendu = titre.substr(0, 70000) +
                              "\xE2"
                              "e" +
                              titre.substr(70001, 200000 - 70002) + "EUR";
  const auto source = Enregistrement(lignes, "0 @SN1@ SOUR");
  ASSERT_GE(source.size(), 3u);
  EXPECT_TRUE(source[1].starts_with("1 TITL "));
  std::string relu = source[1].substr(7);
  for (std::size_t k = 2; k < source.size(); ++k) {
    EXPECT_TRUE(source[k].starts_with("2 CONC ")) << k;
    relu += source[k].substr(7);
  }
  EXPECT_EQ(relu, attendu);
  // One trace line in all, for the approximated characters.
  EXPECT_EQ(etat.Trace.lignes().size(), 1u);
}

// A platform whose clock moves to the next day after the first record.
class Plateforme_Minuit : public Plateforme_Fictive {
 public:
  using Plateforme_Fictive::Plateforme_Fictive;
  // The clock is set after the base handling of each turn, so every record written after the first
  // turn carries the next day.
  void Evenements() override {
    Plateforme_Fictive::Evenements();
    maintenant = Horodatage{2025, 3, 6, 0, 0, 1};
  }
};

// The header is written before any turn and keeps today's date. I1 is written on the first turn
// and gets today; I2 gets the next day.
TEST_F(GedCom, ChaqueDateDeChangementEstCelleDuMoment) {
  Individu("A", "a");
  Individu("B", "b");
  Plateforme_Minuit p(&etat);
  Ecriture_GedCom(etat, p);
  const auto lignes = Lignes(Lit_Fichier(etat.Chemin_Gedcom));
  const std::string lendemain = Normalise_Date("06/03/2025").texte;
  ASSERT_NE(lendemain, aujourdhui);
  EXPECT_EQ(Enregistrement(lignes, "0 @I1@ INDI").back(), "2 DATE " + aujourdhui);
  EXPECT_EQ(Enregistrement(lignes, "0 @I2@ INDI").back(), "2 DATE " + lendemain);
  EXPECT_TRUE(Contient(lignes, "1 DATE " + aujourdhui));
}

TEST_F(GedCom, AnselCombinantAvantLaLettreEtApproximationsComptees) {
  // A combining mark precedes its letter in ANSEL. "€" and "…" have no ANSEL form and become "EUR"
  // and "...", which the trace counts as 2 in one summary line.
  Mappe({champ::Note_Individu});
  etat.Codage_Gedcom = "ANSEL";
  Individu("Œuvre"sv, "Zoé"sv, "F");
  Ecrit(1, champ::Date_Deces, "1900");
  Ecrit(1, champ::Note_Individu, "coût 3 € … fin"sv);

  const auto lignes = Produit();
  EXPECT_TRUE(Contient(lignes, "1 CHAR ANSEL"));
  EXPECT_TRUE(Contient(lignes,
                       "1 NAME Zo\xE2"
                       "e /\xA6uvre/"));
  EXPECT_TRUE(Contient(lignes,
                       "2 TYPE D\xE2"
                       "ec\xE1"
                       "es"));
  EXPECT_TRUE(Contient(lignes,
                       "1 NOTE co\xE3"
                       "ut 3 EUR ... fin"));
  EXPECT_EQ(etat.Trace.lignes(), std::vector<std::string>{std::string(
                                     "- 2 caractère(s) sans équivalent ANSEL écrit(s) sous une forme approchée."sv)});
}

TEST_F(GedCom, AnsiGardeLesOctetsWindows1252) {
  Mappe({champ::Note_Individu});
  // ANSI, IBMPC and MACINTOSH all keep Windows-1252 bytes and differ only in their CHAR line. So
  // the same rows read back the same through `Produit`, and nothing goes to the trace.
  for (const char* codage : {"ANSI", "IBMPC", "MACINTOSH"}) {
    etat.Codage_Gedcom = codage;
    etat.NbIndividus = 0;
    Individu("Œuvre"sv, "Zoé"sv, "F");
    Ecrit(1, champ::Note_Individu, "coût 3 €"sv);
    const auto lignes = Produit();
    EXPECT_TRUE(Contient(lignes, std::string("1 CHAR ") + codage));
    EXPECT_TRUE(Contient(lignes, std::string("1 NAME Zoé /Œuvre/"sv)));
    EXPECT_TRUE(Contient(lignes, std::string("1 NOTE coût 3 €"sv)));
    EXPECT_TRUE(etat.Trace.lignes().empty());
  }
}

// UTF-8 changes the bytes and two header lines, nothing else: the file is
// the ANSI one converted, behind a byte-order mark.
TEST_F(GedCom, Utf8AvecMarqueEtEnteteCinqCinqUn) {
  // The file is written twice with the same rows, in ANSI and then in UTF-8, and the UTF-8 file is
  // compared byte for byte with the converted ANSI one.
  Mappe({champ::Note_Individu, champ::Ville_Naissance});
  Individu("Cœur"sv, "Ægidius"sv);
  Ecrit(1, champ::Note_Individu, "coût 3 €, Zoé"sv);
  Individu("Œuvre"sv, "Zoé"sv, "F");
  Ecrit(2, champ::Ville_Naissance, "Saint-Étienne"sv);
  Ecrit(2, champ::Date_Naissance, "1900");
  std::string ecrit[2];
  for (int i = 0; i < 2; ++i) {
    etat.Codage_Gedcom = i == 0 ? "ANSI" : "UTF-8";
    Ecriture_GedCom(etat, plateforme);
    ecrit[i] = Lit_Fichier(etat.Chemin_Gedcom);
  }
  const std::string& utf8 = ecrit[1];
  ASSERT_EQ(utf8.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(test::Verifie_Gedcom(utf8.substr(3)), std::vector<std::string>{});
  std::string attendu = Cp1252_Vers_Utf8(ecrit[0]);
  // 12 and 13 are the lengths of "2 VERS 5.5\r\n" and "1 CHAR ANSI\r\n", CRLF included.
  attendu.replace(attendu.find("2 VERS 5.5\r\n"), 12, "2 VERS 5.5.1\r\n");
  attendu.replace(attendu.find("1 CHAR ANSI\r\n"), 13, "1 CHAR UTF-8\r\n");
  EXPECT_EQ(utf8.substr(3), attendu);
  for (const char* texte :
       {"1 NAME Ægidius /Cœur/", "1 NAME Zoé /Œuvre/", "1 NOTE coût 3 €, Zoé", "2 PLAC Saint-Étienne"})
    EXPECT_NE(utf8.find(texte), std::string::npos) << texte;
}

// A platform that fails while the individuals are written.
class Plateforme_En_Panne : public Plateforme_Fictive {
 public:
  using Plateforme_Fictive::Plateforme_Fictive;
  // The throw comes after the base handling of turn 2, in the middle of the three individuals.
  void Evenements() override {
    Plateforme_Fictive::Evenements();
    if (tours == 2) throw Erreur(erreur::Interne, "panne");
  }
};

// A failed write must leave the old file's bytes in place. The folder must hold only that one
// entry, so nothing written for the new file remains. No message is shown to the user.
TEST_F(GedCom, UnEchecLaisseLAncienFichierIntact) {
  {
    std::ofstream ancien(etat.Chemin_Gedcom, std::ios::binary);
    ancien << "ancien fichier\r\n";
  }
  Individu("A", "a");
  Individu("B", "b");
  Individu("C", "c");
  Plateforme_En_Panne p(&etat);
  EXPECT_THROW(Ecriture_GedCom(etat, p), Erreur);
  EXPECT_EQ(Lit_Fichier(etat.Chemin_Gedcom), "ancien fichier\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier_), std::filesystem::directory_iterator()), 1);
  EXPECT_TRUE(p.messages.empty());

  // A folder that does not exist: the failure names the file.
  etat.Chemin_Gedcom = dossier_ / "absent" / "arbre.ged";
  try {
    Ecriture_GedCom(etat, plateforme);
    ADD_FAILURE() << "aucune erreur";
  } catch (const Erreur& e) {
    EXPECT_NE(e.description().find("arbre.ged"), std::string::npos) << e.description();
  }
}

// Tests the checker alone. The good file holds a date with the "@#DFRENCH R@" calendar escape,
// which must not be taken for a pointer.
TEST(Verif_Gedcom, SignaleLesDefautsDeForme) {
  const std::string bon =
      "0 HEAD\r\n1 SOUR X\r\n0 @I1@ INDI\r\n1 FAMC @F1@\r\n0 @F1@ FAM\r\n"
      "1 DATE @#DFRENCH R@ AN II\r\n0 TRLR\r\n";
  EXPECT_TRUE(test::Verifie_Gedcom(bon).empty());
  const std::string mauvais =
      "0 HEAD\r\n1 SOUR X\n2 VERS 1\r\n3 NAME Y\r\n0 @I1@ INDI\r\n0 @I1@ INDI\r\n"
      "1 FAMS @F9@\r\n1 NOTE\r\n0 TRLR\r\n0 @N1@ NOTE";
  // Each fault is reported once. The duplicated @I1@ and the dangling @F9@ are named with their
  // line, the file-wide faults without one.
  EXPECT_EQ(test::Verifie_Gedcom(mauvais),
            (std::vector<std::string>{
                "la dernière ligne ne finit pas par CRLF", "ligne 2 : CR ou LF isolé",
                "ligne 3 : niveau 3 après le niveau 1", "ligne 5 : identifiant @I1@ défini deux fois",
                "ligne 6 : le pointeur @F9@ ne nomme aucun enregistrement", "le fichier ne finit pas par 0 TRLR"}));
  // A first line at level 1 gives two faults: it is not at level 0, and it is not "0 HEAD".
  EXPECT_EQ(test::Verifie_Gedcom("1 HEAD\r\n0 TRLR\r\n"),
            (std::vector<std::string>{"ligne 1 : le fichier ne commence pas au niveau 0",
                                      "le fichier ne commence pas par 0 HEAD"}));
}

// Values of the source never break a GEDCOM 5.5 line: "@" doubled (the
// calendar escape of a date excepted), control characters as blanks, no
// line over 255 characters (CONC where GEDCOM allows it, else a cut that
// the trace names).
TEST_F(GedCom, ValeursEnLignesGedcomValides) {
  // Values meant to break lines: "@" in names, a tab, a control byte, a French calendar date, and
  // values longer than a line with "@" near the cut.
  Mappe({champ::Profession, champ::Religion, champ::Note_Individu, champ::Date_Naissance, champ::Ville_Naissance,
         champ::Source_Naissance, champ::Departement_Naissance});
  const std::int32_t n = Individu("DU@PONT", "Pi\terre");
  Ecrit(n, champ::No_Sosa, "@F1@");
  Ecrit(n, champ::Profession, std::string(300, 'p'));
  // Far longer than any line once its "@" are doubled, a pair on the cut.
  Ecrit(n, champ::Religion, std::string(245, 'r') + std::string(400, '@'));
  Ecrit(n, champ::Note_Individu,
        "a@b\x01"
        "c");
  Ecrit(n, champ::Date_Naissance, "12 VEND AN XII");
  Ecrit(n, champ::Ville_Naissance, "@" + std::string(259, 'V'));
  Ecrit(n, champ::Departement_Naissance, "Loire@");
  const std::string titre = std::string(245, 't') + "@@" + std::string(300, 'u');
  Ecrit(n, champ::Source_Naissance, titre);
  const auto lignes = Produit();

  struct Attendu {
    const char* debut;     // the line that starts so
    std::size_t longueur;  // its length, 0 when not checked
    const char* fin;       // and ends so
  };
  // Limits worked out: 253 characters plus CRLF is 255. "2 PLAC @@" with 244 "V" makes 253. RELI
  // stops at 7 + 245 = 252, because the next doubled "@@" would make 254; a pair is never split.
  // TITL stops at 252 for the same reason and goes on in CONC.
  const Attendu attendus[] = {
      {"1 NAME Pi erre /DU@@PONT/", 0, ""},
      {"2 SURN DU@@PONT", 0, ""},
      {"1 REFN @@F1@@", 0, ""},
      {"1 NOTE a@@b c", 0, ""},
      {"1 OCCU ppp", 253, "ppp"},
      {"1 RELI rrr", 252, "rrr"},
      {"2 DATE @#DFRENCH R@ 12 VEND AN XII", 0, ""},
      {"2 PLAC @@VVV", 253, "VVV"},
      {"1 TITL ttt", 252, "ttt"},
  };
  for (const Attendu& a : attendus) {
    SCOPED_TRACE(a.debut);
    const auto it =
        std::find_if(lignes.begin(), lignes.end(), [&a](const std::string& l) { return l.starts_with(a.debut); });
    ASSERT_NE(it, lignes.end());
    if (a.longueur > 0) {
      EXPECT_EQ(it->size(), a.longueur);
    }
    EXPECT_TRUE(it->ends_with(a.fin)) << *it;
  }
  // The title is whole again once its CONC lines are joined.
  auto titl = std::find_if(lignes.begin(), lignes.end(), [](const std::string& l) { return l.starts_with("1 TITL "); });
  std::string relu = titl->substr(7);
  for (++titl; titl != lignes.end() && titl->starts_with("2 CONC "); ++titl) relu += titl->substr(7);
  // The title's "@@" comes back as "@@@@" once doubled, and no character is lost across the CONC
  // lines.
  EXPECT_EQ(relu, std::string(245, 't') + "@@@@" + std::string(300, 'u'));
  // A value cut for want of CONC is named in the trace, one line per cut.
  const auto& trace = etat.Trace.lignes();
  // Profession, birth place and religion have no CONC, so each is cut once and traced once. The
  // note and the title continue in CONC and are not traced.
  EXPECT_EQ(std::count(trace.begin(), trace.end(),
                       std::string("- Ligne GEDCOM coupée à 255 caractères : individu n°1, champ \"Profession\""sv)),
            1);
  EXPECT_EQ(
      std::count(trace.begin(), trace.end(),
                 std::string("- Ligne GEDCOM coupée à 255 caractères : individu n°1, champ \"Ville naissance\""sv)),
      1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(),
                       std::string("- Ligne GEDCOM coupée à 255 caractères : individu n°1, champ \"Religion\""sv)),
            1);
}

// A childless couple line ("SP") named as a parent is a row that is never
// written: the family leaves its pointer out and the trace says so.
TEST_F(GedCom, PointeurVersUnIndividuNonEcritOmis) {
  // Row 1 is named "sp" and is never written, so the family keeps WIFE and CHIL but drops HUSB.
  // The trace line still quotes "SP" in capitals.
  const std::int32_t mari = Individu("sp", "");
  const std::int32_t femme = Individu("MARTIN", "Marie", "F");
  const std::int32_t enfant = Individu("MARTIN", "Paul");
  Union(mari, femme, {enfant});
  const auto lignes = Produit();
  const auto famille = Enregistrement(lignes, "0 @F1@ FAM");
  EXPECT_FALSE(Contient(famille, "1 HUSB @I1@"));
  EXPECT_TRUE(Contient(famille, "1 WIFE @I2@"));
  EXPECT_TRUE(Contient(famille, "1 CHIL @I3@"));
  const auto& trace = etat.Trace.lignes();
  EXPECT_TRUE(Contient(
      trace,
      std::string("- Union n°1 : lien HUSB vers l'individu n°1 omis, cet individu n'étant pas écrit (nom \"SP\")."sv)));
}

}  // namespace
}  // namespace arbrelio

namespace arbrelio {
namespace {

// Past a few hundred rows, every other lot of individuals is written on a
// second thread: the records, the trace lines, a cancel and the dates of
// change must be those of a single thread. Rows of six kinds: plain, an
// unreadable date, "SP", names too long for a line, a long note, an "@".
class GedCom_Deux_Fils : public GedCom {
 protected:
  // Rows are filled from `de` to `a` in order. The table grows only when a row passes its
  // capacity, and the count is raised row by row. Kinds by n % 6: 1 unreadable birth date, 2 "SP",
  // 3 a 300-character given name, 4 a 200-character note and death "vers 1900", 5 a surname with
  // "@", 0 plain.
  static void Remplit(Etat& e, std::int32_t de, std::int32_t a) {
    for (std::int32_t n = de; n <= a; ++n) {
      if (e.Individus.capacite() < n) e.Agrandit_Individus();
      e.NbIndividus = n;
      const std::string k = std::to_string(n % 6);
      auto& t = e.Individus;
      t.ecrit(n, champ::Nom, n % 6 == 2 ? "SP" : n % 6 == 5 ? "A@B" + k : "NOM" + k);
      t.ecrit(n, champ::Prenom, n % 6 == 3 ? std::string(300, 'p') : "Jean");
      t.ecrit(n, champ::Sexe, "M");
      // Readable dates use day n % 28 + 1 of March 1850; row 7, for instance, gets "8/03/1850".
      t.ecrit(n, champ::Date_Naissance, n % 6 == 1 ? "32/13/18" + k : std::to_string(n % 28 + 1) + "/03/1850");
      t.ecrit(n, champ::Ville_Naissance, "Lyon");
      if (n % 6 == 4) {
        t.ecrit(n, champ::Note_Individu, std::string(200, 'n'));
        t.ecrit(n, champ::Date_Deces, "vers 1900");
      }
    }
  }
  // The individuals' records of a file, in order.
  static std::vector<std::string> Individus_De(const std::vector<std::string>& lignes) {
    // The flag changes at every level-0 line, so each record's lower lines follow their INDI line
    // and every other record is dropped.
    std::vector<std::string> r;
    bool dedans = false;
    for (const auto& l : lignes) {
      if (l[0] == '0') dedans = l.ends_with("@ INDI");
      if (dedans) r.push_back(l);
    }
    return r;
  }
  // What one thread writes: the same rows, too few for a second thread.
  struct Reference {
    // Records and trace lines of a one-thread run, the reference that the two-thread outputs must
    // match.
    std::vector<std::string> individus, trace;
  };
  Reference Un_Seul_Fil(std::int32_t nb) {
    // A separate state with the same mapping and its own file, so the fixture's file and trace
    // stay untouched.
    Etat e;
    e.Correspondance = etat.Correspondance;
    e.Chemin_Gedcom = dossier_ / "un_fil.ged";
    e.Trace.Ouvre_Memoire();
    Remplit(e, 1, nb);
    Plateforme_Fictive p(&e);
    Ecriture_GedCom(e, p);
    return {Individus_De(Lignes(Cp1252_Vers_Utf8(Lit_Fichier(e.Chemin_Gedcom)))), e.Trace.lignes()};
  }
  std::vector<std::string> Premiers(const std::vector<std::string>& v, std::size_t n) {
    // `n` is clamped to the size, so a short output is compared as it is rather than read past its
    // end.
    return std::vector<std::string>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
  }
  // Lines of the records up to row `n` included.
  static std::size_t Fin_Des_Lignes(const std::vector<std::string>& individus, std::int32_t n) {
    // Index of row n+1's INDI line. When that row has no record, as for an "SP" row or the last
    // row, the whole size is returned.
    const std::string suivant = "0 @I" + std::to_string(n + 1) + "@ INDI";
    return static_cast<std::size_t>(std::find(individus.begin(), individus.end(), suivant) - individus.begin());
  }
};

TEST_F(GedCom_Deux_Fils, MemesEnregistrementsEtMemeTraceQuUnSeulFil) {
  Mappe({champ::Note_Individu, champ::Date_Deces});
  // 1300 rows are enough for the second thread. The first 500 rows must give the records and trace
  // of a 500-row run on one thread, and that run must leave more than 100 trace lines so the
  // comparison has content.
  Remplit(etat, 1, 1300);
  const auto lignes = Produit();
  const auto individus = Individus_De(lignes);
  const Reference un_fil = Un_Seul_Fil(500);
  ASSERT_GT(un_fil.trace.size(), 100u);
  EXPECT_TRUE(Memes_Lignes(Premiers(individus, Fin_Des_Lignes(individus, 500)), un_fil.individus));
  EXPECT_TRUE(Memes_Lignes(Premiers(etat.Trace.lignes(), un_fil.trace.size()), un_fil.trace));
  // Every row after them, in order, "SP" left out.
  std::int32_t attendu = 501;
  for (std::size_t i = Fin_Des_Lignes(individus, 500); i < individus.size(); ++i) {
    if (individus[i][0] != '0') continue;
    // "SP" rows have no record, so their numbers are skipped; 501 is kept, and 506 (506 % 6 = 2)
    // is skipped.
    if (attendu % 6 == 2) ++attendu;
    ASSERT_EQ(individus[i], "0 @I" + std::to_string(attendu) + "@ INDI");
    ++attendu;
  }
  EXPECT_EQ(attendu, 1301);
  // Every row costs a turn, "SP" rows included.
  EXPECT_EQ(plateforme.tours, 1300);
}

// Dates normalised while the parents were linked give the same file, also
// for rows added after them.
TEST_F(GedCom_Deux_Fils, DatesPrepareesAvantLesLiens) {
  // Dates are prepared for 1200 rows, then 100 more rows are added. Writing with those prepared
  // dates must give the same file and trace as a plain write.
  Mappe({champ::Note_Individu, champ::Date_Deces});
  Remplit(etat, 1, 1200);
  const auto dates = Prepare_Dates_Individus(etat);
  Remplit(etat, 1201, 1300);
  {
    Ecrivain_Texte f;
    Ecrit_GedCom(etat, plateforme, f, dates.get());
    f.Valide();
  }
  const std::string prepare = Lit_Fichier(etat.Chemin_Gedcom);
  // The trace is copied before it is reopened, because the second write must produce the same list
  // on its own.
  const auto trace = etat.Trace.lignes();
  etat.Trace.Ouvre_Memoire();
  Ecriture_GedCom(etat, plateforme);
  EXPECT_TRUE(Memes_Lignes(Lignes(prepare), Lignes(Lit_Fichier(etat.Chemin_Gedcom))));
  EXPECT_EQ(trace, etat.Trace.lignes());
}

TEST_F(GedCom_Deux_Fils, AbandonDansUnLotDuSecondFil) {
  Mappe({champ::Note_Individu, champ::Date_Deces});
  Remplit(etat, 1, 1300);
  // The cancel on turn 300 falls after the second thread has started. Output and trace must be
  // exactly those of a 300-row run on one thread.
  plateforme.abandon_au_tour = 300;
  const auto individus = Individus_De(Produit());
  const Reference un_fil = Un_Seul_Fil(300);
  EXPECT_TRUE(Memes_Lignes(individus, un_fil.individus));
  EXPECT_TRUE(Memes_Lignes(etat.Trace.lignes(), un_fil.trace));
  EXPECT_EQ(plateforme.textes().front(), "Abandon de l'import pendant l'écriture GedCom...");
}

// Families and sources are written on two threads too: the whole file and
// the trace are those of one thread, pointers to "SP" rows left out and the
// families' unreadable dates traced in their places.
TEST_F(GedCom_Deux_Fils, FamillesEtSourcesCommeUnSeulFil) {
  Mappe({champ::Note_Individu, champ::Date_Deces, champ::Source_Naissance, champ::Ville_Union, champ::Source_Union,
         champ::Date_Divorce});
  Remplit(etat, 1, 1300);
  // Union n joins rows n and n+1, with child n+100. Dates are unreadable when u % 4 == 1, there is
  // a source every third union and a divorce every seventh, and a birth source every fifth row.
  for (std::int32_t n = 1; n <= 1200; ++n) {
    const std::int32_t u = Union(n, n + 1, {n + 100});
    etat.Unions.ecrit(u, champ::Date_Union, u % 4 == 1 ? "vers 18" + std::to_string(u % 7) + "0" : "12/06/1870");
    etat.Unions.ecrit(u, champ::Ville_Union, "Paris");
    if (u % 3 == 0) etat.Unions.ecrit(u, champ::Source_Union, "acte " + std::to_string(u));
    if (u % 7 == 0) etat.Unions.ecrit(u, champ::Date_Divorce, "vers 1900");
    if (n % 5 == 0) Ecrit(n, champ::Source_Naissance, "registre " + std::to_string(n));
  }
  const auto deux = Produit();
  const auto trace_deux = etat.Trace.lignes();
  const auto tours_deux = plateforme.tours;

  // The threshold is restored on leaving, even when an assertion ends the test early, so later
  // tests still use the second thread.
  struct Remet {
    std::int32_t seuil = Seuil_Ecriture_A_Deux;
    ~Remet() { Seuil_Ecriture_A_Deux = seuil; }
  } remet;
  // With the highest threshold the second thread is never used, giving the one-thread reference;
  // the turn counter is reset to compare turns.
  Seuil_Ecriture_A_Deux = std::numeric_limits<std::int32_t>::max();
  etat.Trace.Ouvre_Memoire();
  plateforme.tours = 0;
  const auto un = Produit();

  EXPECT_TRUE(Memes_Lignes(deux, un));
  EXPECT_TRUE(Memes_Lignes(trace_deux, etat.Trace.lignes()));
  EXPECT_EQ(tours_deux, plateforme.tours);
  // What the comparison rests on: every kind of record and trace line is there.
  EXPECT_TRUE(Contient(deux, "0 @F1200@ FAM"));
  EXPECT_TRUE(Contient(deux, "0 @SU1200@ SOUR"));
  EXPECT_TRUE(Contient(deux, "0 @SN1200@ SOUR"));
  // Union 1100 has row 1100 as husband, and 1100 % 6 = 2 makes that row "SP", so its HUSB link is
  // omitted and traced.
  EXPECT_TRUE(Contient(
      trace_deux,
      std::string(
          "- Union n°1100 : lien HUSB vers l'individu n°1100 omis, cet individu n'étant pas écrit (nom \"SP\")."sv)));
  // Only union dates contain "vers 18". Unions with u % 4 == 1 in 1 to 1200 number 300, and each
  // is traced once.
  EXPECT_EQ(std::count_if(trace_deux.begin(), trace_deux.end(),
                          [](const std::string& l) { return l.find("vers 18") != std::string::npos; }),
            300);
}

// No thread can start: the dates and every lot are written on this thread,
// the file and the trace as with the threads.
TEST_F(GedCom_Deux_Fils, SansFilPossibleToutIciALIdentique) {
  Mappe({champ::Note_Individu, champ::Date_Deces, champ::Ville_Union});
  Remplit(etat, 1, 1300);
  // Only odd n form a union, so there are 600 unions and F600 is the last one.
  for (std::int32_t n = 1; n <= 1200; n += 2) {
    const std::int32_t u = Union(n, n + 1, {n + 100});
    etat.Unions.ecrit(u, champ::Date_Union, u % 4 == 1 ? "vers 18" + std::to_string(u % 7) + "0" : "12/06/1870");
  }
  const auto avec_fils = Produit();
  const auto trace_avec_fils = etat.Trace.lignes();

  // `Fils_Refuses` is cleared on leaving, so no later test runs with threads refused.
  struct Remet {
    ~Remet() { Fils_Refuses = false; }
  } remet;
  Fils_Refuses = true;
  etat.Trace.Ouvre_Memoire();
  const auto sans_fil = Produit();
  EXPECT_TRUE(Memes_Lignes(avec_fils, sans_fil));
  EXPECT_TRUE(Memes_Lignes(trace_avec_fils, etat.Trace.lignes()));
  EXPECT_TRUE(Contient(sans_fil, "0 @F600@ FAM"));
}

// The clock moves after the first turn, so rows written on the second thread must also carry the
// next day. The rows checked are taken across the file, none of them an "SP" row.
TEST_F(GedCom_Deux_Fils, MinuitPendantUnLotDuSecondFil) {
  Mappe({champ::Note_Individu, champ::Date_Deces});
  Remplit(etat, 1, 1300);
  Plateforme_Minuit p(&etat);
  Ecriture_GedCom(etat, p);
  const auto lignes = Lignes(Lit_Fichier(etat.Chemin_Gedcom));
  const std::string lendemain = Normalise_Date("06/03/2025").texte;
  EXPECT_EQ(Enregistrement(lignes, "0 @I1@ INDI").back(), "2 DATE " + aujourdhui);
  for (const int n : {3, 257, 300, 511, 513, 769, 1300}) {
    const auto individu = Enregistrement(lignes, "0 @I" + std::to_string(n) + "@ INDI");
    ASSERT_FALSE(individu.empty()) << n;
    EXPECT_EQ(individu.back(), "2 DATE " + lendemain) << n;
  }
}

}  // namespace
}  // namespace arbrelio
