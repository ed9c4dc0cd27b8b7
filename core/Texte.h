#pragma once

// Text values are Windows-1252 bytes: one byte is one character, so widths,
// cuts and padding count bytes. Unicode appears only at the edges (widgets,
// file names, UTF-8 sources), through the conversions below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arbrelio {

// Unicode code point of a Windows-1252 byte; 0xFFFD for the five unused bytes.
char32_t Cp1252_Vers_Unicode(unsigned char octet);

// Windows-1252 byte of a code point, or nothing when it has none.
std::optional<unsigned char> Unicode_Vers_Cp1252(char32_t point);

std::string Cp1252_Vers_Utf8(std::string_view texte);
// The same, appended to `sortie`.
void Ajoute_Cp1252_En_Utf8(std::string_view texte, std::string& sortie);

// Result of a UTF-8 to Windows-1252 conversion: characters without a
// Windows-1252 form become '?' and are counted, never dropped silently.
struct Conversion {
  std::string texte;
  std::size_t sans_equivalent = 0;  // characters replaced by '?'
  std::size_t invalides = 0;        // bytes that were no valid UTF-8
};
Conversion Utf8_Vers_Cp1252(std::string_view utf8);
// The same into a buffer the caller reuses; returns the characters replaced
// by '?'.
std::size_t Utf8_Vers_Cp1252_Dans(std::string& sortie, std::string_view utf8);

// True when the bytes are valid UTF-8 holding at least one non-ASCII character.
bool Semble_Utf8(std::string_view octets);

// Length of the ASCII start of the bytes (all of them when they are ASCII).
std::size_t Debut_Ascii(std::string_view octets);

// Upper case and case-insensitive equality by the Windows-1252 table
// (é -> É, œ -> Œ, š -> Š, ÿ -> Ÿ; ß and µ have no capital and stay).
unsigned char Majuscule(unsigned char c);
unsigned char Minuscule(unsigned char c);
std::string Majuscules(std::string_view texte);
// The same into a buffer the caller reuses; returns a view of it.
std::string_view Majuscules_Dans(std::string& tampon, std::string_view texte);
// The bytes [debut, fin) upper-cased where they are.
void Majuscules_Sur_Place(char* debut, char* fin);
bool Egal_Sans_Casse(std::string_view a, std::string_view b);

// "Reads as a number": optional blanks, an optional sign, decimal digits with
// at most one decimal point (at least one digit), optional blanks. Neither
// exponents nor grouping are accepted: "12/03" or "1e5" are no numbers.
bool Est_Numerique(std::string_view texte);
// Value of a text that Est_Numerique accepts.
double Valeur_Numerique(std::string_view texte);
// Whole decimal digits with blanks around them, and nothing else.
bool Est_Entier(std::string_view texte);

std::string En_Texte(long long n);

// The text without its leading and trailing blanks.
std::string_view Sans_Blancs(std::string_view texte);

// ---- Accented literals -----------------------------------------------------
// Source files stay UTF-8; "Prénom"_t is converted to Windows-1252 at compile
// time, and a character without a Windows-1252 form does not compile.

namespace detail {

template <std::size_t N>
struct Litteral {
  char octets[N]{};
  consteval Litteral(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) octets[i] = s[i];
  }
};

// Code points of bytes 0x80..0x9F; 0 marks the five unused bytes.
inline constexpr char32_t Haut_Cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::optional<unsigned char> Vers_Cp1252(char32_t p) {
  if (p < 0x80 || (p >= 0xA0 && p <= 0xFF)) return static_cast<unsigned char>(p);
  for (unsigned i = 0; i < 32; ++i)
    if (Haut_Cp1252[i] != 0 && Haut_Cp1252[i] == p) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

constexpr unsigned char Cp1252_De(char32_t p) {
  if (const auto octet = Vers_Cp1252(p)) return *octet;
  throw "caractere sans equivalent Windows-1252 dans un litteral";
}

template <Litteral L>
struct Cp1252 {
  static constexpr auto calcule() {
    struct R {
      std::array<char, sizeof(L.octets)> octets{};
      std::size_t taille = 0;
    } r;
    std::size_t i = 0;
    const std::size_t n = sizeof(L.octets) - 1;
    while (i < n) {
      const auto c = static_cast<unsigned char>(L.octets[i]);
      char32_t p = 0;
      if (c < 0x80) {
        p = c;
        i += 1;
      } else if ((c & 0xE0) == 0xC0) {
        p = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(L.octets[i + 1]) & 0x3Fu);
        i += 2;
      } else if ((c & 0xF0) == 0xE0) {
        p = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(L.octets[i + 1]) & 0x3Fu) << 6) |
            (static_cast<unsigned char>(L.octets[i + 2]) & 0x3Fu);
        i += 3;
      } else {
        throw "litteral UTF-8 hors de Windows-1252";
      }
      r.octets[r.taille++] = static_cast<char>(Cp1252_De(p));
    }
    return r;
  }
  static constexpr auto valeur = calcule();
};

}  // namespace detail

inline namespace litteraux {
template <detail::Litteral L>
constexpr std::string_view operator""_t() {
  return std::string_view(detail::Cp1252<L>::valeur.octets.data(), detail::Cp1252<L>::valeur.taille);
}
}  // namespace litteraux

}  // namespace arbrelio
