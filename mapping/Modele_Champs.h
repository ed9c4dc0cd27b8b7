#pragma once

// The rules of the mapping dialog fChamps, without any widget: the source
// list, the 65 destination rows, the drag state and every command. The
// dialog draws this model and forwards its events; the converter drives it
// headless. Texts are Windows-1252. Rows are numbered from 1.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Catalogue.h"

namespace arbrelio {

struct Etat;
class Plateforme;

class Modele_Champs {
 public:
  struct Ligne_Source {
    std::string titre;    // column "Champs"
    std::string contenu;  // column "Contenu": the value on the second line
    std::int32_t rang = 0;
    bool vide() const { return rang == 0; }  // the blanked last row
  };
  struct Ligne_Destination {
    std::string affectation;  // column "Affectation"
    std::int32_t rang = 0;    // 0 = not assigned
  };

  // Loading: Remplit_Destination, Remplit_Source (reads the source's first
  // two lines), Restaure_Liens (Lit_Liens). Throws Erreur when the source
  // cannot be read or holds fewer than two lines, or when the stored mapping
  // cannot be used. Returns false when the source does not look separated by
  // Separateur (its title line gives one field and holds the other
  // separator: a ';' in a tab file, a tab in a ';' file): the "n'est pas
  // conforme" message has been shown and the dialog must close without
  // applying.
  bool Charge(Etat& etat, Plateforme& plateforme);

  const std::vector<Ligne_Source>& sources() const { return sources_; }  // index 0 = row 1
  const Ligne_Destination& destination(int champ) const { return destinations_.at(static_cast<std::size_t>(champ)); }
  std::int32_t nb_titres() const { return nb_titres_; }

  // Current rows.
  int source_courante() const { return source_courante_; }
  void Choisit_Source(int ligne);
  int destination_courante() const { return destination_courante_; }
  void Choisit_Destination(int champ);

  void Precedent();
  void Suivant();
  void Retire_Source(int ligne);

  // Press on a source cell (column 0 or 1): true when a drag starts.
  bool Appui_Source(int ligne, int colonne);
  // Press on a destination cell: true when a drag starts.
  bool Appui_Destination(int champ, int colonne);
  // Double click on a source cell (column 0 or 1; Enter on the current
  // source row does the same): assigns that row's column to the current
  // destination row when it is empty. True when it assigned.
  bool Double_Clic_Source(int ligne, int colonne);

  // Row of a drop on the destination list: T the top visible data row, y
  // the drop's height in the list, haut the top of row T's cell, h a row's
  // height. 0 when the drop lands on no field.
  static int Ligne_Depot(int T, int y, int haut, int h);
  // Drop of the dragged token on field `cible`: true when it assigned.
  bool Depose(int cible);

  // Clears every assignment and reads the source again. A source that can
  // no longer be read is reported by an error message and the lists stay
  // as they were. False when the source no longer looks separated by
  // Separateur (message shown): the dialog must close without applying.
  bool Effacer(Etat& etat, Plateforme& plateforme);
  // Assigns by identical names and shows the count message; returns the count.
  int Synchroniser(Plateforme& plateforme);
  // Its two halves, for a window that shows the assignments before the
  // message opens.
  int Synchronise();
  // `deja`: the fields that were already assigned to the column of their own
  // name (a restored mapping), so that finding none new does not read as
  // finding none at all.
  static void Annonce_Synchronisation(Plateforme& plateforme, int n, int deja = 0);
  // After Synchronise: the fields it found already assigned by their name.
  int deja_synchronises() const { return deja_synchronises_; }
  // Fills Correspondance and Titre_Source, writes Fichier_Liens (unless
  // `ecrit_liens` is false: the mapping was just read from it unchanged),
  // raises Affectation_Appliquee. When the file cannot be written, throws
  // Erreur and leaves Correspondance, Titre_Source and the flag as they were.
  void Appliquer(Etat& etat, bool ecrit_liens = true) const;

  // Drag state.
  const std::string& champ_glisse() const { return champ_glisse_; }
  std::int16_t rang_glisse() const { return rang_glisse_; }
  std::int16_t origine_glisse() const { return origine_glisse_; }
  std::int16_t ligne_origine() const { return ligne_origine_; }

 private:
  void Remplit_Destination();
  bool Remplit_Source(Etat& etat, Plateforme& plateforme);
  void Restaure_Liens(Etat& etat, Plateforme& plateforme);
  void Affecte(int champ, const std::string& titre, std::int32_t rang);
  bool Deja_Affecte(int champ) const;
  void Capture_Source(int ligne);
  // Row 1.. of the source list, field 1..65 of the destination list.
  Ligne_Source& Source_Ligne(int ligne) { return sources_[static_cast<std::size_t>(ligne - 1)]; }
  Ligne_Destination& Destination_Champ(int champ) { return destinations_[static_cast<std::size_t>(champ)]; }
  const Ligne_Destination& Destination_Champ(int champ) const { return destinations_[static_cast<std::size_t>(champ)]; }

  std::vector<Ligne_Source> sources_;
  std::vector<Ligne_Destination> destinations_ = std::vector<Ligne_Destination>(Nb_Champs + 1);
  std::int32_t nb_titres_ = 0;
  int source_courante_ = 1;
  int destination_courante_ = 1;
  std::string champ_glisse_;
  std::int16_t rang_glisse_ = 0;
  std::int16_t origine_glisse_ = 0;
  std::int16_t ligne_origine_ = 0;
  int deja_synchronises_ = 0;
  bool capture_ = false;  // a press captured a column and no drop has used it yet
};

}  // namespace arbrelio
