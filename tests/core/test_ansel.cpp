#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/Texte.h"
#include "gedcom/Ansel.h"

namespace arbrelio {
namespace {

TEST(Ansel, DiacritiquePlaceAvantLaLettre) {
  struct Cas {
    std::string_view cp1252;
    std::string ansel;
  };
  const Cas cas[] = {
      {"Zoé"_t,
       "Zo\xE2"
       "e"},
      {"Décès"_t,
       "D\xE2"
       "ec\xE1"
       "es"},
      {"Noël"_t,
       "No\xE8"
       "el"},
      {"Crêpe"_t,
       "Cr\xE3"
       "epe"},
      {"François"_t,
       "Fran\xF0"
       "cois"},
      {"Muñoz"_t,
       "Mu\xE4"
       "noz"},
      {"Ångström"_t,
       "\xEA"
       "Angstr\xE8"
       "om"},
      {"ÉLOÏSE"_t,
       "\xE2"
       "ELO\xE8"
       "ISE"},
      {"Škoda žena Ÿ"_t,
       "\xE9"
       "Skoda \xE9"
       "zena \xE8"
       "Y"},
  };
  for (const auto& c : cas) {
    const Texte_Ansel r = Cp1252_Vers_Ansel(c.cp1252);
    EXPECT_EQ(r.texte, c.ansel) << Cp1252_Vers_Utf8(c.cp1252);
    EXPECT_EQ(r.approximations, 0u) << Cp1252_Vers_Utf8(c.cp1252);
  }
}

TEST(Ansel, LettresEtSignesPropres) {
  EXPECT_EQ(Cp1252_Vers_Ansel("Œuvre œil Æ æ Ø ø ß"_t).texte, "\xA6uvre \xB6il \xA5 \xB5 \xA2 \xB2 \xCF");
  EXPECT_EQ(Cp1252_Vers_Ansel("£ © ° ± ¿ ¡ ® · Ð ð Þ þ"_t).texte,
            "\xB9 \xC3 \xC0 \xAB \xC5 \xC6 \xAA \xA8 \xA3 \xBA \xA4 \xB4");
  EXPECT_EQ(Cp1252_Vers_Ansel("Œuvre"_t).approximations, 0u);
}

TEST(Ansel, FormesApprocheesComptees) {
  struct Cas {
    std::string_view cp1252;
    std::string ansel;
    std::size_t approximations;
  };
  const Cas cas[] = {
      {"12 €"_t, "12 EUR", 1},
      {"„oui“"_t, "\"oui\"", 2},
      {"etc…"_t, "etc...", 1},
      {"1914–1918"_t, "1914-1918", 1},
      {"Arbrelio™"_t, "ArbrelioTM", 1},
      {"3×4÷2"_t, "3x4:2", 2},
      {"« Jean »"_t, "\" Jean \"", 2},
      {"½"_t, "1/2", 1},
      {"l’an"_t, "l'an", 1},
  };
  for (const auto& c : cas) {
    const Texte_Ansel r = Cp1252_Vers_Ansel(c.cp1252);
    EXPECT_EQ(r.texte, c.ansel) << Cp1252_Vers_Utf8(c.cp1252);
    EXPECT_EQ(r.approximations, c.approximations) << Cp1252_Vers_Utf8(c.cp1252);
  }
}

TEST(Ansel, AsciiInchangeEtAjoutAuTampon) {
  std::string ascii;
  for (int o = 1; o < 0x80; ++o) ascii += static_cast<char>(o);
  EXPECT_EQ(Cp1252_Vers_Ansel(ascii).texte, ascii);

  std::string tampon = "1 NAME ";
  EXPECT_EQ(Ajoute_Ansel("Zoé €"_t, tampon), 1u);
  EXPECT_EQ(tampon,
            "1 NAME Zo\xE2"
            "e EUR");
}

// Every byte gives a non-empty form, and a combining byte is never left
// without a base character after it (it would fall on the next character).
TEST(Ansel, ChaqueOctetDonneUneFormeComplete) {
  for (int o = 0x80; o <= 0xFF; ++o) {
    const std::string c(1, static_cast<char>(o));
    const std::string f = Cp1252_Vers_Ansel(c).texte;
    ASSERT_FALSE(f.empty()) << o;
    const auto dernier = static_cast<unsigned char>(f.back());
    EXPECT_FALSE(dernier >= 0xE0 && dernier <= 0xFE) << "octet " << o;
    for (char x : f) {
      const auto b = static_cast<unsigned char>(x);
      EXPECT_TRUE(b < 0x80 || b >= 0xA1) << "octet " << o << " donne " << static_cast<int>(b);
    }
  }
}

// Long texts (where ASCII is skipped by blocks) convert exactly as their
// characters one by one, wherever the accented ones fall.
TEST(Ansel, TexteLongCommeCaractereParCaractere) {
  std::minstd_rand alea(42);
  for (int essai = 0; essai < 50; ++essai) {
    std::string texte;
    const std::size_t longueur = alea() % 300;
    for (std::size_t i = 0; i < longueur; ++i)
      texte += static_cast<char>(alea() % 8 == 0 ? 0x80 + alea() % 128 : 0x20 + alea() % 95);
    std::string attendu;
    std::size_t approximations = 0;
    for (char c : texte) {
      const Texte_Ansel un = Cp1252_Vers_Ansel(std::string(1, c));
      attendu += un.texte;
      approximations += un.approximations;
    }
    const Texte_Ansel r = Cp1252_Vers_Ansel(texte);
    ASSERT_EQ(r.texte, attendu) << essai;
    ASSERT_EQ(r.approximations, approximations) << essai;
  }
}

}  // namespace
}  // namespace arbrelio
