#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace arbrelio {

// The years of a child's birth that a candidate parent's dates leave
// possible: the candidate's row is refused for any child born outside
// [bas, haut]. Kept in float, rounded outwards, so that a comparison here
// never refuses what the exact test on the row's texts would take.
struct Bornes {
  float bas = -std::numeric_limits<float>::infinity();
  float haut = std::numeric_limits<float>::infinity();

  static Bornes De(double bas_exact, double haut_exact) {
    Bornes b;
    b.bas = Vers_Le_Bas(bas_exact);
    b.haut = Vers_Le_Haut(haut_exact);
    return b;
  }
  bool Refuse(double annee) const { return annee < bas || annee > haut; }
  bool operator==(const Bornes&) const = default;

 private:
  static float Vers_Le_Bas(double x) {
    auto f = static_cast<float>(x);
    if (static_cast<double>(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
  }
  static float Vers_Le_Haut(double x) {
    auto f = static_cast<float>(x);
    if (static_cast<double>(f) < x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
  }
};

// The rows of one long list of namesakes, in row order, with a tree of what
// their dates allow, so that a search walks past whole runs of namesakes
// that cannot be the parent of this child. Each node keeps the bounds of up
// to two kinds of rows exactly; past two it keeps their hull, which refuses
// less. Namesakes born or dead on "?" or an unreadable date (year 0, or a
// year read from a few digits) are few kinds among many rows: a search then
// costs a few steps per node level instead of one per namesake.
class Homonymes {
 public:
  void Ajoute(std::int32_t ligne, Bornes b) {
    const std::size_t pos = lignes_.size();
    lignes_.push_back(ligne);
    for (std::size_t k = 0;; ++k) {
      if (k == niveaux_.size()) {
        niveaux_.emplace_back();
        // A new top level starts from the whole of the level below.
        if (k > 0) niveaux_[k].push_back(niveaux_[k - 1][0]);
      }
      auto& niveau = niveaux_[k];
      const std::size_t i = pos >> k;
      if (i == niveau.size()) niveau.push_back(Resume{b});
      else niveau[i].Ajoute(b);
      if ((lignes_.size() - 1) >> k == 0) break;
    }
  }

  // Calls `visite` on each row below `sur`, in row order, skipping runs
  // that refuse a child born in year `annee`, until `visite` returns false.
  template <class Visite>
  void Parcourt(double annee, std::int32_t sur, Visite&& visite) const {
    const std::size_t n = lignes_.size();
    for (std::size_t pos = 0; pos < n && lignes_[pos] < sur;) {
      std::size_t k = 0;
      while (k < niveaux_.size() && (pos & ((std::size_t{1} << k) - 1)) == 0 && niveaux_[k][pos >> k].Refuse(annee))
        ++k;
      if (k > 0) {
        pos += std::size_t{1} << (k - 1);
        continue;
      }
      if (!visite(lignes_[pos])) return;
      ++pos;
    }
  }

 private:
  struct Resume {
    explicit Resume(Bornes b) : sortes{b, b}, nb(1) {}
    Bornes sortes[2];
    std::uint8_t nb;  // kinds kept exactly; 3: sortes[0] is the hull of all

    void Ajoute(Bornes b) {
      if (nb <= 2) {
        for (std::uint8_t i = 0; i < nb; ++i)
          if (sortes[i] == b) return;
        if (nb < 2) {
          sortes[nb++] = b;
          return;
        }
        sortes[0] = Enveloppe(sortes[0], sortes[1]);
        nb = 3;
      }
      sortes[0] = Enveloppe(sortes[0], b);
    }
    bool Refuse(double annee) const {
      if (nb > 2) return sortes[0].Refuse(annee);
      return sortes[0].Refuse(annee) && (nb < 2 || sortes[1].Refuse(annee));
    }
    static Bornes Enveloppe(Bornes a, Bornes b) {
      Bornes r;
      r.bas = a.bas < b.bas ? a.bas : b.bas;
      r.haut = a.haut > b.haut ? a.haut : b.haut;
      return r;
    }
  };

  std::vector<std::int32_t> lignes_;
  std::vector<std::vector<Resume>> niveaux_;  // level k: one summary per 2^k rows
};

}  // namespace arbrelio
