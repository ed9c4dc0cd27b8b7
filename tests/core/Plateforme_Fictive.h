#pragma once

// A scripted platform for tests: records every message, question and
// progress call, answers from lists, and fails the test on a question it was
// not given an answer for. It can raise the cancel at the Nth event turn.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Etat.h"
#include "core/Plateforme.h"
#include "core/Texte.h"

namespace arbrelio::test {

struct Message_Vu {
  std::string texte;  // Windows-1252
  Icone icone;
  Boutons boutons;
  std::string titre;
};

class Plateforme_Fictive : public Plateforme {
 public:
  explicit Plateforme_Fictive(Etat* etat = nullptr) : etat_(etat) {}

  // Script.
  std::deque<std::string> saisies;          // answers to input boxes
  std::deque<Reponse> reponses;             // answers to Yes/No boxes
  long abandon_au_tour = -1;                // raise Abandon_Demande at this Evenements() call (1-based)
  std::function<void(Etat&)> choix_source;  // chooser; default: leaves Chemin_Source as is
  std::function<void(Etat&)> correspondance;
  std::optional<std::filesystem::path> programme_associe;
  std::int64_t pid = 4242;
  Horodatage maintenant{2025, 3, 5, 14, 7, 9};

  // Record.
  std::vector<Message_Vu> messages;
  std::vector<std::string> invites;  // prompts shown
  std::vector<std::string> titres_saisie;
  std::vector<std::string> journal;  // progress and window calls, in order
  long tours = 0;
  bool sablier_ouvert = false;
  std::int32_t barre_min = 0, barre_max = 0, barre_valeur = 0;
  std::string action, titre_sablier;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> lances;

  Reponse Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) override {
    messages.push_back({std::string(texte), icone, boutons, std::string(titre)});
    if (boutons == Boutons::Ok) return Reponse::Ok;
    if (reponses.empty()) {
      ADD_FAILURE() << "question inattendue : " << std::string(texte);
      return Reponse::Non;
    }
    const Reponse r = reponses.front();
    reponses.pop_front();
    return r;
  }
  std::string Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) override {
    invites.emplace_back(invite);
    titres_saisie.emplace_back(titre);
    defaut_saisie = std::string(defaut);
    if (saisies.empty()) {
      ADD_FAILURE() << "saisie inattendue : " << std::string(invite);
      return {};
    }
    std::string r = saisies.front();
    saisies.pop_front();
    return r;
  }
  std::string defaut_saisie;
  // Saisie answers as a policy would, unasked (the answers still come from saisies).
  bool sans_question = false;
  bool Saisie_Sans_Question() const override { return sans_question; }

  void Sablier_Affiche() override {
    sablier_ouvert = true;
    journal.push_back("affiche");
  }
  void Sablier_Ferme() override {
    sablier_ouvert = false;
    journal.push_back("ferme");
  }
  void Sablier_Titre(std::string_view t) override { titre_sablier = t; }
  void Sablier_Action(std::string_view a) override {
    action = a;
    journal.push_back("action " + std::string(a));
  }
  void Sablier_Barre(std::int32_t mn, std::int32_t mx, std::int32_t v) override {
    barre_min = mn;
    barre_max = mx;
    barre_valeur = v;
    journal.push_back("barre " + std::to_string(mn) + " " + std::to_string(mx) + " " + std::to_string(v));
  }
  void Sablier_Avance() override {
    if (barre_valeur < barre_max) ++barre_valeur;
  }
  void Sablier_Rafraichit() override { journal.push_back("rafraichit"); }
  void Evenements() override {
    ++tours;
    if (tours == abandon_au_tour && etat_ != nullptr) etat_->Abandon_Demande = true;
  }

  void Choix_Source(Etat& e) override {
    journal.push_back("choix source");
    if (choix_source) choix_source(e);
  }
  void Correspondance_Champs(Etat& e) override {
    journal.push_back("correspondance");
    if (correspondance) correspondance(e);
  }
  void Bouton_Annuler(bool visible) override {
    annuler_visible = visible;
    journal.push_back(visible ? "annuler visible" : "annuler cache");
  }
  void Navigateur_Visible(bool visible) override {
    navigateur_visible = visible;
    journal.push_back(visible ? "navigateur visible" : "navigateur cache");
  }
  void Panneau(std::string_view cle, std::string_view texte) override {
    panneaux[std::string(cle)] = std::string(texte);
  }
  void Remplit_Navigateur(Etat&, std::string_view lettre) override {
    journal.push_back("navigateur " + std::string(lettre));
  }
  std::optional<std::filesystem::path> Programme_Associe(const std::filesystem::path&) override {
    return programme_associe;
  }
  std::int64_t Lance_Programme(const std::filesystem::path& p, const std::filesystem::path& a) override {
    lances.emplace_back(p, a);
    return pid;
  }
  Horodatage Maintenant() override { return maintenant; }

  bool annuler_visible = false;
  bool navigateur_visible = false;
  std::map<std::string, std::string> panneaux;

  // Texts of the messages shown, in UTF-8 for readable failures.
  std::vector<std::string> textes() const {
    std::vector<std::string> r;
    for (const auto& m : messages) r.push_back(std::string(m.texte));
    return r;
  }

 private:
  Etat* etat_;
};

}  // namespace arbrelio::test
