#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace arbrelio {

struct Etat;
class Ligne_Decoupee;
class Plateforme;

// The fields of `ligne` split by `separateur` into `champs` (1..n): quotes
// dropped, a comma becomes a blank, leading blanks of each field removed
// (trailing ones kept), every entry past the last field empty. Returns n.
std::int32_t Decoupe(std::string_view ligne, char separateur, Ligne_Decoupee& champs);

// Splits Ligne_Courante into Ligne_Source by Separateur and sets
// Nb_Champs_Ligne.
void Decoupe_Ligne(Etat& etat);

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
