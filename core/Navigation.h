#pragma once

// What the browser of the main window shows, without any widget: which
// letter buttons are enabled, which surnames a letter lists, the individuals
// of a surname, the text of their entries and of the detail label.
//
// The index is built once after each import, so that a click on a letter or
// a surname answers at once even with a million individuals: each letter has
// its surnames ready, and each surname (upper-cased) its rows.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Dictionnaire.h"

namespace arbrelio {

struct Etat;

inline constexpr int Nb_Boutons_Lettres = 27;  // "?" then A..Z

// Button that lists a surname of this initial: 1..26 for A..Z, 0 for "?".
// An accented capital goes to its base letter (É -> E, Ç -> C, Œ -> O,
// Æ -> A, Ž -> Z...), lower case counts as upper case, and everything that is
// no letter (digits, punctuation, "?inconnue1", the empty surname) to "?".
int Bouton_Initiale(std::string_view nom);

// Button listed by a letter text: a button's caption ("?", "A".."Z") or the
// first character of a surname, as the import passes it at its end.
inline int Bouton_Lettre(std::string_view lettre) { return Bouton_Initiale(lettre); }

// The couple-only rows, never listed ("SP" in any letter case).
bool Est_SP(std::string_view nom);

// A name as the search compares it: upper case, accents removed by the same
// table as the initials ("Émery" -> "EMERY"), Œ and Æ spelled OE and AE.
std::string Cle_Recherche(std::string_view nom);

// The year of a date as the individual list shows it: the first four
// characters of a date that reads as a number, else its last four (with
// blanks in front of a shorter date).
std::string Annee_Texte(std::string_view date);

// Libelle_Evenement: "N" (birth) or "D" (death), with the sex.
std::string_view Libelle_Evenement(std::string_view type, std::string_view sexe);

// Text of the entry of row `ligne` in the individual list:
// "Pierre Louis °1880 +1945 [12]".
std::string Texte_Individu(const Etat& etat, std::int32_t ligne);

// Affiche_Detail: the detail text of row r ('\n' between lines) and the two
// status-bar panels "Numero" and "Nom".
struct Detail {
  std::string texte;
  std::string numero;
  std::string nom;
};
Detail Affiche_Detail(const Etat& etat, std::int32_t r);

class Index_Navigation {
 public:
  // Active_Lettres: indexes rows 1..NbIndividus of the state (a good part
  // of a second on a million rows: the import's thread builds it).
  void Construit(const Etat& etat);
  void Vide();

  bool Active(int bouton) const { return !Patronymes(bouton).empty(); }

  // Distinct surnames of a button, each spelled as its first row in row
  // order spells it, in the order of those first rows (not sorted).
  const std::vector<std::string>& Patronymes(int bouton) const;

  // Rows whose surname equals `nom` without regard to case, in row order.
  const std::vector<std::int32_t>& Lignes(std::string_view nom) const;
  // Every surname, spelled as its first row spells it, with its rows.
  std::size_t Nb_Noms() const { return lignes_.size(); }
  void Pour_Chaque_Nom(const std::function<void(std::string_view, const std::vector<std::int32_t>&)>& f) const;

 private:
  // Surnames are compared through the table's rows: no string is built per
  // row, so a million rows take a fraction of what a map of upper-cased
  // copies did.
  bool Nom_De(std::int32_t ligne, std::string_view nom) const;

  const Etat* etat_ = nullptr;
  std::array<std::vector<std::string>, Nb_Boutons_Lettres> patronymes_;
  Dictionnaire<std::int32_t> surnoms_;             // surname -> its place in lignes_
  std::vector<std::vector<std::int32_t>> lignes_;  // rows of each surname, in row order
};

}  // namespace arbrelio
