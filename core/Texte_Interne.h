#pragma once

// What the files of core/Texte share and nothing else includes: the
// Windows-1252 table and its upper case, UTF-8 encoding, the ASCII word
// test and utf8proc's properties. The services themselves are declared in
// core/Texte.h.

#include <utf8proc.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace arbrelio::texte {

// Code points of bytes 0x80..0x9F; 0 marks the five unused bytes.
constexpr char32_t Haut_Cp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr std::optional<unsigned char> Vers_Cp1252(char32_t p) {
  if (p < 0x80 || (p >= 0xA0 && p <= 0xFF)) return static_cast<unsigned char>(p);
  for (unsigned i = 0; i < 32; ++i)
    if (Haut_Cp1252[i] != 0 && Haut_Cp1252[i] == p) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// Windows-1252's upper case, byte to byte: à..þ except ÷ pair with À..Þ
// except ×, and š œ ž ÿ with Š Œ Ž Ÿ; ß and µ have no capital.
struct Tables_Casse {
  std::array<unsigned char, 256> haut{};
  constexpr Tables_Casse() {
    for (unsigned i = 0; i < 256; ++i) haut[i] = static_cast<unsigned char>(i);
    for (unsigned c = 'a'; c <= 'z'; ++c) haut[c] = static_cast<unsigned char>(c - 32);
    for (unsigned c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) haut[c] = static_cast<unsigned char>(c - 32);
    const unsigned paires[][2] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const auto& p : paires) haut[p[0]] = static_cast<unsigned char>(p[1]);
  }
};
inline constexpr Tables_Casse Casse;

constexpr char32_t Point_De(unsigned char octet) {
  if (octet < 0x80 || octet >= 0xA0) return octet;
  const char32_t p = Haut_Cp1252[octet - 0x80];
  return p == 0 ? 0xFFFD : p;
}

inline std::size_t Longueur_Utf8(char32_t p) { return p < 0x80 ? 1 : p < 0x800 ? 2 : p < 0x10000 ? 3 : 4; }

inline std::size_t Encode(char32_t p, char* d) {
  if (p < 0x80) {
    d[0] = static_cast<char>(p);
    return 1;
  }
  if (p < 0x800) {
    d[0] = static_cast<char>(0xC0 | (p >> 6));
    d[1] = static_cast<char>(0x80 | (p & 0x3F));
    return 2;
  }
  if (p < 0x10000) {
    d[0] = static_cast<char>(0xE0 | (p >> 12));
    d[1] = static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    d[2] = static_cast<char>(0x80 | (p & 0x3F));
    return 3;
  }
  d[0] = static_cast<char>(0xF0 | (p >> 18));
  d[1] = static_cast<char>(0x80 | ((p >> 12) & 0x3F));
  d[2] = static_cast<char>(0x80 | ((p >> 6) & 0x3F));
  d[3] = static_cast<char>(0x80 | (p & 0x3F));
  return 4;
}

constexpr std::uint64_t Bits_Hauts = 0x8080808080808080u;

// Where the first byte past ASCII is among eight read at once, or 8.
inline std::size_t Premier_Haut(std::uint64_t mot) {
  const std::uint64_t hauts = mot & Bits_Hauts;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(hauts)) / 8;
  else return static_cast<std::size_t>(std::countl_zero(hauts)) / 8;
}

inline const utf8proc_property_t* Propriete(char32_t p) {
  return utf8proc_get_property(static_cast<utf8proc_int32_t>(p));
}

}  // namespace arbrelio::texte
