/*
 * Tests the conversion of UTF-8 text to ANSEL. Accented letters become mark bytes placed before
 * their base letter. Latin letters outside Windows-1252 are decomposed or get their own code.
 * Characters with no form become "?" and are counted in sans_equivalent. Approximate ASCII forms
 * are counted in approximations. The tests also check that ASCII passes unchanged, that
 * Ajoute_Ansel appends to a buffer, and that a long random text converts exactly like its
 * characters converted one by one.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/Texte.h"
#include "gedcom/Ansel.h"

namespace arbrelio {
namespace {

TEST(Ansel, DiacritiquePlaceAvantLaLettre) {
  struct Cas {
    std::string_view texte;
    std::string ansel;
  };
  // An uppercase base keeps its case after its mark, as in "ÉLOÏSE". Every case is exact, so
  // approximations must stay 0.
  const Cas cas[] = {
      {"Zoé"sv,
       "Zo\xE2"
       "e"},
      {"Décès"sv,
       "D\xE2"
       "ec\xE1"
       "es"},
      {"Noël"sv,
       "No\xE8"
       "el"},
      {"Crêpe"sv,
       "Cr\xE3"
       "epe"},
      {"François"sv,
       "Fran\xF0"
       "cois"},
      {"Muñoz"sv,
       "Mu\xE4"
       "noz"},
      {"Ångström"sv,
       "\xEA"
       "Angstr\xE8"
       "om"},
      {"ÉLOÏSE"sv,
       "\xE2"
       "ELO\xE8"
       "ISE"},
      {"Škoda žena Ÿ"sv,
       "\xE9"
       "Skoda \xE9"
       "zena \xE8"
       "Y"},
  };
  for (const auto& c : cas) {
    const Texte_Ansel r = Utf8_Vers_Ansel(c.texte);
    EXPECT_EQ(r.texte, c.ansel) << c.texte;
    EXPECT_EQ(r.approximations, 0u) << c.texte;
  }
}

// Latin letters beyond Windows-1252: their decomposition when ANSEL has its
// base and every mark (marks first), their own code (ł, Ł, đ, ı, ơ, ư), and
// "?" for what ANSEL cannot spell, counted.
TEST(Ansel, LettresLatinesHorsWindows1252) {
  struct Cas {
    std::string_view texte;
    std::string ansel;
    std::size_t sans_equivalent;
  };
  // "Nguyễn" shows two mark bytes before one base letter. In "Пётр 😀", each of the five code
  // points without a form gives one "?", whatever its UTF-8 length, so sans_equivalent is 5.
  const Cas cas[] = {
      {"Wałęsa"sv,
       "Wa\xB1\xF1"
       "esa",
       0},
      {"Łódź"sv,
       "\xA1\xE2"
       "od\xE2"
       "z",
       0},
      {"Nguyễn"sv,
       "Nguy\xE3\xE4"
       "en",
       0},
      {"Dvořák"sv,
       "Dvo\xE9"
       "r\xE2"
       "ak",
       0},
      {"Petőfi"sv,
       "Pet\xEE"
       "ofi",
       0},
      {"Đặng Ơn ư ı"sv,
       "\xA3\xF2\xE6"
       "ang \xAC"
       "n \xBD \xB8",
       0},
      {"Ờ"sv, "\xE1\xAC", 0},
      {"Пётр 😀"sv, "???? ?", 5},
  };
  for (const auto& c : cas) {
    const Texte_Ansel r = Utf8_Vers_Ansel(c.texte);
    EXPECT_EQ(r.texte, c.ansel) << c.texte;
    EXPECT_EQ(r.sans_equivalent, c.sans_equivalent) << c.texte;
    // A "?" counts only in sans_equivalent and never in approximations.
    EXPECT_EQ(r.approximations, 0u) << c.texte;
  }
}

TEST(Ansel, LettresEtSignesPropres) {
  EXPECT_EQ(Utf8_Vers_Ansel("Œuvre œil Æ æ Ø ø ß"sv).texte, "\xA6uvre \xB6il \xA5 \xB5 \xA2 \xB2 \xCF");
  EXPECT_EQ(Utf8_Vers_Ansel("£ © ° ± ¿ ¡ ® · Ð ð Þ þ"sv).texte,
            "\xB9 \xC3 \xC0 \xAB \xC5 \xC6 \xAA \xA8 \xA3 \xBA \xA4 \xB4");
  EXPECT_EQ(Utf8_Vers_Ansel("Œuvre"sv).approximations, 0u);
}

TEST(Ansel, FormesApprocheesComptees) {
  struct Cas {
    std::string_view texte;
    std::string ansel;
    std::size_t approximations;
  };
  // The count is per replaced character, not per output byte: "€" gives the three bytes "EUR" yet
  // counts 1, and "3×4÷2" counts 2.
  const Cas cas[] = {
      {"12 €"sv, "12 EUR", 1},
      {"„oui“"sv, "\"oui\"", 2},
      {"etc…"sv, "etc...", 1},
      {"1914–1918"sv, "1914-1918", 1},
      {"Arbrelio™"sv, "ArbrelioTM", 1},
      {"3×4÷2"sv, "3x4:2", 2},
      {"« Jean »"sv, "\" Jean \"", 2},
      {"½"sv, "1/2", 1},
      {"l’an"sv, "l'an", 1},
  };
  for (const auto& c : cas) {
    const Texte_Ansel r = Utf8_Vers_Ansel(c.texte);
    EXPECT_EQ(r.texte, c.ansel) << c.texte;
    EXPECT_EQ(r.approximations, c.approximations) << c.texte;
  }
}

TEST(Ansel, AsciiInchangeEtAjoutAuTampon) {
  std::string ascii;
  // This covers every ASCII byte except NUL.
  for (int o = 1; o < 0x80; ++o) ascii += static_cast<char>(o);
  EXPECT_EQ(Utf8_Vers_Ansel(ascii).texte, ascii);

  std::string tampon = "1 NAME ";
  // The buffer's existing start "1 NAME " is kept, and the return value is the approximation
  // count, here 1 for "€".
  EXPECT_EQ(Ajoute_Ansel("Zoé €"sv, tampon), 1u);
  EXPECT_EQ(tampon,
            "1 NAME Zo\xE2"
            "e EUR");
}

// Every Windows-1252 character gives a non-empty form, and a combining byte
// is never left without a base character after it (it would fall on the
// next character).
TEST(Ansel, ChaqueOctetDonneUneFormeComplete) {
  for (int o = 0x80; o <= 0xFF; ++o) {
    // Each byte from 0x80 to 0xFF is read as Windows-1252, turned into UTF-8, then converted.
    const std::string c = Cp1252_Vers_Utf8(std::string(1, static_cast<char>(o)));
    const std::string f = Utf8_Vers_Ansel(c).texte;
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
  // A fixed seed makes a failing trial reproducible by its number.
  std::minstd_rand alea(42);
  for (int essai = 0; essai < 50; ++essai) {
    std::u32string points;
    // Lengths run from 0 to 299, so an empty text is also tried.
    const std::size_t longueur = alea() % 300;
    const char32_t autres[] = {0x141, 0x1EC5, 0x151, 0x159, 0x416, 0x1F600};
    for (std::size_t i = 0; i < longueur; ++i)
      points += alea() % 8 == 0   ? Cp1252_Vers_Unicode(static_cast<unsigned char>(0x80 + alea() % 128))
                : alea() % 8 == 0 ? autres[alea() % 6]
                                  : static_cast<char32_t>(0x20 + alea() % 95);
    std::string texte;
    std::string attendu;
    std::size_t approximations = 0;
    for (const char32_t p : points) {
      texte += En_Utf8(p);
      const Texte_Ansel un = Utf8_Vers_Ansel(En_Utf8(p));
      attendu += un.texte;
      approximations += un.approximations;
    }
    // Comparing the whole text with the one-by-one concatenation catches any difference at the
    // boundaries of skipped ASCII blocks.
    const Texte_Ansel r = Utf8_Vers_Ansel(texte);
    ASSERT_EQ(r.texte, attendu) << essai;
    ASSERT_EQ(r.approximations, approximations) << essai;
  }
}

}  // namespace
}  // namespace arbrelio
