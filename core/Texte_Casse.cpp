// Case: upper case, folding and case-blind equality, Windows-1252's answers
// kept where it gave one, tables for the first 2,048 code points. Start at
// `Majuscule`, then `Majuscules_Sur_Place` and `Egal_Sans_Casse_Ailleurs`.

#include <array>
#include <cstring>
#include <vector>

#include "core/Texte.h"
#include "core/Texte_Interne.h"

namespace arbrelio {

using namespace texte;

namespace {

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

}  // namespace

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

}  // namespace arbrelio
