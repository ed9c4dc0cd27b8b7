#pragma once

// The import's splitter: finds where the fields of a text line lie, sixteen
// bytes at a time with SSE2 (every x86-64), eight at a time elsewhere, and
// only as far as the highest mapped rank. It copies nothing: the reading
// thread makes each field's form where it lies (core/Lecture_Avance.cpp).
// Start at `Champs_Bruts::Trouve`; the plain splitter is core/Decoupe.h.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace arbrelio::lecture {

// The fields of a text line, found where they lie, only as far as the
// highest rank read: a wide line whose last fields are not mapped is not
// looked at past them.
class Champs_Bruts {
 public:
  struct Place {
    std::size_t debut = 0, fin = 0;
    bool speciaux = false;  // a quote or a comma in it
  };
  // The fields found, read without going back to the finder: the bytes
  // written between two reads could be, for the compiler, any of its own.
  class Vue {
   public:
    Vue(const std::size_t* debuts, const char* speciaux, std::size_t nb)
        : debuts_(debuts), speciaux_(speciaux), nb_(nb) {}
    // Where field `rang` lies in the line; empty past the last one.
    Place Champ(std::int32_t rang) const {
      // A rank of 0 or less wraps past every field.
      const std::size_t r = static_cast<std::size_t>(rang) - 1;
      if (r >= nb_) return {};
      return {debuts_[r], debuts_[r + 1] - 1, speciaux_[r + 1] != 0};
    }

   private:
    const std::size_t* debuts_;
    const char* speciaux_;
    std::size_t nb_;
  };

  // Finds fields 1 to `voulus` at most.
  Vue Trouve(std::string_view ligne, char separateur, std::size_t voulus);

 private:
  std::vector<std::size_t> debuts_;  // of each field, from 0
  std::vector<std::size_t> guillemets_virgules_;
  std::vector<char> speciaux_;        // by rank: whether the field holds a quote or a comma
  std::vector<std::size_t> marques_;  // the ranks marked so
};

}  // namespace arbrelio::lecture
