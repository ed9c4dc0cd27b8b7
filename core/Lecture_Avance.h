#pragma once

// The `lecture` thread: a source's lines read, split and made their stored
// forms ahead of the import thread, which stores them (core/Lecture.cpp).
// Start at the class comment, then `Lit_Lot` (reading) and `Decoupe_Lot`
// (splitting, on either thread).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Etat.h"
#include "core/Formes_Champs.h"
#include "core/Passage.h"
#include "core/Source.h"

namespace arbrelio::lecture {

// Lines read and split on a second thread, ahead of the one that stores
// them, in lots: reading and splitting cost about what storing costs, so
// both cores work. A text file's lots are read whole first, then split by
// whichever thread is free (Passage's Acheve step), so neither waits on the
// other while the other works. The stored forms of the mapped fields of
// each line arrive in the file's order, and a failure of the reading
// arrives after the lines read before it, where a reading in line would
// have met it. The thread gets the source and the rules, nothing else of
// the import.
class Lecture_En_Avance {
 public:
  struct Lot {
    std::string octets;                      // Vides, then the lines, where their fields' forms are made
    std::vector<std::size_t> lignes_brutes;  // a text line: its start and end in octets
    std::vector<std::uint32_t> bornes;       // start and end of each form in octets, mappes.size() a line
    std::vector<std::size_t> illisibles;     // per line
    std::vector<std::pair<std::size_t, std::string>> remarques;  // a line's index in the lot, a trace line
    std::size_t lignes = 0;
    bool dernier = false;       // no line after this lot
    std::exception_ptr erreur;  // met after its lines
  };

  // `tampon`, the line buffer of the import, is lent to the thread until it
  // stops: grown by the mapping dialog's reading, it need not grow again.
  Lecture_En_Avance(Source_Lignes& source, Regles_Lecture regles, Ligne_Decoupee& tampon);
  ~Lecture_En_Avance() { Arrete(); }
  Lecture_En_Avance(const Lecture_En_Avance&) = delete;
  Lecture_En_Avance& operator=(const Lecture_En_Avance&) = delete;

  // The next lot; the previous one is handed back. The last one says so,
  // and nothing is asked after it.
  const Lot& Suivant() { return *passage_->Suivant(); }

  // Stops the thread and waits for it: on return, nothing reads the source.
  void Arrete();

 private:
  static constexpr std::size_t Nb_Lots = 6;
  static constexpr std::size_t Lignes_Par_Lot = 1024;
  // A lot of very wide lines ends sooner: its offsets are 32-bit.
  static constexpr std::size_t Octets_Par_Lot = std::size_t{1} << 30;

  // Reads the lines of a lot: a text line is copied into it whole, with
  // room after it for the copies of columns read twice; a workbook's row
  // has its forms made at once. True when the source has no more lines.
  bool Lit_Lot(Lot& lot, bool brutes);

  // Finds the mapped fields of each text line of a lot and makes their
  // forms in place, on either thread. Reads nothing shared but the lot:
  // each thread has its own finder.
  void Decoupe_Lot(Lot& lot) const;

  Source_Lignes& source_;
  Etat lecture_;  // what the source reads into: the line and its fields
  const Regles_Lecture regles_;
  struct Champ_Lu {
    Forme forme;
    std::int32_t rang;
    bool partage;  // its column read by another field too
  };
  std::vector<Champ_Lu> champs_lus_;  // the mapped fields, in catalogue order
  std::size_t nb_partages_ = 0;
  std::size_t voulus_ = 1;  // fields of a line to find: up to the highest rank
  bool brutes_ = false;     // text lines, split after reading
  bool fini_ = false;       // the source read to its end (on the reading thread)
  Ligne_Decoupee& tampon_;
  bool rendu_ = false;                   // tampon_ given back
  std::optional<Passage<Lot>> passage_;  // started once the rest is built
};

}  // namespace arbrelio::lecture
