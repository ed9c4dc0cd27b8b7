/*
 * Tests the pass that links each row of the individuals table to its father and mother. The pass
 * first tries a sure match by individual number or Sosa number, then namesakes filtered by sex and
 * date bounds. It asks the user through a fictive platform when several candidates remain, and
 * adds absent parents as new rows. The fixture gives each test a fresh state with an in-memory
 * trace, fills it row by row with Ajoute_Ligne, then runs Recherche_Parents and inspects links,
 * added rows, prompts, messages and trace lines. A last test runs the indexed search and a plain
 * scan written in Reference on the same random rows and answers, and requires identical links and
 * unions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/Etat.h"
#include "core/Texte.h"
#include "linking/Parents.h"
#include "linking/Unions.h"
#include "tests/core/Lignes_Liens.h"
#include "tests/core/Plateforme_Fictive.h"

namespace arbrelio {
namespace {

using test::Ajoute_Ligne;
using test::Ligne;
using test::Mere_De;
using test::Pere_De;
using test::Plateforme_Fictive;
using test::Texte;

// Copies a view into an owned string so trace lines and prompts can be compared against
// std::string literals and vectors.
std::string U(std::string_view cp1252) { return std::string(cp1252); }

class Parents : public ::testing::Test {
 protected:
  // The trace must be opened in memory before any search writes to it, or trace() would have
  // nothing to read back.
  Parents() { etat.Trace.Ouvre_Memoire(); }

  // Returns the number of the row just added; rows count from 1 in insertion order, which is why
  // tests can expect fathers by their position.
  std::int32_t L(const Ligne& l) { return Ajoute_Ligne(etat, l); }
  void Lie() { Recherche_Parents(etat, plateforme); }
  // Snapshot of every trace line written so far, in order.
  std::vector<std::string> trace() const {
    std::vector<std::string> r;
    for (const auto& l : etat.Trace.lignes()) r.push_back(U(l));
    return r;
  }

  // Declared before plateforme, so it is constructed first and the platform receives the address
  // of a live state.
  Etat etat;
  Plateforme_Fictive plateforme{&etat};
};

// A larger source, whose indexes are built at the start (numbers) and at
// the first search by name (name lists): one turn a record, none for the
// builds.
TEST_F(Parents, UnTourParIndividuAucunPourLesIndex) {
  // n is 8202 rows in all: rows numbered 1 to n-1, then one unnumbered child, so the expected turn
  // count is n.
  const int n = 2 * 4096 + 10;
  for (int i = 1; i < n; ++i) L({.no = std::to_string(i), .nom = "DUPONT", .prenom = "Jean", .sexe = "M"});
  // MARTIN Paul matches no row, so he is added, giving n+1 individuals.
  L({.nom = "DUPONT", .prenom = "Pierre", .nom_pere = "MARTIN", .prenom_pere = "Paul"});
  Lie();
  EXPECT_EQ(plateforme.tours, n);
  EXPECT_EQ(etat.NbIndividus, n + 1);  // Paul MARTIN, added as absent

  // Annuler answered at the first record: no later row is linked.
  Etat autre;
  autre.Trace.Ouvre_Memoire();
  Plateforme_Fictive p{&autre};
  // The platform requests abandon during the first turn; every row names father "1", which row 1
  // would match, so a zero father on rows 2 and n shows no later row was searched.
  p.abandon_au_tour = 1;
  for (int i = 1; i <= n; ++i)
    Ajoute_Ligne(autre, {.no = std::to_string(i), .nom = "DUPONT", .prenom = "Jean", .sexe = "M", .no_pere = "1"});
  Recherche_Parents(autre, p);
  EXPECT_EQ(Pere_De(autre, 2), 0);
  EXPECT_EQ(Pere_De(autre, n), 0);
}

TEST_F(Parents, SurParNumeroAvantLesHomonymesSansQuestionNiTrace) {
  L({.no = "0", .nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.no = "0", .nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.no = "12", .nom = "MARTIN", .prenom = "Jean", .sexe = "M"});
  const auto enfant =
      L({.nom = "DUPONT", .prenom = "Pierre", .no_pere = "12", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  Lie();
  EXPECT_EQ(Pere_De(etat, enfant), 3);
  EXPECT_TRUE(plateforme.invites.empty());
  EXPECT_TRUE(trace().empty());
  EXPECT_EQ(etat.NbIndividus, 4);
}

TEST_F(Parents, UnNumeroDifferentExclutLHomonyme) {
  L({.no = "15", .nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  const auto enfant =
      L({.nom = "DUPONT", .prenom = "Pierre", .no_pere = "12", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  Lie();
  ASSERT_EQ(etat.NbIndividus, 3);
  EXPECT_EQ(Pere_De(etat, enfant), 3);
  EXPECT_EQ(Texte(etat, 3, champ::No_Individu), "12");
  EXPECT_EQ(trace(),
            std::vector<std::string>{"- DUPONT Louis père de DUPONT Pierre est absent de la liste des individus."});
}

TEST_F(Parents, SansNumeroNomNiSosaPasDeRecherche) {
  // Nothing to search: father number "0", no name, and Sosa empty or "0"; with both parents 0 no
  // union is created either.
  L({.nom = "A", .prenom = "a", .no_pere = "0", .sosa_pere = "0", .no_mere = "0", .sosa_mere = ""});
  L({.nom = "B", .prenom = "b", .no_pere = "0", .sosa_pere = "", .no_mere = "0", .sosa_mere = "0"});
  Lie();
  EXPECT_EQ(etat.NbIndividus, 2);
  EXPECT_EQ(etat.NbUnions, 0);
  EXPECT_TRUE(trace().empty());
}

TEST_F(Parents, SosaSurMalgreDesNumerosDifferents_SosaZeroNeCorrespondJamais) {
  L({.no = "7", .nom = "MARTIN", .prenom = "Jean", .sexe = "M", .sosa = "4"});
  L({.no = "0", .nom = "DURAND", .prenom = "Paul", .sexe = "M", .sosa = "0"});
  // Numbers 12 and 7 differ, but Sosa 4 matches row 1, and a Sosa match is sure.
  const auto par_sosa = L({.nom = "MARTIN", .prenom = "Luc", .no_pere = "12", .sosa_pere = "4"});
  // A Sosa of "0" matches nothing, not even row 2 whose Sosa is "0"; no DUPONT exists, so the
  // father is added as row 5.
  const auto sosa_zero = L({.nom = "X", .prenom = "y", .nom_pere = "DUPONT", .sosa_pere = "0"});
  Lie();
  EXPECT_EQ(Pere_De(etat, par_sosa), 1);
  ASSERT_EQ(etat.NbIndividus, 5);
  EXPECT_EQ(Pere_De(etat, sosa_zero), 5);
  EXPECT_EQ(Texte(etat, 5, champ::No_Sosa), "");  // the parent's Sosa number is not carried over
}

TEST(ParentsDates, BornesDAgeEtDeDeces) {
  struct Cas {
    const char* naissance_pere;
    const char* deces_pere;
    const char* naissance_enfant;
    bool candidat;
  };
  // Each case has father birth, father death, child birth and whether the father stays a
  // candidate. A birth of 1850 allows children born 1865 to 1920, inclusive. A death year only
  // excludes when it is below the child's birth year, and a death of "0" is ignored.
  const Cas cas[] = {
      {"1850", "", "1865", true},
      {"1850", "", "1920", true},
      {"1850", "", "1864", false},
      {"1850", "", "1921", false},
      {"", "1859", "1860", false},
      {"", "1860", "1860", true},
      {"", "1859", "", true},
      {"", "0", "1860", true},
      {"", "", "1860", true},
      {"1850", "", "", true},
      {"12/03/1850", "", "vers 1865", true},
      {"1850", "1900", "1901", false},
      // Years that are no whole numbers, a child's among them.
      {"1.5", "", "17", true},
      {"1.5", "", "16", false},
      {"", "16.5", "17", false},
      {"", "16.5", "16", true},
      {"1850", "", "18.5", false},
      {"", "", "18.5", true},
  };
  for (const auto& c : cas) {
    Etat etat;
    etat.Trace.Ouvre_Memoire();
    Plateforme_Fictive plateforme(&etat);
    Ajoute_Ligne(
        etat, {.nom = "DUPONT", .prenom = "Louis", .sexe = "M", .naissance = c.naissance_pere, .deces = c.deces_pere});
    Ajoute_Ligne(etat, {.nom = "DUPONT",
                        .prenom = "Pierre",
                        .naissance = c.naissance_enfant,
                        .nom_pere = "DUPONT",
                        .prenom_pere = "Louis"});
    Recherche_Parents(etat, plateforme);
    // A lone candidate is taken without a question; a refused one leaves no candidate, so the
    // father is added as row 3.
    EXPECT_EQ(Pere_De(etat, 2), c.candidat ? 1 : 3)
        << c.naissance_pere << " +" << c.deces_pere << " / enfant " << c.naissance_enfant;
  }
}

TEST_F(Parents, SexeAutreQueMouFJamaisCandidat) {
  // Sex "H" and an empty sex are neither "M" nor "F", so both namesakes are refused and the father
  // and mother are added as rows 4 and 5, father first.
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "H"});
  L({.nom = "DUPONT", .prenom = "Marie", .sexe = ""});
  L({.nom = "X",
     .prenom = "y",
     .nom_pere = "DUPONT",
     .prenom_pere = "Louis",
     .nom_mere = "DUPONT",
     .prenom_mere = "Marie"});
  Lie();
  EXPECT_EQ(etat.NbIndividus, 5);
  EXPECT_EQ(Pere_De(etat, 3), 4);
  EXPECT_EQ(Mere_De(etat, 3), 5);
}

// Two fitting fathers of DUPONT Pierre, and what each answer does.
TEST(ParentsQuestion, ReponsesAuChoixDuPere) {
  struct Cas {
    std::vector<std::string> reponses;
    std::int32_t pere;
    std::vector<std::string> avertissements;
  };
  // Each case is the queued answers, the father expected and the warnings shown. Only an exact "0"
  // means unknown: "00", "0.4" and "-1" are refused as not offered. A decimal is rounded half to
  // even, so "1.5" gives 2 and "1,4" gives 1. Spaces around the number are ignored.
  const Cas cas[] = {
      {{"2"}, 2, {}},
      {{"0"}, 0, {}},
      {{"3", "1"}, 1, {"Ce choix : 3 n'est pas proposé."}},
      {{"x", "2"}, 2, {"Cette réponse : x n'est pas correcte."}},
      {{"00", "1"}, 1, {"Ce choix : 00 n'est pas proposé."}},
      {{"0.4", "-1", "2"}, 2, {"Ce choix : 0.4 n'est pas proposé.", "Ce choix : -1 n'est pas proposé."}},
      {{"1.5"}, 2, {}},
      {{"1,4"}, 1, {}},
      {{" 2 "}, 2, {}},
  };
  // Candidates are listed with the Sosa in brackets, the birth after "o" and the death after "+",
  // and entry 0 means unknown.
  const std::string invite =
      "Le père de DUPONT Pierre o1880 est-il : \n\t0. inconnu\n\t1. DUPONT Louis [4] o1850\n\t2. DUPONT Louis o1851 "
      "+1901";
  for (const auto& c : cas) {
    SCOPED_TRACE(c.reponses.front());
    Etat etat;
    etat.Trace.Ouvre_Memoire();
    Plateforme_Fictive plateforme(&etat);
    Ajoute_Ligne(etat, {.nom = "DUPONT", .prenom = "Louis", .sexe = "M", .sosa = "4", .naissance = "1850"});
    Ajoute_Ligne(etat, {.nom = "DUPONT", .prenom = "Louis", .sexe = "M", .naissance = "1851", .deces = "1901"});
    Ajoute_Ligne(
        etat, {.nom = "DUPONT", .prenom = "Pierre", .naissance = "1880", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
    // Answers are consumed in order, one for each time the question is shown.
    for (const auto& r : c.reponses) plateforme.saisies.push_back(std::string(r));
    Recherche_Parents(etat, plateforme);

    EXPECT_EQ(Pere_De(etat, 3), c.pere);
    // Choosing 0 leaves the father unknown without adding a row, so the count stays at 3.
    EXPECT_EQ(etat.NbIndividus, 3);
    EXPECT_FALSE(etat.Abandon_Demande);
    // A refused answer shows the same prompt again, so there is one prompt, one title and one
    // refresh per typed answer.
    ASSERT_EQ(plateforme.invites.size(), c.reponses.size());
    for (std::size_t i = 0; i < plateforme.invites.size(); ++i) {
      EXPECT_EQ(U(plateforme.invites[i]), invite);
      EXPECT_EQ(U(plateforme.titres_saisie[i]), "Recherche du père");
    }
    EXPECT_EQ(plateforme.defaut_saisie, "0");
    EXPECT_EQ(std::count(plateforme.journal.begin(), plateforme.journal.end(), "rafraichit"),
              static_cast<long>(c.reponses.size()));
    EXPECT_EQ(plateforme.textes(), c.avertissements);
    for (const auto& m : plateforme.messages) EXPECT_EQ(m.icone, Icone::Avertissement);
    std::vector<std::string> lignes;
    for (const auto& l : etat.Trace.lignes()) lignes.push_back(U(l));
    // A 0 typed by the user leaves no trace line; a chosen candidate leaves one naming him as
    // listed in the prompt.
    if (c.pere == 0) {
      EXPECT_TRUE(lignes.empty());
    } else {
      const std::string choisi = c.pere == 1 ? "DUPONT Louis [4] o1850" : "DUPONT Louis o1851 +1901";
      EXPECT_EQ(lignes, std::vector<std::string>{"- DUPONT Louis père de DUPONT Pierre est : " + choisi});
    }
  }
}

// A parent left unknown without anyone being asked (the converter's
// --choix-parent inconnu, the question window's "answer 0 from now on") is
// listed in the trace with the row and the candidates, for the user to come
// back to; a 0 typed by the user is a choice and leaves no line.
TEST_F(Parents, InconnuSansQuestionDansLaTrace) {
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M", .sosa = "4", .naissance = "1850"});
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M", .naissance = "1851"});
  L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F"});
  L({.nom = "DUPONT",
     .prenom = "Pierre",
     .naissance = "1880",
     .nom_pere = "DUPONT",
     .prenom_pere = "Louis",
     .nom_mere = "MARTIN",
     .prenom_mere = "Marie"});
  // Queued zeros would give the same links if a question were asked; what tells the two apart is
  // the trace, which lists the row and the candidates without the entry 0.
  plateforme.sans_question = true;
  plateforme.saisies = {"0", "0"};
  Lie();
  EXPECT_EQ(Pere_De(etat, 5), 0);
  EXPECT_EQ(Mere_De(etat, 5), 0);
  EXPECT_EQ(trace(), (std::vector<std::string>{
                         "- DUPONT Louis père de DUPONT Pierre (ligne 5) reste inconnu sans question, parmi :",
                         "\t1. DUPONT Louis [4] o1850",
                         "\t2. DUPONT Louis o1851",
                         "- MARTIN Marie mère de DUPONT Pierre (ligne 5) reste inconnue sans question, parmi :",
                         "\t1. MARTIN Marie",
                         "\t2. MARTIN Marie",
                     }));
}

TEST_F(Parents, DemiEntreDeuxVersLePair) {
  for (int i = 0; i < 3; ++i) L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.nom = "A", .prenom = "a", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  L({.nom = "B", .prenom = "b", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  L({.nom = "C", .prenom = "c", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  // Row 4 takes 2.5 as 2. For row 5, 0.5 rounds to 0 and is refused, then 1 is taken. For row 6,
  // 3.5 rounds to 4, past the 3 offered, and is refused, then 2.9 gives 3.
  plateforme.saisies = {"2.5", "0.5", "1", "3.5", "2.9"};
  Lie();
  EXPECT_EQ(Pere_De(etat, 4), 2);
  EXPECT_EQ(Pere_De(etat, 5), 1);
  EXPECT_EQ(Pere_De(etat, 6), 3);
  EXPECT_EQ(plateforme.textes(),
            (std::vector<std::string>{"Ce choix : 0.5 n'est pas proposé.", "Ce choix : 3.5 n'est pas proposé."}));
}

// Each row asks its own question, even for brothers with the same parents.
TEST_F(Parents, OnDemandePourChaqueEnfant) {
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.nom = "A", .prenom = "a", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  L({.nom = "A", .prenom = "b", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  // No answer is reused from one child to the next: two children with the same named father
  // consume two answers.
  plateforme.saisies = {"1", "1"};
  Lie();
  EXPECT_EQ(plateforme.invites.size(), 2u);
  EXPECT_EQ(Pere_De(etat, 3), 1);
  EXPECT_EQ(Pere_De(etat, 4), 1);
}

TEST_F(Parents, OnziemeCandidatArreteLExamen) {
  for (int i = 0; i < 12; ++i) L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.no = "12", .nom = "MARTIN", .prenom = "Jean", .sexe = "M"});  // sure, but after the 11th
  // The name is compared without case, so 12 unnumbered DUPONT Louis are namesakes. Meeting the
  // 11th stops the scan with 10 candidates, before row 13, whose number would have been a sure
  // match.
  const auto enfant = L({.nom = "A", .prenom = "a", .no_pere = "12", .nom_pere = "dupont", .prenom_pere = "LOUIS"});
  plateforme.saisies = {"10"};
  Lie();
  ASSERT_EQ(plateforme.invites.size(), 1u);
  const std::string invite = U(plateforme.invites[0]);
  EXPECT_NE(invite.find("\n\t10. DUPONT Louis"), std::string::npos);
  EXPECT_EQ(invite.find("\n\t11. "), std::string::npos);
  EXPECT_EQ(invite.find("MARTIN"), std::string::npos);
  EXPECT_EQ(Pere_De(etat, enfant), 10);
}

TEST_F(Parents, SurAvantLOnziemeCandidatGagne) {
  for (int i = 0; i < 5; ++i) L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.nom = "MARTIN", .prenom = "Jean", .sexe = "M", .sosa = "8"});
  for (int i = 0; i < 7; ++i) L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  // The Sosa match on row 6 comes before any 11th namesake, so it wins and nothing is asked.
  const auto enfant = L({.nom = "A", .prenom = "a", .nom_pere = "DUPONT", .prenom_pere = "Louis", .sosa_pere = "8"});
  Lie();
  EXPECT_TRUE(plateforme.invites.empty());
  EXPECT_EQ(Pere_De(etat, enfant), 6);
}

TEST_F(Parents, PereAbsentDonneSeulementParNumero) {
  // The father is known only by number 12 and no row has it, so he is added as row 2.
  const auto enfant = L({.nom = "DUPONT", .prenom = "Paul", .no_pere = "12"});
  Lie();
  // The names printed are the father's as given, both empty, hence the run of spaces after the
  // dash.
  EXPECT_EQ(trace(), std::vector<std::string>{"-   père de DUPONT Paul est absent de la liste des individus."});
  ASSERT_EQ(etat.NbIndividus, 2);
  EXPECT_EQ(Pere_De(etat, enfant), 2);
  EXPECT_EQ(Texte(etat, 2, champ::No_Individu), "12");
  // With no father's surname given, the added father takes the child's surname; his first name
  // becomes "?".
  EXPECT_EQ(Texte(etat, 2, champ::Nom), "DUPONT");
  EXPECT_EQ(Texte(etat, 2, champ::Prenom), "?");
  EXPECT_EQ(Texte(etat, 2, champ::Sexe), "M");
  EXPECT_EQ(Texte(etat, 2, champ::No_Pere), "0");
  EXPECT_EQ(Texte(etat, 2, champ::No_Mere), "0");
  EXPECT_EQ(etat.Individus.Union_Parents(2), 0);
  // The child's row now names the father as he was added.
  EXPECT_EQ(Texte(etat, enfant, champ::Nom_Pere), "DUPONT");
  EXPECT_EQ(Texte(etat, enfant, champ::Prenom_Pere), "?");
}

TEST_F(Parents, MeresInconnuesNumerotees) {
  // Mapping an optional column makes added rows carry an empty value in it rather than nothing.
  etat.Correspondance[champ::Profession] = 3;  // an optional column: the added rows get "" there too
  for (int i = 1; i <= 3; ++i)
    L({.nom = "E", .prenom = std::to_string(i), .no_mere = std::to_string(20 + i), .autres_mere = "Anne"});
  Lie();
  ASSERT_EQ(etat.NbIndividus, 6);
  for (int i = 1; i <= 3; ++i) {
    const std::int32_t r = 3 + i;
    EXPECT_EQ(Mere_De(etat, i), r);
    // Unnamed mothers are numbered in the order they are added, from 1, so rows 4 to 6 get
    // ?inconnue1 to ?inconnue3.
    EXPECT_EQ(Texte(etat, r, champ::Nom), "?inconnue" + std::to_string(i));
    EXPECT_EQ(Texte(etat, r, champ::Prenom), "?");
    EXPECT_EQ(Texte(etat, r, champ::Autres_Prenoms), "Anne");
    EXPECT_EQ(Texte(etat, r, champ::Sexe), "F");
    EXPECT_EQ(Texte(etat, r, champ::No_Individu), std::to_string(20 + i));
    EXPECT_EQ(Texte(etat, r, champ::Profession), "");
  }
  EXPECT_EQ(trace()[0], "-   mère de E 1 est absente de la liste des individus.");
}

// Row 1 adds father 12 as row 5 and row 2 finds him by number. Row 3 adds B Jean as row 6,
// undated, so no date bound refuses him, and row 4 finds him by name without case. That makes two
// added rows, two trace lines and two unions.
TEST_F(Parents, ParentAjouteRetrouveParLesLignesSuivantes) {
  L({.nom = "A", .prenom = "a", .no_pere = "12"});
  L({.nom = "A", .prenom = "b", .no_pere = "12"});
  L({.nom = "B", .prenom = "a", .naissance = "1880", .nom_pere = "B", .prenom_pere = "Jean"});
  L({.nom = "B", .prenom = "b", .naissance = "1882", .nom_pere = "b", .prenom_pere = "jean"});
  Lie();
  ASSERT_EQ(etat.NbIndividus, 6);
  EXPECT_EQ(Pere_De(etat, 1), 5);
  EXPECT_EQ(Pere_De(etat, 2), 5);
  EXPECT_EQ(Pere_De(etat, 3), 6);
  EXPECT_EQ(Pere_De(etat, 4), 6);
  EXPECT_EQ(trace().size(), 2u);
  EXPECT_EQ(etat.NbUnions, 2);
}

TEST_F(Parents, FilsHomonymeSansDateCandidatDeLuiMeme) {
  // The row's own father is searched among all rows, the row itself included. Without a birth date
  // no bound refuses it, so it is offered as candidate 1.
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M", .nom_pere = "DUPONT", .prenom_pere = "Louis"});
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M", .naissance = "1850"});
  plateforme.saisies = {"2"};
  Lie();
  ASSERT_EQ(plateforme.invites.size(), 1u);
  EXPECT_NE(U(plateforme.invites[0]).find("\n\t1. DUPONT Louis\n\t2. DUPONT Louis o1850"), std::string::npos);
  EXPECT_EQ(Pere_De(etat, 1), 2);
}

TEST_F(Parents, TableVideNePrepareQueLaFenetre) {
  Lie();
  // An empty table only sets the window's action and puts the progress bar at zero.
  EXPECT_EQ(plateforme.journal, (std::vector<std::string>{"action Recherche des parents...", "barre 0 0 0"}));
  EXPECT_TRUE(plateforme.messages.empty());
  EXPECT_EQ(plateforme.tours, 0);
}

TEST_F(Parents, BarreEtEvenementsUneFoisParIndividuLu) {
  for (int i = 0; i < 3; ++i) L({.nom = "A", .prenom = std::to_string(i), .no_mere = "9"});
  Lie();
  // Added mothers are not read as rows, so neither the bar nor the turns count them.
  EXPECT_EQ(plateforme.barre_max, 3);  // rows read, not the mothers added
  EXPECT_EQ(plateforme.barre_valeur, 3);
  EXPECT_EQ(plateforme.tours, 3);
  EXPECT_TRUE(plateforme.messages.empty());
}

TEST_F(Parents, AnnulerArreteApresLIndividuEnCours) {
  for (int i = 1; i <= 3; ++i) L({.nom = "A", .prenom = std::to_string(i), .no_pere = std::to_string(10 + i)});
  // Abandon is asked in the second turn; row 2 still gets its father, and row 3 is not searched.
  plateforme.abandon_au_tour = 2;
  Lie();
  EXPECT_EQ(etat.NbIndividus, 5);  // fathers of rows 1 and 2 only
  EXPECT_EQ(etat.Individus.Union_Parents(3), 0);
  EXPECT_EQ(plateforme.textes(), std::vector<std::string>{"Abandon de l'import pendant le traitement des unions..."});
  EXPECT_EQ(plateforme.messages[0].icone, Icone::Information);
  EXPECT_EQ(trace().back(), "Abandon de l'import pendant le traitement des unions...");
  // Two absent-father lines, then the abandon line.
  EXPECT_EQ(trace().size(), 3u);
}

TEST_F(Parents, ReponseVideAuPereAbandonneAvantLaMere) {
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.nom = "A", .prenom = "a", .nom_pere = "DUPONT", .prenom_pere = "Louis", .no_mere = "5"});
  L({.nom = "A", .prenom = "b", .no_pere = "7"});
  // An empty answer to the father question asks for abandon: the mother of row 3 is not searched,
  // no union is made, and row 4 is never reached.
  plateforme.saisies = {""};
  Lie();
  EXPECT_TRUE(etat.Abandon_Demande);
  EXPECT_EQ(etat.NbIndividus, 4);  // neither the mother of row 3 nor the father of row 4
  EXPECT_EQ(etat.NbUnions, 0);
  // Turns for rows 1 and 2 only; row 3 ends in its question without a turn of its own.
  EXPECT_EQ(plateforme.tours, 2);
  EXPECT_EQ(plateforme.textes(), std::vector<std::string>{"Abandon de l'import pendant le traitement des unions..."});
  EXPECT_EQ(trace(), std::vector<std::string>{"Abandon de l'import pendant le traitement des unions..."});
}

TEST_F(Parents, ReponseVideALaMereGardeLUnionDuPere) {
  L({.no = "7", .nom = "DUPONT", .prenom = "Louis", .sexe = "M"});
  L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F", .naissance = "1850"});
  L({.nom = "MARTIN", .prenom = "Marie", .sexe = "F", .sosa = "5"});
  L({.nom = "DUPONT", .prenom = "Paul", .no_pere = "7", .nom_mere = "MARTIN", .prenom_mere = "Marie"});
  L({.nom = "DUPONT", .prenom = "Jean", .no_pere = "8"});
  // The father is a sure number match; the only question is about the mother, and its empty answer
  // asks for abandon.
  plateforme.saisies = {""};
  Lie();
  ASSERT_EQ(plateforme.invites.size(), 1u);
  EXPECT_EQ(U(plateforme.invites[0]),
            "La mère de DUPONT Paul est-elle : \n\t0. inconnue\n\t1. MARTIN Marie o1850\n\t2. MARTIN Marie [5]");
  EXPECT_EQ(U(plateforme.titres_saisie[0]), "Recherche de la mère");
  // The father found before the empty answer is kept, and the union links him alone.
  EXPECT_EQ(Pere_De(etat, 4), 1);
  EXPECT_EQ(Mere_De(etat, 4), 0);
  // The row whose mother question got the empty answer still has its turn; row 5 gets none, so its
  // father 8 is not added.
  EXPECT_EQ(plateforme.tours, 4);
  EXPECT_EQ(etat.NbIndividus, 5);
}

TEST(ParentsAnnee, AnneeDUneDate) {
  struct Cas {
    const char* date;
    double annee;
  };
  // Each pair fixes the year returned for a date string, including strings with leading words,
  // trailing spaces or letters. A string with no year read gives 0, which the date bounds then
  // compare like any year.
  const Cas cas[] = {{"12/03/1850", 1850}, {"vers 1850", 1850}, {"85", 85},     {"An III", 0}, {"", 0},  {"1850 ", 850},
                     {"18.5", 18.5},       {"a 1 2", 12},       {"1850abc", 0}, {"7.", 7},     {".5", 0}};
  for (const auto& c : cas) EXPECT_EQ(Annee_Date(c.date), c.annee) << c.date;
}

// ---- The indexed search against the plain ordered scan ---------------------

// The pass written as the rules read, scanning every row for every search.
class Reference {
 public:
  // The answers vector is held by reference, so it must outlive the pass; answers are taken from
  // it in order through prochaine_.
  Reference(Etat& etat, const std::vector<std::string>& reponses) : e_(etat), reponses_(reponses) {}

  void Passe(Plateforme& plateforme) {
    // The count is fixed before the loop, so parents added during the pass are not themselves
    // searched.
    const std::int32_t lus = e_.NbIndividus;
    for (std::int32_t j = 1; j <= lus; ++j) {
      // The father is searched before the mother, the same order in which the indexed search
      // consumes answers.
      const std::int32_t F = Cherche(j, true);
      const std::int32_t M = Cherche(j, false);
      // couples_ lives for the whole pass and is handed to every Creation_Unions call.
      Creation_Unions(e_, plateforme, couples_, j, F, M);
      // Checked only after the current row's union is made, so abandon stops before the next row.
      if (e_.Abandon_Demande) break;
    }
  }
  // Compared with the counts read back from the indexed search's prompts, including repeated
  // prompts after refused answers.
  std::vector<std::size_t> questions;  // number of candidates of each question asked

 private:
  // Returns the parent's row: 0 when there is nothing to search or the answer is 0, a chosen or
  // sure row, or a newly added row.
  std::int32_t Cherche(std::int32_t j, bool pere) {
    auto& t = e_.Individus;
    const int c_no = pere ? champ::No_Pere : champ::No_Mere;
    const int c_nom = pere ? champ::Nom_Pere : champ::Nom_Mere;
    const int c_prenom = pere ? champ::Prenom_Pere : champ::Prenom_Mere;
    const int c_autres = pere ? champ::Autres_Prenoms_Pere : champ::Autres_Prenoms_Mere;
    const int c_sosa = pere ? champ::No_Sosa_Pere : champ::No_Sosa_Mere;
    const std::string no(t.texte(j, c_no)), nom(t.texte(j, c_nom)), prenom(t.texte(j, c_prenom)),
        autres(t.texte(j, c_autres)), sosa(t.texte(j, c_sosa));
    // Same early exit as the sans-numero test: no name, number "0", and Sosa empty or "0".
    if (nom.empty() && no == "0" && (sosa.empty() || sosa == "0")) return 0;
    std::vector<std::int32_t> c;
    for (std::int32_t l = 1; l <= e_.NbIndividus; ++l) {
      // The sex is compared without case, so "m" and "f" qualify while "H" or empty never do.
      if (!Egal_Sans_Casse(t.texte(l, champ::Sexe), pere ? "M" : "F")) continue;
      const std::string_view nl = t.texte(l, champ::No_Individu);
      // A number match is sure: it discards namesakes already gathered and ends the scan. Neither
      // side may be "0", and "a1" equals "A1".
      if (no != "0" && nl != "0" && Egal_Sans_Casse(nl, no)) {
        c = {l};
        break;
      }
      // Tested before the number check below, so a Sosa match holds even when the two numbers
      // differ.
      if (!sosa.empty() && sosa != "0" && Egal_Sans_Casse(t.texte(l, champ::No_Sosa), sosa)) {
        c = {l};
        break;
      }
      // Two numbered individuals with different numbers are never namesakes.
      if (no != "0" && nl != "0") continue;
      if (!Egal_Sans_Casse(t.texte(l, champ::Nom), nom) || !Egal_Sans_Casse(t.texte(l, champ::Prenom), prenom))
        continue;
      const std::string_view nj = t.texte(j, champ::Date_Naissance), nl2 = t.texte(l, champ::Date_Naissance);
      if (!nj.empty() && !nl2.empty()) {
        const double ce = Annee_Date(nj), p = Annee_Date(nl2);
        // The parent must be born 15 to 70 years before the child. For a parent born 1850, a child
        // born 1864 or 1921 is refused. Only when both dates are present.
        if (!(p + 15 <= ce && ce <= p + 70)) continue;
      }
      const std::string_view dl = t.texte(l, champ::Date_Deces);
      // With an empty child birth, Annee_Date gives 0, so a death in 1859 keeps the candidate.
      if (!dl.empty() && dl != "0" && Annee_Date(dl) < Annee_Date(nj)) continue;
      // An 11th namesake ends the scan with the first 10 kept; any sure match further down is not
      // seen.
      if (c.size() == 10) break;
      c.push_back(l);
    }
    if (c.size() == 1) return c[0];
    if (c.size() >= 2) {
      // Asks until an answer is 0 or between 1 and the count. The answers drawn are all plain
      // integers, so stoi reads them whole; "11" against 10 candidates asks again. at() throws if
      // answers run out.
      for (;;) {
        questions.push_back(c.size());
        const int v = std::stoi(reponses_.at(prochaine_++));
        if (v == 0) return 0;
        if (v >= 1 && static_cast<std::size_t>(v) <= c.size()) return c[static_cast<std::size_t>(v) - 1];
      }
    }
    // No candidate: an unnamed father takes the child's surname; an unnamed mother takes ?inconnue
    // with the next number in this pass.
    if (nom.empty())
      t.ecrit(j, c_nom, pere ? std::string(t.texte(j, champ::Nom)) : "?inconnue" + std::to_string(++inconnues_));
    if (prenom.empty()) t.ecrit(j, c_prenom, "?");
    // The child's row is written first, so the added row copies the final names and the child's
    // row names the parent as he was added.
    const std::string nom_final(t.texte(j, c_nom)), prenom_final(t.texte(j, c_prenom));
    // Only these columns are written on the added row; parent numbers "0" leave it without parents
    // of its own.
    const std::int32_t r = e_.Nouvel_Individu();
    t.ecrit(r, champ::No_Individu, no);
    t.ecrit(r, champ::Nom, nom_final);
    t.ecrit(r, champ::Prenom, prenom_final);
    t.ecrit(r, champ::Autres_Prenoms, autres);
    t.ecrit(r, champ::Sexe, pere ? "M" : "F");
    t.ecrit(r, champ::No_Pere, "0");
    t.ecrit(r, champ::No_Mere, "0");
    return r;
  }

  Etat& e_;
  Index_Couples couples_;
  const std::vector<std::string>& reponses_;
  // Index of the next answer to consume, shared by all questions of the pass.
  std::size_t prochaine_ = 0;
  int inconnues_ = 0;
};

template <std::size_t N>
const char* Tire(std::mt19937& alea, const char* const (&choix)[N]) {
  // Uniform draw from the list; repeated entries make those values more likely, e.g. "0" is 5 of
  // the 15 numbers.
  return choix[std::uniform_int_distribution<std::size_t>(0, N - 1)(alea)];
}

TEST(ParentsEquivalence, IndexEtExamenOrdonneDonnentLesMemesLiens) {
  static const char* const numeros[] = {
      "0", "0", "0", "0", "0", "1", "2", "3", "4", "", "01", "a1", "A1", "5000", "123456789012345678901"};
  static const char* const sexes[] = {"M", "M", "F", "F", "H", "", "m", "f"};
  static const char* const noms_larges[] = {"A", "A", "B", "a", "", "SP", "C"};
  static const char* const noms_etroits[] = {"A", "a"};
  static const char* const prenoms_larges[] = {"x", "X", "y", ""};
  static const char* const prenoms_etroits[] = {"x"};
  static const char* const sosas[] = {"", "", "", "", "0", "1", "2", "s3", "S3"};
  static const char* const naissances[] = {"", "", "1850", "1865", "1900", "1920", "1864", "vers 1870", "85", "An III"};
  static const char* const deces[] = {"", "", "", "0", "1859", "1860", "1900"};
  // Namesakes born and dead on unknown or unreadable dates, among a few
  // real ones: long lists of one name, most of them refused by every child.
  static const char* const naissances_inconnues[] = {"?", "?", "vers ?", "1850?", "an ?", "?", "1850", "", "1800"};
  static const char* const deces_inconnus[] = {"", "", "?", "?", "1900?", "0", "1870"};
  static const char* const reponses_possibles[] = {"1", "2", "0", "3", "2", "1", "5", "11", "10"};

  // A fixed seed keeps the 400 trials the same on every run.
  std::mt19937 alea(20250305);
  for (int essai = 0; essai < 400; ++essai) {
    SCOPED_TRACE("essai " + std::to_string(essai));
    // Every fifth trial fills names from one-entry or two-entry lists and dates mostly unreadable,
    // giving long namesake lists that reach the 10-candidate limit and many refusals.
    const bool homonymes = essai % 5 == 1;
    const bool etroit = homonymes || essai % 3 == 0;
    auto nom = [&] { return etroit ? Tire(alea, noms_etroits) : Tire(alea, noms_larges); };
    auto prenom = [&] { return etroit ? Tire(alea, prenoms_etroits) : Tire(alea, prenoms_larges); };
    // Up to 300 rows with namesakes, 70 with narrow names, 40 otherwise.
    const int n = std::uniform_int_distribution<int>(1, homonymes ? 300 : etroit ? 70 : 40)(alea);
    std::vector<Ligne> lignes;
    for (int i = 0; i < n; ++i) {
      Ligne l;
      l.no = Tire(alea, numeros);
      l.nom = nom();
      l.prenom = prenom();
      l.sexe = Tire(alea, sexes);
      l.sosa = Tire(alea, sosas);
      l.naissance = homonymes ? Tire(alea, naissances_inconnues) : Tire(alea, naissances);
      l.deces = homonymes ? Tire(alea, deces_inconnus) : Tire(alea, deces);
      l.no_pere = Tire(alea, numeros);
      l.nom_pere = nom();
      l.prenom_pere = prenom();
      l.sosa_pere = Tire(alea, sosas);
      l.no_mere = Tire(alea, numeros);
      l.nom_mere = nom();
      l.prenom_mere = prenom();
      l.sosa_mere = Tire(alea, sosas);
      lignes.push_back(l);
    }
    std::vector<std::string> reponses;
    // 3000 answers, shared by both passes; the same answers go to the same questions only if both
    // ask in the same order, which the question counts below check.
    for (int i = 0; i < 3000; ++i) reponses.emplace_back(Tire(alea, reponses_possibles));

    Etat indexe, simple;
    indexe.Trace.Ouvre_Memoire();
    simple.Trace.Ouvre_Memoire();
    Plateforme_Fictive p_indexe(&indexe), p_simple(&simple);
    // Two times in three, the name lists made as rows come, as while a
    // source is read: told of a few rows at a time, maybe not of the last
    // ones, either list, both or none, as the mapping calls for them.
    std::mt19937 alea_preparation(static_cast<unsigned>(essai));
    const bool prepare = essai % 3 != 0;
    // These mappings are given to the indexed state only, to vary which name lists the preparation
    // builds.
    if (essai % 2 == 0) indexe.Correspondance[champ::Nom_Pere] = 9;
    if (essai % 7 < 4) indexe.Correspondance[champ::No_Mere] = 10;
    Preparation_Parents preparation(indexe);
    std::int32_t lues = 0;
    for (const auto& l : lignes) {
      lues = Ajoute_Ligne(indexe, l);
      Ajoute_Ligne(simple, l);
      // About one row in ten, the preparation is told of the rows read so far.
      if (prepare && std::uniform_int_distribution<int>(0, 9)(alea_preparation) == 0) preparation.Jusqua(lues);
    }
    // In trials with essai % 4 == 1, the last rows may never be told to the preparation.
    if (prepare && essai % 4 != 1) preparation.Jusqua(lues);
    p_indexe.saisies.assign(reponses.begin(), reponses.end());
    Recherche_Parents(indexe, p_indexe, prepare ? &preparation : nullptr);
    Reference reference(simple, reponses);
    reference.Passe(p_simple);

    std::vector<std::size_t> questions;
    for (const auto& i : p_indexe.invites) {
      std::size_t k = 0;
      // Counts the "\n\t" line starts in the prompt; minus the "0." entry, that is the number of
      // candidates, e.g. 3 lines give 2.
      for (std::size_t pos = i.find("\n\t"); pos != std::string::npos; pos = i.find("\n\t", pos + 1)) ++k;
      questions.push_back(k - 1);
    }
    ASSERT_EQ(questions, reference.questions);
    ASSERT_EQ(indexe.NbIndividus, simple.NbIndividus);
    ASSERT_EQ(indexe.Abandon_Demande, simple.Abandon_Demande);
    for (std::int32_t r = 1; r <= indexe.NbIndividus; ++r) {
      // Any difference in the listed columns stops the trial and reports the row and column.
      for (int c : {1, 2, 3, 4, 5, 6, 46, 47, 48, 51, 52, 53})
        ASSERT_EQ(Texte(indexe, r, c), Texte(simple, r, c)) << "ligne " << r << " champ " << c;
      ASSERT_EQ(indexe.Individus.Union_Parents(r), simple.Individus.Union_Parents(r)) << "ligne " << r;
    }
    ASSERT_EQ(indexe.NbUnions, simple.NbUnions);
    // Unions are compared number by number, so both passes must also create them in the same
    // order.
    for (std::int32_t u = 1; u <= indexe.NbUnions; ++u) {
      const auto i = u;
      ASSERT_EQ(indexe.Unions.Mari(i), simple.Unions.Mari(i));
      ASSERT_EQ(indexe.Unions.Femme(i), simple.Unions.Femme(i));
      ASSERT_EQ(indexe.Unions.Nb_Enfants_Union(i), simple.Unions.Nb_Enfants_Union(i));
      ASSERT_EQ(indexe.Unions.Enfants_Union(i), simple.Unions.Enfants_Union(i));
    }
  }
}

}  // namespace
}  // namespace arbrelio
