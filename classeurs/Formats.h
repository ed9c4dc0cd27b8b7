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

// A built-in format by its number (the ones a workbook need not write out).
Format_Nombre Format_Integre(std::uint64_t id);
// A format written in the workbook.
Format_Nombre Format_De_Code(std::string_view code);

// The number `texte` (as the sheet stores it) in the General format: no
// trailing ".0", at most 15 significant digits, a decimal comma.
std::string Nombre_General(std::string_view texte);
// The number `valeur` in the format `code` (neither General nor a date).
std::string Nombre_Formate(double valeur, std::string_view code);

}  // namespace arbrelio::classeur
