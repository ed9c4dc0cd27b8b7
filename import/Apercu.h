#pragma once

// The preview of the mapping dialog: the first rows of the source as the
// GEDCOM file will hold them under the current assignment and preferences.
// It sits here, above the reader's and the writer's folders, because it
// calls the rules of both: the reader's field forms, the date normaliser,
// the name and place forms of the writer. Texts are UTF-8.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Tables.h"

namespace arbrelio {

struct Etat;

struct Cellule_Apercu {
  std::string texte;     // as the GEDCOM line reads, or as the import stores it
  std::string probleme;  // the trace's words when the value cannot be read; empty otherwise
};

class Apercu {
 public:
  static constexpr int Lignes_Max = 20;
  // Columns that are no field: what identifies the father, the mother.
  static constexpr int Colonne_Pere = -1;
  static constexpr int Colonne_Mere = -2;

  // Reads the first `nb` data lines of Chemin_Source (the titles skipped)
  // through the import's reader, split by its field rules; each field by
  // its first 1 000 characters. Throws Erreur
  // when the source cannot be read.
  void Lit(const Etat& etat, int nb = Lignes_Max);
  // No row: a source that could not be read.
  void Lit_Rien() { lignes_.clear(); }

  // The cells for the assignment `rangs` (field 1..65 -> rank in the line,
  // 0 when not assigned) under the preferences of `etat` (upper case of
  // surnames and towns, separator). Costs only the rows read.
  void Calcule(const Etat& etat, const Correspondances& rangs);

  int nb_lignes() const { return static_cast<int>(lignes_.size()); }
  int nb_colonnes() const { return static_cast<int>(colonnes_.size()); }
  // The field of a column, or Colonne_Pere / Colonne_Mere.
  int champ(int colonne) const { return colonnes_.at(static_cast<std::size_t>(colonne)); }
  std::string titre(int colonne) const;
  // Line number in the source (the titles are line 1).
  std::int64_t numero_ligne(int ligne) const { return ligne + 2; }
  const Cellule_Apercu& cellule(int ligne, int colonne) const {
    return cellules_.at(static_cast<std::size_t>(ligne) * colonnes_.size() + static_cast<std::size_t>(colonne));
  }

 private:
  struct Ligne_Lue {
    std::vector<std::string> champs;  // index 0 unused, then fields 1..n
    std::size_t illisibles = 0;       // characters replaced by '?'
  };
  std::vector<Ligne_Lue> lignes_;
  std::vector<int> colonnes_;
  std::vector<Cellule_Apercu> cellules_;
};

}  // namespace arbrelio
