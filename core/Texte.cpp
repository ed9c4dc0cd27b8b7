#include "core/Texte.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace arbrelio {

namespace {

struct Tables_Casse {
  std::array<unsigned char, 256> haut{};
  std::array<unsigned char, 256> bas{};
  constexpr Tables_Casse() {
    for (unsigned i = 0; i < 256; ++i) haut[i] = bas[i] = static_cast<unsigned char>(i);
    for (unsigned c = 'a'; c <= 'z'; ++c) {
      haut[c] = static_cast<unsigned char>(c - 32);
      bas[c - 32] = static_cast<unsigned char>(c);
    }
    // à..þ except ÷ (0xF7) pair with À..Þ except × (0xD7).
    for (unsigned c = 0xE0; c <= 0xFE; ++c) {
      if (c == 0xF7) continue;
      haut[c] = static_cast<unsigned char>(c - 32);
      bas[c - 32] = static_cast<unsigned char>(c);
    }
    const unsigned paires[][2] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const auto& p : paires) {
      haut[p[0]] = static_cast<unsigned char>(p[1]);
      bas[p[1]] = static_cast<unsigned char>(p[0]);
    }
  }
};
constexpr Tables_Casse Casse;

void Ajoute_Utf8(std::string& sortie, char32_t p) {
  if (p < 0x80) {
    sortie += static_cast<char>(p);
  } else if (p < 0x800) {
    sortie += static_cast<char>(0xC0 | (p >> 6));
    sortie += static_cast<char>(0x80 | (p & 0x3F));
  } else if (p < 0x10000) {
    sortie += static_cast<char>(0xE0 | (p >> 12));
    sortie += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (p & 0x3F));
  } else {
    sortie += static_cast<char>(0xF0 | (p >> 18));
    sortie += static_cast<char>(0x80 | ((p >> 12) & 0x3F));
    sortie += static_cast<char>(0x80 | ((p >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (p & 0x3F));
  }
}

// Decodes one UTF-8 sequence at i; returns its length, 0 when invalid.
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
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if ((n == 2 && p < 0x80) || (n == 3 && p < 0x800) || (n == 4 && p < 0x10000) || p > 0x10FFFF ||
      (p >= 0xD800 && p <= 0xDFFF))
    return 0;
  return n;
}

}  // namespace

char32_t Cp1252_Vers_Unicode(unsigned char octet) {
  if (octet < 0x80 || octet >= 0xA0) return octet;
  const char32_t p = detail::Haut_Cp1252[octet - 0x80];
  return p == 0 ? 0xFFFD : p;
}

std::optional<unsigned char> Unicode_Vers_Cp1252(char32_t point) { return detail::Vers_Cp1252(point); }

void Ajoute_Cp1252_En_Utf8(std::string_view texte, std::string& sortie) {
  const char* p = texte.data();
  const char* const fin = p + texte.size();
  while (p < fin) {
    const char* debut = p;
    while (p < fin && static_cast<unsigned char>(*p) < 0x80) ++p;
    sortie.append(debut, static_cast<std::size_t>(p - debut));
    if (p < fin) Ajoute_Utf8(sortie, Cp1252_Vers_Unicode(static_cast<unsigned char>(*p++)));
  }
}

std::string Cp1252_Vers_Utf8(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size() + texte.size() / 8);
  Ajoute_Cp1252_En_Utf8(texte, sortie);
  return sortie;
}

namespace {

// Converts `utf8` onto the end of `sortie`, runs of ASCII at once.
void Convertit_Utf8(std::string_view utf8, std::string& sortie, Conversion& compte) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t ascii = Debut_Ascii(utf8.substr(i));
    sortie.append(utf8.substr(i, ascii));
    i += ascii;
    if (i == utf8.size()) break;
    char32_t p = 0;
    const std::size_t n = Decode_Utf8(utf8, i, p);
    if (n == 0) {
      // Not UTF-8: keep the byte as it is, so nothing is lost.
      sortie += utf8[i];
      ++compte.invalides;
      ++i;
      continue;
    }
    i += n;
    if (p == 0xFEFF) continue;  // byte-order mark or zero-width no-break space
    if (const auto o = Unicode_Vers_Cp1252(p)) {
      sortie += static_cast<char>(*o);
    } else {
      sortie += '?';
      ++compte.sans_equivalent;
    }
  }
}

}  // namespace

Conversion Utf8_Vers_Cp1252(std::string_view utf8) {
  Conversion r;
  r.texte.reserve(utf8.size());
  Convertit_Utf8(utf8, r.texte, r);
  return r;
}

std::size_t Utf8_Vers_Cp1252_Dans(std::string& sortie, std::string_view utf8) {
  Conversion compte;
  sortie.clear();
  Convertit_Utf8(utf8, sortie, compte);
  return compte.sans_equivalent;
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

unsigned char Majuscule(unsigned char c) { return Casse.haut[c]; }
unsigned char Minuscule(unsigned char c) { return Casse.bas[c]; }

std::string Majuscules(std::string_view texte) {
  std::string r(texte);
  for (char& c : r) c = static_cast<char>(Casse.haut[static_cast<unsigned char>(c)]);
  return r;
}

std::string_view Majuscules_Dans(std::string& tampon, std::string_view texte) {
  tampon.assign(texte);
  for (char& c : tampon) c = static_cast<char>(Casse.haut[static_cast<unsigned char>(c)]);
  return tampon;
}

void Majuscules_Sur_Place(char* debut, char* fin) {
  const auto par_table = [](char* d, char* f) {
    for (; d < f; ++d) *d = static_cast<char>(Casse.haut[static_cast<unsigned char>(*d)]);
  };
  // Eight ASCII bytes at a time: each of a..z loses 0x20. A byte from
  // 'a' up reaches 0x80 once 0x1F is added, a byte past 'z' once 0x05 is;
  // no byte carries into the next.
  for (; fin - debut >= 8; debut += 8) {
    std::uint64_t mot = 0;
    std::memcpy(&mot, debut, 8);
    if ((mot & 0x8080808080808080u) != 0) {
      par_table(debut, debut + 8);
      continue;
    }
    mot ^= (((mot + 0x1F1F1F1F1F1F1F1Fu) ^ (mot + 0x0505050505050505u)) & 0x8080808080808080u) >> 2;
    std::memcpy(debut, &mot, 8);
  }
  par_table(debut, fin);
}

bool Egal_Sans_Casse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Casse.haut[static_cast<unsigned char>(a[i])] != Casse.haut[static_cast<unsigned char>(b[i])]) return false;
  return true;
}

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
