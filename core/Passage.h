#pragma once

// Lots carried in order from a helper thread to the thread that receives
// them: the one hand-over between two threads of the import.
//
// - Bounded: the helper fills at most `places` lots ahead of the receiver,
//   each lot's buffers reused once the receiver hands it back.
// - A failure (an exception of the helper's work) is thrown to the receiver
//   after the lots sent before it, where a work done in line would have met it.
// - The helper is stopped and joined by Arrete() and on destruction: once
//   they return, nothing of the work runs any more.
// - A helper that cannot start (std::system_error from std::thread) is no
//   failure: its work runs on the receiving thread, when the receiver asks
//   for a lot. A work given as steps (Remplit) runs one lot at a time, and
//   stays bounded; a work that sends as it goes (Travail) runs to its end at
//   the first lot asked for, every lot held, since nothing receives meanwhile.
//
// What a helper runs is handed only what it needs, never the platform seam
// (core/Plateforme.h): that belongs to the thread of the import.
//
// With an Acheve step, a lot is filled (the part only the helper can do,
// such as reading a file in order), then finished by whichever thread is
// free: the helper once it has filled as far ahead as it may, the newest
// first, and the receiver when the lot it wants is not finished yet, so
// neither waits on the other while the other works.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/Interruption.h"

namespace arbrelio {

// Tests: every helper refused, as when the system can start no thread.
inline std::atomic<bool> Fils_Refuses{false};

// A helper thread named `nom`, its signals left to the thread that watches
// them; std::system_error when it cannot start.
template <class Fonction>
std::thread Lance_Fil(const char* nom, Fonction&& fonction) {
  if (Fils_Refuses.load(std::memory_order_relaxed))
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread([nom, f = std::forward<Fonction>(fonction)]() mutable {
    Fil_Auxiliaire(nom);
    f();
  });
}

template <class Lot>
class Passage {
 public:
  // On the helper: fills `lot` (a fresh one, or one handed back, to reuse)
  // with what comes next; false at the end, the lot then not sent.
  using Remplit = std::function<bool(Lot& lot)>;
  // On either thread: finishes a filled lot.
  using Acheve = std::function<void(Lot& lot)>;

  // The helper's side of a work that sends as it goes.
  class Envoi {
   public:
    // Hands `lot` over and gives in its place one to reuse, waiting while
    // `places` lots wait; once the receiver is gone, drops it and returns false.
    bool Envoie(Lot& lot) { return passage_.Envoie(lot); }
    // The receiver is gone: the rest of the work is useless.
    bool arrete() {
      std::lock_guard verrou(passage_.mutex_);
      return passage_.arret_;
    }

   private:
    friend class Passage;
    explicit Envoi(Passage& passage) : passage_(passage) {}
    Passage& passage_;
  };
  using Travail = std::function<void(Envoi& envoi)>;

  // `nom`: the helper's name in top and perf (15 characters at most).
  Passage(const char* nom, std::size_t places, Remplit remplit, Acheve acheve = {})
      : places_(places < 1 ? 1 : places), remplit_(std::move(remplit)), acheve_(std::move(acheve)) {
    Demarre(nom);
  }
  Passage(const char* nom, std::size_t places, Travail travail)
      : places_(places < 1 ? 1 : places), travail_(std::move(travail)) {
    Demarre(nom);
  }
  ~Passage() { Arrete(); }
  Passage(const Passage&) = delete;
  Passage& operator=(const Passage&) = delete;

  // The next lot, in order, valid until the next call; the one before is
  // handed back. Null at the end; the helper's failure is thrown here once
  // the lots before it are received.
  Lot* Suivant() {
    std::unique_lock verrou(mutex_);
    if (en_main_) {
      en_main_ = false;
      Place_De(recus_).etat = Etat_Lot::Libre;
      ++recus_;
      libre_.notify_all();
    }
    for (;;) {
      if (produits_ > recus_) {
        Place& place = Place_De(recus_);
        if (place.etat == Etat_Lot::Rempli) {
          // Finished here rather than waited for.
          place.etat = Etat_Lot::En_Cours;
          verrou.unlock();
          Acheve_Place(place);
          verrou.lock();
          place.etat = Etat_Lot::Pret;
        }
        if (place.etat == Etat_Lot::Pret) {
          en_main_ = true;
          if (place.erreur) std::rethrow_exception(std::exchange(place.erreur, nullptr));
          return &place.lot;
        }
      } else if (fini_) {
        if (erreur_) std::rethrow_exception(erreur_);
        return nullptr;
      } else if (sur_place_) {
        verrou.unlock();
        if (remplit_) Un_Lot();
        else Envoi_Depuis_Fil();
        verrou.lock();
        continue;
      }
      plein_.wait(verrou);
    }
  }

  // Stops the helper and waits for it.
  void Arrete() {
    {
      std::lock_guard verrou(mutex_);
      arret_ = true;
    }
    libre_.notify_all();
    if (fil_.joinable()) fil_.join();
  }

