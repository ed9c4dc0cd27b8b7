/*
 * Carries an import thread's calls to the platform over to the thread that built the relay, and
 * that thread's abandon requests back. Each call becomes an Appel queued in `file_` under
 * `mutex_`. The first one queued since the last drain writes to an eventfd, and the socket
 * notifier's slot then runs `Sert`, which empties the queue. `Attend` blocks the import thread on
 * `fini_` until its call has run, then hands back the result or rethrows. Progress ticks skip the
 * queue: they are packed into the atomic `publie_`, and the window reads it before each call it
 * serves.
 */
#include "ui/Relais_Import.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "core/Etat.h"
#include "core/Interruption.h"
#include "core/Navigation.h"
#include "ui/Navigateur.h"
#include "ui/PlateformeQt.h"

namespace arbrelio {

Relais_Import::Relais_Import(PlateformeQt& fenetre, Etat& etat, Question question)
    : fenetre_(fenetre), etat_(etat), question_(std::move(question)) {
  // Non-blocking, so a read with the counter already at zero returns EAGAIN instead of stalling
  // the window thread.
  eveil_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (eveil_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  guet_ = std::make_unique<QSocketNotifier>(eveil_, QSocketNotifier::Read);
  QObject::connect(guet_.get(), &QSocketNotifier::activated, guet_.get(), [this] {
    // Read first: a wake-up written while Sert() runs is then seen again.
    std::uint64_t n = 0;
    // Without EFD_SEMAPHORE, one read brings the counter back to zero, however many writes came
    // before it.
    while (::read(eveil_, &n, sizeof n) < 0 && errno == EINTR) {
    }
    Sert();
  });
}

Relais_Import::~Relais_Import() {
  // The notifier goes first, so it never watches a descriptor that is already closed.
  guet_.reset();
  ::close(eveil_);
}

// ---- The window thread ------------------------------------------------------

void Relais_Import::Demande_Abandon(Demande demande) {
  // A close asked after Annuler takes its place: both ask the same
  // question, and a close also ends the program.
  Demande attendue = Demande::Aucune;
  // The swap succeeds only when nothing is pending. A second Annuler is then dropped, and a Fermer
  // replaces a pending Annuler.
  if (!demande_.compare_exchange_strong(attendue, demande) && demande == Demande::Fermer)
    demande_.store(Demande::Fermer);
}

void Relais_Import::Sert() {
  for (;;) {
    Appel appel;
    {
      std::lock_guard verrou(mutex_);
      // `reveil_` is cleared under the same lock that `Poste` tests, so a call queued after this
      // check writes a fresh wake-up.
      if (file_.empty()) {
        reveil_ = false;
        return;
      }
      appel = std::move(file_.front());
      file_.pop_front();
    }
    // Whatever shows next shows over a bar that is up to date.
    Montre_Progression();
    try {
      appel.travail();
    } catch (...) {
      // The exception reaches the import thread only for calls posted through `Attend`. Plain
      // posts carry no `erreur`, and theirs is lost.
      if (appel.erreur != nullptr) *appel.erreur = std::current_exception();
    }
    if (appel.fait != nullptr) {
      std::lock_guard verrou(mutex_);
      *appel.fait = true;
      fini_.notify_all();
    }
  }
}

void Relais_Import::Montre_Progression() {
  const std::uint64_t publie = publie_.load(std::memory_order_acquire);
  // A value of a bar the window has not been given yet waits for it.
  if (static_cast<std::uint32_t>(publie >> 32) != etape_montree_) return;
  fenetre_.Sablier_Valeur(static_cast<std::int32_t>(static_cast<std::uint32_t>(publie)));
}

void Relais_Import::Arrete() {
  // After this, each pending `Attend` task sees `arrete_` and runs its silence instead, so a
  // blocked import thread is released without showing a box.
  arrete_.store(true);
  Sert();
}

// ---- The import's thread ----------------------------------------------------

void Relais_Import::Poste(Appel appel) {
  {
    std::lock_guard verrou(mutex_);
    file_.push_back(std::move(appel));
    // A wake-up is already written and not yet served, so this call will be drained with it.
    if (reveil_) return;
    reveil_ = true;
  }
  // Cannot fail: the counter stays far below its limit.
  const std::uint64_t un = 1;
  while (::write(eveil_, &un, sizeof un) < 0 && errno == EINTR) {
  }
}

template <class Travail, class Silence>
auto Relais_Import::Attend(Travail travail, Silence silence) -> decltype(travail()) {
  if (arrete_.load()) return silence();
  std::optional<decltype(travail())> resultat;
  bool fait = false;
  std::exception_ptr erreur;
  Poste({[&] {
           if (arrete_.load()) resultat.emplace(silence());
           else resultat.emplace(travail());
         },
         &fait, &erreur});
  {
    std::unique_lock verrou(mutex_);
    fini_.wait(verrou, [&] { return fait; });
  }
  if (erreur) std::rethrow_exception(erreur);
  return std::move(*resultat);
}

void Relais_Import::Nouvelle_Etape(std::int32_t valeur) {
  // Each new bar gets a new step, so ticks counted for an older bar never reach the new one.
  ++etape_;
  publie_.store(std::uint64_t{etape_} << 32 | static_cast<std::uint32_t>(valeur), std::memory_order_release);
}

Reponse Relais_Import::Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) {
  return Attend([&] { return fenetre_.Message(texte, icone, boutons, titre); },
                [&] { return boutons == Boutons::Ok ? Reponse::Ok : Reponse::Non; });
}

std::string Relais_Import::Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) {
  return Attend(
      [&] {
        std::string reponse = fenetre_.Saisie(invite, titre, defaut);
        sans_question_ = fenetre_.Saisie_Sans_Question();
        return reponse;
      },
      [&] {
        sans_question_ = true;
        return std::string("0");
      });
}

