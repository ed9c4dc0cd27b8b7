#pragma once

// The plain splitter: a whole line cut into its fields byte by byte, under
// the field rules. Used wherever a line is read on its own (titles, the
// mapping dialog, the preview, workbook rows); the import's reading finds
// only the mapped fields (core/Champs_Bruts.h). Start at `Decoupe`.

#include <cstdint>
#include <string_view>

namespace arbrelio {

struct Etat;
class Ligne_Decoupee;

// The fields of `ligne` split by `separateur` into `champs` (1..n): quotes
// dropped, a comma becomes a blank, leading blanks of each field removed
// (trailing ones kept), every entry past the last field empty. Returns n.
std::int32_t Decoupe(std::string_view ligne, char separateur, Ligne_Decoupee& champs);

// Splits Ligne_Courante into Ligne_Source by Separateur and sets
// Nb_Champs_Ligne.
void Decoupe_Ligne(Etat& etat);

}  // namespace arbrelio
