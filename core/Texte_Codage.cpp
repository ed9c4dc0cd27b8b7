// The character codes: Windows-1252 and UTF-8 both ways, the conversions of
// every file of a fixed code (sources read, GEDCOM, trace), ASCII copied by
// whole words; UTF-8 decoded, encoded and recognised. Start at
// `Utf8_En_Cp1252_Dans`. NFC, properties and widths are in core/Texte.cpp,
// case in core/Texte_Casse.cpp.

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Texte.h"
#include "core/Texte_Interne.h"

namespace arbrelio {

using namespace texte;

char32_t Cp1252_Vers_Unicode(unsigned char octet) { return Point_De(octet); }

std::optional<unsigned char> Unicode_Vers_Cp1252(char32_t point) { return Vers_Cp1252(point); }

namespace {

// The UTF-8 of bytes 0x80..0xFF, made once.
struct Haut_En_Utf8 {
  std::array<std::array<char, 4>, 128> octets{};
  std::array<unsigned char, 128> longueur{};
  Haut_En_Utf8() {
    for (unsigned o = 0x80; o < 0x100; ++o)
      longueur[o - 0x80] =
          static_cast<unsigned char>(Encode(Point_De(static_cast<unsigned char>(o)), octets[o - 0x80].data()));
  }
};
const Haut_En_Utf8& Hauts() {
  static const Haut_En_Utf8 h;
  return h;
}

// Copies the ASCII at `p` to `o`, sixteen or eight bytes at a time, and
// stops on the first byte past ASCII or when fewer than eight are left. It
// stores whole words, each no further on than the bytes it read.
inline void Copie_Ascii(const char*& p, const char* fin, char*& o) {
#if defined(__SSE2__)
  while (fin - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    const auto hauts = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (hauts == 0) {
      p += 16;
      o += 16;
      continue;
    }
    const auto k = static_cast<std::size_t>(std::countr_zero(hauts));
    p += k;
    o += k;
    return;
  }
#else
  while (fin - p >= 16) {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    std::memcpy(o, &a, 8);
    std::memcpy(o + 8, &b, 8);
    if (((a | b) & Bits_Hauts) == 0) {
      p += 16;
      o += 16;
      continue;
    }
    const std::size_t k = (a & Bits_Hauts) != 0 ? Premier_Haut(a) : 8 + Premier_Haut(b);
    p += k;
    o += k;
    return;
  }
#endif
  while (fin - p >= 8) {
    std::uint64_t a = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(o, &a, 8);
    const std::size_t k = Premier_Haut(a);
    p += k;
    o += k;
    if (k < 8) return;
  }
}

}  // namespace

// Both conversions copy the ASCII by whole words, so their output has eight
// bytes to spare.
char* Cp1252_En_Utf8_Dans(std::string_view texte, char* o) {
  const Haut_En_Utf8& hauts = Hauts();
  const char* p = texte.data();
  const char* const fin = p + texte.size();
  while (p < fin) {
    Copie_Ascii(p, fin, o);
    if (p == fin) break;
    if (static_cast<unsigned char>(*p) < 0x80) {
      *o++ = *p++;
      continue;
    }
    const std::size_t k = static_cast<unsigned char>(*p++) - 0x80u;
    std::memcpy(o, hauts.octets[k].data(), 4);
    o += hauts.longueur[k];
  }
  return o;
}

void Ajoute_Cp1252_En_Utf8(std::string_view texte, std::string& sortie) {
  const std::size_t avant = sortie.size();
  sortie.resize(avant + 3 * texte.size() + 8);  // at most three bytes a character
  sortie.resize(static_cast<std::size_t>(Cp1252_En_Utf8_Dans(texte, sortie.data() + avant) - sortie.data()));
}

std::string Cp1252_Vers_Utf8(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size() + texte.size() / 8);
  Ajoute_Cp1252_En_Utf8(texte, sortie);
  return sortie;
}

