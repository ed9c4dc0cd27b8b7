#pragma once

// What a workbook's cells hold as a French spreadsheet shows it: whole
// numbers in attributes, column letters, dates from an ISO text or a day
// number, in the calendar of the program that saved the workbook.
// Start reading at Date_Serie.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arbrelio::classeur {

// The whole number `texte` holds, or `defaut` when absent or not one.
std::uint64_t Nombre(std::optional<std::string_view> texte, std::uint64_t defaut);

// A column's letters, as the spreadsheet names it: 1 is A, 28 is AB.
std::string Nom_Colonne(std::uint64_t n);

// "AAAA-MM-JJ" with anything after it (a time): JJ/MM/AAAA, or nothing.
// `libreoffice`: the date is LibreOffice's, shown in the Julian calendar
// before the Gregorian one.
std::optional<std::string> Date_Iso(std::string_view iso, bool libreoffice = false);

// A spreadsheet's day number as JJ/MM/AAAA (see Dates_Classeur.cpp for the
// epochs of each program).
std::string Date_Serie(double valeur, bool depuis_1904, bool libreoffice);

// Digits alone, without a leading zero: the number shows as written.
bool Entier_Simple(std::string_view t);

}  // namespace arbrelio::classeur
