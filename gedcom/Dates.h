#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arbrelio {

struct Date_Normalisee {
  std::string texte;               // what follows "DATE " in a GEDCOM line
  std::vector<std::string> trace;  // why the date could not be read: zero to three lines
};

// The value that follows "DATE " in a GEDCOM line, or the input unchanged
// when it cannot be read, with the trace lines that say why. Text in and out
// is Windows-1252. A Republican year written as the number 0 is refused like
// one past XV: that calendar starts with year I.
Date_Normalisee Normalise_Date(std::string_view date);

}  // namespace arbrelio
