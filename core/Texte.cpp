#include "core/Texte.h"

#include <utf8proc.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace arbrelio {

namespace {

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
constexpr Tables_Casse Casse;

constexpr char32_t Point_De(unsigned char octet) {
  if (octet < 0x80 || octet >= 0xA0) return octet;
  const char32_t p = Haut_Cp1252[octet - 0x80];
  return p == 0 ? 0xFFFD : p;
}

std::size_t Longueur_Utf8(char32_t p) { return p < 0x80 ? 1 : p < 0x800 ? 2 : p < 0x10000 ? 3 : 4; }

std::size_t Encode(char32_t p, char* d) {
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

// Simple case folding: the full folding when it is one character (it is
// then the simple one), else the lower case (ß, ẞ, İ).
char32_t Pli_Unicode(char32_t c) {
  utf8proc_int32_t tampon[4];
  int classe = 0;
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), tampon, 4, UTF8PROC_CASEFOLD, &classe);
  if (n == 1) return static_cast<char32_t>(tampon[0]);
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

char32_t Calcule_Majuscule(char32_t c) {
  if (const auto o = Vers_Cp1252(c)) return Point_De(Casse.haut[*o]);
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t Calcule_Pli(char32_t c) {
  if (const auto o = Vers_Cp1252(c)) return Point_De(Casse.haut[*o]);
  const char32_t f = Pli_Unicode(c);
  if (const auto o = Vers_Cp1252(f)) return Point_De(Casse.haut[*o]);
  return f;
}

// The two rules looked up in a table for the first 2,048 code points (Latin,
// Greek, Cyrillic, Hebrew, Arabic: the letters of almost every name).
constexpr char32_t Table_Max = 0x800;
struct Table_Casse {
  std::array<char32_t, Table_Max> majuscule, pli, cle;
  Table_Casse() {
    for (char32_t c = 0; c < Table_Max; ++c) {
      majuscule[c] = Calcule_Majuscule(c);
      pli[c] = Calcule_Pli(c);
      const auto octet = Vers_Cp1252(pli[c]);
      cle[c] = octet ? *octet : pli[c];
    }
  }
};
const Table_Casse& Tables() {
  static const Table_Casse t;
  return t;
}

const utf8proc_property_t* Propriete(char32_t p) { return utf8proc_get_property(static_cast<utf8proc_int32_t>(p)); }

// Whether a character with a canonical decomposition is its own NFC (ễ is;
// the singletons such as the Ångström sign and the excluded ones are not),
// found once for the first 65,536 code points.
bool Compose_En_Lui_Meme(char32_t p) {
  static const std::vector<bool> stables = [] {
    std::vector<bool> t(0x10000);
    for (char32_t c = 0xC0; c < 0x10000; ++c) {
      const auto* prop = Propriete(c);
      if (prop->decomp_seqindex == UINT16_MAX || prop->decomp_type != 0) continue;
      utf8proc_int32_t tampon[8];
      int classe = 0;
      auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(c), tampon, 8, UTF8PROC_DECOMPOSE, &classe);
      if (n < 1 || n > 8) continue;
      n = utf8proc_normalize_utf32(tampon, n, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE));
      t[c] = n == 1 && static_cast<char32_t>(tampon[0]) == c;
    }
    return t;
  }();
  return p < 0x10000 && stables[p];
}

}  // namespace

// ---- Windows-1252 ------------------------------------------------------------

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

constexpr std::uint64_t Bits_Hauts = 0x8080808080808080u;

// Where the first byte past ASCII is among eight read at once, or 8.
inline std::size_t Premier_Haut(std::uint64_t mot) {
  const std::uint64_t hauts = mot & Bits_Hauts;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(hauts)) / 8;
  else return static_cast<std::size_t>(std::countl_zero(hauts)) / 8;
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

// ---- Normalisation -------------------------------------------------------------

