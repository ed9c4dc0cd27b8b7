#pragma once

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

}  // namespace arbrelio
