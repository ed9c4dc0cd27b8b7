#pragma once

#include <QMainWindow>
#include <QMap>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "core/Etat.h"
#include "ui/Relais_Import.h"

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
class Interruptions_Surveillees;

// The main window: owns the shared state of the program, runs the import
// from its menu on a thread of its own and shows the browser and the
// status bar. While that thread runs, this one touches the shared state
// only to answer it (Relais_Import): the settings windows wait for the
// end, and the chart and a second import are refused.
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

  // Tests replace the import that Fichier - Importer... runs (on the
  // import's thread, as the real one).
  using Import = std::function<void(Etat&, Plateforme&)>;
  void Remplace_Import(Import import) { import_ = std::move(import); }

  // Fichier - Importer...: starts the import's thread and returns.
  void Importer();
  // Runs the window's events until the import has ended (at most `delai_ms`);
  // true when it has.
  bool Attend_Import(int delai_ms = 60000);
  // Outils - Fiche familiale..., or a double click on an individual: the
  // chart centred on row r (0: the individual selected in the browser).
  void Fiche_Familiale(std::int32_t r = 0);
  fFiche* fiche() const { return fiche_; }
  void Annuler_Clique();  // the Annuler button
  // Before the tables are released: the chart that reads them goes.
  void Ferme_Fiche();

 signals:
  // The import's thread has ended and the window is itself again.
  void Import_Fini();

 protected:
  void closeEvent(QCloseEvent* evenement) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Cree_Menus();
  void Cree_Barre_Etat();
  void Montre_Heure();
  void Place_Fiche();
  bool Demande_Abandon();
  // The question of a click that the import's thread met.
  bool Question_Import(Relais_Import::Demande demande);
  // Posted by name as the import thread's last step.
  Q_INVOKABLE void Termine_Import();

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
  QAction* mOutilsPreferences_ = nullptr;
  QAction* mOutilsOptions_ = nullptr;
  fFiche* fiche_ = nullptr;
  QMap<QString, QLabel*> panneaux_;
  QTimer horloge_;
  bool import_en_cours_ = false;
  bool fermeture_demandee_ = false;
  // The running import: its thread, the platform it sees, the signals
  // watched and the bar shown once a frame.
  std::unique_ptr<Relais_Import> relais_;
  std::unique_ptr<Interruptions_Surveillees> signaux_;
  std::thread fil_;
  std::atomic<bool> fil_fini_{false};
  QTimer progression_;
};

}  // namespace arbrelio
