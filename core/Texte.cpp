// NFC, character properties, widths and cuts, numbers. Start at
// core/Texte.h. UTF-8 and Windows-1252 are read and written in
// core/Texte_Codage.cpp, case is in core/Texte_Casse.cpp.

#include "core/Texte.h"

#include <utf8proc.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Texte_Interne.h"

namespace arbrelio {

using namespace texte;

namespace {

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
