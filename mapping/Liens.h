#pragma once

// The mapping file beside the source ("_Liens_AR.txt"): the 65 labels, then
// the 65 ranks, joined by ";".

#include <optional>

#include "core/Tables.h"

namespace arbrelio {

struct Etat;
class Plateforme;

// Writes Fichier_Liens from Correspondance, replacing it atomically; during
// an import (Liens_Differes) only into Liens_Prepares, which the import puts
// in place when it ends well.
void Ecrit_Liens(Etat& etat);

// The stored ranks, or nothing when there is no file or its first line does
// not hold 65 labels (then a warning naming the source). A file of fewer
// than two lines, fewer than 65 ranks or a rank that is no whole number
// throws Erreur naming the mapping file.
std::optional<Correspondances> Lit_Liens(const Etat& etat, Plateforme& plateforme);

}  // namespace arbrelio
