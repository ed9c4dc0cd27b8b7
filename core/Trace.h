#pragma once

// The trace of one import, beside the source: options, mapping, counts and
// every problem met. It stays open from its creation to the import's stop.

#include <string>
#include <string_view>
#include <vector>

#include "core/Fichiers.h"

namespace arbrelio {

struct Etat;
class Plateforme;

class Fichier_Trace {
 public:
  // Starts a new trace; the earlier one stays in place until Ferme, so a
  // run killed on the way leaves the last complete trace.
  void Ouvre(const std::filesystem::path& chemin) {
    utf8_ = false;
    fichier_.Ouvre_Remplacement(chemin);
  }
  // Keeps the lines in memory instead: the tests and the fuzz target read
  // them back through lignes(), with no file to write or clean up.
  void Ouvre_Memoire() {
    memoire_ = true;
    lignes_.clear();
  }
  // Puts the trace in the earlier one's place. A trace that cannot be
  // written out is dropped (Erreur) and the earlier one stays.
  void Ferme();
  // Everything written so far on disk (Erreur when it cannot be), the trace
  // still open and not in place.
  void Termine() {
    if (!memoire_) fichier_.Termine();
  }
  bool ouvert() const { return memoire_ || fichier_.ouvert(); }

  // Lines are given in UTF-8 and written in Windows-1252 (a character
  // without a form there as "?"), or in UTF-8 once Code_Utf8(true) is called,
  // which starts the file with a byte-order mark: the trace of a UTF-8
  // GEDCOM quotes its names as they are.
  void Ecrit_Ligne(std::string_view ligne);
  void Code_Utf8(bool utf8);
  // A heading: hyphens as long as the title, the title, hyphens again.
  void Titre_Trace(std::string_view titre);

  const std::vector<std::string>& lignes() const { return lignes_; }

 private:
  Ecrivain_Texte fichier_;
  bool memoire_ = false;
  bool utf8_ = false;
  std::string converti_;
  std::vector<std::string> lignes_;
};

// Items 1 to 7 of the trace: title, date, "Fichiers", "Préférences" (which
// sets Codage_Gedcom, warning through the platform for a code outside the
// table of Jeux_Caracteres.h) and
// "Correspondances".
void Ecrit_Entete_Trace(Etat& etat, Fichier_Trace& trace, Plateforme& plateforme);

// One line of the "Correspondances" table for field 1..65.
std::string Ligne_Correspondance(const Etat& etat, int champ);

}  // namespace arbrelio
