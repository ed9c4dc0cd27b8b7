#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QTableWidget;

namespace arbrelio {

struct Etat;
class Plateforme;

// The two folders of an import (sources, GEDCOM files) in a grid; Modifier...
// opens the folder picker for the selected row; OK stores both folders.
class fOptions : public QDialog {
  Q_OBJECT
 public:
  // `plateforme` shows the folder picker's error box.
  fOptions(Etat& etat, Plateforme& plateforme, QWidget* parent = nullptr);

  // Opens the picker for row datum d (1 sources, 2 GEDCOM) and takes its answer.
  void Modifie_Dossier(int d);
  // Stores both edited folders and copies them into the state.
  void Sauve_Dossiers();

  // The folder picker: takes the start folder (Dossier_Choisi), returns the
  // chosen one or "" when the user gave up. fDossier by default; tests
  // replace it.
  std::function<QString(QWidget* parent, const QString& depart)> Choix_Dossier;

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;

 private:
  void Prepare_Grille();
  void Remplit_Grille();
  void Modifier();

  Etat& etat_;
  QTableWidget* msGrille_;
  std::array<QString, 2> Dossiers_Edites;
};

}  // namespace arbrelio