bool Nfc_Certain(std::string_view utf8) {
  std::size_t i = Debut_Ascii(utf8);
  while (i < utf8.size()) {
    char32_t p = 0;
    const std::size_t n = Decode_Utf8(utf8, i, p);
    if (n == 0) return false;
    i += n;
    // Below U+0300 every character is its own NFC whatever surrounds it:
    // Latin-1 and the Latin extensions, where most accented names lie.
    if (p < 0x300) continue;
    if (p == 0xFEFF) return false;
    if (p >= 0x1100 && p < 0x1200) return false;  // Hangul jamo compose by rule
    const auto* prop = Propriete(p);
    // A mark, a character that composes with the one before it, one that
    // decomposes: normalisation may change them.
    const bool second = prop->comb_index != UINT16_MAX && (prop->comb_index & 0x8000) != 0;
    if (prop->combining_class != 0 || second) return false;
    if (prop->decomp_seqindex != UINT16_MAX && prop->decomp_type == 0 && !Compose_En_Lui_Meme(p)) return false;
    // Hangul syllables may take a trailing jamo: checked above, at the jamo.
  }
  return true;
}

std::string_view Nfc_Dans(std::string& tampon, std::string_view utf8) {
  if (Nfc_Certain(utf8)) return utf8;
  tampon.clear();
  utf8proc_uint8_t* resultat = nullptr;
  const auto n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
                   &resultat, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) {
    // Not valid UTF-8: left as it is (the callers give valid UTF-8).
    tampon.assign(utf8);
  } else {
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> garde(resultat, &std::free);
    tampon.assign(reinterpret_cast<const char*>(resultat), static_cast<std::size_t>(n));
  }
  // A zero-width no-break space is a byte-order mark met inside a file: it
  // holds nothing a genealogy means.
  for (std::size_t j = tampon.find("\xEF\xBB\xBF"); j != std::string::npos; j = tampon.find("\xEF\xBB\xBF", j))
    tampon.erase(j, 3);
  return tampon;
}

std::string En_Nfc(std::string_view utf8) {
  std::string tampon;
  const std::string_view r = Nfc_Dans(tampon, utf8);
  if (r.data() != tampon.data()) return std::string(r);
  return tampon;
}

// ---- Characters --------------------------------------------------------------

bool Est_Controle_Bidi(char32_t p) { return (p >= 0x202A && p <= 0x202E) || (p >= 0x2066 && p <= 0x2069); }

bool Est_Non_Caractere(char32_t p) { return (p >= 0xFDD0 && p <= 0xFDEF) || (p & 0xFFFE) == 0xFFFE; }

bool Est_Marque(char32_t p) {
  if (p < 0x300) return false;
  const auto c = Propriete(p)->category;
  return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}

char Lettre_Latine(char32_t point) {
  const char32_t m = Majuscule(point);
  if (m >= 'A' && m <= 'Z') return static_cast<char>(m);
  // Letters that Unicode does not decompose: the stroke and the ligatures
  // are no accent to it, but a genealogist files Łukasz under L.
  struct Base {
    char32_t lettre;
    char base;
  };
  static constexpr Base Sans_Decomposition[] = {
      {0x00C6, 'A'}, {0x0152, 'O'}, {0x00D8, 'O'}, {0x00D0, 'D'}, {0x0110, 'D'}, {0x0141, 'L'}, {0x0126, 'H'},
      {0x0166, 'T'}, {0x0192, 'F'}, {0x0191, 'F'}, {0x0197, 'I'}, {0x0243, 'B'}, {0x01B5, 'Z'}, {0x01E4, 'G'},
      {0x023B, 'C'}, {0x0246, 'E'}, {0x0248, 'J'}, {0x024C, 'R'}, {0x024E, 'Y'}, {0x023A, 'A'}, {0x023E, 'T'},
      {0x0131, 'I'}, {0x01A4, 'P'}, {0x0187, 'C'}, {0x018B, 'D'}, {0x0198, 'K'}, {0x01B3, 'Y'}};
  for (const Base& b : Sans_Decomposition)
    if (b.lettre == m || b.lettre == point) return b.base;
  if (m < 0xC0) return 0;
  // Beyond Windows-1252 a compatibility form counts too (Ǆ is D and Ž);
  // within it, ª and ™ stay out of the letters as they always were.
  const auto options = Unicode_Vers_Cp1252(m) ? UTF8PROC_DECOMPOSE
                                              : static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT);
  utf8proc_int32_t tampon[8];
  int classe = 0;
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(m), tampon, 8, options, &classe);
  if (n < 1 || n > 8) return 0;
  if (tampon[0] >= 'A' && tampon[0] <= 'Z') return static_cast<char>(tampon[0]);
  if (tampon[0] >= 'a' && tampon[0] <= 'z') return static_cast<char>(tampon[0] - 32);
  return 0;
}

