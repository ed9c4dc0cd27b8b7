// The mapping dialog's mouse: a press that may become a drag, the drag of a
// field from either list, its drop on a destination row, and a double click
// on a source. Start at `fChamps::eventFilter`; the rest of the dialog is
// ui/fChamps.cpp, and every rule is in mapping/Modele_Champs.

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>

#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"
#include "ui/fChamps.h"

namespace arbrelio {

namespace {

// The outline that follows the pointer during a drag, with the title moved.
QPixmap Contour(const QSize& taille, const QString& titre, const QFont& police) {
  // A transparent pixmap with a dashed grey border and the title in black. The title is elided to
  // the width minus 6 pixels, a 3-pixel margin on each side, so a 100-pixel outline holds 94
  // pixels of text.
  QPixmap p(taille);
  p.fill(Qt::transparent);
  QPainter peintre(&p);
  peintre.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
  // Shrinking the rectangle by one pixel keeps the right and bottom dashes inside the pixmap.
  peintre.drawRect(p.rect().adjusted(0, 0, -1, -1));
  peintre.setFont(police);
  peintre.setPen(Qt::black);
  peintre.drawText(p.rect().adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(police).elidedText(titre, Qt::ElideRight, taille.width() - 6));
  return p;
}

}  // namespace

// The row counts from 1. The lists are redrawn only when the model reports that it changed
// something.
void fChamps::Double_Clic_Source(int ligne, int colonne) {
  if (modele_.Double_Clic_Source(ligne, colonne)) Affiche();
}

// Clears any pending press first. Only a press on a cell that the model allows to be dragged
// records the grid, the point and the column's width, which later sets the outline's width. A
// press outside every cell returns false.
bool fChamps::Appui(QTableWidget* grille, const QPoint& position) {
  grille_appui_ = nullptr;
  const QModelIndex index = grille->indexAt(position);
  if (!index.isValid()) return false;
  const bool glisse = grille == gListeDe_ ? modele_.Appui_Source(index.row() + 1, index.column())
                                          : modele_.Appui_Destination(index.row() + 1, index.column());
  if (glisse) {
    grille_appui_ = grille;
    point_appui_ = position;
    largeur_appui_ = grille->columnWidth(index.column());
  }
  return glisse;
}

// Clears the pending press so the next MouseMove starts no second drag. The outline's top-left
// corner is set at the press point in the dialog's coordinates, and the hot spot is (0, 0), so the
// pixmap follows the pointer the same way. exec blocks until the drop or the cancel.
void fChamps::Commence_Glisse(QTableWidget* grille, const QPoint& position) {
  grille_appui_ = nullptr;
  const QPoint coin = grille->viewport()->mapTo(this, position);
  lChamp_->setGeometry(coin.x(), coin.y(), largeur_appui_, Twips_Y(255));
  lChamp_->show();
  lChamp_->raise();
  auto* donnees = new QMimeData;
  donnees->setData(Format_Jeton(), QByteArray());
  auto* glisse = new QDrag(this);
  glisse->setMimeData(donnees);
  glisse->setPixmap(Contour(lChamp_->size(), Vers_Qt(modele_.champ_glisse()), font()));
  glisse->setHotSpot(QPoint(0, 0));
  glisse->exec(Qt::MoveAction);
}

// T is the field in the top visible row, counting from 1. haut is that row's top in gListeA's
// coordinates, so the title row's height is included, as it is in y. The model turns y into a
// target field, or 0 when there is none. On 0 the lists are redrawn and nothing is assigned.
bool fChamps::Depose_Destination(int y) {
  const int T = gListeA_->rowAt(0) + 1;
  // An empty list has no row at the top: rowAt returns −1, so T is 0.
  if (T < 1) return false;
  const int haut = gListeA_->viewport()->mapTo(gListeA_, QPoint(0, gListeA_->rowViewportPosition(T - 1))).y();
  modele_.Choisit_Destination(T);
  const int cible = Modele_Champs::Ligne_Depot(T, y, haut, gListeA_->rowHeight(T - 1));
  if (cible == 0) {
    Affiche();
    return false;
  }
  modele_.Choisit_Destination(cible);
  const bool affecte = modele_.Depose(cible);
  lChamp_->hide();
  Affiche(1);  // the target is in column 1
  return affecte;
}

// Sorts the object as a source list, a destination list or a frame. Both viewports of a list count
// as that list. Drags are accepted only over a list and only with the dialog's token, and a drop
// assigns only on the destination list. A left press may start a drag once the pointer moves far
// enough, and a release cancels it.
bool fChamps::eventFilter(QObject* objet, QEvent* evenement) {
  // Before the constructor ends, the control pointers compared below may still be null.
  if (!construit_) return QDialog::eventFilter(objet, evenement);
  const bool source = objet == gListeDe_->viewport() || objet == gListeDe_->horizontalHeader()->viewport();
  const bool destination = objet == gListeA_->viewport() || objet == gListeA_->horizontalHeader()->viewport();
  const bool cadre = objet == frDe_ || objet == frVers_;
  switch (evenement->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      if (!source && !destination && !cadre) break;
      auto* e = static_cast<QDragMoveEvent*>(evenement);
      if (!cadre && e->mimeData()->hasFormat(Format_Jeton())) e->acceptProposedAction();
      else e->ignore();  // the no-drop pointer
      return true;
    }
    case QEvent::DragLeave:
      if (source || destination || cadre) return true;
      break;
    case QEvent::Drop: {
      if (!source && !destination && !cadre) break;
      auto* e = static_cast<QDropEvent*>(evenement);
      if (!destination || !e->mimeData()->hasFormat(Format_Jeton())) {
        e->ignore();
        return true;
      }
      // The drop point comes in the viewport's or the header's own coordinates and is mapped to
      // gListeA's, title row included, as Depose_Destination expects.
      Depose_Destination(static_cast<QWidget*>(objet)->mapTo(gListeA_, e->position().toPoint()).y());
      e->acceptProposedAction();
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(evenement);
      if (e->button() != Qt::LeftButton) break;
      if (objet == gListeDe_->viewport()) Appui(gListeDe_, e->position().toPoint());
      if (objet == gListeA_->viewport()) Appui(gListeA_, e->position().toPoint());
      break;  // the list still makes the pressed cell current
    }
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(evenement);
      if (objet != gListeDe_->viewport() || e->button() != Qt::LeftButton) break;
      const QModelIndex index = gListeDe_->indexAt(e->position().toPoint());
      if (index.isValid()) Double_Clic_Source(index.row() + 1, index.column());
      // The double click is consumed even outside a cell.
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(evenement);
      // The drag starts once the pointer has moved at least the system's start distance from the
      // press. A move of (4, 7) has a Manhattan length of 11.
      if (grille_appui_ != nullptr && objet == grille_appui_->viewport() && (e->buttons() & Qt::LeftButton) &&
          (e->position().toPoint() - point_appui_).manhattanLength() >= QApplication::startDragDistance()) {
        Commence_Glisse(grille_appui_, point_appui_);
        return true;
      }
      break;
    }
    // A release before that distance leaves only the click.
    case QEvent::MouseButtonRelease: grille_appui_ = nullptr; break;
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(evenement);
      if (objet == gListeDe_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // source_courante already counts from 1, like index.row() + 1 does for a double click.
        // Column 0 stands for the title cell.
        Double_Clic_Source(modele_.source_courante(), 0);
        return true;
      }
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(objet, evenement);
}

// Anywhere else in the window a drop is taken and does nothing.
void fChamps::dragEnterEvent(QDragEnterEvent* evenement) {
  // Only the dialog's token is accepted; any other drag is refused here.
  if (evenement->mimeData()->hasFormat(Format_Jeton())) evenement->acceptProposedAction();
}

void fChamps::dragMoveEvent(QDragMoveEvent* evenement) {
  if (evenement->mimeData()->hasFormat(Format_Jeton())) evenement->acceptProposedAction();
}

void fChamps::dropEvent(QDropEvent* evenement) {
  if (evenement->mimeData()->hasFormat(Format_Jeton())) evenement->acceptProposedAction();
}

}  // namespace arbrelio
