#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

namespace arbrelio {

class Plateforme;

// The folder picker: the machine's drives (its mount points), the folder
// tree of the selected drive, and the folder that OK returns.
class fDossier : public QDialog {
  Q_OBJECT
 public:
  // `dossier_choisi`: the folder to start from; `plateforme` shows the
  // error box of a drive that cannot be read.
  fDossier(const QString& dossier_choisi, Plateforme& plateforme, QWidget* parent = nullptr);

  // On exit: the chosen folder, "" after Annuler, the start folder after the
  // close button.
  const QString& Dossier_Choisi() const { return dossier_choisi_; }

  // Shows the folders of this drive (its root path) at its current folder;
  // false, after the error box, when the drive cannot be read.
  bool Change_Lecteur(const QString& racine);
  // A click on a folder of the tree.
  void Choisit(const QString& chemin);

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;

 private:
  void Ouvre(const QStringList& racines);
  // The chosen folder, shown and told to a screen reader.
  void Montre_Chemin(const QString& chemin);
  void Va_Au_Dossier(const QString& chemin);
  // Scrolls the current folder into the middle of the tree.
  void Montre_Courant();

  QString dossier_choisi_;
  Plateforme& plateforme_;
  QComboBox* dlDrive_;
  QTreeView* dlDossier_;
  QFileSystemModel* modele_;
  QLabel* lDossierLu_;
  QString racine_courante_;
  bool suit_courant_ = true;                   // the view follows the current folder
  QMap<QString, QString> dossier_du_lecteur_;  // each drive's current folder
};

}  // namespace arbrelio