std::string Nom_Caractere(char32_t point) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
  const auto c = Propriete(point)->category;
  const bool visible = !(c == UTF8PROC_CATEGORY_CC || c == UTF8PROC_CATEGORY_CF || c == UTF8PROC_CATEGORY_ZL ||
                         c == UTF8PROC_CATEGORY_ZP || c == UTF8PROC_CATEGORY_CS || c == UTF8PROC_CATEGORY_CO ||
                         c == UTF8PROC_CATEGORY_CN || c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC ||
                         c == UTF8PROC_CATEGORY_ME || Est_Non_Caractere(point));
  if (!visible) return code;
  return "« " + En_Utf8(point) + " » (" + code + ")";
}

// ---- Case ------------------------------------------------------------------------

char32_t Majuscule(char32_t point) {
  if (point < 0x80) return point >= 'a' && point <= 'z' ? point - 32 : point;
  if (point < Table_Max) return Tables().majuscule[point];
  return Calcule_Majuscule(point);
}

char32_t Pli(char32_t point) {
  if (point < 0x80) return point >= 'a' && point <= 'z' ? point - 32 : point;
  if (point < Table_Max) return Tables().pli[point];
  return Calcule_Pli(point);
}

std::uint32_t Cle_Pli(char32_t point) {
  if (point < Table_Max) return Tables().cle[point];
  const char32_t p = Calcule_Pli(point);
  const auto octet = Vers_Cp1252(p);
  return octet ? *octet : p;
}

namespace {

// The ASCII a..z of eight bytes made capitals, the other bytes left: each
// byte is cut to seven bits first, so that no sum carries into the next. A
// byte from 'a' up reaches 0x80 once 0x1F is added, a byte past 'z' once
// 0x05 is.
inline std::uint64_t Majuscules_Ascii(std::uint64_t mot) {
  const std::uint64_t sept = mot & ~Bits_Hauts;
  const std::uint64_t lettres = ((sept + 0x1F1F1F1F1F1F1F1Fu) ^ (sept + 0x0505050505050505u)) & ~mot & Bits_Hauts;
  return mot ^ (lettres >> 2);
}

// The rest of an upper-casing once a capital took fewer bytes: `e` writes
// behind `l`, which reads.
char* Majuscules_En_Deplacant(char* e, const char* l, const char* fin) {
  while (l < fin) {
    const auto o = static_cast<unsigned char>(*l);
    if (o < 0x80) {
      *e++ = static_cast<char>(o >= 'a' && o <= 'z' ? o - 32 : o);
      ++l;
      continue;
    }
    char32_t p = 0;
    const std::size_t n = Decode_Utf8(std::string_view(l, static_cast<std::size_t>(fin - l)), 0, p);
    if (n == 0) {
      *e++ = *l++;
      continue;
    }
    const char32_t m = Majuscule(p);
    if (Longueur_Utf8(m) <= n) {
      e += Encode(m, e);
    } else {
      std::memmove(e, l, n);
      e += n;
    }
    l += n;
  }
  return e;
}

}  // namespace

char* Majuscules_Sur_Place(char* debut, char* fin) {
  char* l = debut;
  while (l < fin) {
    if (fin - l >= 8) {
      std::uint64_t mot = 0;
      std::memcpy(&mot, l, 8);
      const std::size_t ascii = Premier_Haut(mot);
      mot = Majuscules_Ascii(mot);
      std::memcpy(l, &mot, 8);
      l += ascii;
      if (ascii == 8) continue;
    } else if (auto o = static_cast<unsigned char>(*l); o < 0x80) {
      // Fewer than eight bytes left, as in most names: their ASCII in a row.
      do {
        *l++ = static_cast<char>(o >= 'a' && o <= 'z' ? o - 32 : o);
      } while (l < fin && (o = static_cast<unsigned char>(*l)) < 0x80);
      continue;
    }
    // Latin-1's letters, the most of what is past ASCII, where they are:
    // à..þ but ÷ lose 0x20 in their second byte; ÿ's capital is elsewhere.
    if (static_cast<unsigned char>(l[0]) == 0xC3 && fin - l >= 2) {
      const auto n = static_cast<unsigned char>(l[1]);
      if (n >= 0x80 && n < 0xBF) {
        if (n >= 0xA0 && n != 0xB7) l[1] = static_cast<char>(n - 0x20);
        l += 2;
        continue;
      }
    }
    char32_t p = 0;
    const std::size_t n = Decode_Utf8(std::string_view(l, static_cast<std::size_t>(fin - l)), 0, p);
    if (n == 0) {
      ++l;
      continue;
    }
    const char32_t m = Majuscule(p);
    const std::size_t lm = Longueur_Utf8(m);
    if (lm == n) Encode(m, l);
    if (lm >= n) {
      l += n;
      continue;
    }
    // A shorter capital: from here on the rest moves down.
    return Majuscules_En_Deplacant(l + Encode(m, l), l + n, fin);
  }
  return fin;
}

