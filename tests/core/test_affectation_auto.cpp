/*
 * Runs Affectation_Sans_Dialogue over a table of cases. Each case writes a Windows-1252 source
 * and, if it has one, an existing mapping file into a fresh temporary folder. It then checks
 * whether the assignment was applied, the rank given to "Nom", the last message and its icon, and
 * whether the mapping file was rewritten, left untouched or never created. Liens and Rangs build
 * mapping files as a header line followed by one line of ranks.
 */
#include <gtest/gtest.h>

#include "core/Etat.h"
#include "core/Texte.h"
#include "mapping/Affectation_Auto.h"
#include "tests/core/Dossier_Temporaire.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"

using arbrelio::test::Ecrit_Fichier;
using arbrelio::test::Lit_Fichier;

namespace arbrelio {
namespace {

namespace fs = std::filesystem;

// The 65 labels (their text is not checked on reading), then `rangs`.
std::string Liens(const std::string& rangs) {
  // The header has one label per field from 1 to Nb_Champs, joined by ';', and each of the two
  // lines ends with CRLF.
  std::string l = "No_Individu";
  for (int c = 2; c <= Nb_Champs; ++c) l += ";x";
  return l + "\r\n" + rangs + "\r\n";
}

// The second entry is `nom` and every other entry is 0. The case "enregistrée" expects that second
// entry to come back as the rank of champ::Nom.
std::string Rangs(int nom) {
  std::string r = "0;" + std::to_string(nom);
  for (int c = 3; c <= Nb_Champs; ++c) r += ";0";
  return r;
}

TEST(AffectationSansDialogue, CasDuConvertisseur) {
  struct Cas {
    const char* nom;
    const char* source;                // UTF-8, ';'
    std::optional<std::string> liens;  // the mapping file before, if any
    bool synchroniser;
    bool appliquee;
    std::int32_t rang_nom;  // Correspondance of "Nom" when applied
    const char* message;    // UTF-8, part of the last message; "" for none
    // When true, the file must afterwards start with real field labels rather than the "x" labels
    // written by Liens.
    bool liens_reecrits;
  };
  // In "synchronisée une seconde fois", Rangs(0).substr(3) drops the leading "0;0", so the ranks
  // line reads "0;1;2;0;…": "Nom" already has rank 1 and the third field rank 2.
  const Cas cas[] = {
      {"enregistrée", "Numero;Patronyme\r\n1;Dupont\r\n", Liens(Rangs(2)), false, true, 2, "", false},
      {"aucune enregistrée", "Nom;Prénom\r\nDupont;Pierre\r\n", std::nullopt, false, false, 0,
       "Aucune correspondance des champs n'est enregistrée pour ", false},
      {"enregistrée vide", "Nom;Prénom\r\nDupont;Pierre\r\n", Liens(Rangs(0)), false, false, 0,
       " n'a pas pu être reprise : faites l'affectation dans Arbrelio", false},
      {"synchronisée", "Nom;Prénom\r\nDupont;Pierre\r\n", std::nullopt, true, true, 1,
       "2 champs ayant les mêmes noms ont été synchronisés.", true},
      {"synchronisée sur l'enregistrée", "Numero;Patronyme\r\n1;Dupont\r\n", Liens(Rangs(2)), true, true, 2,
       "Aucun champ de même nom n'a été trouvé.", true},
      // A second --synchroniser: the fields of the same name are already assigned.
      {"synchronisée une seconde fois", "Nom;Prénom\r\nDupont;Pierre\r\n", Liens("0;1;2" + Rangs(0).substr(3)), true,
       true, 1, "Aucun nouveau champ de même nom : les 2 champs de même nom étaient déjà affectés.", true},
      {"synchronisation sans aucune colonne", "Numero;Patronyme\r\n1;Dupont\r\n", Liens(Rangs(0)), true, false, 0,
       " ne porte le nom d'un champ d'Arbrelio : rien n'est affecté", false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::Dossier_Temporaire d;
    Etat etat;
    test::Plateforme_Fictive p(&etat);
    etat.Chemin_Source = d.chemin() / "famille.csv";
    etat.Chemin_Liens = d.chemin() / "famille_Liens_AR.txt";
    etat.Separateur = ';';
    // The UTF-8 literal is stored in Windows-1252, so accented headers such as "Prénom" reach the
    // code as single bytes.
    Ecrit_Fichier(etat.Chemin_Source, Utf8_Vers_Cp1252(c.source).texte);
    if (c.liens) Ecrit_Fichier(etat.Chemin_Liens, *c.liens);
    const fs::file_time_type avant = c.liens ? fs::last_write_time(etat.Chemin_Liens) : fs::file_time_type{};
    if (c.liens) fs::last_write_time(etat.Chemin_Liens, avant - std::chrono::hours(1));

    Affectation_Sans_Dialogue(etat, p, c.synchroniser);
    EXPECT_EQ(etat.Affectation_Appliquee, c.appliquee);
    EXPECT_EQ(etat.Correspondance[champ::Nom], c.appliquee ? c.rang_nom : 0);
    if (*c.message != '\0') {
      ASSERT_FALSE(p.messages.empty());
      EXPECT_NE(p.textes().back().find(c.message), std::string::npos) << p.textes().back();
      // Success must come with the information icon and failure with the error icon.
      EXPECT_EQ(p.messages.back().icone, c.appliquee ? Icone::Information : Icone::Erreur);
    }
    if (c.liens_reecrits) {
      EXPECT_TRUE(Lit_Fichier(etat.Chemin_Liens).starts_with("No_Individu;Nom;"));
    } else if (c.liens) {
      EXPECT_EQ(Lit_Fichier(etat.Chemin_Liens), *c.liens);
      EXPECT_EQ(fs::last_write_time(etat.Chemin_Liens), avant - std::chrono::hours(1));
    } else {
      // With no mapping file before the call and no rewrite expected, the call must not create
      // one.
      EXPECT_FALSE(fs::exists(etat.Chemin_Liens));
    }
  }
}

}  // namespace
}  // namespace arbrelio
