#pragma once

// The `dates` thread hands its lots over through a Passage, as every helper does; but the
// writer reads any row at random, so the lots received are kept, not handed back, and no bound holds.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "gedcom/Dates.h"

namespace arbrelio {

template <class Lot>
class Passage;

// A normalised date in the form the store keeps it (see Date_Rangee).
std::string Range_Date(const Date_Normalisee& d);

// A normalised date as the store keeps it: its text, then its trace lines,
// each after its length. Valid while the store lives.
class Date_Rangee {
 public:
  explicit Date_Rangee(const char* octets) : octets_(octets) {}
  std::string_view texte() const;
  // Calls `ecrit(ligne)` on each trace line, in order.
  template <class Ecrit>
  void Pour_Chaque_Trace(Ecrit&& ecrit) const {
    const char* p = Apres_Texte();
    for (auto n = static_cast<unsigned char>(*p++); n > 0; --n) {
      const std::string_view ligne = Lit(p);
      ecrit(ligne);
      p = ligne.data() + ligne.size();
    }
  }

 private:
  static std::string_view Lit(const char* p);
  const char* Apres_Texte() const;
  const char* octets_;
};

// The dates of a table normalised on the `dates` thread, ahead of the
// writer that asks for them, and kept: any thread may ask for any row once
// its lot is done. A normalised date depends on its text alone, so the writer
// gets exactly what it would have computed; it writes the trace lines
// itself, where it uses the date, so the trace keeps its order. Started
// before the parents are linked, the work is done on the core that linking
// leaves idle.
class Dates_En_Avance {
 public:
  // `lire(ligne, k)` is date k (0 <= k < par_ligne) of row `ligne` (1..lignes);
  // it runs on the `dates` thread (or, when none can start, on the thread
  // that asks for a date), so it may only read what nobody writes while it runs.
  using Lecture = std::function<std::string_view(std::int32_t ligne, int k)>;
  Dates_En_Avance(std::int32_t lignes, int par_ligne, Lecture lire);
  ~Dates_En_Avance();  // stops the thread and waits for it
  Dates_En_Avance(const Dates_En_Avance&) = delete;
  Dates_En_Avance& operator=(const Dates_En_Avance&) = delete;

  std::int32_t lignes() const { return lignes_; }
  // Date k of row `ligne`, waited for. A failure of the normalising is
  // thrown here, for the rows of its lot and after.
  Date_Rangee Date(std::int32_t ligne, int k) const;

  // Where a lot's dates are in the store.
  struct Lot {
    const std::uint32_t* debuts = nullptr;  // par_ligne per row, into octets
    const char* octets = nullptr;           // the dates, one after another
  };

 private:
  static constexpr std::int32_t Lignes_Par_Lot = 1024;
  class Normaliseur;

  void Recoit(std::int64_t lot) const;

  const std::int32_t lignes_;
  const int par_ligne_;
  const std::unique_ptr<Lot[]> lots_;           // those received, kept
  mutable std::atomic<std::int64_t> recus_{0};  // lots received, in lots_
  mutable std::mutex reception_;                // one thread receives at a time
  const std::unique_ptr<Normaliseur> normaliseur_;
  const std::unique_ptr<Passage<Lot>> passage_;  // last: its thread stops first
};

}  // namespace arbrelio
