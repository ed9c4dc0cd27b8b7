// The date normaliser on arbitrary text.
// Checks: at most three trace lines; a date that gives no trace line and
// holds no line end yields a value without one either (it goes after
// "DATE " on one GEDCOM line); normalising adds at most a calendar escape
// and a few words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/Commun.h"
#include "gedcom/Dates.h"

using namespace arbrelio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view date(reinterpret_cast<const char*>(donnees), taille);
  const Date_Normalisee d = Normalise_Date(date);
  const std::string& r = d.texte;
  FUZZ_VERIFIE(d.trace.size() <= 3, std::to_string(d.trace.size()) + " lignes de trace");
  if (date.find_first_of("\r\n") == std::string_view::npos)
    FUZZ_VERIFIE(r.find_first_of("\r\n") == std::string::npos, r);
  FUZZ_VERIFIE(r.size() <= date.size() + 32, r);
  return 0;
}
