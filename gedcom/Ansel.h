#pragma once

// Text in the ANSEL character set as GEDCOM 5.5 defines it
// (ANSI Z39.47 with the GEDCOM additions): a diacritic is a combining byte
// written BEFORE its letter (é = E2 'e'), the special letters have bytes of
// their own (Œ = A6, ß = CF, Ł = A1), ASCII is unchanged. A letter beyond
// Windows-1252 is its canonical decomposition when ANSEL has its base and
// every mark (ł, Ś, ő, ễ, ư...); any other character is "?", counted.
//
// Characters that ANSEL cannot hold are written in the nearest plain form and
// counted, never dropped:
//   € "EUR"   ‚ ,   ƒ f   „ "   … ...   † +   ‡ +   ‰ o/oo   ‹ <   › >
//   ‘ ’ '   “ ” "   • *   – -   — -   ™ TM   non-breaking space ' '
//   ¢ c   ¤ ?   ¥ Y   ¦ |   § S   ª a   « "   » "   ¬ -   soft hyphen -
//   ² 2   ³ 3   µ u   ¶ P   ¹ 1   º o   ¼ 1/4   ½ 1/2   ¾ 3/4   × x   ÷ :
//   and '?' for the five bytes that Windows-1252 leaves unused.
// The spacing accents ˆ ˜ ¨ ¯ ´ ¸ are their combining byte over a blank, the
// ANSEL way of writing an accent alone, so they are not counted.

#include <cstddef>
#include <string>
#include <string_view>

namespace arbrelio {

struct Texte_Ansel {
  std::string texte;
  std::size_t approximations = 0;   // characters written in an approached form
  std::size_t sans_equivalent = 0;  // characters ANSEL cannot hold, written "?"
};

// UTF-8 text in ANSEL.
Texte_Ansel Utf8_Vers_Ansel(std::string_view texte);

// Same conversion appended to `destination`, for writers that reuse one
// buffer; returns the number of approached characters, and counts those
// written "?" in `sans_equivalent` when given.
std::size_t Ajoute_Ansel(std::string_view texte, std::string& destination, std::size_t* sans_equivalent = nullptr);

// The ANSEL bytes of one character (its length, also in `taille`), 0 when
// ANSEL has no form for it, exact or approached.
struct Forme_Ansel {
  static constexpr std::size_t Taille = 16;
  char octets[Taille];
  std::size_t taille = 0;
  bool approchee = false;
};
std::size_t Ansel_De(char32_t point, Forme_Ansel& forme);

}  // namespace arbrelio
