#include "gedcom/Dates_Avance.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace arbrelio {

Dates_En_Avance::Dates_En_Avance(std::int32_t lignes, int par_ligne, Lecture lire)
    : lignes_(lignes), par_ligne_(par_ligne), lire_(std::move(lire)) {
  fil_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "dates");
    Travaille();
  });
}

Dates_En_Avance::~Dates_En_Avance() {
  arret_.store(true);
  consommes_.store(INT64_MAX);
  consommes_.notify_all();
  fil_.join();
}

void Dates_En_Avance::Travaille() {
  // Dates repeat a great deal in a genealogy: each distinct text is
  // normalised once. Bounded, so a source of all-distinct dates does not
  // grow it without end.
  struct Hachage {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Date_Normalisee, Hachage, std::equal_to<>> connues;
  constexpr std::size_t Maximum = 1 << 18;

  const std::int64_t nb_lots = (std::int64_t{lignes_} + Lignes_Par_Lot - 1) / Lignes_Par_Lot;
  std::int64_t lot = 0;
  try {
    for (; lot < nb_lots; ++lot) {
      for (std::int64_t c = consommes_.load(); lot - c >= Lots_En_Avance; c = consommes_.load()) {
        if (arret_.load()) return;
        consommes_.wait(c);
      }
      if (arret_.load()) return;
      Lot& l = lots_[static_cast<std::size_t>(lot % Lots_En_Avance)];
      const auto premiere = static_cast<std::int32_t>(lot * Lignes_Par_Lot + 1);
      const std::int32_t derniere = std::min<std::int32_t>(lignes_, premiere + Lignes_Par_Lot - 1);
      l.dates.resize(static_cast<std::size_t>(Lignes_Par_Lot * par_ligne_));
      std::size_t i = 0;
      for (std::int32_t r = premiere; r <= derniere; ++r) {
        for (int k = 0; k < par_ligne_; ++k, ++i) {
          Date_Normalisee& d = l.dates[i];
          const std::string_view texte = lire_(r, k);
          if (texte.empty()) {
            d.texte.clear();
            d.trace.clear();
          } else if (const auto it = connues.find(texte); it != connues.end()) {
            d = it->second;
          } else {
            d = Normalise_Date(texte);
            if (connues.size() < Maximum) connues.emplace(std::string(texte), d);
          }
        }
      }
      l.pret.store(lot, std::memory_order_release);
      l.pret.notify_one();
    }
  } catch (...) {
    // Every lot says so, whichever the writer waits for.
    erreur_ = std::current_exception();
    for (Lot& l : lots_) {
      l.pret.store(Echec, std::memory_order_release);
      l.pret.notify_one();
    }
  }
}

const Date_Normalisee& Dates_En_Avance::Date(std::int32_t ligne, int k) {
  const std::int64_t lot = (ligne - 1) / Lignes_Par_Lot;
  if (consommes_.load(std::memory_order_relaxed) != lot) {
    consommes_.store(lot);
    consommes_.notify_one();
  }
  Lot& l = lots_[static_cast<std::size_t>(lot % Lots_En_Avance)];
  for (std::int64_t v = l.pret.load(std::memory_order_acquire); v != lot; v = l.pret.load(std::memory_order_acquire)) {
    if (v == Echec) std::rethrow_exception(erreur_);
    l.pret.wait(v, std::memory_order_acquire);
  }
  const auto i = static_cast<std::size_t>((ligne - 1) % Lignes_Par_Lot * par_ligne_ + k);
  return l.dates[i];
}

}  // namespace arbrelio
