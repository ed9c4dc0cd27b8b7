/*
 * Checks Texte_Aide against a reference file, checks that the version line is underlined to its
 * own length, and checks that every line ends in CRLF with no stray LF and no trailing blank
 * except one.
 */
#include <gtest/gtest.h>

#include "Version.h"
#include "core/Aide.h"
#include "core/Texte.h"
#include "tests/core/Fichiers_Test.h"

using arbrelio::test::Lit_Fichier;

namespace arbrelio {
namespace {

TEST(Aide, TexteCompletAttendu) {
  const std::string attendu = Lit_Fichier(ARBRELIO_TEST_DATA "/aide_attendue.txt");
  ASSERT_FALSE(attendu.empty());
  // The version is fixed at 2.0.3 so that the reference file does not depend on the build's
  // version.
  EXPECT_EQ(std::string(Texte_Aide(2, 0, 3)), attendu);
}

TEST(Aide, VersionSoulignee) {
  const std::string texte = Texte_Aide(VersionMajeure, VersionMineure, VersionRevision);
  const std::string premiere = "Arbrelio - version : " + std::string(VersionTexte);
  EXPECT_EQ(texte.substr(0, premiere.size() + 2), premiere + "\r\n");
  EXPECT_EQ(texte.substr(premiere.size() + 2, premiere.size() + 2), std::string(premiere.size(), '-') + "\r\n");
  // "Arbrelio - version : 2.0.3" is 26 characters long, so its underline starts at 26 + 2 (CRLF) =
  // 28.
  EXPECT_EQ(Texte_Aide(2, 0, 3).find("--------------------------\r\n"), 28u);  // 26 dashes
  const std::string longue = Texte_Aide(12, 10, 100);
  const std::string debut = "Arbrelio - version : 12.10.100\r\n" + std::string(30, '-') + "\r\n\r\nINTRODUCTION\r\n";
  EXPECT_EQ(longue.substr(0, debut.size()), debut);
}

TEST(Aide, LignesSansBlancFinalNiLigneFeedSeul) {
  const std::string texte = Texte_Aide(2, 0, 3);
  std::size_t debut = 0, lignes = 0;
  while (debut < texte.size()) {
    const std::size_t fin = texte.find("\r\n", debut);
    // A final line without CRLF fails here, so the whole text must end with CRLF.
    ASSERT_NE(fin, std::string::npos);
    const std::string ligne = texte.substr(debut, fin - debut);
    EXPECT_EQ(ligne.find('\n'), std::string::npos);
    // One line keeps a final blank on purpose: the introduction of the steps.
    if (!ligne.empty() && ligne.back() == ' ') {
      EXPECT_EQ(ligne.substr(0, 14), "Pour importer,");
    }
    debut = fin + 2;
    ++lignes;
  }
  EXPECT_EQ(lignes, 115u);
}

}  // namespace
}  // namespace arbrelio
