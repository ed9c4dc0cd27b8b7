#include "gedcom/Ansel.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <utf8proc.h>

#include "core/Texte.h"

namespace arbrelio {

namespace {

struct Forme {
  std::string_view octets;
  bool approchee;
};

// Exact ANSEL form, or an approached one. Combining bytes are kept apart from
// their letter in the literals ("\xE2" "e"), else the letter would be read as
// part of the hexadecimal escape.
constexpr Forme X(std::string_view s) { return {s, false}; }
constexpr Forme P(std::string_view s) { return {s, true}; }

// Bytes 0x80 to 0xFF of Windows-1252.
// clang-format off
constexpr std::array<Forme, 128> Formes = {{
    /* 80 € */ P("EUR"),      /* 81    */ P("?"),
    /* 82 ‚ */ P(","),        /* 83 ƒ  */ P("f"),
    /* 84 „ */ P("\""),       /* 85 …  */ P("..."),
    /* 86 † */ P("+"),        /* 87 ‡  */ P("+"),
    /* 88 ˆ */ X("\xE3" " "), /* 89 ‰  */ P("o/oo"),
    /* 8A Š */ X("\xE9" "S"), /* 8B ‹  */ P("<"),
    /* 8C Œ */ X("\xA6"),     /* 8D    */ P("?"),
    /* 8E Ž */ X("\xE9" "Z"), /* 8F    */ P("?"),
    /* 90   */ P("?"),        /* 91 ‘  */ P("'"),
    /* 92 ’ */ P("'"),        /* 93 “  */ P("\""),
    /* 94 ” */ P("\""),       /* 95 •  */ P("*"),
    /* 96 – */ P("-"),        /* 97 —  */ P("-"),
    /* 98 ˜ */ X("\xE4" " "), /* 99 ™  */ P("TM"),
    /* 9A š */ X("\xE9" "s"), /* 9B ›  */ P(">"),
    /* 9C œ */ X("\xB6"),     /* 9D    */ P("?"),
    /* 9E ž */ X("\xE9" "z"), /* 9F Ÿ  */ X("\xE8" "Y"),
    /* A0   */ P(" "),        /* A1 ¡  */ X("\xC6"),
    /* A2 ¢ */ P("c"),        /* A3 £  */ X("\xB9"),
    /* A4 ¤ */ P("?"),        /* A5 ¥  */ P("Y"),
    /* A6 ¦ */ P("|"),        /* A7 §  */ P("S"),
    /* A8 ¨ */ X("\xE8" " "), /* A9 ©  */ X("\xC3"),
    /* AA ª */ P("a"),        /* AB «  */ P("\""),
    /* AC ¬ */ P("-"),        /* AD    */ P("-"),
    /* AE ® */ X("\xAA"),     /* AF ¯  */ X("\xE5" " "),
    /* B0 ° */ X("\xC0"),     /* B1 ±  */ X("\xAB"),
    /* B2 ² */ P("2"),        /* B3 ³  */ P("3"),
    /* B4 ´ */ X("\xE2" " "), /* B5 µ  */ P("u"),
    /* B6 ¶ */ P("P"),        /* B7 ·  */ X("\xA8"),
    /* B8 ¸ */ X("\xF0" " "), /* B9 ¹  */ P("1"),
    /* BA º */ P("o"),        /* BB »  */ P("\""),
    /* BC ¼ */ P("1/4"),      /* BD ½  */ P("1/2"),
    /* BE ¾ */ P("3/4"),      /* BF ¿  */ X("\xC5"),
    /* C0 À */ X("\xE1" "A"), /* C1 Á  */ X("\xE2" "A"),
    /* C2 Â */ X("\xE3" "A"), /* C3 Ã  */ X("\xE4" "A"),
    /* C4 Ä */ X("\xE8" "A"), /* C5 Å  */ X("\xEA" "A"),
    /* C6 Æ */ X("\xA5"),     /* C7 Ç  */ X("\xF0" "C"),
    /* C8 È */ X("\xE1" "E"), /* C9 É  */ X("\xE2" "E"),
    /* CA Ê */ X("\xE3" "E"), /* CB Ë  */ X("\xE8" "E"),
    /* CC Ì */ X("\xE1" "I"), /* CD Í  */ X("\xE2" "I"),
    /* CE Î */ X("\xE3" "I"), /* CF Ï  */ X("\xE8" "I"),
    /* D0 Ð */ X("\xA3"),     /* D1 Ñ  */ X("\xE4" "N"),
    /* D2 Ò */ X("\xE1" "O"), /* D3 Ó  */ X("\xE2" "O"),
    /* D4 Ô */ X("\xE3" "O"), /* D5 Õ  */ X("\xE4" "O"),
    /* D6 Ö */ X("\xE8" "O"), /* D7 ×  */ P("x"),
    /* D8 Ø */ X("\xA2"),     /* D9 Ù  */ X("\xE1" "U"),
    /* DA Ú */ X("\xE2" "U"), /* DB Û  */ X("\xE3" "U"),
    /* DC Ü */ X("\xE8" "U"), /* DD Ý  */ X("\xE2" "Y"),
    /* DE Þ */ X("\xA4"),     /* DF ß  */ X("\xCF"),
    /* E0 à */ X("\xE1" "a"), /* E1 á  */ X("\xE2" "a"),
    /* E2 â */ X("\xE3" "a"), /* E3 ã  */ X("\xE4" "a"),
    /* E4 ä */ X("\xE8" "a"), /* E5 å  */ X("\xEA" "a"),
    /* E6 æ */ X("\xB5"),     /* E7 ç  */ X("\xF0" "c"),
    /* E8 è */ X("\xE1" "e"), /* E9 é  */ X("\xE2" "e"),
    /* EA ê */ X("\xE3" "e"), /* EB ë  */ X("\xE8" "e"),
    /* EC ì */ X("\xE1" "i"), /* ED í  */ X("\xE2" "i"),
    /* EE î */ X("\xE3" "i"), /* EF ï  */ X("\xE8" "i"),
    /* F0 ð */ X("\xBA"),     /* F1 ñ  */ X("\xE4" "n"),
    /* F2 ò */ X("\xE1" "o"), /* F3 ó  */ X("\xE2" "o"),
    /* F4 ô */ X("\xE3" "o"), /* F5 õ  */ X("\xE4" "o"),
    /* F6 ö */ X("\xE8" "o"), /* F7 ÷  */ P(":"),
    /* F8 ø */ X("\xB2"),     /* F9 ù  */ X("\xE1" "u"),
    /* FA ú */ X("\xE2" "u"), /* FB û  */ X("\xE3" "u"),
    /* FC ü */ X("\xE8" "u"), /* FD ý  */ X("\xE2" "y"),
    /* FE þ */ X("\xB4"),     /* FF ÿ  */ X("\xE8" "y"),
}};
// clang-format on

}  // namespace

namespace {

// Letters and signs with a code of their own, beyond Windows-1252's.
struct Propre {
  char32_t point;
  char octet;
};
constexpr Propre Propres[] = {
    {0x0141, '\xA1'}, {0x00D8, '\xA2'}, {0x0110, '\xA3'}, {0x00DE, '\xA4'}, {0x00C6, '\xA5'}, {0x0152, '\xA6'},
    {0x02B9, '\xA7'}, {0x00B7, '\xA8'}, {0x266D, '\xA9'}, {0x00AE, '\xAA'}, {0x00B1, '\xAB'}, {0x01A0, '\xAC'},
    {0x01AF, '\xAD'}, {0x02BC, '\xAE'}, {0x02BB, '\xB0'}, {0x0142, '\xB1'}, {0x00F8, '\xB2'}, {0x0111, '\xB3'},
    {0x00FE, '\xB4'}, {0x00E6, '\xB5'}, {0x0153, '\xB6'}, {0x02BA, '\xB7'}, {0x0131, '\xB8'}, {0x00A3, '\xB9'},
    {0x00F0, '\xBA'}, {0x01A1, '\xBC'}, {0x01B0, '\xBD'}, {0x00B0, '\xC0'}, {0x2113, '\xC1'}, {0x2117, '\xC2'},
    {0x00A9, '\xC3'}, {0x266F, '\xC4'}, {0x00BF, '\xC5'}, {0x00A1, '\xC6'}, {0x00DF, '\xCF'},
};

// The combining marks ANSEL has, each written before its letter.
constexpr Propre Marques[] = {
    {0x0309, '\xE0'}, {0x0300, '\xE1'}, {0x0301, '\xE2'}, {0x0302, '\xE3'}, {0x0303, '\xE4'}, {0x0304, '\xE5'},
    {0x0306, '\xE6'}, {0x0307, '\xE7'}, {0x0308, '\xE8'}, {0x030C, '\xE9'}, {0x030A, '\xEA'}, {0xFE20, '\xEB'},
    {0xFE21, '\xEC'}, {0x0315, '\xED'}, {0x030B, '\xEE'}, {0x0310, '\xEF'}, {0x0327, '\xF0'}, {0x0328, '\xF1'},
    {0x0323, '\xF2'}, {0x0324, '\xF3'}, {0x0325, '\xF4'}, {0x0333, '\xF5'}, {0x0332, '\xF6'}, {0x0326, '\xF7'},
    {0x031C, '\xF8'}, {0x032E, '\xF9'}, {0xFE22, '\xFA'}, {0xFE23, '\xFB'}, {0x0313, '\xFE'},
};

char Cherche(const Propre* debut, const Propre* fin, char32_t p) {
  for (const Propre* e = debut; e != fin; ++e)
    if (e->point == p) return e->octet;
  return 0;
}
char Octet_Propre(char32_t p) { return Cherche(std::begin(Propres), std::end(Propres), p); }
char Octet_Marque(char32_t p) { return Cherche(std::begin(Marques), std::end(Marques), p); }

// A letter outside Windows-1252: its canonical decomposition, a base ANSEL
// has (a horn makes Ơ Ư of O U) then marks ANSEL has, the marks first.
std::size_t Decompose(char32_t point, Forme_Ansel& forme) {
  if (const char o = Octet_Propre(point)) {
    forme.octets[0] = o;
    return 1;
  }
  utf8proc_int32_t d[Forme_Ansel::Taille];
  int classe = 0;
  const auto n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(point), d, Forme_Ansel::Taille,
                                         UTF8PROC_DECOMPOSE, &classe);
  if (n < 1 || n > static_cast<utf8proc_ssize_t>(Forme_Ansel::Taille)) return 0;
  auto base = static_cast<char32_t>(d[0]);
  utf8proc_ssize_t premiere_marque = 1;
  if (n >= 2 && d[1] == 0x031B) {
    const char32_t avec_corne[][2] = {{'O', 0x01A0}, {'o', 0x01A1}, {'U', 0x01AF}, {'u', 0x01B0}};
    for (const auto& c : avec_corne)
      if (c[0] == base) {
        base = c[1];
        premiere_marque = 2;
      }
  }
  char octet_base = 0;
  if (base >= 0x20 && base < 0x7F) octet_base = static_cast<char>(base);
  else octet_base = Octet_Propre(base);
  if (octet_base == 0 || (n == 1 && octet_base == static_cast<char>(point))) return 0;
  std::size_t k = 0;
  for (utf8proc_ssize_t i = premiere_marque; i < n; ++i) {
    const char m = Octet_Marque(static_cast<char32_t>(d[i]));
    if (m == 0) return 0;
    forme.octets[k++] = m;
  }
  forme.octets[k++] = octet_base;
  return k;
}

}  // namespace

