#pragma once

#include <QFrame>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Navigation.h"

class QLabel;
class QListView;
class QListWidget;
class QPushButton;

namespace arbrelio {

struct Etat;
class Modele_Patronymes;

// The browser frame frVisu of the main window: letter buttons, surnames,
// first names and the detail of the selected individual. It only reads the
// tables; the index it keeps is rebuilt by Active_Lettres after each import.
class Navigateur : public QFrame {
  Q_OBJECT
 public:
  explicit Navigateur(Etat& etat, QWidget* parent = nullptr);

  // Indexes the individuals of the import just ended and enables the
  // buttons of the initials found.
  void Active_Lettres();
  // The same with the index already built by an import's thread, and the
  // surnames of one button already in order (Ordre_Alphabetique). Gives back
  // the previous import's index: a million rows' index takes the window
  // thread milliseconds to free, the import's thread frees it instead.
  Index_Navigation Active_Lettres(Index_Navigation index, int bouton = -1, std::vector<int> ordre = {});
  // Positions in `noms` in the user's alphabetical order; any thread.
  static std::vector<int> Ordre_Alphabetique(const std::vector<std::string>& noms);
  // Lists the surnames under the button of this initial (Windows-1252): a
  // button's caption, or the first character of a surname, accented or not.
  void Affiche_Patronymes(std::string_view lettre);
  // Lists the individuals of the surname selected in lbNoms.
  void Affiche_Individus();
  // Shows the detail of row r and puts it into the status bar.
  void Affiche_Detail(std::int32_t r);
  // Selects the letter, the surname and the individual of row r, as the
  // user would, down to Affiche_Detail.
  void Montre_Individu(std::int32_t r);
  // Row of the individual selected in lbPrenoms, 0 when none.
  std::int32_t Individu_Choisi() const;
  // The index of the import last shown; valid while the tables are filled.
  const Index_Navigation& index() const { return index_; }

  // Places the frame's controls and the main window's Annuler button for
  // the area left between the menus and the status bar, in pixels. The
  // layout rules count from the bottom of the window's inner area, status
  // bar included, so the status bar's height is added back. Sizes that the
  // rules would make negative are kept at 0.
  void Dispose(int largeur, int hauteur, QWidget* bouton_annuler);

  QPushButton* bLettre(int index) const { return bLettre_[static_cast<std::size_t>(index)]; }

 signals:
  // The row number and the name of the individual shown, for the status
  // bar's panels "Numero" and "Nom"; both empty when none is.
  void Individu_Montre(const QString& numero, const QString& nom);
  // A double click or Return on an individual of lbPrenoms.
  void Fiche_Demandee(std::int32_t ligne);

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  void Cree_Boutons_Lettres();
  const std::vector<int>& Ordre(int bouton);
  int Hauteur_Barre_Etat() const;

  Etat& etat_;
  Index_Navigation index_;
  bool index_construit_ = false;
  // Surnames of each button in the user's alphabetical order, sorted once
  // per import, at the first click on that button.
  std::array<std::optional<std::vector<int>>, Nb_Boutons_Lettres> ordre_;
  int bouton_courant_ = -1;

  std::array<QPushButton*, Nb_Boutons_Lettres> bLettre_{};
  QLabel* lNoms_;
  QLabel* lnbNoms_;
  QListView* lbNoms_;
  Modele_Patronymes* modele_noms_;
  QLabel* lPrenoms_;
  QLabel* lnbPreNoms_;
  QListWidget* lbPrenoms_;
  QLabel* lIndividu_;
  QLabel* lInfos_;
};

}  // namespace arbrelio