char* Premiere_Majuscule_Sur_Place(char* debut, char* fin) {
  if (debut == fin) return fin;
  char32_t p = 0;
  const std::string_view texte(debut, static_cast<std::size_t>(fin - debut));
  const std::size_t n = Decode_Utf8(texte, 0, p);
  if (n == 0) return debut + 1;
  const char32_t m = Majuscule(p);
  if (Longueur_Utf8(m) > n) return debut + n;
  return debut + Encode(m, debut);
}

std::string Majuscules(std::string_view texte) {
  std::string r(texte);
  r.resize(static_cast<std::size_t>(Majuscules_Sur_Place(r.data(), r.data() + r.size()) - r.data()));
  return r;
}

std::string_view Majuscules_Dans(std::string& tampon, std::string_view texte) {
  tampon.assign(texte);
  tampon.resize(
      static_cast<std::size_t>(Majuscules_Sur_Place(tampon.data(), tampon.data() + tampon.size()) - tampon.data()));
  return tampon;
}

namespace {

// The characters whose folded form takes another number of bytes (ſ, ẞ,
// Ⱥ...): two texts of different lengths can only be equal through one of
// them. Those of two bytes by code point, the longer by their first byte.
struct Plis_De_Longueur {
  std::vector<bool> deux = std::vector<bool>(0x800);
  std::array<bool, 256> tete{};
  Plis_De_Longueur() {
    for (char32_t c = 0x80; c < 0x20000; ++c) {
      const auto* prop = Propriete(c);
      if (prop->casefold_seqindex == UINT16_MAX && prop->lowercase_seqindex == UINT16_MAX &&
          prop->uppercase_seqindex == UINT16_MAX)
        continue;
      if (Longueur_Utf8(Pli(c)) == Longueur_Utf8(c)) continue;
      char o[4];
      Encode(c, o);
      if (c < 0x800) deux[c] = true;
      else tete[static_cast<unsigned char>(o[0])] = true;
    }
  }
};

bool Pli_Change_De_Longueur(std::string_view t) {
  static const Plis_De_Longueur plis;
  for (std::size_t i = Debut_Ascii(t); i < t.size(); ++i) {
    const auto o = static_cast<unsigned char>(t[i]);
    if (o < 0x80) continue;
    if (o >= 0xC2 && o <= 0xDF && i + 1 < t.size()) {
      if (plis.deux[Point_Deux_Octets(o, static_cast<unsigned char>(t[i + 1]))]) return true;
      ++i;
    } else if (plis.tete[o]) {
      return true;
    }
  }
  return false;
}

bool Egal_Par_Caractere(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t p = 0, q = 0;
    i += Lit_Caractere(a, i, p);
    j += Lit_Caractere(b, j, q);
    if (Pli(p) != Pli(q)) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace

namespace {

// Texts of different lengths (their first letters told apart already by
// Egal_Sans_Casse): equal only through a letter that folds to one of another
// length (ſ and s, ẞ and ß), at most three times shorter.
[[gnu::noinline]] bool Egal_De_Longueurs_Differentes(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  if (std::max(a.size(), b.size()) > 3 * std::min(a.size(), b.size())) return false;
  if (!Pli_Change_De_Longueur(a) && !Pli_Change_De_Longueur(b)) return false;
  return Egal_Par_Caractere(a, b);
}

}  // namespace

bool Egal_Sans_Casse_Ailleurs(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return Egal_De_Longueurs_Differentes(a, b);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if ((x | y) >= 0x80) {
      // Back to the start of the character: the bytes before it matched.
      std::size_t d = i;
      while (d > 0 && (static_cast<unsigned char>(a[d]) & 0xC0) == 0x80) --d;
      return Egal_Par_Caractere(a.substr(d), b.substr(d));
    }
    if (Casse.haut[x] != Casse.haut[y]) return false;
  }
  return true;
}

std::string Sans_Casse_Ni_Accents(std::string_view texte) {
  std::string cle;
  cle.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    char32_t p = 0;
    i += Lit_Caractere(texte, i, p);
    const char32_t m = Majuscule(Pli(p));
    if (m == 0x152) {  // Œ
      cle += "OE";
    } else if (m == 0xC6) {  // Æ
      cle += "AE";
    } else if (const char base = Lettre_Latine(m); base != 0) {
      cle += base;
    } else if (m < 0xC0) {
      Ajoute_Utf8(cle, m);
    } else {
      utf8proc_int32_t tampon[8];
      int classe = 0;
      const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(m), tampon, 8, UTF8PROC_DECOMPOSE, &classe);
      if (n < 1 || n > 8) {
        Ajoute_Utf8(cle, m);
        continue;
      }
      for (utf8proc_ssize_t k = 0; k < n; ++k)
        if (!Est_Marque(static_cast<char32_t>(tampon[k])))
          Ajoute_Utf8(cle, Majuscule(Pli(static_cast<char32_t>(tampon[k]))));
    }
  }
  return cle;
}

