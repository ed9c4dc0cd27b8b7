// Windows-1252 and UTF-8, both ways: the conversions of every file of a
// fixed code (sources read, GEDCOM, trace), ASCII copied by whole words.
// Start at `Utf8_En_Cp1252_Dans`. The rest of the text services are in
// core/Texte.cpp and core/Texte_Casse.cpp.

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

}  // namespace arbrelio