std::size_t Ansel_De(char32_t point, Forme_Ansel& forme) {
  forme.approchee = false;
  if (point < 0x80) {
    forme.octets[0] = static_cast<char>(point);
    return forme.taille = 1;
  }
  if (const auto o = Unicode_Vers_Cp1252(point); o && *o >= 0x80) {
    const Forme& f = Formes[*o - 0x80u];
    std::memcpy(forme.octets, f.octets.data(), f.octets.size());
    forme.approchee = f.approchee;
    return forme.taille = f.octets.size();
  }
  return forme.taille = Decompose(point, forme);
}

std::size_t Ajoute_Ansel(std::string_view texte, std::string& destination, std::size_t* sans_equivalent) {
  std::size_t approchees = 0;
  std::size_t debut = 0;  // start of the pending run of ASCII bytes
  const std::size_t n = texte.size();
  Forme_Ansel forme;
  for (std::size_t i = 0; i < n;) {
    // Most of a GEDCOM file is ASCII: skip it eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t huit;
      std::memcpy(&huit, texte.data() + i, 8);
      if ((huit & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i >= n) break;
    if (static_cast<unsigned char>(texte[i]) < 0x80) {
      ++i;
      continue;
    }
    destination.append(texte, debut, i - debut);
    char32_t p = 0;
    i += Lit_Caractere(texte, i, p);
    if (Ansel_De(p, forme) == 0) {
      destination += '?';
      if (sans_equivalent != nullptr) ++*sans_equivalent;
    } else {
      destination.append(forme.octets, forme.taille);
      if (forme.approchee) ++approchees;
    }
    debut = i;
  }
  destination.append(texte, debut, texte.size() - debut);
  return approchees;
}

Texte_Ansel Utf8_Vers_Ansel(std::string_view texte) {
  Texte_Ansel r;
  r.texte.reserve(texte.size() + texte.size() / 8);
  r.approximations = Ajoute_Ansel(texte, r.texte, &r.sans_equivalent);
  return r;
}

}  // namespace arbrelio