void Relais_Import::Sablier_Affiche() {
  // With `maximum_` at 0, `Sablier_Avance` counts nothing until the next `Sablier_Barre`.
  minimum_ = maximum_ = valeur_ = 0;
  Nouvelle_Etape(0);
  Poste({[this, e = etape_] {
    etape_montree_ = e;
    fenetre_.Sablier_Affiche();
  }});
}

void Relais_Import::Sablier_Ferme() {
  minimum_ = maximum_ = valeur_ = 0;
  Nouvelle_Etape(0);
  Poste({[this, e = etape_] {
    etape_montree_ = e;
    fenetre_.Sablier_Ferme();
  }});
}

void Relais_Import::Sablier_Titre(std::string_view titre) {
  Poste({[this, t = std::string(titre)] { fenetre_.Sablier_Titre(t); }});
}

void Relais_Import::Sablier_Action(std::string_view action) {
  Poste({[this, a = std::string(action)] { fenetre_.Sablier_Action(a); }});
}

void Relais_Import::Sablier_Barre(std::int32_t minimum, std::int32_t maximum, std::int32_t valeur) {
  minimum_ = minimum;
  maximum_ = maximum;
  valeur_ = valeur;
  Nouvelle_Etape(valeur);
  Poste({[this, e = etape_, minimum, maximum, valeur] {
    etape_montree_ = e;
    fenetre_.Sablier_Barre(minimum, maximum, valeur);
  }});
}

void Relais_Import::Sablier_Avance() {
  // Only the atomic changes here, with no post: the window shows the value before the next call it
  // serves. Example: with maximum 100 and value 100, nothing changes.
  if (valeur_ >= maximum_) return;
  ++valeur_;
  publie_.store(std::uint64_t{etape_} << 32 | static_cast<std::uint32_t>(valeur_), std::memory_order_relaxed);
}

void Relais_Import::Sablier_Rafraichit() {
  Poste({[this] { fenetre_.Sablier_Rafraichit(); }});
}

void Relais_Import::Evenements() {
  Verifie_Interruption();
  // Once the relay has been stopped, every turn keeps the import abandoning.
  if (arrete_.load(std::memory_order_relaxed)) {
    etat_.Abandon_Demande = true;
    return;
  }
  // A relaxed read skips the exchange on the common path, where nothing is asked.
  if (demande_.load(std::memory_order_relaxed) == Demande::Aucune) return;
  const Demande demande = demande_.exchange(Demande::Aucune);
  // When the window is stopped, the silence answers true and the import is abandoned.
  if (Attend([&] { return question_(demande); }, [] { return true; })) etat_.Abandon_Demande = true;
}

void Relais_Import::Choix_Source(Etat& etat) {
  Attend(
      [&] {
        fenetre_.Choix_Source(etat);
        return true;
      },
      [] { return false; });
}

void Relais_Import::Correspondance_Champs(Etat& etat) {
  Attend(
      [&] {
        fenetre_.Correspondance_Champs(etat);
        return true;
      },
      [] { return false; });
}

void Relais_Import::Bouton_Annuler(bool visible) {
  Poste({[this, visible] { fenetre_.Bouton_Annuler(visible); }});
}

void Relais_Import::Navigateur_Visible(bool visible) {
  // Hidden, it reads the tables no more: they may then be released.
  Attend(
      [&] {
        fenetre_.Navigateur_Visible(visible);
        return true;
      },
      [] { return false; });
}

void Relais_Import::Panneau(std::string_view cle, std::string_view texte) {
  Poste({[this, c = std::string(cle), t = std::string(texte)] { fenetre_.Panneau(c, t); }});
}

void Relais_Import::Remplit_Navigateur(Etat& etat, std::string_view lettre) {
  if (arrete_.load()) return;
  // Indexing a million surnames takes a good part of a second, and sorting
  // a letter's thousands of them tens of milliseconds: done here, and the
  // window only lists.
  Index_Navigation index;
  // The index is built here on the import thread, before the wait, so the window thread only swaps
  // it in.
  index.Construit(etat);
  std::vector<int> ordre = Navigateur::Ordre_Alphabetique(index.Patronymes(Bouton_Lettre(lettre)));
  // The previous import's index comes back, to be freed here.
  Index_Navigation ancien;
  Attend(
      [&] {
        // `ancien` is destroyed when this function returns, on the import thread.
        ancien = fenetre_.Remplit_Navigateur(std::move(index), lettre, std::move(ordre));
        return true;
      },
      [] { return false; });
}

void Relais_Import::Pointeur_Normal() {
  Poste({[this] { fenetre_.Pointeur_Normal(); }});
}

// Neither draws: asked of the desktop from here.
std::optional<std::filesystem::path> Relais_Import::Programme_Associe(const std::filesystem::path& fichier) {
  // Called directly on the calling thread, not through the queue.
  return fenetre_.Programme_Associe(fichier);
}

std::int64_t Relais_Import::Lance_Programme(const std::filesystem::path& programme,
                                            const std::filesystem::path& argument) {
  return fenetre_.Lance_Programme(programme, argument);
}

Horodatage Relais_Import::Maintenant() { return Horodatage::Maintenant(); }

}  // namespace arbrelio
