#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    std::vector<Entree>().swap(cases_);
    occupees_ = 0;
  }

 private:
  void Rehache(std::size_t taille) {
    std::vector<Entree> anciennes(taille);
    anciennes.swap(cases_);
    const std::size_t masque = cases_.size() - 1;
    for (const Entree& e : anciennes) {
      if (e.ligne == 0) continue;
      std::size_t i = e.h & masque;
      while (cases_[i].ligne != 0) i = (i + 1) & masque;
      cases_[i] = e;
    }
  }

  std::vector<Entree> cases_;
  std::size_t occupees_ = 0;
};

// The load of a dictionary whose entries only name their row.
struct Rien {};

}  // namespace arbrelio
