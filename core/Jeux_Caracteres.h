#pragma once

// The character sets a GEDCOM file can be written in: the one table that the
// preferences window, the settings, the converter and the trace read.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace arbrelio {

struct Jeu_Caracteres {
  std::int16_t code;     // "Caractères" in the settings, Code_Caracteres in memory
  std::string_view nom;  // entry of the list, "1 CHAR" value and trace text
};

// In the order the preferences window lists them.
inline constexpr std::array<Jeu_Caracteres, 5> Jeux_Caracteres{{
    {1, "ANSI"},
    {2, "ANSEL"},
    {3, "IBMPC"},
    {4, "MACINTOSH"},
    {5, "UTF-8"},
}};

// ANSI is what a code outside the table is written as; ANSEL and UTF-8
// change the bytes of the GEDCOM file, the others only its header.
inline constexpr const Jeu_Caracteres& Jeu_Par_Defaut = Jeux_Caracteres[0];
inline constexpr const Jeu_Caracteres& Jeu_Ansel = Jeux_Caracteres[1];
inline constexpr const Jeu_Caracteres& Jeu_Utf8 = Jeux_Caracteres[4];

// The set of a code, or nullptr when no set has it.
constexpr const Jeu_Caracteres* Jeu_Du_Code(int code) {
  for (const auto& j : Jeux_Caracteres)
    if (j.code == code) return &j;
  return nullptr;
}

// The set of a name, spelled exactly as in the table; nullptr otherwise.
constexpr const Jeu_Caracteres* Jeu_Du_Nom(std::string_view nom) {
  for (const auto& j : Jeux_Caracteres)
    if (j.nom == nom) return &j;
  return nullptr;
}

// The names in the table's order, joined by `entre`, the last two by
// `dernier`: "ANSI, ANSEL, IBMPC, MACINTOSH ou UTF-8" for a message.
std::string Noms_Des_Jeux(std::string_view entre, std::string_view dernier);

}  // namespace arbrelio
