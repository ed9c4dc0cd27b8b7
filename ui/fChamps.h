#pragma once

// The window "Correspondance des champs": draws Modele_Champs and forwards
// the user's presses, double clicks, drops and buttons to it. Every rule
// lives in the model.
//
// Use:
//   fChamps d(etat, plateforme, parent);
//   if (d.Charge()) d.exec();
// (exec() alone loads first when Charge() has not run, and returns Rejected
// without showing the window when the loading returns false.)
// Charge() throws Erreur when the source or the mapping file cannot be used
// (the import driver reports it); it returns false when the source is not
// separated by Separateur, after its message: the window is then not shown
// and Affectation_Appliquee stays lowered. Only Appliquer raises it; the
// window's close button (or Escape) leaves everything as it was.
//
// Keyboard: the arrows move in either list, Enter on a source row assigns
// it to the current field (like a double click), Tab reaches the buttons,
// then the preview ("Aperçu"), whose cells the arrows walk, then Vérifier
// (Alt+V) and its list of problems, whose Ctrl+C (or right click, Copier)
// copies the whole summary.
//
// Vérifier reads the whole source under the assignment on screen, on a
// scratch state, and lists its problems by kind; choosing one that names a
// line shows that line in the preview. It writes no file and leaves the
// assignment in force as it was. While it runs the button reads "Arrêter"
// and stops it.
//
// The preview shows the first rows of the source as the GEDCOM file will
// hold them under the assignment on screen: read once when the window
// loads (and again by Effacer, which reads the source again), then redrawn
// from those rows at every change.

#include <QDialog>
#include <QPoint>

#include "import/Apercu.h"
#include "mapping/Modele_Champs.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableView;
class QTableWidget;

namespace arbrelio {

struct Etat;
class Plateforme;
class Modele_Apercu;

class fChamps : public QDialog {
  Q_OBJECT
 public:
  fChamps(Etat& etat, Plateforme& plateforme, QWidget* parent = nullptr);
  ~fChamps() override;

  // Loads the source's titles and the stored mapping into both lists.
  bool Charge();
  int exec() override;

  const Modele_Champs& modele() const { return modele_; }
  const Apercu& apercu() const { return apercu_; }

  // The drop of the drag token at height y of gListeA (in gListeA's own
  // coordinates, title row included): true when a field was assigned.
  bool Depose_Destination(int y);

  // Mime type of the drag token.
  static QString Format_Jeton();

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void dragEnterEvent(QDragEnterEvent* evenement) override;
  void dragMoveEvent(QDragMoveEvent* evenement) override;
  void dropEvent(QDropEvent* evenement) override;

 private:
  // The constructor's parts: the buttons' explanations, the preview, the check.
  void Cree_Explications();
  void Cree_Apercu();
  void Cree_Verification();
  void Prepare_Grilles();
  // Reads the preview's rows from the source; says why when it cannot.
  void Lit_Apercu();
  // The preview for the assignment on screen, when it changed.
  void Affiche_Apercu();
  // Both lists and their current cells from the model; the destination's
  // current column stays unless one is given.
  void Affiche(int colonne_destination = -1);
  void Precedent();
  void Suivant();
  void Effacer();
  void Synchroniser();
  void Appliquer();
  // The whole import of the source under the assignment on screen, on a
  // scratch state, writing nothing; its problems go into lvProblemes.
  void Verifier();
  // The preview's row of the problem chosen, or why it cannot be shown.
  void Montre_Probleme(QListWidgetItem* item);
  void Double_Clic_Source(int ligne, int colonne);
  void Source_Courante(int ligne, int colonne);
  void Destination_Courante(int ligne);
  bool Appui(QTableWidget* grille, const QPoint& position);
  void Commence_Glisse(QTableWidget* grille, const QPoint& position);

  Etat& etat_;
  Plateforme& plateforme_;
  Modele_Champs modele_;
  bool affichage_ = false;  // Affiche() is setting the current cells
  bool centre_ = false;
  bool construit_ = false;  // the filtered controls all exist
  bool charge_ = false;     // Charge() has run

  // Press that may turn into a drag.
  QTableWidget* grille_appui_ = nullptr;
  QPoint point_appui_;
  int largeur_appui_ = 0;

  QGroupBox* frDe_ = nullptr;
  QTableWidget* gListeDe_ = nullptr;
  QPushButton* bPrecedent_ = nullptr;
  QPushButton* bSuivant_ = nullptr;
  QGroupBox* frVers_ = nullptr;
  QTableWidget* gListeA_ = nullptr;
  QPushButton* bEffacer_ = nullptr;
  QPushButton* bSynchroniser_ = nullptr;
  QPushButton* bAppliquer_ = nullptr;
  QGroupBox* frInfoGauche_ = nullptr;
  QGroupBox* frInfoDroite_ = nullptr;
  QGroupBox* frInfo_ = nullptr;
  QLabel* lInfo_ = nullptr;
  QLabel* lChamp_ = nullptr;

  Apercu apercu_;
  Correspondances rangs_apercu_{};  // the assignment the preview shows
  bool apercu_lu_ = false;
  std::string apercu_erreur_;  // why the source's rows could not be read
  QGroupBox* frApercu_ = nullptr;
  QTableView* tvApercu_ = nullptr;
  QLabel* lApercu_ = nullptr;  // in place of the table when it has nothing to show
  Modele_Apercu* modele_apercu_ = nullptr;

  Etat* verification_ = nullptr;  // the scratch state of the check running
  QGroupBox* frVerification_ = nullptr;
  QPushButton* bVerifier_ = nullptr;
  QLabel* lVerification_ = nullptr;  // the check's summary
  QListWidget* lvProblemes_ = nullptr;
  QLabel* lProbleme_ = nullptr;  // where the problem chosen is
  QString texte_bilan_;          // the last check's summary, as the converter prints it
};

}  // namespace arbrelio
