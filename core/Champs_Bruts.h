#pragma once

// The import's splitter: finds where the fields of a text line lie, sixteen
// bytes at a time with SSE2 (every x86-64), eight at a time elsewhere, and
// only as far as the highest mapped rank. It copies nothing: the reading
// thread makes each field's form where it lies (core/Lecture_Avance.cpp).
// Start at `Champs_Bruts::Trouve`; the plain splitter is core/Decoupe.h.
// Included by core/Lecture_Avance.cpp alone, and local to it: `Trouve`,
// called from one place, is then compiled into the reading thread's loop.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace arbrelio::lecture {
namespace {

// Eight bytes of a line, the first in the low byte.
std::uint64_t Mot(const char* p) {
  std::uint64_t mot = 0;
  std::memcpy(&mot, p, 8);
  if constexpr (std::endian::native == std::endian::big) mot = __builtin_bswap64(mot);
  return mot;
}

constexpr std::uint64_t Repete(char c) { return 0x0101010101010101u * static_cast<unsigned char>(c); }

// 0x80 in each byte of `mot` equal to the same byte of `motif`, 0 elsewhere.
constexpr std::uint64_t Egaux(std::uint64_t mot, std::uint64_t motif) {
  constexpr std::uint64_t bas = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t x = mot ^ motif;
  return ~(((x & bas) + bas) | x | bas);
}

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
  Vue Trouve(std::string_view ligne, char separateur, std::size_t voulus) {
    for (const std::size_t r : marques_) speciaux_[r] = 0;
    marques_.clear();
    guillemets_virgules_.clear();
    const char* const d = ligne.data();
    const std::size_t n = ligne.size();
    // No more starts than bytes after a separator, and room for a block's
    // worth past the last one wanted: written without checks.
    const std::size_t maximum = std::min(voulus, n + 1);
    if (debuts_.size() < maximum + 17) {
      debuts_.resize(maximum + 17);
      speciaux_.resize(maximum + 17);
    }
    std::size_t* const debuts = debuts_.data();
    std::size_t nb = 1;
    debuts[0] = 0;
    // Quotes and commas are rare: where they are is noted, and only the
    // fields holding one go through the rules byte by byte.
    const auto note = [this](std::size_t i, auto masque, std::size_t pas) {
      for (; masque != 0; masque &= masque - 1)
        guillemets_virgules_.push_back(i + static_cast<std::size_t>(std::countr_zero(masque)) / pas);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has it (every x86-64).
    const __m128i separateurs16 = _mm_set1_epi8(separateur), guillemets16 = _mm_set1_epi8('"'),
                  virgules16 = _mm_set1_epi8(',');
    for (; nb < maximum && i + 16 <= n; i += 16) {
      const __m128i bloc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      if (const auto s = static_cast<unsigned>(
              _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bloc, guillemets16), _mm_cmpeq_epi8(bloc, virgules16)))))
        note(i, s, 1);
      // Four starts written whatever the block holds, most hold fewer: a
      // loop on the count would be mispredicted at nearly every block.
      // (The count is kept as they are written: a population count is a
      // library call on the baseline x86-64.)
      auto s = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bloc, separateurs16)));
      std::size_t* o = debuts + nb;
      for (int k = 0; k < 4; ++k, s &= s - 1) {
        o[k] = i + static_cast<std::size_t>(std::countr_zero(s)) + 1;
        nb += s != 0;
      }
      for (o += 4; s != 0; s &= s - 1, ++nb) *o++ = i + static_cast<std::size_t>(std::countr_zero(s)) + 1;
    }
#endif
    const std::uint64_t separateurs = Repete(separateur), guillemets = Repete('"'), virgules = Repete(',');
    for (; nb < maximum && i + 8 <= n; i += 8) {
      const std::uint64_t mot = Mot(d + i);
      if (const std::uint64_t s = Egaux(mot, guillemets) | Egaux(mot, virgules)) note(i, s, 8);
      for (std::uint64_t s = Egaux(mot, separateurs); s != 0; s &= s - 1)
        debuts[nb++] = i + static_cast<std::size_t>(std::countr_zero(s)) / 8 + 1;
    }
    for (; nb < maximum && i < n; ++i) {
      const char c = d[i];
      if (c == '"' || c == ',') guillemets_virgules_.push_back(i);
      if (c == separateur) debuts[nb++] = i + 1;
    }
    // Starts found past the last one wanted are dropped; past the last
    // field kept, the end of the line is read as a start.
    nb = std::min(nb, maximum);
    debuts[nb] = n + 1;
    for (const std::size_t position : guillemets_virgules_) {
      const auto r = static_cast<std::size_t>(std::upper_bound(debuts, debuts + nb, position) - debuts);
      if (speciaux_[r] == 0) {
        speciaux_[r] = 1;
        marques_.push_back(r);
      }
    }
    return Vue(debuts, speciaux_.data(), nb);
  }

 private:
  std::vector<std::size_t> debuts_;  // of each field, from 0
  std::vector<std::size_t> guillemets_virgules_;
  std::vector<char> speciaux_;        // by rank: whether the field holds a quote or a comma
  std::vector<std::size_t> marques_;  // the ranks marked so
};

}  // namespace
}  // namespace arbrelio::lecture
