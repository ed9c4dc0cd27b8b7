// Sources, folders and GEDCOM folders whose names a shell or a naive parser
// would misread. Linux names are bytes: they need not be UTF-8, and may hold
// anything but '/' and NUL. Every file must land where it belongs, the trace
// and the messages must show the name readably, and the trace is handed to
// the associated program as the exact path.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Texte.h"
#include "import/Import.h"
#include "mapping/Modele_Champs.h"
#include "tests/core/Dossier_Temporaire.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"
#include "tests/core/Verif_Gedcom.h"

using arbrelio::test::Ecrit_Fichier;
using arbrelio::test::Lit_Fichier;

namespace arbrelio {
namespace {

namespace fs = std::filesystem;

struct Nom_Hostile {
  std::string octets;   // the name on disk
  std::string lisible;  // as the trace and the messages show it
};

// Each name serves as the source's folder, as the source's name (with
// ".csv") and inside the GEDCOM folder's name.
const Nom_Hostile Noms[] = {
    {"un nom avec  espaces ", "un nom avec  espaces "},
    {"l'\"essai\"; touch pirate", "l'\"essai\"; touch pirate"},
    {"$(touch pirate) `touch pirate` & | > <", "$(touch pirate) `touch pirate` & | > <"},
    {"-x", "-x"},
    {"--help", "--help"},
    {"Généalogie Éloïse œuvre", "Généalogie Éloïse œuvre"},  // UTF-8 on disk
    {"caf\xE9 cr\xE8me", "café crème"},                      // Windows-1252 bytes on disk: not UTF-8
    {"\xFF\xFE\x80", "ÿþ€"},                                 // bytes no encoding would produce
    {"@I1@ #1 %s %n", "@I1@ #1 %s %n"},
    {"tab\there", "tab\there"},
};

TEST(NomsHostiles, ChaqueFichierASaPlaceEtSonNomLisible) {
  for (const Nom_Hostile& n : Noms) {
    SCOPED_TRACE(std::string(n.lisible));
    test::Dossier_Temporaire racine;
    Etat etat;
    test::Plateforme_Fictive plateforme{&etat};
    const fs::path dossier = racine.chemin() / n.octets;
    const fs::path source = dossier / (n.octets + ".csv");
    const fs::path dossier_ged = racine.chemin() / ("ged " + n.octets);
    fs::create_directories(dossier);
    fs::create_directories(dossier_ged);
    Ecrit_Fichier(source, "Nom;Prénom\r\nDupont;Pierre\r\n"sv);
    etat.Dossier_Gedcom = dossier_ged;
    plateforme.choix_source = [&](Etat& e) { e.Chemin_Source = source; };
    plateforme.correspondance = [&](Etat& e) {
      Modele_Champs m;
      ASSERT_TRUE(m.Charge(e, plateforme));
      m.Synchroniser(plateforme);
      m.Appliquer(e);
    };
    plateforme.programme_associe = fs::path("/usr/bin/visionneuse");
    plateforme.reponses = {Reponse::Oui};  // open the trace

    ASSERT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
    EXPECT_EQ(etat.Separateur, ';');

    const fs::path liens = dossier / (n.octets + "_Liens_AR.txt");
    const fs::path trace = dossier / (n.octets + "_Trace_AR.txt");
    const fs::path ged = dossier_ged / (n.octets + ".ged");
    EXPECT_EQ(etat.Chemin_Liens, liens);
    EXPECT_EQ(etat.Chemin_Trace, trace);
    EXPECT_EQ(etat.Chemin_Gedcom, ged);
    // These four files and nothing else (nothing a shell would have made).
    std::set<fs::path> vus;
    for (const auto& e : fs::recursive_directory_iterator(racine.chemin()))
      if (!e.is_directory()) vus.insert(e.path());
    EXPECT_EQ(vus, (std::set<fs::path>{source, liens, trace, ged}));

    // Readable names: the trace's "Fichiers" lines, the message, the header.
    const std::string r = Texte_Chemin(racine.chemin()) + "/";
    const std::string lu_source = r + n.lisible + "/" + n.lisible + ".csv";
    const std::string lu_ged = r + "ged " + n.lisible + "/" + n.lisible + ".ged";
    const std::string t = Cp1252_Vers_Utf8(Lit_Fichier(trace));
    EXPECT_NE(t.find("- Source :  " + lu_source + "\r\n"), std::string::npos);
    EXPECT_NE(t.find("- GedCom :  " + lu_ged + "\r\n"), std::string::npos);
    EXPECT_NE(t.find("- Liens :   " + r + n.lisible + "/" + n.lisible + "_Liens_AR.txt\r\n"), std::string::npos);
    bool message_vu = false;
    for (const auto& m : plateforme.messages) message_vu |= m.texte == "Le fichier Gedcom : " + lu_ged + " a été créé.";
    EXPECT_TRUE(message_vu);
    const std::string g = Cp1252_Vers_Utf8(Lit_Fichier(ged));
    EXPECT_TRUE(test::Verifie_Gedcom(g).empty()) << ::testing::PrintToString(test::Verifie_Gedcom(g));
    std::string fichier = lu_ged;  // control characters cannot stand in a GEDCOM value
    std::replace(fichier.begin(), fichier.end(), '\t', '?');
    for (std::size_t p = 0; (p = fichier.find('@', p)) != std::string::npos; p += 2) fichier.insert(p, 1, '@');
    EXPECT_NE(g.find("\r\n1 FILE " + fichier + "\r\n"), std::string::npos);
    EXPECT_NE(g.find("1 NAME Pierre /"), std::string::npos);

    // The trace goes to the associated program as the exact path.
    ASSERT_EQ(plateforme.lances.size(), 1U);
    EXPECT_EQ(plateforme.lances[0].first, fs::path("/usr/bin/visionneuse"));
    EXPECT_EQ(plateforme.lances[0].second.string(), trace.string());
  }
}

// A line break in a folder's name must not break the GEDCOM file: its header
// names the file on one line.
TEST(NomsHostiles, SautDeLigneDansLeDossierGedcom) {
  test::Dossier_Temporaire racine;
  Etat etat;
  test::Plateforme_Fictive plateforme{&etat};
  const fs::path source = racine.chemin() / "famille.csv";
  Ecrit_Fichier(source, "Nom;Prénom\r\nDupont;Pierre\r\n"sv);
  etat.Dossier_Gedcom = racine.chemin() / "ligne 1\r\n0 TRLR\nligne 2";
  fs::create_directories(etat.Dossier_Gedcom);
  plateforme.choix_source = [&](Etat& e) { e.Chemin_Source = source; };
  plateforme.correspondance = [&](Etat& e) {
    Modele_Champs m;
    ASSERT_TRUE(m.Charge(e, plateforme));
    m.Synchroniser(plateforme);
    m.Appliquer(e);
  };
  plateforme.reponses = {Reponse::Non};
  ASSERT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
  const std::string g = Lit_Fichier(etat.Dossier_Gedcom / "famille.ged");
  EXPECT_TRUE(test::Verifie_Gedcom(g).empty()) << ::testing::PrintToString(test::Verifie_Gedcom(g));
  EXPECT_NE(g.find("\r\n1 FILE " + Texte_Chemin(racine.chemin()) + "/ligne 1??0 TRLR?ligne 2/famille.ged\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace arbrelio
