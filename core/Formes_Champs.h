#pragma once

// A mapped field's stored form, made in place in the reading's buffer: the
// rules the reading thread applies (core/Lecture_Avance.cpp), and the one
// the preview asks for (`Forme_Champ`, core/Lecture.h). Start at
// `Forme_Sur_Place`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Texte.h"

namespace arbrelio::lecture {

// What a reading thread needs of the import: settings fixed while it runs.
struct Regles_Lecture {
  char separateur;
  bool nom_majuscules;
  bool ville_majuscules;
  std::vector<int> mappes;          // fields filled on every row, in catalogue order
  std::vector<std::int32_t> rangs;  // their ranks in the line
};

// The forms of empty fields, at the start of every lot's bytes.
constexpr std::string_view Vides = "0inconnu";

// How a field's text becomes its stored form.
struct Forme {
  std::uint32_t vide_debut = 0, vide_fin = 0;  // in Vides: stored for an empty field
  bool majuscules = false;                     // upper-cased
  bool premiere_lettre = false;                // only the first letter kept
};

Forme Forme_De(const Regles_Lecture& regles, int champ);

// What a field's rules remove at its start: blanks, quotes (dropped) and
// commas (made blanks), since leading blanks go last.
constexpr std::array<bool, 256> En_Tete = [] {
  std::array<bool, 256> t{};
  t[' '] = t['"'] = t[','] = true;
  return t;
}();

// Makes the text of a field, at [debut, fin) of `octets`, its stored form,
// in place, under the rules Decoupe applies to a field; returns where the
// form lies. A field already split by those rules keeps its text.
// `speciaux` is false when the text holds neither a quote nor a comma.
inline std::array<std::uint32_t, 2> Forme_Sur_Place(const Forme& forme, char* octets, std::size_t debut,
                                                    std::size_t fin, bool speciaux) {
  char* p = octets + debut;
  char* f = octets + fin;
  while (p < f && En_Tete[static_cast<unsigned char>(*p)]) ++p;
  if (p == f) return {forme.vide_debut, forme.vide_fin};
  if (forme.premiere_lettre) {
    f = Premiere_Majuscule_Sur_Place(p, f);
  } else {
    if (speciaux) {
      char* e = p;
      for (const char* l = p; l < f; ++l) {
        const char c = *l;
        *e = c == ',' ? ' ' : c;
        e += c != '"';
      }
      f = e;
    }
    if (forme.majuscules) f = Majuscules_Sur_Place(p, f);
  }
  return {static_cast<std::uint32_t>(p - octets), static_cast<std::uint32_t>(f - octets)};
}

}  // namespace arbrelio::lecture
