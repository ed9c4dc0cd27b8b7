#include "gedcom/Dates_Avance.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Longueur.h"
#include "core/Passage.h"
#include "core/Tables.h"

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

// The helper's side: the store, which only grows, so that a lot's place
// never moves, and what normalising a lot needs.
class Dates_En_Avance::Normaliseur {
 public:
  Normaliseur(std::int32_t lignes, int par_ligne, Lecture lire)
      : lignes_(lignes), par_ligne_(par_ligne), lire_(std::move(lire)), connues_(Nb_Connues) {}

  // The next lot normalised into the store; false after the last, or once
  // stopped.
  bool Remplit(Lot& lot);
  // From any thread: the lot under way is left unfinished. A writer stopped
  // by a cancel waits for this thread, which would otherwise normalise
  // the rest of a thousand rows first.
  void Arrete() { arret_.store(true, std::memory_order_relaxed); }

 private:
  // Dates repeat a great deal in a genealogy, mostly close together: the
  // texts last met are kept in a small table that stays in the processor's
  // cache. A text not found there is normalised again, which costs less
  // than looking it up in a table of all distinct dates.
  struct Connue {
    std::string texte;
    std::string rangee;
  };
  static constexpr std::size_t Nb_Connues = 4096;

  // Room for a lot in the store: a million rows' dates take a few big
  // blocks rather than a thousand allocations faulted in page by page.
  char* Place(std::size_t taille);

  const std::int32_t lignes_;
  const int par_ligne_;
  const Lecture lire_;
  std::vector<Connue> connues_;
  const std::string vide_ = Range_Date(Date_Normalisee{});  // at the start of every lot
  std::int32_t premiere_ = 1;                               // of the next lot
  // A lot is made here, then copied into the store.
  std::string octets_;
  std::vector<std::uint32_t> debuts_;
  std::vector<Memoire_Bloc> blocs_;  // the store
  std::size_t libre_ = 0;            // first free byte of the last block
  std::atomic<bool> arret_{false};
};

char* Dates_En_Avance::Normaliseur::Place(std::size_t taille) {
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

bool Dates_En_Avance::Normaliseur::Remplit(Lot& lot) {
  if (premiere_ > lignes_) return false;
  const std::int32_t derniere = lignes_ - premiere_ < Lignes_Par_Lot ? lignes_ : premiere_ + Lignes_Par_Lot - 1;
  debuts_.clear();
  octets_ = vide_;
  for (std::int32_t r = premiere_; r <= derniere; ++r) {
    if (r % 64 == 0 && arret_.load(std::memory_order_relaxed)) return false;
    for (int k = 0; k < par_ligne_; ++k) {
      const std::string_view texte = lire_(r, k);
      if (texte.empty()) {
        debuts_.push_back(0);
        continue;
      }
      if (octets_.size() > UINT32_MAX - texte.size() * 4 - 1024) throw std::length_error("dates d'un lot");
      debuts_.push_back(static_cast<std::uint32_t>(octets_.size()));
      Connue& c = connues_[std::hash<std::string_view>{}(texte) % Nb_Connues];
      if (c.rangee.empty() || c.texte != texte) {  // empty: a slot never used
        c.texte.assign(texte);
        c.rangee = Range_Date(Normalise_Date(texte));
      }
      octets_ += c.rangee;
    }
  }
  const std::size_t taille_debuts = debuts_.size() * sizeof(std::uint32_t);
  char* const place = Place(taille_debuts + octets_.size());
  std::memcpy(place, debuts_.data(), taille_debuts);
  std::memcpy(place + taille_debuts, octets_.data(), octets_.size());
  lot.debuts = reinterpret_cast<const std::uint32_t*>(place);
  lot.octets = place + taille_debuts;
  premiere_ = derniere + 1;
  return true;
}

namespace {
std::int64_t Nb_Lots(std::int32_t lignes, std::int32_t par_lot) {
  return (std::int64_t{lignes} + par_lot - 1) / par_lot;
}
}  // namespace

Dates_En_Avance::Dates_En_Avance(std::int32_t lignes, int par_ligne, Lecture lire)
    : lignes_(std::max<std::int32_t>(lignes, 0)),
      par_ligne_(par_ligne),
      lots_(new Lot[static_cast<std::size_t>(Nb_Lots(lignes_, Lignes_Par_Lot))]),
      normaliseur_(std::make_unique<Normaliseur>(lignes_, par_ligne_, std::move(lire))),
      // Every lot may wait: the thread runs ahead while linking receives none.
      passage_(std::make_unique<Passage<Lot>>(
          "dates", static_cast<std::size_t>(std::max<std::int64_t>(Nb_Lots(lignes_, Lignes_Par_Lot), 1)),
          [n = normaliseur_.get()](Lot& lot) { return n->Remplit(lot); })) {}

Dates_En_Avance::~Dates_En_Avance() { normaliseur_->Arrete(); }

void Dates_En_Avance::Recoit(std::int64_t lot) const {
  const std::lock_guard verrou(reception_);
  for (std::int64_t n = recus_.load(std::memory_order_relaxed); n <= lot; ++n) {
    const Lot* recu = passage_->Suivant();  // the normalising's failure, after the lots before it
    if (recu == nullptr) throw std::out_of_range("date d'une ligne hors de la table");
    lots_[static_cast<std::size_t>(n)] = *recu;
    recus_.store(n + 1, std::memory_order_release);
  }
}

Date_Rangee Dates_En_Avance::Date(std::int32_t ligne, int k) const {
  const std::int64_t lot = (ligne - 1) / Lignes_Par_Lot;
  if (recus_.load(std::memory_order_acquire) <= lot) Recoit(lot);
  const Lot& l = lots_[static_cast<std::size_t>(lot)];
  const auto i = static_cast<std::size_t>((ligne - 1) % Lignes_Par_Lot * par_ligne_ + k);
  return Date_Rangee(l.octets + l.debuts[i]);
}

}  // namespace arbrelio
