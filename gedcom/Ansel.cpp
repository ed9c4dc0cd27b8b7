#include "gedcom/Ansel.h"

#include <array>
#include <cstdint>
#include <cstring>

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

std::size_t Ajoute_Ansel(std::string_view texte, std::string& destination) {
  std::size_t approchees = 0;
  std::size_t debut = 0;  // start of the pending run of ASCII bytes
  const std::size_t n = texte.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Most of a GEDCOM file is ASCII: skip it eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t huit;
      std::memcpy(&huit, texte.data() + i, 8);
      if ((huit & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i >= n) break;
    const auto octet = static_cast<unsigned char>(texte[i]);
    if (octet < 0x80) continue;
    destination.append(texte, debut, i - debut);
    const Forme& f = Formes[octet - 0x80u];
    destination.append(f.octets);
    if (f.approchee) ++approchees;
    debut = i + 1;
  }
  destination.append(texte, debut, texte.size() - debut);
  return approchees;
}

Texte_Ansel Cp1252_Vers_Ansel(std::string_view texte) {
  Texte_Ansel r;
  r.texte.reserve(texte.size() + texte.size() / 8);
  r.approximations = Ajoute_Ansel(texte, r.texte);
  return r;
}

}  // namespace arbrelio
