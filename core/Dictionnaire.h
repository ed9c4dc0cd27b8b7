#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// The folded text as a stream of bytes, mixed eight at a time: each
// character goes in as its key of Cle_Pli, one byte when that is a
// Windows-1252 byte, so a text of that code hashes as the bytes it had
// there once folded. Runs of eight ASCII bytes, most of a name, are folded
// and mixed as one word.
class Flux_Pli {
 public:
  explicit Flux_Pli(std::uint64_t h) : h_(h) {}

  void Texte(std::string_view texte) {
    static const std::array<unsigned char, 128> haut = [] {
      std::array<unsigned char, 128> t{};
      for (int c = 0; c < 128; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(Pli(static_cast<char32_t>(c)));
      return t;
    }();
    const std::size_t n = texte.size();
    for (std::size_t i = 0; i < n;) {
      if (n - i >= 8) {
        std::uint64_t mot = 0;
        std::memcpy(&mot, texte.data() + i, 8);
        if constexpr (std::endian::native == std::endian::big) mot = __builtin_bswap64(mot);
        if ((mot & Hauts) == 0) {
          Huit(Capitales(mot));
          i += 8;
          continue;
        }
      }
      const auto o = static_cast<unsigned char>(texte[i]);
      if (o < 0x80) {
        Octet(haut[o]);
        ++i;
        continue;
      }
      char32_t p = 0;
      i += Lit_Caractere(texte, i, p);
      const std::uint32_t cle = Cle_Pli(p);
      if (cle < 0x100) {
        Octet(static_cast<unsigned char>(cle));
      } else {
        Octet(0);
        Octet(static_cast<unsigned char>(cle));
        Octet(static_cast<unsigned char>(cle >> 8));
        Octet(static_cast<unsigned char>(cle >> 16));
      }
    }
    // Closes the text: its last bytes and how many they are.
    Mot(reste_ ^ (static_cast<std::uint64_t>(nb_ + 1) << 60));
    reste_ = 0;
    nb_ = 0;
  }
  std::uint64_t Valeur() const { return h_; }

 private:
  static constexpr std::uint64_t Hauts = 0x8080808080808080ULL;
  static constexpr std::uint64_t Uns = 0x0101010101010101ULL;
  // The a..z of eight ASCII bytes made capitals, as Pli does: a byte from
  // 'a' up reaches 0x80 once 0x1F is added, a byte past 'z' once 0x05 is.
  static std::uint64_t Capitales(std::uint64_t mot) {
    const std::uint64_t minuscules = (mot + 0x1F * Uns) & ~(mot + 0x05 * Uns) & Hauts;
    return mot - (minuscules >> 2);
  }
  void Mot(std::uint64_t m) {
    h_ = (h_ ^ m) * 0x9E3779B97F4A7C15ULL;
    h_ ^= h_ >> 29;
  }
  void Huit(std::uint64_t m) {
    if (nb_ == 0) {
      Mot(m);
      return;
    }
    Mot(reste_ | (m << (8 * nb_)));
    reste_ = m >> (64 - 8 * nb_);
  }
  void Octet(unsigned char o) {
    reste_ |= static_cast<std::uint64_t>(o) << (8 * nb_);
    if (++nb_ == 8) {
      Mot(reste_);
      reste_ = 0;
      nb_ = 0;
    }
  }
  std::uint64_t h_;
  std::uint64_t reste_ = 0;  // the last bytes, fewer than eight
  unsigned nb_ = 0;
};
inline std::uint64_t Melange_Sans_Casse(std::uint64_t h, std::string_view texte) {
  Flux_Pli flux(h);
  flux.Texte(texte);
  return flux.Valeur();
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
