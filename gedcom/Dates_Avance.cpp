#include "gedcom/Dates_Avance.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/Passage.h"
#include "core/Longueur.h"

namespace arbrelio {

namespace {

void Ajoute_Texte(std::string& octets, std::string_view texte) {
  char longueur[10];
  octets.append(longueur, Ecrit_Longueur(longueur, texte.size()));
  octets.append(texte);
}

}  // namespace

std::string Range_Date(const Date_Normalisee& d) {
  std::string octets;
  Ajoute_Texte(octets, d.texte);
  const std::size_t n = std::min<std::size_t>(d.trace.size(), 255);
  octets += static_cast<char>(n);
  for (std::size_t i = 0; i < n; ++i) Ajoute_Texte(octets, d.trace[i]);
  return octets;
}

std::string_view Date_Rangee::Lit(const char* p) {
  std::size_t n = 0;
  p = Lit_Longueur(p, n);
  return std::string_view(p, n);
}

std::string_view Date_Rangee::texte() const { return Lit(octets_); }

const char* Date_Rangee::Apres_Texte() const {
  const std::string_view t = texte();
  return t.data() + t.size();
}

Dates_En_Avance::Dates_En_Avance(std::int32_t lignes, int par_ligne, Lecture lire)
    : lignes_(std::max<std::int32_t>(lignes, 0)),
      par_ligne_(par_ligne),
      lire_(std::move(lire)),
      lots_(new Lot[static_cast<std::size_t>((std::int64_t{lignes_} + Lignes_Par_Lot - 1) / Lignes_Par_Lot)]) {
  try {
    fil_ = Lance_Fil("dates", [this] { Travaille(); });
  } catch (const std::system_error&) {
    Travaille();  // every date normalised here, before any is asked for
  }
}

Dates_En_Avance::~Dates_En_Avance() {
  arret_.store(true);
  if (fil_.joinable()) fil_.join();
}

char* Dates_En_Avance::Place(std::size_t taille) {
  // Blocks of a large table go on huge pages.
  constexpr std::size_t Grand_Bloc = std::size_t{32} << 20;
  const bool grande = std::int64_t{lignes_} * par_ligne_ >= 65536;
  // Every size a multiple of the starts' alignment, blocks' included, so
  // that the next lot's starts are aligned and the free room never goes
  // below zero.
  taille = (taille + alignof(std::uint32_t) - 1) / alignof(std::uint32_t) * alignof(std::uint32_t);
  if (blocs_.empty() || blocs_.back().taille() - libre_ < taille) {
    const std::size_t bloc = grande ? std::max(Grand_Bloc, taille) : std::max(std::size_t{1} << 16, taille);
    blocs_.emplace_back(bloc, grande);
    libre_ = 0;
  }
  char* const p = blocs_.back().get() + libre_;
  libre_ += taille;
  return p;
}

void Dates_En_Avance::Travaille() {
  // Dates repeat a great deal in a genealogy, mostly close together: the
  // texts last met are kept in a small table that stays in the processor's
  // cache. A text not found there is normalised again, which costs less
  // than looking it up in a table of all distinct dates.
  struct Connue {
    std::string texte;
    std::string rangee;
  };
  constexpr std::size_t Nb_Connues = 4096;
  std::vector<Connue> connues(Nb_Connues);
  // The empty date, at the start of every lot.
  const std::string vide = Range_Date(Date_Normalisee{});
  // A lot is made here, then copied into the store.
  std::string octets;
  std::vector<std::uint32_t> debuts;

  const std::int64_t nb_lots = (std::int64_t{lignes_} + Lignes_Par_Lot - 1) / Lignes_Par_Lot;
  try {
    for (std::int64_t lot = 0; lot < nb_lots; ++lot) {
      if (arret_.load(std::memory_order_relaxed)) return;
      const auto premiere = static_cast<std::int32_t>(lot * Lignes_Par_Lot + 1);
      const std::int32_t derniere = std::min<std::int32_t>(lignes_, premiere + Lignes_Par_Lot - 1);
      debuts.clear();
      octets = vide;
      for (std::int32_t r = premiere; r <= derniere; ++r) {
        for (int k = 0; k < par_ligne_; ++k) {
          const std::string_view texte = lire_(r, k);
          if (texte.empty()) {
            debuts.push_back(0);
            continue;
          }
          if (octets.size() > UINT32_MAX - texte.size() * 4 - 1024) throw std::length_error("dates d'un lot");
          debuts.push_back(static_cast<std::uint32_t>(octets.size()));
          Connue& c = connues[std::hash<std::string_view>{}(texte) % Nb_Connues];
          if (c.rangee.empty() || c.texte != texte) {  // empty: a slot never used
            c.texte.assign(texte);
            c.rangee = Range_Date(Normalise_Date(texte));
          }
          octets += c.rangee;
        }
      }
      const std::size_t taille_debuts = debuts.size() * sizeof(std::uint32_t);
      char* const place = Place(taille_debuts + octets.size());
      std::memcpy(place, debuts.data(), taille_debuts);
      std::memcpy(place + taille_debuts, octets.data(), octets.size());
      Lot& l = lots_[static_cast<std::size_t>(lot)];
      l.debuts = reinterpret_cast<const std::uint32_t*>(place);
      l.octets = place + taille_debuts;
      faits_.store(lot + 1, std::memory_order_release);
      faits_.notify_all();
    }
  } catch (...) {
    erreur_ = std::current_exception();
    faits_.store(-1, std::memory_order_release);
    faits_.notify_all();
  }
}

Date_Rangee Dates_En_Avance::Date(std::int32_t ligne, int k) const {
  const std::int64_t lot = (ligne - 1) / Lignes_Par_Lot;
  for (std::int64_t v = faits_.load(std::memory_order_acquire); v <= lot; v = faits_.load(std::memory_order_acquire)) {
    if (v < 0) std::rethrow_exception(erreur_);
    faits_.wait(v, std::memory_order_acquire);
  }
  const Lot& l = lots_[static_cast<std::size_t>(lot)];
  const auto i = static_cast<std::size_t>((ligne - 1) % Lignes_Par_Lot * par_ligne_ + k);
  return Date_Rangee(l.octets + l.debuts[i]);
}

}  // namespace arbrelio
