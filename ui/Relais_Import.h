#pragma once

// The platform an import's thread sees in the windowed program. Every call
// that draws or asks is carried to the window thread and run there by
// PlateformeQt, in the order made; the import's thread waits for those that
// answer (boxes, the chooser, the mapping dialog, the browser, the hidden
// browser before the tables go) and not for the others. The progress bar's
// value stays here and is shown at most once a frame. A click on Annuler or
// on the close box is only noted: the import's thread asks the question at
// its next record, and waits there for the answer.
//
// The calls cross under a std::mutex, and the window thread is woken
// through an eventfd that it reads before serving them. No Qt event carries
// them: Qt is not instrumented, and ThreadSanitizer would not see the order
// of a functor posted here and freed there.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "core/Plateforme.h"

class QSocketNotifier;

namespace arbrelio {

class PlateformeQt;

class Relais_Import : public Plateforme {
 public:
  enum class Demande { Aucune, Annuler, Fermer };
  // Asked on the window thread when the import's thread meets a click:
  // true when the user abandons.
  using Question = std::function<bool(Demande)>;

  // Built and destroyed on the window thread. Throws std::system_error
  // when no descriptor is left for the wake-up.
  Relais_Import(PlateformeQt& fenetre, Etat& etat, Question question);
  ~Relais_Import() override;
  Relais_Import(const Relais_Import&) = delete;
  Relais_Import& operator=(const Relais_Import&) = delete;

  // ---- The window thread ----
  // A click on Annuler (or the close box) during the import.
  void Demande_Abandon(Demande demande);
  // The calls carried so far, run here in order.
  void Sert();
  // The bar's last value, when it changed (at most once a frame).
  void Montre_Progression();
  // The window goes: from now on nothing is carried, every question gets
  // its silent answer and the import stops at its next record. Sert() then
  // empties what was already carried.
  void Arrete();
  // What the import asked and nobody answered before its end.
  Demande Demande_En_Suspens() const { return demande_.load(); }

  // ---- The import's thread ----
  Reponse Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) override;
  std::string Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) override;
  bool Saisie_Sans_Question() const override { return sans_question_; }
  void Sablier_Affiche() override;
  void Sablier_Ferme() override;
  void Sablier_Titre(std::string_view titre) override;
  void Sablier_Action(std::string_view action) override;
  void Sablier_Barre(std::int32_t minimum, std::int32_t maximum, std::int32_t valeur) override;
  void Sablier_Avance() override;
  void Sablier_Rafraichit() override;
  void Evenements() override;
  void Choix_Source(Etat& etat) override;
  void Correspondance_Champs(Etat& etat) override;
  void Bouton_Annuler(bool visible) override;
  void Navigateur_Visible(bool visible) override;
  void Panneau(std::string_view cle, std::string_view texte) override;
  void Remplit_Navigateur(Etat& etat, std::string_view lettre) override;
  void Pointeur_Normal() override;
  std::optional<std::filesystem::path> Programme_Associe(const std::filesystem::path& fichier) override;
  std::int64_t Lance_Programme(const std::filesystem::path& programme, const std::filesystem::path& argument) override;
  Horodatage Maintenant() override;

 private:
  struct Appel {
    std::function<void()> travail;  // run on the window thread
    bool* fait = nullptr;           // set once run, for a call that waits
    std::exception_ptr* erreur = nullptr;
  };
  void Poste(Appel appel);
  // Runs `travail` on the window thread and waits for it; a failure there
  // is raised here. After Arrete(), `silence` gives the answer instead.
  template <class Travail, class Silence>
  auto Attend(Travail travail, Silence silence) -> decltype(travail());
  // A bar change: shown only by the window's call of this step.
  void Nouvelle_Etape(std::int32_t valeur);

  PlateformeQt& fenetre_;
  Etat& etat_;
  Question question_;

  std::mutex mutex_;
  std::condition_variable fini_;
  std::deque<Appel> file_;
  bool reveil_ = false;                    // a call of Sert() is on its way
  int eveil_ = -1;                         // eventfd: written by Poste when reveil_ was false
  std::unique_ptr<QSocketNotifier> guet_;  // window thread: reads eveil_, then Sert()
  std::atomic<bool> arrete_{false};
  std::atomic<Demande> demande_{Demande::Aucune};

  // The bar, as the import's thread keeps it; published as step << 32 |
  // value, read by the window thread for the step it has shown.
  std::int32_t minimum_ = 0, maximum_ = 0, valeur_ = 0;
  std::uint32_t etape_ = 0;
  std::atomic<std::uint64_t> publie_{0};
  std::uint32_t etape_montree_ = 0;  // window thread
  bool sans_question_ = false;
};

}  // namespace arbrelio
