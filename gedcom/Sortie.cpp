#include "gedcom/Sortie.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Jeux_Caracteres.h"

namespace arbrelio::ecriture {

// Whether a code holds a character (exactly or, in ANSEL, in an approached
// form); a noncharacter is held by none.
bool Tient(Forme forme, char32_t point) {
  if (Est_Non_Caractere(point)) return false;
  switch (forme) {
    case Forme::Utf8: return true;
    case Forme::Cp1252: return Unicode_Vers_Cp1252(point).has_value();
    case Forme::Ansel: {
      Forme_Ansel f;
      return Ansel_De(point, f) != 0;
    }
  }
  return false;
}

bool Sortie::Tient(char32_t point) const { return ecriture::Tient(forme_, point); }

bool Perd_Un_Caractere(Forme forme, std::string_view valeur) {
  const auto* o = reinterpret_cast<const unsigned char*>(valeur.data());
  for (std::size_t i = 0; i < valeur.size();) {
    const unsigned char c = o[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Two bytes that start with C2 or C3 are U+0080..U+00FF: blanks or
    // Latin-1 letters, which Windows-1252 holds.
    if ((c == 0xC2 || c == 0xC3) && forme != Forme::Ansel) {
      i += 2;
      continue;
    }
    char32_t point = 0;
    i += Lit_Caractere(valeur, i, point);
    if (point >= 0xA0 && (Est_Controle_Bidi(point) || !Tient(forme, point))) return true;
  }
  return false;
}

std::size_t Sortie::Poids(char32_t point) const {
  if (point < 0x80) return 1;
  switch (forme_) {
    case Forme::Cp1252: return 1;
    case Forme::Utf8: return point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    case Forme::Ansel: {
      Forme_Ansel f;
      return std::max<std::size_t>(Ansel_De(point, f), 3);
    }
  }
  return 1;
}

Forme Forme_De(std::string_view codage) {
  if (Egal_Sans_Casse(codage, Jeu_Ansel.nom)) return Forme::Ansel;
  if (Egal_Sans_Casse(codage, Jeu_Utf8.nom)) return Forme::Utf8;
  return Forme::Cp1252;
}

namespace {

constexpr std::array<bool, 256> Speciaux = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 0x20; ++c) t[c] = true;
  for (std::size_t c = 0x7F; c < 0x100; ++c) t[c] = true;
  t['@'] = true;
  return t;
}();

// The first byte of [p, fin) that is looked at (control, "@", DEL, or the
// start of a character past ASCII), or fin. Most values hold none: sixteen
// bytes are looked at a time where the processor has it.
const char* Premier_Special(const char* p, const char* const fin) {
#if defined(__SSE2__)
  const __m128i arobases = _mm_set1_epi8('@'), controle = _mm_set1_epi8(0x1F), del = _mm_set1_epi8(0x7F);
  for (; fin - p >= 16; p += 16) {
    const __m128i bloc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // bytes up to 0x1F and from 0x7F, compared without sign
    const __m128i speciaux = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bloc, controle), bloc), _mm_cmpeq_epi8(_mm_max_epu8(bloc, del), bloc)),
        _mm_cmpeq_epi8(bloc, arobases));
    if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(speciaux)); m != 0) return p + std::countr_zero(m);
  }
#endif
  while (p < fin && !Speciaux[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace

void Sortie::Ajoute_Echappe(std::string_view valeur, int champ) {
  const char* p = valeur.data();
  const char* const fin = p + valeur.size();
  const char* debut = p;  // the run copied as it is
  for (;;) {
    const char* const special = Premier_Special(p, fin);
    if (special == fin) break;
    const auto o = static_cast<unsigned char>(*special);
    if (o >= 0x80) {
      char32_t point = 0;
      std::size_t n = 2;
      // Most characters past ASCII are letters of two bytes the file's
      // code holds: they stay in the run.
      if (o >= 0xC2 && o <= 0xDF && fin - special >= 2 && (static_cast<unsigned char>(special[1]) & 0xC0) == 0x80)
        point = Point_Deux_Octets(o, static_cast<unsigned char>(special[1]));
      else n = Lit_Caractere(std::string_view(special, static_cast<std::size_t>(fin - special)), 0, point);
      if (point >= 0xA0 && !Est_Controle_Bidi(point) && !Est_Non_Caractere(point) && Tient(point)) {
        p = special + n;
        continue;
      }
      Ajoute_Ligne(std::string_view(debut, static_cast<std::size_t>(special - debut)));
      if (debordee_) return;
      if (Est_Controle_Bidi(point)) {
        signales_.push_back({point, true, champ, taille_ - debut_ligne_});
      } else if (point < 0xA0) {
        Ajoute_Ligne(' ');  // C1 controls
      } else {
        signales_.push_back({point, false, champ, taille_ - debut_ligne_});
        // A noncharacter is "?" in UTF-8 too; the other conversions make
        // their own "?".
        Ajoute_Ligne(Est_Non_Caractere(point) ? std::string_view("?") : std::string_view(special, n));
      }
      p = debut = special + n;
    } else {
      Ajoute_Ligne(std::string_view(debut, static_cast<std::size_t>(special - debut)));
      if (debordee_) return;
      // DEL is a control character too.
      Ajoute_Ligne(o == '@' ? std::string_view("@@") : std::string_view(" "));
      p = debut = special + 1;
    }
    if (debordee_) return;
  }
  Ajoute_Ligne(std::string_view(debut, static_cast<std::size_t>(fin - debut)));
}

}  // namespace arbrelio::ecriture
