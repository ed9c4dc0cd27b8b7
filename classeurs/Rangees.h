#pragma once

// A sheet's rows on their way to the reader: the bounds on what they may
// cost, the lots that carry them between threads (Lot), and what becomes of
// the rows a parser meets (Destination_Rangees): put in lots (Rangees) or,
// for a span parsed apart, kept and replayed (Enregistreur_Rangees, Rejoue).
// Start reading at Rangees.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classeurs/Archive.h"
#include "core/Longueur.h"
#include "core/Passage.h"
#include "core/Texte.h"

namespace arbrelio::classeur {

// A row holds at most the columns a spreadsheet has, and a sheet at most its
// rows: a repeated cell or row cannot make more.
constexpr std::uint64_t Colonnes_Max = 16384;
constexpr std::uint64_t Lignes_Max = std::uint64_t{1} << 24;

// A row holds at most this many bytes of text: a repeated long cell must
// not exhaust the memory.
constexpr std::size_t Octets_Max_Rangee = std::size_t{64} << 20;

// A sheet's rows, as they will be read (repeated rows as many times), cost
// their text and a few bytes for each cell and row; together they may cost
// at most this many times the bytes expanded from the archive so far, plus
// a margin. Shared strings used again and again, repeated rows and cells
// and runs of spaces can make far more text than the archive holds: it is
// refused before it is built. A real workbook makes less than it expands.
constexpr std::uint64_t Facteur_Rangees = 4;
constexpr std::uint64_t Marge_Rangees = std::uint64_t{128} << 20;
constexpr std::uint64_t Cout_Cellule = 8;

// Refuses a workbook whose sheet would make far more text than it holds.
[[noreturn]] void Refuse_Demesure(const Archive& archive);

// Rows handed over in lots from the thread that parses the sheet to the one
// that reads its lines: the cells' texts one after the other (UTF-8), where
// each cell ends, and the rows. A lot's memory serves again once read.
struct Lot {
  struct Rangee {
    std::size_t debut;          // where its text starts in octets
    std::size_t premiere, fin;  // its cells' ends in fins
    std::uint64_t fois;         // identical rows in a row
  };
  // A cell that shows nothing it should: a formula with no stored result.
  struct Remarque {
    std::size_t rangee;  // in rangees
    std::uint64_t colonne;
  };
  std::string octets;
  // Where each cell's text ends; a run of empty cells before a text is one
  // entry, its count with Vides set, so that a row costs its own cells.
  std::vector<std::uint32_t> fins;
  static constexpr std::uint32_t Vides = std::uint32_t{1} << 31;
  std::vector<Rangee> rangees;
  std::vector<Remarque> remarques;  // in the order of their rows
  std::size_t lue = 0;              // the front row
  std::size_t remarque = 0;         // the first of the front row's, or after

  void Vide() {
    octets.clear();
    fins.clear();
    rangees.clear();
    remarques.clear();
    lue = 0;
    remarque = 0;
  }
  bool lu() const { return lue == rangees.size(); }
  // The front row's cells, one by one, to `f`; each run of empty cells
  // before a text, as its count, to `vides`.
  template <typename F, typename V>
  void Pour_Chaque_Cellule(F&& f, V&& vides) const {
    const Rangee& r = rangees[lue];
    std::size_t debut = r.debut;
    for (std::size_t i = r.premiere; i < r.fin; ++i) {
      if (fins[i] & Vides) {
        vides(fins[i] & ~Vides);
        continue;
      }
      f(std::string_view(octets.data() + debut, fins[i] - debut));
      debut = fins[i];
    }
  }
  // The front row's remarks' columns, to `f`.
  template <typename F>
  void Pour_Chaque_Remarque(F&& f) const {
    for (std::size_t i = remarque; i < remarques.size() && remarques[i].rangee == lue; ++i) f(remarques[i].colonne);
  }
  // The front row is read once more.
  void Suivante() {
    if (--rangees[lue].fois > 0) return;
    ++lue;
    while (remarque < remarques.size() && remarques[remarque].rangee < lue) ++remarque;
  }
};

// The lots between the two threads: at most two wait besides the one read,
// so the sheet is never held whole. The parser's failure comes after the
// lots before it.
using Passage_Lots = Passage<Lot>;
constexpr std::size_t Lots_En_Attente = 3;

// What becomes of the rows a parser meets.
class Destination_Rangees {
 public:
  virtual ~Destination_Rangees() = default;
  // numero: 1-based row number, 0 for "the next one".
  virtual void Debut(std::uint64_t numero) = 0;
  // colonne: 1-based, 0 for "the next one".
  virtual void Cellule(std::uint64_t colonne, std::string_view texte, std::uint64_t fois) = 0;
  virtual void Fin(std::uint64_t fois) = 0;
};

// Rows as the parser meets them, put in lots. Empty cells and rows are held
// back until a cell or a row with text follows, so that the blank but
// formatted cells at the end of a row, and the rows at the end of a sheet,
// make no fields or lines, as in the text the spreadsheet would save.
class Rangees final : public Destination_Rangees {
 public:
  explicit Rangees(const Archive& archive) : archive_(archive) {}
  // Where the lots go: set on the parsing thread before it parses.
  void Vers(Passage_Lots::Envoi& envoi) { envoi_ = &envoi; }

