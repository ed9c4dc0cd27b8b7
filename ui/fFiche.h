#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Fiche.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace arbrelio {

struct Etat;
class Index_Navigation;
class PlateformeQt;
class Planche_Fiche;

// The family chart window "Fiche familiale": the individual, parents and
// grandparents above, each union's spouse and children below. It draws the
// model of core/Fiche.h and forwards clicks and keys; it only reads the
// tables, so it must be closed before they are released.
class fFiche : public QWidget {
  Q_OBJECT
 public:
  // `suit` shows a row in the main window's browser; `index` is the
  // browser's index of the same import.
  fFiche(const Etat& etat, const Index_Navigation& index, PlateformeQt& plateforme,
         std::function<void(std::int32_t)> suit, QWidget* parent = nullptr);
  ~fFiche() override;

  // Centres the chart on row r and records it in the history; the browser
  // follows when asked. A row that no chart shows changes nothing.
  void Montre(std::int32_t r, bool suivre = true);
  std::int32_t centre() const { return fiche_.centre; }
  const Fiche& fiche() const { return fiche_; }
  void Precedent();  // Alt+Left
  void Suivant();    // Alt+Right

  // The chart as drawn, in SVG when the name ends in .svg, else in the
  // image format its suffix names (PNG by default). The file is replaced
  // only once complete; a failure is told to the user.
  bool Enregistre_Image(const QString& chemin);

  // The box widget of fiche().cases[i].
  QWidget* Case(std::size_t i) const;

  // Ctrl+plus, Ctrl+minus, Ctrl+0, and Ctrl with the wheel.
  void Zoom(double facteur);
  void Zoom_Initial();
  double echelle() const;

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;

 private:
  // The constructor's parts, in the order the controls are made.
  QLabel* Cree_Recherche();
  void Cree_Boutons();
  void Cree_Resultats();
  void Dispose_Fenetre(QLabel* lRecherche);
  void Relie_Commandes();
  void Affiche(std::int32_t r, bool suivre);
  void Cherche(const QString& texte);
  void Choisit_Resultat();
  void Choisit_Image();
  void Met_A_L_Echelle();
  void Met_A_Jour_Historique();
  void Ordonne_Tabulation();

  const Etat& etat_;
  PlateformeQt& plateforme_;
  std::function<void(std::int32_t)> suit_;
  Recherche_Noms recherche_;
  Fiche fiche_;
  std::vector<std::int32_t> historique_;
  std::size_t position_ = 0;
  double zoom_ = 1;

  QLineEdit* tRecherche_;
  QLabel* lResultats_;
  QListWidget* lbResultats_;
  QPushButton* bPrecedent_;
  QPushButton* bSuivant_;
  QPushButton* bEnregistrer_;
  QScrollArea* vFiche_;
  Planche_Fiche* planche_;
};

}  // namespace arbrelio
