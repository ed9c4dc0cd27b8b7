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
// there once folded. The ASCII bytes of a name are folded and added a word
// at a time, up to its next letter past ASCII.
class Flux_Pli {
 public:
  explicit Flux_Pli(std::uint64_t h) : h_(h) {}

  void Texte(std::string_view texte) {
    const std::size_t n = texte.size();
    for (std::size_t i = 0; i < n;) {
      const std::size_t reste = n - i;
      const unsigned pris = reste >= 8 ? 8 : static_cast<unsigned>(reste);
      const std::uint64_t mot = Charge(texte, i, pris);
      const std::uint64_t hauts = mot & Hauts & Masque(pris);
      const unsigned ascii = hauts == 0 ? pris : static_cast<unsigned>(std::countr_zero(hauts)) / 8;
      if (ascii > 0) {
        // A byte past ASCII carries only into the bytes after it, cut here.
        Ajoute(Capitales(mot) & Masque(ascii), ascii);
        i += ascii;
        continue;
      }
      char32_t p = 0;
      const auto o = static_cast<unsigned char>(texte[i]);
      if (o >= 0xC2 && o <= 0xDF && reste >= 2 && (static_cast<unsigned char>(texte[i + 1]) & 0xC0) == 0x80) {
        p = static_cast<char32_t>(((o & 0x1Fu) << 6) | (static_cast<unsigned char>(texte[i + 1]) & 0x3Fu));
        i += 2;
      } else {
        i += Lit_Caractere(texte, i, p);
      }
      const std::uint32_t cle = Cle(p);
      if (cle < 0x100) Ajoute(cle, 1);
      else Ajoute(static_cast<std::uint64_t>(cle) << 8, 4);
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
  static constexpr std::uint64_t Masque(unsigned octets) {
    return octets >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * octets)) - 1;
  }
  // Bytes [i, i + nb) of the text, the first one lowest. A word is read at
  // once where the text holds eight bytes from i, or eight ending at its end.
  static std::uint64_t Charge(std::string_view texte, std::size_t i, unsigned nb) {
    std::uint64_t mot = 0;
    if constexpr (std::endian::native == std::endian::little) {
      if (nb == 8) {
        std::memcpy(&mot, texte.data() + i, 8);
      } else if (texte.size() >= 8) {
        std::memcpy(&mot, texte.data() + texte.size() - 8, 8);
        mot >>= 8 * (8 - nb);
      } else {
        std::memcpy(&mot, texte.data() + i, nb);
      }
    } else {
      for (unsigned k = 0; k < nb; ++k)
        mot |= static_cast<std::uint64_t>(static_cast<unsigned char>(texte[i + k])) << (8 * k);
    }
    return mot;
  }
  // The a..z of ASCII bytes made capitals, as Pli does: a byte from 'a' up
  // reaches 0x80 once 0x1F is added, a byte past 'z' once 0x05 is.
  static std::uint64_t Capitales(std::uint64_t mot) {
    const std::uint64_t minuscules = (mot + 0x1F * Uns) & ~(mot + 0x05 * Uns) & Hauts;
    return mot - (minuscules >> 2);
  }
  // Cle_Pli, read from a table for the Latin letters of most names.
  static std::uint32_t Cle(char32_t p) {
    constexpr char32_t Latin_Max = 0x250;
    static const std::array<std::uint32_t, Latin_Max> latines = [] {
      std::array<std::uint32_t, Latin_Max> t{};
      for (char32_t c = 0; c < Latin_Max; ++c) t[c] = Cle_Pli(c);
      return t;
    }();
    return p < Latin_Max ? latines[p] : Cle_Pli(p);
  }
  void Mot(std::uint64_t m) {
    h_ = (h_ ^ m) * 0x9E3779B97F4A7C15ULL;
    h_ ^= h_ >> 29;
  }
  // Adds the `nb` (1..8) low bytes of m, the others zero.
  void Ajoute(std::uint64_t m, unsigned nb) {
    reste_ |= m << (8 * nb_);
    const unsigned total = nb_ + nb;
    if (total < 8) {
      nb_ = total;
      return;
    }
    Mot(reste_);
    reste_ = nb_ == 0 ? 0 : m >> (8 * (8 - nb_));
    nb_ = total - 8;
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