char* Utf8_En_Cp1252_Dans(std::string_view utf8, char* o, Conversion& compte) {
  const char* const debut = utf8.data();
  const char* c = debut;
  const char* const fin = debut + utf8.size();
  while (c < fin) {
    Copie_Ascii(c, fin, o);
    if (c == fin) break;
    const auto* p = reinterpret_cast<const unsigned char*>(c);
    if (*p < 0x80) {
      *o++ = *c++;
      continue;
    }
    // Latin-1's letters, the most of what is past ASCII, byte for byte.
    if (fin - c >= 2 && (p[0] == 0xC3 || (p[0] == 0xC2 && p[1] >= 0xA0)) && (p[1] & 0xC0) == 0x80) {
      *o++ = static_cast<char>(Point_Deux_Octets(p[0], p[1]));
      c += 2;
      continue;
    }
    char32_t point = 0;
    const std::size_t l = Decode_Utf8(utf8, static_cast<std::size_t>(c - debut), point);
    if (l == 0) {
      // Not UTF-8: keep the byte as it is, so nothing is lost.
      *o++ = *c++;
      ++compte.invalides;
      continue;
    }
    c += l;
    if (point == 0xFEFF) continue;  // byte-order mark or zero-width no-break space
    if (const auto octet = Vers_Cp1252(point)) {
      *o++ = static_cast<char>(*octet);
    } else {
      *o++ = '?';
      ++compte.sans_equivalent;
    }
  }
  return o;
}

namespace {

// Converts `utf8` onto the end of `sortie`, never longer than `utf8`.
void Convertit_Utf8(std::string_view utf8, std::string& sortie, Conversion& compte) {
  const std::size_t avant = sortie.size();
  sortie.resize(avant + utf8.size() + 8);
  sortie.resize(static_cast<std::size_t>(Utf8_En_Cp1252_Dans(utf8, sortie.data() + avant, compte) - sortie.data()));
}

}  // namespace

Conversion Utf8_Vers_Cp1252(std::string_view utf8) {
  Conversion r;
  r.texte.reserve(utf8.size());
  Convertit_Utf8(utf8, r.texte, r);
  return r;
}

std::size_t Ajoute_Utf8_En_Cp1252(std::string_view utf8, std::string& sortie) {
  Conversion compte;
  Convertit_Utf8(utf8, sortie, compte);
  return compte.sans_equivalent;
}

// ---- UTF-8 ---------------------------------------------------------------------

std::size_t Decode_Utf8(std::string_view s, std::size_t i, char32_t& p) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  if (c < 0x80) {
    p = c;
    return 1;
  }
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    p = c & 0x1Fu;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    p = c & 0x0Fu;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    p = c & 0x07u;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    p = (p << 6) | (d & 0x3Fu);
  }
  if ((n == 2 && p < 0x80) || (n == 3 && p < 0x800) || (n == 4 && p < 0x10000) || p > 0x10FFFF ||
      (p >= 0xD800 && p <= 0xDFFF))
    return 0;
  return n;
}

std::size_t Lit_Caractere(std::string_view s, std::size_t i, char32_t& point) {
  const std::size_t n = Decode_Utf8(s, i, point);
  if (n != 0) return n;
  point = Point_De(static_cast<unsigned char>(s[i]));
  return 1;
}

void Ajoute_Utf8(std::string& sortie, char32_t p) {
  char d[4];
  sortie.append(d, Encode(p, d));
}

std::string En_Utf8(char32_t point) {
  std::string s;
  Ajoute_Utf8(s, point);
  return s;
}

std::string Utf8_Valide(std::string_view octets) {
  const std::size_t ascii = Debut_Ascii(octets);
  if (ascii == octets.size() || Semble_Utf8(octets.substr(ascii))) return En_Nfc(octets);
  return Cp1252_Vers_Utf8(octets);
}

std::size_t Debut_Ascii(std::string_view octets) {
  // Eight bytes at a time: most lines of a source are mostly ASCII.
  std::size_t i = 0;
  for (; i + 8 <= octets.size(); i += 8) {
    std::uint64_t mot = 0;
    std::memcpy(&mot, octets.data() + i, 8);
    if ((mot & 0x8080808080808080u) != 0) break;
  }
  while (i < octets.size() && static_cast<unsigned char>(octets[i]) < 0x80) ++i;
  return i;
}

bool Semble_Utf8(std::string_view octets) {
  bool non_ascii = false;
  std::size_t i = 0;
  while (i < octets.size()) {
    i += Debut_Ascii(octets.substr(i));
    if (i == octets.size()) break;
    char32_t p = 0;
    const std::size_t n = Decode_Utf8(octets, i, p);
    if (n == 0) return false;
    non_ascii = true;
    i += n;
  }
  return non_ascii;
}

}  // namespace arbrelio
