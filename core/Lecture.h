#pragma once

// Reading a source into Table_Individus: the phase (core/Lecture.cpp), the
// `lecture` thread that reads ahead of it (core/Lecture_Avance.h), the
// import's splitter (core/Champs_Bruts.h) and the fields' stored forms
// (core/Formes_Champs.h). Start at `Lecture_Source`. The plain splitter,
// `Decoupe`, is core/Decoupe.h, included here for the readers of one line.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Decoupe.h"

namespace arbrelio {

struct Etat;
class Plateforme;

// The form field `champ` is stored in, from its text as Decoupe split it,
// under the preferences of `etat` (surnames and towns upper-cased, the sex's
// first letter, "inconnu" for an empty surname, "0" for an empty number).
// The reading of the import makes the same forms in place.
std::string Forme_Champ(const Etat& etat, int champ, std::string_view texte);

// The trace line of a line whose unreadable characters became '?'.
std::string Trace_Illisibles(std::int64_t numero_ligne, std::size_t nb);

// Told, on the calling thread, that rows 1..`derniere` are stored.
using Rangees_Stockees = std::function<void(std::int32_t derniere)>;

// Reads every data line of Chemin_Source into Table_Individus under the
// applied mapping. Raises nothing itself; a file failure throws Erreur.
// `stockees`, when given, hears of each lot of rows once stored: work on
// them can go on while the next lot is read.
void Lecture_Source(Etat& etat, Plateforme& plateforme, const Rangees_Stockees& stockees = {});

}  // namespace arbrelio
