#pragma once

// The family chart drawn for fFiche (ui/fFiche.cpp): links and boxes at
// scale 1, scaled to the room given, each box a button that a screen reader
// names and the arrow keys walk. Places and texts come from core/Fiche.
// Start at `Planche_Fiche::Affiche`, then `Dessine`.

#include <QWidget>
#include <cstddef>
#include <functional>
#include <vector>

#include "core/Fiche.h"

class QAbstractButton;
class QPainter;

namespace arbrelio {

struct Etat;
struct Apparence;
class Case_Bouton;

// The drawing: links and boxes at scale 1, scaled to the room given.
class Planche_Fiche : public QWidget {
 public:
  explicit Planche_Fiche(const Etat& etat, QWidget* parent);
  ~Planche_Fiche() override;

  std::function<void(std::size_t)> active;
  std::function<void(std::size_t, Direction)> fleche;
  std::function<void()> origine;

  void Affiche(const Fiche& fiche);
  QSize Taille_Logique() const;

  // Fits the chart into `place` (the scroll area's viewport, `barre` the
  // width of its scroll bar) at the user's zoom.
  void Ajuste(QSize place, int barre, double zoom);
  double echelle() const { return echelle_; }

  // The whole chart, or only the boxes that meet `zone` (in the chart's
  // units). The font is sized in pixels, so that the screen, the PNG image
  // and the SVG drawing keep the same proportions whatever their
  // resolution; the SVG names a CSS family.
  void Dessine(QPainter& p, const QRectF& zone = {}, const QString& famille = {}) const;

  QAbstractButton* Bouton(std::size_t i) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Dispose();
  // A couple above its child: down from each, along, down to the child.
  static void Fourche(QPainter& p, const QRectF& a, const QRectF& b, const QRectF& enfant);
  void Dessine_Liens(QPainter& p) const;

  const Etat& etat_;
  const Fiche* fiche_ = nullptr;
  std::vector<Apparence> apparences_;
  std::vector<Case_Bouton*> cases_;
  double echelle_ = 1;
  QPointF origine_;
};

}  // namespace arbrelio
