#include "mapping/Modele_Champs.h"

#include <algorithm>
#include <utility>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Lecture.h"
#include "core/Plateforme.h"
#include "core/Source.h"
#include "core/Texte.h"
#include "mapping/Liens.h"

namespace arbrelio {

namespace {

std::string Guillemets(std::string_view texte) { return "« " + std::string(texte) + " »"; }

// The title line of a source split by the wrong separator gives one field
// holding the other separator; a genuine one-column source holds neither.
bool Separateur_Suspect(const Etat& etat, std::int32_t nb_titres, std::string_view titres) {
  const char autre = etat.Separateur == '\t' ? ';' : '\t';
  return nb_titres == 1 && titres.find(autre) != std::string_view::npos;
}

}  // namespace

bool Modele_Champs::Charge(Etat& etat, Plateforme& plateforme) {
  capture_ = false;
  champ_glisse_.clear();
  rang_glisse_ = origine_glisse_ = ligne_origine_ = 0;
  Remplit_Destination();
  if (!Remplit_Source(etat, plateforme)) return false;
  Restaure_Liens(etat, plateforme);
  return true;
}

void Modele_Champs::Remplit_Destination() {
  destinations_.assign(Nb_Champs + 1, Ligne_Destination{});
  destination_courante_ = 1;
}

bool Modele_Champs::Remplit_Source(Etat& etat, Plateforme& plateforme) {
  const auto source = Ouvre_Source(etat);
  const auto Trop_Courte = [&] {
    return Erreur(erreur::Source_Courte, "Le fichier source " + Guillemets(Texte_Chemin(etat.Chemin_Source)) +
                                             std::string(" doit contenir une ligne de titres suivie d'au moins une "
                                                         "ligne de données."sv));
  };
  if (source->Fin()) throw Trop_Courte();
  source->Lit_Ligne(etat);
  nb_titres_ = etat.Nb_Champs_Ligne;
  if (Separateur_Suspect(etat, nb_titres_, source->Ligne_Brute())) {
    plateforme.Message(std::string("Le fichier \"Source\" en entrée n'est pas conforme.\nVérifier que les champs "
                                   "sont séparés par des "sv) +
                           std::string(etat.Separateur == '\t' ? "tabulations." : "points-virgules."),
                       Icone::Erreur);
    return false;
  }
  sources_.clear();
  sources_.reserve(static_cast<std::size_t>(nb_titres_));
  for (std::int32_t k = 1; k <= nb_titres_; ++k) sources_.push_back({etat.Ligne_Source[k], {}, k});

  if (source->Fin()) throw Trop_Courte();
  source->Lit_Ligne(etat);
  for (std::int32_t k = 1; k <= etat.Nb_Champs_Ligne; ++k) {
    if (k > nb_titres_) {
      plateforme.Message("La deuxième ligne comporte plus de champs que la ligne titre."sv, Icone::Erreur);
      etat.Nb_Champs_Ligne = nb_titres_;
      break;
    }
    Source_Ligne(k).contenu = etat.Ligne_Source[k];
  }
  source_courante_ = 1;
  return true;
}

void Modele_Champs::Restaure_Liens(Etat& etat, Plateforme& plateforme) {
  const auto rangs = Lit_Liens(etat, plateforme);
  if (!rangs) return;
  std::vector<bool> utilise(static_cast<std::size_t>(nb_titres_) + 1, false);
  for (int c = 1; c <= Nb_Champs; ++c) {
    const std::int32_t r = Case_De(*rangs, c);
    if (r == 0) continue;  // also "00" in a file edited by hand: unassigned
    if (r < 0 || r > nb_titres_)
      throw Erreur(erreur::Rang_Inconnu,
                   "Le fichier de correspondances " + Guillemets(Texte_Chemin(etat.Chemin_Liens)) +
                       " affecte au champ " + Guillemets(Libelle_Champ(c)) + " la colonne " + std::to_string(r) +
                       ", qui n'existe pas dans le fichier source " + Guillemets(Texte_Chemin(etat.Chemin_Source)) +
                       " (" + std::to_string(nb_titres_) +
                       std::string(" colonnes). Supprimez-le ou réaffectez les champs puis faites Appliquer."sv));
    Affecte(c, Source_Ligne(r).titre, r);
    Case_De(utilise, r) = true;
  }
  // From the bottom up, so that the rows still to remove keep their numbers.
  for (std::int32_t r = nb_titres_; r >= 1; --r)
    if (Case_De(utilise, r)) Retire_Source(r);
  source_courante_ = 1;
}

void Modele_Champs::Choisit_Source(int ligne) {
  source_courante_ = std::clamp(ligne, 1, std::max(1, static_cast<int>(sources_.size())));
}

void Modele_Champs::Choisit_Destination(int champ) { destination_courante_ = std::clamp(champ, 1, Nb_Champs); }

void Modele_Champs::Precedent() {
  if (source_courante_ >= 2) --source_courante_;
}

void Modele_Champs::Suivant() {
  if (source_courante_ < static_cast<int>(sources_.size())) ++source_courante_;
}

void Modele_Champs::Retire_Source(int ligne) {
  if (ligne < 1 || ligne > static_cast<int>(sources_.size())) return;
  if (sources_.size() == 1) {
    sources_.front() = Ligne_Source{};  // the list keeps one row, blanked
  } else {
    sources_.erase(sources_.begin() + (ligne - 1));
  }
  Choisit_Source(source_courante_);
}

void Modele_Champs::Capture_Source(int ligne) {
  const Ligne_Source& s = Source_Ligne(ligne);
  champ_glisse_ = s.titre;
  rang_glisse_ = static_cast<std::int16_t>(s.rang);
  origine_glisse_ = 0;
  ligne_origine_ = 0;
  capture_ = true;
  source_courante_ = ligne;
}

bool Modele_Champs::Appui_Source(int ligne, int colonne) {
  if (ligne < 1 || ligne > static_cast<int>(sources_.size())) return false;
  source_courante_ = ligne;
  if (colonne != 0 || Source_Ligne(ligne).vide()) return false;
  Capture_Source(ligne);
  return true;
}

bool Modele_Champs::Appui_Destination(int champ, int colonne) {
  if (champ < 1 || champ > Nb_Champs) return false;
  destination_courante_ = champ;
  if (colonne != 1 || !Deja_Affecte(champ)) return false;
  const Ligne_Destination& d = Destination_Champ(champ);
  champ_glisse_ = d.affectation;
  rang_glisse_ = static_cast<std::int16_t>(d.rang);
  origine_glisse_ = 1;
  ligne_origine_ = static_cast<std::int16_t>(champ);
  capture_ = true;
  return true;
}

// The press before a double click on "Contenu" moved the current cell to
// the title of the same row, so both columns assign the row under the
// pointer, as a double click on its title would.
bool Modele_Champs::Double_Clic_Source(int ligne, int colonne) {
  (void)colonne;
  if (ligne < 1 || ligne > static_cast<int>(sources_.size())) return false;
  if (Source_Ligne(ligne).vide()) return false;
  Capture_Source(ligne);
  capture_ = false;
  if (Deja_Affecte(destination_courante_)) return false;
  Affecte(destination_courante_, champ_glisse_, rang_glisse_);
  Retire_Source(ligne);
  if (destination_courante_ < Nb_Champs) ++destination_courante_;
  return true;
}

int Modele_Champs::Ligne_Depot(int T, int y, int haut, int h) {
  if (h <= 0 || T < 1) return 0;
  for (int i = 1; i <= Nb_Champs; ++i) {
    if (y < haut + i * h) return T + i - 1 > Nb_Champs ? 0 : T + i - 1;
  }
  return 0;
}

bool Modele_Champs::Depose(int cible) {
  if (!capture_ || cible < 1 || cible > Nb_Champs) return false;
  capture_ = false;
  destination_courante_ = cible;
  if (Deja_Affecte(cible)) return false;
  Affecte(cible, champ_glisse_, rang_glisse_);
  if (origine_glisse_ == 0) {
    // The row pressed; found by its rank, which is unique in the list.
    for (std::size_t k = 0; k < sources_.size(); ++k)
      if (sources_[k].rang == rang_glisse_) {
        Retire_Source(static_cast<int>(k) + 1);
        break;
      }
  } else {
    Destination_Champ(ligne_origine_) = Ligne_Destination{};
  }
  if (destination_courante_ < Nb_Champs) ++destination_courante_;
  return true;
}

bool Modele_Champs::Effacer(Etat& etat, Plateforme& plateforme) {
  auto sources = sources_;
  const auto destinations = destinations_;
  const auto nb_titres = nb_titres_;
  const auto source_courante = source_courante_;
  const auto destination_courante = destination_courante_;
  const auto nb_champs_ligne = etat.Nb_Champs_Ligne;
  capture_ = false;
  bool conforme = true;
  try {
    Remplit_Destination();
    if (Remplit_Source(etat, plateforme)) return true;
    conforme = false;
  } catch (const Erreur& e) {
    plateforme.Message(e.description(), Icone::Erreur);
  }
  // The source changed under us: keep what the user sees.
  sources_ = std::move(sources);
  destinations_ = destinations;
  nb_titres_ = nb_titres;
  source_courante_ = source_courante;
  destination_courante_ = destination_courante;
  etat.Nb_Champs_Ligne = nb_champs_ligne;
  return conforme;
}

int Modele_Champs::Synchroniser(Plateforme& plateforme) {
  const int n = Synchronise();
  Annonce_Synchronisation(plateforme, n, deja_synchronises_);
  return n;
}

int Modele_Champs::Synchronise() {
  // A column captured by an earlier press may be taken here: no drop may use it after.
  capture_ = false;
  deja_synchronises_ = 0;
  for (int c = 1; c <= Nb_Champs; ++c)
    if (Destination_Champ(c).rang != 0 && Destination_Champ(c).affectation == Libelle_Champ(c)) ++deja_synchronises_;
  int n = 0;
  for (int k = static_cast<int>(sources_.size()); k >= 1; --k) {
    const Ligne_Source s = Source_Ligne(k);
    if (s.vide()) continue;
    for (int c = 1; c <= Nb_Champs; ++c) {
      if (Deja_Affecte(c) || Libelle_Champ(c) != s.titre) continue;
      Affecte(c, s.titre, s.rang);
      Retire_Source(k);
      ++n;
      break;
    }
  }
  return n;
}

void Modele_Champs::Annonce_Synchronisation(Plateforme& plateforme, int n, int deja) {
  std::string texte;
  if (n == 0 && deja == 1) texte = "Aucun nouveau champ de même nom : le seul champ de même nom était déjà affecté."sv;
  else if (n == 0 && deja > 1)
    texte = std::string("Aucun nouveau champ de même nom : les "sv) + std::to_string(deja) +
            std::string(" champs de même nom étaient déjà affectés."sv);
  else if (n == 0) texte = "Aucun champ de même nom n'a été trouvé."sv;
  else if (n == 1) texte = "Un seul champ ayant le même nom a été synchronisé."sv;
  else texte = std::to_string(n) + std::string(" champs ayant les mêmes noms ont été synchronisés."sv);
  plateforme.Message(texte, Icone::Information, Boutons::Ok, "Synchronisation automatique des champs");
}

void Modele_Champs::Appliquer(Etat& etat, bool ecrit_liens) const {
  const Correspondances ancienne = etat.Correspondance;
  auto anciens_titres = etat.Titre_Source;
  for (int c = 1; c <= Nb_Champs; ++c) {
    const Ligne_Destination& d = Destination_Champ(c);
    Case_De(etat.Correspondance, c) = d.rang;
    Case_De(etat.Titre_Source, c) = d.affectation;
  }
  try {
    if (ecrit_liens) Ecrit_Liens(etat);
  } catch (...) {
    etat.Correspondance = ancienne;
    etat.Titre_Source = std::move(anciens_titres);
    throw;
  }
  etat.Affectation_Appliquee = true;
}

void Modele_Champs::Affecte(int champ, const std::string& titre, std::int32_t rang) {
  Destination_Champ(champ) = {titre, rang};
}

// A column whose title is empty still counts as assigned: its rank says so.
bool Modele_Champs::Deja_Affecte(int champ) const {
  const Ligne_Destination& d = Destination_Champ(champ);
  return d.rang != 0 || !d.affectation.empty();
}

}  // namespace arbrelio