  // Whether the work runs on the receiving thread (no helper could start).
  bool sur_place() const { return sur_place_; }

 private:
  enum class Etat_Lot { Libre, Rempli, En_Cours, Pret };
  struct Place {
    Lot lot{};
    Etat_Lot etat = Etat_Lot::Libre;
    std::exception_ptr erreur;  // of its Acheve
  };

  void Demarre(const char* nom) {
    places_lots_.resize(places_);
    try {
      fil_ = Lance_Fil(nom, [this] {
        if (remplit_) Travaille();
        else Envoi_Depuis_Fil();
      });
    } catch (const std::system_error&) {
      sur_place_ = true;
    }
  }

  // Under the lock. A work run on the receiving thread holds every lot.
  Place& Place_De(std::uint64_t rang) {
    if (sur_place_ && !remplit_) {
      while (places_lots_.size() <= rang) places_lots_.emplace_back();
      return places_lots_[rang];
    }
    return places_lots_[rang % places_];
  }

  // A lot filled and waiting to be finished, the newest first, since the
  // receiver finishes the oldest itself when it gets there first. Under the lock.
  Place* A_Achever() {
    for (std::uint64_t r = produits_; r > recus_; --r)
      if (Place_De(r - 1).etat == Etat_Lot::Rempli) return &Place_De(r - 1);
    return nullptr;
  }

  void Acheve_Place(Place& place) {
    try {
      acheve_(place.lot);
    } catch (...) {
      place.erreur = std::current_exception();
    }
  }

  // One lot filled (and finished when there is no helper), or the end.
  // Returns false at the end. Without the lock.
  bool Un_Lot() {
    Place* place = nullptr;
    {
      std::lock_guard verrou(mutex_);
      place = &Place_De(produits_);
    }
    bool envoye = false;
    std::exception_ptr erreur;
    try {
      envoye = remplit_(place->lot);
    } catch (...) {
      erreur = std::current_exception();
    }
    if (envoye && acheve_ && sur_place_) Acheve_Place(*place);
    {
      std::lock_guard verrou(mutex_);
      if (envoye) {
        place->etat = acheve_ && !sur_place_ ? Etat_Lot::Rempli : Etat_Lot::Pret;
        ++produits_;
      } else {
        fini_ = true;
        erreur_ = erreur;
      }
    }
    plein_.notify_all();
    return envoye;
  }

  void Travaille() {
    for (;;) {
      Place* a_achever = nullptr;
      {
        std::unique_lock verrou(mutex_);
        // Filling comes first: it is the part only this thread can do.
        libre_.wait(verrou, [&] {
          return arret_ || (!fini_ && produits_ - recus_ < places_) || (acheve_ && A_Achever() != nullptr) || fini_;
        });
        if (arret_) return;
        if (fini_ || produits_ - recus_ >= places_) {
          if (!acheve_ || (a_achever = A_Achever()) == nullptr) {
            if (fini_) return;  // all sent, and nothing left to finish
            continue;
          }
          a_achever->etat = Etat_Lot::En_Cours;
        }
      }
      if (a_achever != nullptr) {
        Acheve_Place(*a_achever);
        {
          std::lock_guard verrou(mutex_);
          a_achever->etat = Etat_Lot::Pret;
        }
        plein_.notify_all();
        continue;
      }
      Un_Lot();
    }
  }

  bool Envoie(Lot& lot) {
    std::unique_lock verrou(mutex_);
    libre_.wait(verrou, [&] { return arret_ || produits_ - recus_ < places_ || sur_place_; });
    if (arret_) return false;
    Place& place = Place_De(produits_);
    std::swap(place.lot, lot);
    place.etat = Etat_Lot::Pret;
    ++produits_;
    verrou.unlock();
    plein_.notify_all();
    return true;
  }

  void Termine(std::exception_ptr erreur) {
    {
      std::lock_guard verrou(mutex_);
      fini_ = true;
      erreur_ = std::move(erreur);
    }
    plein_.notify_all();
  }

  void Envoi_Depuis_Fil() {
    Envoi envoi(*this);
    try {
      travail_(envoi);
      Termine(nullptr);
    } catch (...) {
      Termine(std::current_exception());
    }
  }

  const std::size_t places_;
  const Remplit remplit_;
  const Acheve acheve_;
  const Travail travail_;
  std::deque<Place> places_lots_;  // a deque: a place never moves
  std::mutex mutex_;
  std::condition_variable libre_, plein_;
  std::uint64_t produits_ = 0, recus_ = 0;  // lots sent, lots handed back
  bool en_main_ = false;                    // the receiver holds lot recus_
  bool fini_ = false;                       // nothing more is sent
  std::exception_ptr erreur_;               // after the last lot sent
  bool arret_ = false;
  bool sur_place_ = false;
  std::thread fil_;  // started once the rest is built
};

}  // namespace arbrelio
