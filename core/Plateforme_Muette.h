#pragma once

// A platform that shows nothing and never blocks: yes/no questions answer
// Non, input boxes "0" (no parent chosen), every window call is ignored and
// the clock stands still. For benchmarks, fuzzing and tests that need a
// platform without caring what it shows; override what matters.

#include "core/Plateforme.h"

namespace arbrelio {

class Plateforme_Muette : public Plateforme {
 public:
  Horodatage horloge{2025, 3, 5, 14, 7, 9};

  Reponse Message(std::string_view, Icone, Boutons boutons, std::string_view) override {
    return boutons == Boutons::Ok ? Reponse::Ok : Reponse::Non;
  }
  std::string Saisie(std::string_view, std::string_view, std::string_view) override { return "0"; }
  bool Saisie_Sans_Question() const override { return true; }
  void Sablier_Affiche() override {}
  void Sablier_Ferme() override {}
  void Sablier_Titre(std::string_view) override {}
  void Sablier_Action(std::string_view) override {}
  void Sablier_Barre(std::int32_t, std::int32_t, std::int32_t) override {}
  void Sablier_Avance() override {}
  void Sablier_Rafraichit() override {}
  void Evenements() override {}
  void Choix_Source(Etat&) override {}
  void Correspondance_Champs(Etat&) override {}
  void Bouton_Annuler(bool) override {}
  void Navigateur_Visible(bool) override {}
  void Panneau(std::string_view, std::string_view) override {}
  void Remplit_Navigateur(Etat&, std::string_view) override {}
  std::optional<std::filesystem::path> Programme_Associe(const std::filesystem::path&) override { return {}; }
  std::int64_t Lance_Programme(const std::filesystem::path&, const std::filesystem::path&) override { return 0; }
  Horodatage Maintenant() override { return horloge; }
};

}  // namespace arbrelio
