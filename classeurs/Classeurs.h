#pragma once

// Workbooks (.ods, .xlsx) as sources: the first sheet, read as it streams
// out of the archive, one row at a time. Each cell gives the text the
// spreadsheet shows; the rows then go through the same field rules as the
// lines of a text source.

#include <filesystem>
#include <memory>

#include "core/Source.h"

namespace arbrelio {

// Opens the workbook and reads as far as its first row; a workbook that
// cannot be read throws Erreur with a French message naming the file.
std::unique_ptr<Source_Lignes> Ouvre_Classeur(const std::filesystem::path& chemin, Genre_Source genre);

// Makes Ouvre_Source read workbooks through Ouvre_Classeur.
inline void Installe_Lecteur_Classeurs() { Lecteur_Classeurs = &Ouvre_Classeur; }

}  // namespace arbrelio