// ---- Widths ------------------------------------------------------------------------

std::size_t Nb_Caracteres(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::size_t Debut_En_Caracteres(std::string_view utf8, std::size_t n) {
  if (utf8.size() <= n) return utf8.size();
  // n bytes of ASCII then no mark: the cut is there.
  if (Debut_Ascii(utf8.substr(0, n + 1)) == n + 1) return n;
  std::size_t b = 0;
  for (std::size_t k = 0; k < n && b < utf8.size(); ++k) {
    ++b;
    while (b < utf8.size() && (static_cast<unsigned char>(utf8[b]) & 0xC0) == 0x80) ++b;
  }
  return Coupe_Hors_Marques(utf8, b);
}

std::size_t Coupe_Hors_Marques(std::string_view utf8, std::size_t b) {
  if (b >= utf8.size() || b == 0) return b;
  // Back over the marks that follow the cut, and their letter.
  const auto marque_en = [&utf8](std::size_t i) {
    char32_t p = 0;
    Lit_Caractere(utf8, i, p);
    return Est_Marque(p);
  };
  const auto precedent = [&utf8](std::size_t i) {
    do --i;
    while (i > 0 && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80);
    return i;
  };
  std::size_t c = b;
  if (!marque_en(c)) return b;
  while (c > 0 && marque_en(c)) c = precedent(c);
  return c > 0 ? c : b;
}

// ---- Numbers ---------------------------------------------------------------------

std::string_view Sans_Blancs(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

bool Est_Numerique(std::string_view texte) {
  std::string_view t = Sans_Blancs(texte);
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  bool chiffre = false;
  bool virgule = false;
  for (const char c : t) {
    if (c >= '0' && c <= '9') {
      chiffre = true;
    } else if ((c == '.' || c == ',') && !virgule) {
      virgule = true;  // a French user writes 1,5 as readily as 1.5
    } else {
      return false;
    }
  }
  return chiffre;
}

double Valeur_Numerique(std::string_view texte) {
  std::string t(Sans_Blancs(texte));
  for (char& c : t)
    if (c == ',') c = '.';
  // from_chars takes no '+' and ignores the locale's decimal point.
  double signe = 1;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) signe = t[i++] == '-' ? -1 : 1;
  double v = 0;
  std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::fixed);
  return signe * v;
}

bool Est_Entier(std::string_view texte) {
  const std::string_view t = Sans_Blancs(texte);
  if (t.empty()) return false;
  for (const char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string En_Texte(long long n) { return std::to_string(n); }

}  // namespace arbrelio
