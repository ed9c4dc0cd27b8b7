#include <gtest/gtest.h>

#include "core/Catalogue.h"
#include "core/Texte.h"

namespace arbrelio {
namespace {

TEST(Texte, LitterauxEnWindows1252) {
  EXPECT_EQ("é"_t, "\xE9");
  EXPECT_EQ("Œuvre"_t, "\x8Cuvre");
  EXPECT_EQ("€"_t, "\x80");
  EXPECT_EQ("Prénom"_t.size(), 6u);
}

TEST(Texte, MajusculesWindows1252) {
  struct Cas {
    const char* utf8;
    const char* attendu;
  };
  const Cas cas[] = {{"dupont", "DUPONT"}, {"éloïse", "ÉLOÏSE"}, {"cœur", "CŒUR"}, {"ÿ", "Ÿ"},
                     {"šž", "ŠŽ"},         {"çà ù", "ÇÀ Ù"},     {"ß÷µ", "ß÷µ"}};
  for (const auto& c : cas)
    EXPECT_EQ(Cp1252_Vers_Utf8(Majuscules(Utf8_Vers_Cp1252(c.utf8).texte)), c.attendu) << c.utf8;
  EXPECT_TRUE(Egal_Sans_Casse(Utf8_Vers_Cp1252("Févr").texte, Utf8_Vers_Cp1252("FÉVR").texte));
  EXPECT_FALSE(Egal_Sans_Casse(Utf8_Vers_Cp1252("Fevr").texte, Utf8_Vers_Cp1252("FÉVR").texte));
}

// Upper-cased in place eight ASCII bytes at a time: the same as byte by
// byte, for every byte, at every place of a word, before and after a
// non-ASCII byte, with the bytes around the range untouched.
TEST(Texte, MajusculesSurPlaceCommeOctetParOctet) {
  std::string tous;
  for (int o = 0; o < 256; ++o) tous += static_cast<char>(o);
  tous += "abcdefghijklmnopqrstuvwxyz{|}~`@[ a\xE9z\xFFq";
  for (std::size_t debut = 0; debut < 9; ++debut)
    for (std::size_t fin = debut; fin <= tous.size(); fin += 1 + fin % 5) {
      std::string t = tous;
      Majuscules_Sur_Place(t.data() + debut, t.data() + fin);
      for (std::size_t i = 0; i < t.size(); ++i) {
        const auto o = static_cast<unsigned char>(tous[i]);
        ASSERT_EQ(static_cast<unsigned char>(t[i]), i >= debut && i < fin ? Majuscule(o) : o)
            << debut << ".." << fin << " octet " << i;
      }
    }
}

// A line is UTF-8 when it is valid UTF-8 with a non-ASCII character, found
// past runs of ASCII looked at eight bytes at a time.
TEST(Texte, SembleUtf8) {
  const std::string ascii = "Nom;Prenom;Ville de naissance;";
  EXPECT_FALSE(Semble_Utf8(ascii));
  EXPECT_EQ(Debut_Ascii(ascii), ascii.size());
  for (std::size_t i = 0; i <= ascii.size(); ++i) {
    const std::string utf8 = ascii.substr(0, i) + "\xC3\xA9" + ascii.substr(i);
    const std::string cp1252 = ascii.substr(0, i) + "\xE9" + ascii.substr(i);
    const std::string coupe = ascii.substr(0, i) + "\xC3";  // a sequence cut at the end
    EXPECT_TRUE(Semble_Utf8(utf8)) << i;
    EXPECT_FALSE(Semble_Utf8(cp1252)) << i;
    EXPECT_FALSE(Semble_Utf8(coupe)) << i;
    EXPECT_EQ(Debut_Ascii(utf8), i);
    EXPECT_EQ(Utf8_Vers_Cp1252(utf8).texte, cp1252);
  }
  std::string tampon = "reste";
  EXPECT_EQ(Utf8_Vers_Cp1252_Dans(tampon, "Jos\xC3\xA9 \xE5\xBC\xA0"), 1u);
  EXPECT_EQ(tampon, "Jos\xE9 ?");
}

TEST(Texte, AllerRetourUtf8) {
  std::string tout;
  for (int o = 1; o < 256; ++o)
    if (Cp1252_Vers_Unicode(static_cast<unsigned char>(o)) != 0xFFFD) tout += static_cast<char>(o);
  const Conversion c = Utf8_Vers_Cp1252(Cp1252_Vers_Utf8(tout));
  EXPECT_EQ(c.texte, tout);
  EXPECT_EQ(c.sans_equivalent, 0u);
}

TEST(Texte, CaractereSansEquivalentSignale) {
  const Conversion c = Utf8_Vers_Cp1252("Zoë 张 ☃");
  EXPECT_EQ(c.texte, "Zo\xEB ? ?");
  EXPECT_EQ(c.sans_equivalent, 2u);
}

TEST(Texte, Nombres) {
  struct Cas {
    const char* texte;
    bool numerique;
    double valeur;
  };
  const Cas cas[] = {{"12", true, 12},    {" 3 ", true, 3}, {"2.5", true, 2.5}, {"2,5", true, 2.5},
                     {"-1", true, -1},    {"", false, 0},   {"x", false, 0},    {"1e5", false, 0},
                     {"12/03", false, 0}, {".", false, 0},  {"1.2.3", false, 0}};
  for (const auto& c : cas) {
    EXPECT_EQ(Est_Numerique(c.texte), c.numerique) << c.texte;
    if (c.numerique) {
      EXPECT_DOUBLE_EQ(Valeur_Numerique(c.texte), c.valeur) << c.texte;
    }
  }
  EXPECT_TRUE(Est_Entier(" 0012 "));
  EXPECT_FALSE(Est_Entier("-1"));
  EXPECT_FALSE(Est_Entier("1 2"));
}

// Every label of the catalogue survives the trip to UTF-8 and back.
TEST(Texte, CatalogueLisibleEnUtf8) {
  EXPECT_EQ(Cp1252_Vers_Utf8(Libelle_Champ(3)), "Prénom");
  EXPECT_EQ(Cp1252_Vers_Utf8(Libelle_Champ(32)), "Departement décès");
  EXPECT_EQ(Cp1252_Vers_Utf8(Libelle_Champ(41)), "Departement sépulture");
  EXPECT_EQ(Cp1252_Vers_Utf8(Libelle_Champ(14)), "Département naissance");
  EXPECT_EQ(Cp1252_Vers_Utf8(Libelle_Champ(65)), "Date divorce");
  for (int c = 1; c <= Nb_Champs; ++c) {
    const auto l = Libelle_Champ(c);
    EXPECT_FALSE(l.empty());
    EXPECT_EQ(Utf8_Vers_Cp1252(Cp1252_Vers_Utf8(l)).texte, l);
  }
}

}  // namespace
}  // namespace arbrelio
