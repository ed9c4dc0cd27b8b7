#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/Tableau_Zero.h"
#include "core/Texte.h"

namespace arbrelio {

// Open addressing, keyed by values that stay in the tables: each case keeps
// one row that holds its key, and keys are compared through that row, so the
// dictionary stores no key of its own. Rows are numbered from 1; a case whose
// row is 0 is free.
template <class Charge>
class Dictionnaire {
 public:
  struct Entree {
    std::uint32_t h = 0;
    std::int32_t ligne = 0;  // 0 = free case; else the first row with this key
    [[no_unique_address]] Charge charge{};
  };

  template <class Egal>
  const Entree* Trouve(std::uint32_t h, Egal&& egal) const {
    if (cases_.empty()) return nullptr;
    const std::size_t masque = cases_.size() - 1;
    for (std::size_t i = h & masque;; i = (i + 1) & masque) {
      const Entree& e = cases_[i];
      if (e.ligne == 0) return nullptr;
      if (e.h == h && egal(e.ligne)) return &e;
    }
  }

  // The key's first case asked of memory now, for a Trouve a little later:
  // a large table's case is a cache miss, and a pass over rows in order
  // knows its next keys ahead.
  void Annonce(std::uint32_t h) const {
#if defined(__GNUC__)
    if (!cases_.empty()) __builtin_prefetch(&cases_[h & (cases_.size() - 1)]);
#else
    (void)h;
#endif
  }

  // The entry of the key, created for `ligne` when the key is new; an
  // existing key keeps its first row.
  template <class Egal>
  Entree& Place(std::uint32_t h, std::int32_t ligne, Egal&& egal, bool& nouvelle) {
    if ((occupees_ + 1) * 2 > cases_.size()) Rehache(std::max<std::size_t>(64, cases_.size() * 2));
    const std::size_t masque = cases_.size() - 1;
    for (std::size_t i = h & masque;; i = (i + 1) & masque) {
      Entree& e = cases_[i];
      if (e.ligne == 0) {
        e.h = h;
        e.ligne = ligne;
        e.charge = Charge{};  // a free case is only zero bytes
        ++occupees_;
        nouvelle = true;
        return e;
      }
      if (e.h == h && egal(e.ligne)) {
        nouvelle = false;
        return e;
      }
    }
  }

  void Vide() {
    cases_.libere();
    occupees_ = 0;
  }

 private:
  void Rehache(std::size_t taille) {
    // Zero bytes: every case free, and no page written before it is used.
    Tableau_Zero<Entree> anciennes;
    anciennes.resize(taille);
    anciennes.swap(cases_);
    const std::size_t masque = cases_.size() - 1;
    for (const Entree& e : anciennes) {
      if (e.ligne == 0) continue;
      std::size_t i = e.h & masque;
      while (cases_[i].ligne != 0) i = (i + 1) & masque;
      cases_[i] = e;
    }
  }

  Tableau_Zero<Entree> cases_;
  std::size_t occupees_ = 0;
};

// The load of a dictionary whose entries only name their row.
struct Rien {};

// Hashes of texts that equal ones without regard to case (Egal_Sans_Casse)
// share; of a pair, so that ("AB", "C") and ("A", "BC") differ.
namespace detail {
inline std::uint64_t Melange_Sans_Casse(std::uint64_t h, std::string_view texte) {
  static const std::array<unsigned char, 128> haut = [] {
    std::array<unsigned char, 128> t{};
    for (int c = 0; c < 128; ++c)
      t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(Pli(static_cast<char32_t>(c)));
    return t;
  }();
  // A character is mixed as its folded code point, so that a text of
  // Windows-1252 letters hashes as it did when it was held in that code.
  for (std::size_t i = 0; i < texte.size();) {
    const auto o = static_cast<unsigned char>(texte[i]);
    if (o < 0x80) {
      h = (h ^ haut[o]) * 0x100000001b3ULL;
      ++i;
      continue;
    }
    char32_t p = 0;
    i += Lit_Caractere(texte, i, p);
    h = (h ^ Cle_Pli(p)) * 0x100000001b3ULL;
  }
  return (h ^ 0x1FF) * 0x100000001b3ULL;  // closes the text
}
inline std::uint32_t Termine(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}
inline constexpr std::uint64_t Depart = 0xcbf29ce484222325ULL;
}  // namespace detail

inline std::uint32_t Hache_Sans_Casse(std::string_view a) {
  return detail::Termine(detail::Melange_Sans_Casse(detail::Depart, a));
}
inline std::uint32_t Hache_Sans_Casse(std::string_view a, std::string_view b) {
  return detail::Termine(detail::Melange_Sans_Casse(detail::Melange_Sans_Casse(detail::Depart, a), b));
}

}  // namespace arbrelio
