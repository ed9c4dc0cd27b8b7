#include "cli/PlateformeConsole.h"

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Interruption.h"
#include "core/Texte.h"
#include "mapping/Affectation_Auto.h"

namespace arbrelio {

void Ecrit_Console(std::FILE* f, std::string_view texte) { std::fwrite(texte.data(), 1, texte.size(), f); }

Reponse PlateformeConsole::Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) {
  if (options_.progression && !action_.empty()) std::fputc('\n', erreurs_);
  affiche_ = -1;
  switch (icone) {
    case Icone::Erreur: std::fputs("Erreur : ", erreurs_); break;
    case Icone::Avertissement: std::fputs("Attention : ", erreurs_); break;
    default: break;
  }
  if (!titre.empty()) {
    Ecrit_Console(erreurs_, titre);
    std::fputs(" : ", erreurs_);
  }
  Ecrit_Console(erreurs_, texte);
  std::fputc('\n', erreurs_);
  std::fflush(erreurs_);
  // The only yes/no question of an import offers to open the trace; a
  // console has no viewer to open it in.
  return boutons == Boutons::Oui_Non ? Reponse::Non : Reponse::Ok;
}

std::string PlateformeConsole::Saisie(std::string_view invite, std::string_view titre, std::string_view) {
  if (!options_.demander) return "0";
  if (options_.progression && !action_.empty()) std::fputc('\n', erreurs_);
  affiche_ = -1;
  Ecrit_Console(sortie_, titre);
  std::fputc('\n', sortie_);
  Ecrit_Console(sortie_, invite);
  std::fputs("\nVotre choix : ", sortie_);
  std::fflush(sortie_);
  std::string ligne;
  int c = 0;
  while ((c = std::fgetc(entree_)) != EOF && c != '\n') ligne += static_cast<char>(c);
  // A signal ends the wait for an answer: it stops the import, it is no answer.
  Verifie_Interruption();
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  // End of input is an empty answer, which cancels the import.
  return Utf8_Valide(ligne);
}

void PlateformeConsole::Evenements() { Verifie_Interruption(); }

void PlateformeConsole::Sablier_Action(std::string_view action) {
  if (options_.progression && !action_.empty()) std::fputc('\n', erreurs_);
  action_ = action;
  affiche_ = -1;
  Affiche_Progression(false);
}

void PlateformeConsole::Sablier_Barre(std::int32_t, std::int32_t maximum, std::int32_t valeur) {
  maximum_ = maximum;
  valeur_ = valeur;
  affiche_ = -1;
  Affiche_Progression(false);
}

void PlateformeConsole::Sablier_Avance() {
  if (valeur_ < maximum_) ++valeur_;
  Affiche_Progression(false);
}

void PlateformeConsole::Sablier_Ferme() {
  if (options_.progression && !action_.empty()) std::fputc('\n', erreurs_);
  action_.clear();
  affiche_ = -1;
}

void PlateformeConsole::Affiche_Progression(bool) {
  if (!options_.progression || action_.empty()) return;
  const std::int32_t pourcent = maximum_ > 0 ? static_cast<std::int32_t>(100LL * valeur_ / maximum_) : 0;
  if (pourcent == affiche_) return;
  affiche_ = pourcent;
  std::fprintf(erreurs_, "\r%s %3d %%", action_.c_str(), pourcent);
  std::fflush(erreurs_);
}

void PlateformeConsole::Choix_Source(Etat& etat) { etat.Chemin_Source = options_.source; }

void PlateformeConsole::Correspondance_Champs(Etat& etat) {
  Affectation_Sans_Dialogue(etat, *this, options_.synchroniser);
}

}  // namespace arbrelio
