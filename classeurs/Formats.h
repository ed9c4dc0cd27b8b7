#pragma once

// The number formats of an .xlsx cell: what a spreadsheet shows for a number
// in a given format, as a French spreadsheet shows it (decimal comma, a
// no-break space between thousands), since that is what it would save in a
// semicolon CSV. Dates are shown JJ/MM/AAAA whatever their format.

#include <cstdint>
#include <string>
#include <string_view>

namespace arbrelio::classeur {

struct Format_Nombre {
  bool date = false;
  std::string code;  // empty for General; otherwise the format code as stored (en-US syntax)
};

// A built-in format by its number (the ones a workbook need not write out),
// as Excel shows it, or LibreOffice when `libreoffice`.
Format_Nombre Format_Integre(std::uint64_t id, bool libreoffice = false);
// A format written in the workbook.
Format_Nombre Format_De_Code(std::string_view code);

// The number `texte` (as the sheet stores it) in the General format: no
// trailing ".0", at most 15 significant digits, a decimal comma.
std::string Nombre_General(std::string_view texte);
// LibreOffice's General form of a number: written out from 1E-04 up to
// 2^53 (and down to 1E-09 while it takes at most 16 decimals), otherwise
// with an exponent of two digits at least below 1, of three above.
std::string Nombre_General_LibreOffice(double valeur);
// The number `valeur` in the format `code` (neither General nor a date);
// its General parts as LibreOffice shows them when `libreoffice`.
std::string Nombre_Formate(double valeur, std::string_view code, bool libreoffice = false);

}  // namespace arbrelio::classeur
