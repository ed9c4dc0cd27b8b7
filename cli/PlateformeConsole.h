#pragma once

// The platform of the headless converter: messages on standard error,
// parent questions on the terminal or answered by a policy, progress on
// standard error when it is a terminal.

#include <cstdio>
#include <string>

#include "core/Plateforme_Muette.h"

namespace arbrelio {

// Every text the converter prints goes out through here, as it is held:
// UTF-8.
void Ecrit_Console(std::FILE* f, std::string_view texte);

struct Options_Console {
  std::filesystem::path source;
  bool synchroniser = false;
  bool demander = false;  // ask parent questions on stdin/stdout; else answer "0"
  bool progression = false;
  std::optional<Horodatage> horodatage;
};

// Window calls with no console meaning are left to the silent platform.
class PlateformeConsole : public Plateforme_Muette {
 public:
  PlateformeConsole(Options_Console options, std::FILE* entree = stdin, std::FILE* sortie = stdout,
                    std::FILE* erreurs = stderr)
      : options_(std::move(options)), entree_(entree), sortie_(sortie), erreurs_(erreurs) {}

  Reponse Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) override;
  std::string Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) override;
  bool Saisie_Sans_Question() const override { return !options_.demander; }
  // Where a Ctrl-C, SIGTERM or SIGHUP stops the import (Interruption).
  void Evenements() override;
  void Sablier_Ferme() override;
  void Sablier_Action(std::string_view action) override;
  void Sablier_Barre(std::int32_t minimum, std::int32_t maximum, std::int32_t valeur) override;
  void Sablier_Avance() override;
  void Choix_Source(Etat& etat) override;
  void Correspondance_Champs(Etat& etat) override;
  Horodatage Maintenant() override { return options_.horodatage ? *options_.horodatage : Horodatage::Maintenant(); }

 private:
  void Affiche_Progression(bool finale);
  Options_Console options_;
  std::FILE* entree_;
  std::FILE* sortie_;
  std::FILE* erreurs_;
  std::string action_;
  std::int32_t maximum_ = 0, valeur_ = 0, affiche_ = -1;
};

}  // namespace arbrelio
