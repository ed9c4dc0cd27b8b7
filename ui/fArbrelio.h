#pragma once

#include <QMainWindow>
#include <QMap>
#include <QTimer>
#include <functional>
#include <memory>
#include <string_view>

#include "core/Etat.h"

class QAction;
class QLabel;
class QLockFile;
class QPushButton;

namespace arbrelio {

class Navigateur;
class Plateforme;
class PlateformeQt;
class fFiche;
class fSablier;

// The main window: owns the shared state of the program, runs the import
// from its menu and shows the browser and the status bar.
class fArbrelio : public QMainWindow {
  Q_OBJECT
 public:
  explicit fArbrelio(QWidget* parent = nullptr);
  ~fArbrelio() override;

  // Load handler: false when another copy already runs (the message has
  // then been shown and the program should end at once).
  bool Charge(const QString& chemin_verrou = Chemin_Verrou());

  // Single copy per user: a lock file in the user's runtime folder. A lock
  // left by a copy that crashed is taken over.
  static QString Chemin_Verrou();
  // The lock, or nullptr when a running copy holds it.
  static std::unique_ptr<QLockFile> Verrou_Instance(const QString& chemin);
  static QString Nom_Executable();  // without its extension

  Etat& etat() { return etat_; }
  PlateformeQt& plateforme() { return *plateforme_; }
  fSablier* sablier() { return sablier_; }
  Navigateur* navigateur() { return frVisu_; }
  QPushButton* bouton_annuler() { return bAnnuler_; }
  QLabel* panneau(const QString& cle) const { return panneaux_.value(cle, nullptr); }
  bool import_en_cours() const { return import_en_cours_; }

  // Tests replace the import that Fichier - Importer... runs.
  using Import = std::function<void(Etat&, Plateforme&)>;
  void Remplace_Import(Import import) { import_ = std::move(import); }

  void Importer();  // Fichier - Importer...
  // Outils - Fiche familiale..., or a double click on an individual: the
  // chart centred on row r (0: the individual selected in the browser).
  void Fiche_Familiale(std::int32_t r = 0);
  fFiche* fiche() const { return fiche_; }
  void Annuler_Clique();  // the Annuler button
  // Before the tables are released: the chart that reads them goes.
  void Ferme_Fiche();

 protected:
  void closeEvent(QCloseEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Cree_Menus();
  void Cree_Barre_Etat();
  void Montre_Heure();
  void Place_Fiche();
  bool Demande_Abandon();

  Etat etat_;
  std::unique_ptr<PlateformeQt> plateforme_;
  std::unique_ptr<QLockFile> verrou_;
  Import import_;
  QWidget* zone_ = nullptr;
  Navigateur* frVisu_ = nullptr;
  QPushButton* bAnnuler_ = nullptr;
  fSablier* sablier_ = nullptr;
  QAction* mFichierImporter_ = nullptr;
  QAction* mOutilsFiche_ = nullptr;
  fFiche* fiche_ = nullptr;
  QMap<QString, QLabel*> panneaux_;
  QTimer horloge_;
  bool import_en_cours_ = false;
  bool fermeture_demandee_ = false;
};

}  // namespace arbrelio
