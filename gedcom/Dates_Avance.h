#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "gedcom/Dates.h"

namespace arbrelio {

// The dates of a table normalised on a second thread, ahead of the writer
// that asks for them row after row. A normalised date depends on its text
// alone, so the writer gets exactly what it would have computed; it writes
// the trace lines itself, where it uses the date, so the trace keeps its
// order.
class Dates_En_Avance {
 public:
  // `lire(ligne, k)` is date k (0 <= k < par_ligne) of row `ligne` (1..lignes);
  // it runs on the second thread, so it may only read what nobody writes
  // while the writer runs.
  using Lecture = std::function<std::string_view(std::int32_t ligne, int k)>;
  Dates_En_Avance(std::int32_t lignes, int par_ligne, Lecture lire);
  ~Dates_En_Avance();
  Dates_En_Avance(const Dates_En_Avance&) = delete;
  Dates_En_Avance& operator=(const Dates_En_Avance&) = delete;

  // Date k of row `ligne`, rows asked for in increasing order. A failure of
  // the second thread is thrown here.
  const Date_Normalisee& Date(std::int32_t ligne, int k);

 private:
  static constexpr std::int32_t Lignes_Par_Lot = 1024;
  static constexpr std::int64_t Lots_En_Avance = 16;
  static constexpr std::int64_t Echec = -2;

  struct Lot {
    std::vector<Date_Normalisee> dates;  // par_ligne per row
    std::atomic<std::int64_t> pret{-1};  // the number of the lot it holds once filled
  };

  void Travaille();

  const std::int32_t lignes_;
  const int par_ligne_;
  const Lecture lire_;
  std::array<Lot, Lots_En_Avance> lots_;
  std::atomic<std::int64_t> consommes_{0};  // lots the writer has left behind
  std::atomic<bool> arret_{false};
  std::exception_ptr erreur_;
  std::thread fil_;
};

}  // namespace arbrelio