  void Debut(std::uint64_t numero) override {
    if (numero > vues_ + 1) vides_ += numero - vues_ - 1;
    vues_ = numero > vues_ ? numero : vues_ + 1;
    // A lot is handed over between rows, once large enough.
    if (lot_.octets.size() >= Taille_Lot || lot_.rangees.size() >= Rangees_Lot) Livre();
    premiere_ = lot_.fins.size();
    debut_ = lot_.octets.size();
    placees_ = 0;
    cellules_vides_ = 0;
    sans_resultat_.clear();
  }
  void Cellule(std::uint64_t colonne, std::string_view texte, std::uint64_t fois) override {
    // Past the last column nothing counts; the bound keeps the sums below from wrapping.
    fois = std::min(fois, Colonnes_Max + 1);
    const std::uint64_t placees = placees_ + cellules_vides_;
    if (colonne > placees + 1) cellules_vides_ += colonne - placees - 1;
    if (texte.empty()) {
      cellules_vides_ = std::min(cellules_vides_ + fois, Colonnes_Max + 1);
      return;
    }
    const std::uint64_t avant = placees_ + cellules_vides_;
    if (avant >= Colonnes_Max) return;
    fois = std::min(fois, Colonnes_Max - avant);
    if (lot_.octets.size() - debut_ + texte.size() * fois > Octets_Max_Rangee)
      archive_.Echec(
          "a dans sa première feuille une ligne de plus de 64 Mo : vérifiez-la dans votre tableur, ou "
          "enregistrez cette feuille au format .csv et importez ce fichier."sv);
    if (cellules_vides_ > 0) {
      lot_.fins.push_back(Lot::Vides | static_cast<std::uint32_t>(cellules_vides_));
      placees_ += cellules_vides_;
      cellules_vides_ = 0;
    }
    placees_ += fois;
    for (std::uint64_t i = 0; i < fois; ++i) {
      lot_.octets.append(texte);
      lot_.fins.push_back(static_cast<std::uint32_t>(lot_.octets.size()));
    }
  }
  // The cell about to be given (colonne: as for Cellule) is a formula with
  // no stored result: its row is a line even when nothing else is in it.
  void Sans_Resultat(std::uint64_t colonne) {
    if (colonne == 0) colonne = placees_ + cellules_vides_ + 1;
    if (colonne <= Colonnes_Max && sans_resultat_.size() < Colonnes_Max) sans_resultat_.push_back(colonne);
  }
  void Fin(std::uint64_t fois) override {
    const bool vide = lot_.fins.size() == premiere_ && sans_resultat_.empty();
    if (vues_ > Lignes_Max) return;  // past the last row a sheet can have
    fois = std::clamp<std::uint64_t>(fois, 1, Lignes_Max - vues_ + 1);
    vues_ += fois - 1;
    if (vide) {
      vides_ += fois;
      return;
    }
    // Counted before the reader makes the row `fois` times.
    produits_ += Cout_Cellule * vides_ +
                 fois * (lot_.octets.size() - debut_ + Cout_Cellule * (lot_.fins.size() - premiere_ + 1));
    if (produits_ > Facteur_Rangees * archive_.lus() + Marge_Rangees) Refuse_Demesure(archive_);
    if (vides_ > 0) lot_.rangees.push_back({debut_, premiere_, premiere_, vides_});
    vides_ = 0;
    lot_.rangees.push_back({debut_, premiere_, lot_.fins.size(), fois});
    for (const std::uint64_t colonne : sans_resultat_) lot_.remarques.push_back({lot_.rangees.size() - 1, colonne});
    sans_resultat_.clear();
  }
  // The sheet is parsed: the last rows go.
  void Termine() {
    if (!lot_.rangees.empty()) Livre();
  }

 private:
  // Once the reader is gone, the lot is dropped.
  void Livre() {
    envoi_->Envoie(lot_);
    lot_.Vide();
  }

  static constexpr std::size_t Taille_Lot = std::size_t{1} << 18;
  static constexpr std::size_t Rangees_Lot = 4096;
  const Archive& archive_;
  Passage_Lots::Envoi* envoi_ = nullptr;
  Lot lot_;
  std::size_t premiere_ = 0, debut_ = 0;  // the current row's first cell and byte in lot_
  std::uint64_t placees_ = 0;             // cells of the current row placed, empty ones between included
  std::uint64_t cellules_vides_ = 0;
  std::uint64_t vides_ = 0;                   // empty rows held back
  std::uint64_t vues_ = 0;                    // rows met so far
  std::uint64_t produits_ = 0;                // what the rows handed over cost
  std::vector<std::uint64_t> sans_resultat_;  // the current row's formulas with no result
};

// The rows of a span parsed apart, kept to be put in lots in the span's
// place: the calls made, one letter each, then their numbers (8 bytes) and
// a cell's text after its length.
class Enregistreur_Rangees final : public Destination_Rangees {
 public:
  void Debut(std::uint64_t numero) override {
    evenements_ += 'D';
    Nombre(numero);
  }
  void Cellule(std::uint64_t colonne, std::string_view texte, std::uint64_t fois) override {
    evenements_ += 'C';
    Nombre(colonne);
    Nombre(fois);
    char longueur[10];
    evenements_.append(longueur, Ecrit_Longueur(longueur, texte.size()));
    evenements_.append(texte);
  }
  void Fin(std::uint64_t fois) override {
    evenements_ += 'F';
    Nombre(fois);
  }
  std::string& evenements() { return evenements_; }

 private:
  void Nombre(std::uint64_t n) { evenements_.append(reinterpret_cast<const char*>(&n), sizeof n); }
  std::string evenements_;
};

// Makes again, to `destination`, the calls an Enregistreur_Rangees kept.
void Rejoue(std::string_view evenements, Destination_Rangees& destination);

}  // namespace arbrelio::classeur
