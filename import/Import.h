#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arbrelio {

struct Etat;
class Plateforme;

// How an import ended, for callers that need it (the converter's exit status).
enum class Fin_Import {
  Sans_Source,       // the chooser was closed without a file
  Sans_Affectation,  // the mapping dialog was closed without Appliquer
  Abandon,           // cancelled by the user or by a linking limit
  Erreur,            // a failure, reported by the error report
  Interrompu,        // stopped by a signal (Signal_Recu)
  Terminee,
};

// The whole import: chooser, mapping, trace, reading, linking, GEDCOM file,
// trace offered, browser. Catches every failure once and reports it; the
// progress window, the Annuler button and every file it opened are closed at
// every stop. It throws nothing.
Fin_Import Lance_Import(Etat& etat, Plateforme& plateforme);

// What a check of the whole source found, by kind, in the order the kinds
// are listed; only the kinds found.
struct Bilan_Verification {
  struct Genre {
    std::string nom;
    std::int64_t nombre = 0;
    std::vector<std::string> premiers;  // the first ones, where they are
    std::vector<std::int64_t> numeros;  // the source line of each of premiers, 0 when none
    int champ = 0;                      // the field its problems are in, 0 when none
  };
  static constexpr std::size_t Premiers_Max = 5;
  std::string source;       // its name, for the summary
  std::int32_t lignes = 0;  // data lines read
  bool complet = true;      // false when a limit stopped the check on the way
  std::vector<Genre> genres;
  std::int64_t total() const;
};

// The import without writing anything: chooser, mapping (never saved),
// reading, parent search and unions, every date normalised; what the trace
// would report goes into `bilan` instead of a file. No GEDCOM, no trace and
// no mapping file. Terminee when the check ran to its end or was stopped by
// a limit it reports (bilan.complet false).
Fin_Import Lance_Verification(Etat& etat, Plateforme& plateforme, Bilan_Verification& bilan);

// The same check on a source already chosen (Chemin_Source, Separateur)
// and the assignment in `etat`, without asking anything and without taking
// the source's lock (the mapping dialog runs it inside an import that holds
// it). `etat` should be a scratch state: its tables are replaced.
Fin_Import Verifie_Affectation(Etat& etat, Plateforme& plateforme, Bilan_Verification& bilan);

// The summary in French, lines ended by '\n'.
std::string Texte_Bilan(const Bilan_Verification& bilan);

}  // namespace arbrelio
