// The family chart's drawing and its box buttons (see ui/Planche_Fiche.h).
// Start at `Planche_Fiche::Affiche`, then `Dessine` and `Dessine_Case`.

#include "ui/Planche_Fiche.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <algorithm>

#include "core/Etat.h"
#include "ui/Outils_Fenetres.h"

namespace arbrelio {

// What one box shows, computed by Affiche for each box so that painting never queries Etat:
// surname, first names and years in lignes, accessible texts, the sex letter, and the empty,
// added-parent and centre flags.
struct Apparence {
  QString lignes[3];
  QString nom_accessible;
  QString description;
  char sexe = 0;
  bool vide = false;
  bool ajoute = false;
  bool centre = false;
};

namespace {

// The chart's own units: pixels at scale 1.
constexpr int Demi_Colonne = 100;
constexpr int Marge = 16;
constexpr int Largeur_Case = 184;
constexpr int Hauteur_Case = 68;
constexpr int Pas_Niveau = 94;
constexpr int Retrait_Enfant = 30;  // children hang from a rail on their column's left
constexpr int Rail = 12;
constexpr double Rayon_Femme = 22;  // the rounded corners of women's boxes
constexpr double Coin_Coupe = 12;   // the cut corners of the others'

// x counts half-columns from the margin. Example: x=3, niveau=2 gives a centre of 16+300=316, left
// 316-92=224, top 16+188=204 and a size of 184x68; a child's box starts at 254 instead, leaving
// room for its rail.
QRectF Rectangle(const Case_Fiche& c) {
  const double centre = Marge + c.x * Demi_Colonne;
  QRectF r(centre - Largeur_Case / 2.0, Marge + c.niveau * Pas_Niveau, Largeur_Case, Hauteur_Case);
  if (c.place == Place::Enfant) r.setLeft(r.left() + Retrait_Enfant);
  return r;
}

Apparence Apparence_De(const Etat& etat, const Case_Fiche& c) {
  Apparence a;
  a.centre = c.place == Place::Individu;
  a.nom_accessible = Vers_Qt(Nom_Accessible(etat, c));
  a.description = Vers_Qt(Description_Case(etat, c));
  // An empty box (row 0) carries only its placeholder label, in the middle line; its sex stays 0.
  if (c.ligne == 0) {
    a.vide = true;
    a.lignes[1] = Vers_Qt(Libelle_Case_Vide(c));
    return a;
  }
  const Texte_Case t = Texte_De_Case(etat, c.ligne);
  a.sexe = t.sexe;
  a.ajoute = t.ajoute;
  a.lignes[0] = Vers_Qt(t.nom);
  a.lignes[1] = Vers_Qt(t.prenoms);
  a.lignes[2] = Vers_Qt(t.annees);
  if (t.ajoute)
    a.lignes[2] += (a.lignes[2].isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(parent ajouté)");
  return a;
}

// Men in square boxes, women in rounded ones, anyone else in boxes with cut
// corners: the outline tells them apart without the colours. The focus
// ring follows the same outline at the chart's scale.
QPainterPath Contour(const QRectF& r, char sexe, double echelle = 1) {
  QPainterPath p;
  if (sexe == 'M') {
    p.addRect(r);
  } else if (sexe == 'F') {
    p.addRoundedRect(r, Rayon_Femme * echelle, Rayon_Femme * echelle);
  } else {
    // The cut scales with echelle so that a focus ring drawn in button pixels matches the box; the
    // chart passes 1 because its painter is already scaled.
    const double k = Coin_Coupe * echelle;
    p.moveTo(r.left() + k, r.top());
    p.lineTo(r.right() - k, r.top());
    p.lineTo(r.right(), r.top() + k);
    p.lineTo(r.right(), r.bottom() - k);
    p.lineTo(r.right() - k, r.bottom());
    p.lineTo(r.left() + k, r.bottom());
    p.lineTo(r.left(), r.bottom() - k);
    p.lineTo(r.left(), r.top() + k);
    p.closeSubpath();
  }
  return p;
}

void Dessine_Case(QPainter& p, const QRectF& r, const Apparence& a, const QFont& police) {
  // Saving and restoring the painter keeps this box's pen, brush and font from reaching the next
  // box.
  p.save();
  if (a.vide) {
    QPen tirets(QColor(150, 150, 150), 1.2, Qt::DashLine);
    p.setPen(tirets);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    QFont f = police;
    f.setItalic(true);
    p.setFont(f);
    p.setPen(QColor(110, 110, 110));
    p.drawText(r.adjusted(6, 4, -6, -4), Qt::AlignCenter | Qt::TextWordWrap, a.lignes[1]);
    p.restore();
    return;
  }
  QColor fond, trait;
  switch (a.sexe) {
    case 'M': fond = QColor(220, 233, 248), trait = QColor(44, 90, 150); break;
    case 'F': fond = QColor(250, 225, 235), trait = QColor(160, 50, 95); break;
    default: fond = QColor(238, 238, 228), trait = QColor(100, 100, 90); break;
  }
  // An added parent gets a grey fill in place of the sex colour but keeps its outline colour.
  if (a.ajoute) fond = QColor(240, 240, 240);
  // The individual at the centre of the chart gets a thicker border.
  p.setPen(QPen(trait, a.centre ? 3.0 : 1.4));
  p.setBrush(fond);
  p.drawPath(Contour(r, a.sexe));

  const QRectF texte = r.adjusted(10, 5, -10, -5);
  // Three equal bands: a 68-high box less 10 of padding gives 58, about 19.3 per line.
  const double h = texte.height() / 3;
  QFont gras = police;
  gras.setBold(true);
  QFont italique = police;
  // The surname is always bold; the other two lines are italic only for an added parent.
  italique.setItalic(a.ajoute);
  const QFont* polices[3] = {&gras, &italique, &italique};
  p.setPen(QColor(20, 20, 20));
  for (int i = 0; i < 3; ++i) {
    p.setFont(*polices[i]);
    // A text too long for the box is cut with an ellipsis, not wrapped.
    const QString l = QFontMetricsF(*polices[i]).elidedText(a.lignes[i], Qt::ElideRight, texte.width());
    p.drawText(QRectF(texte.left(), texte.top() + i * h, texte.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, l);
  }
  // The sign too, where the font has it, inside the outline: clear of the
  // rounded or cut corner and of the border.
  const QChar signe = a.sexe == 'M' ? QChar(0x2642) : a.sexe == 'F' ? QChar(0x2640) : QChar();
  if (!signe.isNull() && QFontMetrics(police).inFont(signe)) {
    p.setFont(police);
    p.setPen(trait);
    // A woman's sign is inset 22*0.45=9.9 from the top and right to clear the rounded corner;
    // other signs are inset by 5.
    const double retrait = a.sexe == 'F' ? Rayon_Femme * 0.45 : 5;
    p.drawText(r.adjusted(0, retrait, -retrait, 0), Qt::AlignRight | Qt::AlignTop, QString(signe));
  }
  p.restore();
}

}  // namespace

// One box: a button that a screen reader names by its text, reached by Tab
// and the arrow keys. The chart behind draws it; it draws only its focus.
class Case_Bouton : public QAbstractButton {
 public:
  Case_Bouton(std::size_t indice, QWidget* parent) : QAbstractButton(parent), indice_(indice) {
    // StrongFocus lets both Tab and a click give the box the focus.
    setFocusPolicy(Qt::StrongFocus);
  }
  std::size_t indice() const { return indice_; }
  std::function<void(std::size_t, Direction)> fleche;
  std::function<void()> origine;
  char sexe = 0;  // the outline the focus ring follows; an empty box is square
  // Set by Dispose, so the focus ring's corners scale with the chart.
  double echelle = 1;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Without the focus the button paints nothing, and the chart beneath it shows through.
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight), 3, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    // The inset of 1.5 is half the pen width of 3, so the stroke stays inside the widget.
    p.drawPath(Contour(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), sexe, echelle));
  }
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Up: return Fleche(Direction::Haut, e);
      case Qt::Key_Down: return Fleche(Direction::Bas, e);
      case Qt::Key_Left: return Fleche(Direction::Gauche, e);
      case Qt::Key_Right: return Fleche(Direction::Droite, e);
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Keypad Enter carries KeypadModifier, so it counts as unmodified; with other modifiers
        // the key goes to the base class.
        if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
          click();
          return;
        }
        break;
      case Qt::Key_Home:
        // Home is consumed even when no origine callback is set.
        if (origine) origine();
        return;
      default: break;
    }
    QAbstractButton::keyPressEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    QAbstractButton::focusInEvent(e);
    // The nearest enclosing scroll area scrolls the box into view with an 8-pixel margin, so Tab
    // and the arrow keys never leave the focus off screen.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
      if (auto* zone = qobject_cast<QScrollArea*>(w)) {
        zone->ensureWidgetVisible(this, 8, 8);
        break;
      }
  }

 private:
  void Fleche(Direction d, QKeyEvent* e) {
    // Arrows with Alt are left to the base class.
    if (e->modifiers() & Qt::AltModifier) return QAbstractButton::keyPressEvent(e);
    if (fleche) fleche(indice_, d);
  }
  std::size_t indice_;
};

Planche_Fiche::Planche_Fiche(const Etat& etat, QWidget* parent) : QWidget(parent), etat_(etat) {
  setObjectName(QStringLiteral("planche"));
  // Qt fills the background with the palette's white before each paintEvent.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

Planche_Fiche::~Planche_Fiche() = default;

void Planche_Fiche::Affiche(const Fiche& fiche) {
  // Only a pointer is kept, so the Fiche must stay valid while it is shown.
  fiche_ = &fiche;
  apparences_.clear();
  for (const auto& c : fiche.cases) apparences_.push_back(Apparence_De(etat_, c));
  // Buttons are reused from call to call: new ones are added only when this chart has more boxes
  // than any before it, and button i always stands for box i.
  while (cases_.size() < fiche.cases.size()) {
    auto* b = new Case_Bouton(cases_.size(), this);
    b->setObjectName(QStringLiteral("case_%1").arg(cases_.size()));
    // The lambdas read active, fleche and origine when they fire, so these can be set or changed
    // after the buttons exist.
    connect(b, &QAbstractButton::clicked, this, [this, b] {
      if (active) active(b->indice());
    });
    b->fleche = [this](std::size_t i, Direction d) {
      if (fleche) fleche(i, d);
    };
    b->origine = [this] {
      if (origine) origine();
    };
    cases_.push_back(b);
  }
  for (std::size_t i = 0; i < cases_.size(); ++i) {
    Case_Bouton* b = cases_[i];
    // Buttons beyond this chart's boxes are hidden, never deleted.
    if (i >= fiche.cases.size()) {
      b->hide();
      continue;
    }
    const Apparence& a = apparences_[i];
    b->setAccessibleName(a.nom_accessible);
    b->setAccessibleDescription(a.description);
    b->setToolTip(a.nom_accessible);
    // An empty box is drawn as a square, so its ring uses the men's square outline.
    b->sexe = a.vide ? 'M' : a.sexe;
    // Boxes that are neither empty nor the centre get the pointing hand.
    b->setCursor(a.vide || a.centre ? Qt::ArrowCursor : Qt::PointingHandCursor);
    b->show();
  }
  Dispose();
}

QSize Planche_Fiche::Taille_Logique() const {
  // Without a chart with a centre: 8 half-columns by one box row, i.e. 32+800=832 by 32+68=100.
  if (fiche_ == nullptr || fiche_->centre == 0) return {2 * Marge + 8 * Demi_Colonne, 2 * Marge + Hauteur_Case};
  // Example: 4 columns and 4 levels give 32+800=832 by 32+3*94+68=382.
  return {2 * Marge + 2 * fiche_->colonnes * Demi_Colonne,
          2 * Marge + (fiche_->niveaux - 1) * Pas_Niveau + Hauteur_Case};
}

void Planche_Fiche::Ajuste(QSize place, int barre, double zoom) {
  const QSize l = Taille_Logique();
  echelle_ = Echelle_Fiche(l.width(), l.height(), place.width(), place.height(), barre, zoom);
  const QSize voulu(static_cast<int>(l.width() * echelle_), static_cast<int>(l.height() * echelle_));
  // The room a scroll bar leaves, so that the other one does not show.
  if (voulu.height() > place.height()) place.rwidth() -= barre;
  if (voulu.width() > place.width()) place.rheight() -= barre;
  // The widget is never smaller than the visible space, so Dispose can centre a small chart in it.
  resize(voulu.expandedTo(place));
  Dispose();
}

void Planche_Fiche::Dessine(QPainter& p, const QRectF& zone, const QString& famille) const {
  if (fiche_ == nullptr) return;
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont police = font();
  // A fixed pixel size keeps the text the same size relative to the boxes on whatever device
  // Dessine paints on.
  police.setPixelSize(QFontInfo(font()).pixelSize());
  if (!famille.isEmpty()) police.setFamilies({famille});
  p.setFont(police);
  // Links are drawn first, so the boxes cover the line ends.
  Dessine_Liens(p);
  for (std::size_t i = 0; i < fiche_->cases.size(); ++i) {
    const QRectF r = Rectangle(fiche_->cases[i]);
    // A null zone draws every box; otherwise only boxes that meet it are drawn.
    if (zone.isNull() || zone.intersects(r)) Dessine_Case(p, r, apparences_[i], police);
  }
}

QAbstractButton* Planche_Fiche::Bouton(std::size_t i) const { return i < cases_.size() ? cases_[i] : nullptr; }

void Planche_Fiche::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.translate(origine_);
  p.scale(echelle_, echelle_);
  // A large family scrolls: only what shows is drawn.
  Dessine(p, p.transform().inverted().mapRect(QRectF(e->rect())));
}

void Planche_Fiche::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Dispose();
}

void Planche_Fiche::Dispose() {
  if (fiche_ == nullptr) return;
  const QSize l = Taille_Logique();
  // The chart is centred when smaller than the widget; the origin never goes negative, so a larger
  // chart starts at the top left and scrolls.
  origine_ = QPointF(std::max(0.0, (width() - l.width() * echelle_) / 2),
                     std::max(0.0, (height() - l.height() * echelle_) / 2));
  for (std::size_t i = 0; i < fiche_->cases.size() && i < cases_.size(); ++i) {
    const QRectF r = Rectangle(fiche_->cases[i]);
    // Each button takes its box's scaled rectangle, rounded outward to whole pixels, so the focus
    // ring covers the box drawn beneath.
    cases_[i]->setGeometry(QRectF(origine_ + r.topLeft() * echelle_, r.size() * echelle_).toAlignedRect());
    cases_[i]->echelle = echelle_;
  }
  update();
}

// A couple above its child: down from each, along, down to the child.
void Planche_Fiche::Fourche(QPainter& p, const QRectF& a, const QRectF& b, const QRectF& enfant) {
  // y lies halfway through the gap between levels: bottom + (94-68)/2 = bottom + 13.
  const double y = a.bottom() + (Pas_Niveau - Hauteur_Case) / 2.0;
  p.drawLine(QPointF(a.center().x(), a.bottom()), QPointF(a.center().x(), y));
  p.drawLine(QPointF(b.center().x(), b.bottom()), QPointF(b.center().x(), y));
  p.drawLine(QPointF(a.center().x(), y), QPointF(b.center().x(), y));
  p.drawLine(QPointF(enfant.center().x(), y), QPointF(enfant.center().x(), enfant.top()));
}

void Planche_Fiche::Dessine_Liens(QPainter& p) const {
  const auto& c = fiche_->cases;
  // Boxes 0 to 6 are linked as couples 0-1 over 4, 2-3 over 5 and 4-5 over 6; from 7 on come the
  // spouses, each followed by its children.
  if (c.size() < 7) return;
  p.save();
  p.setPen(QPen(QColor(120, 120, 120), 1.4));
  Fourche(p, Rectangle(c[0]), Rectangle(c[1]), Rectangle(c[4]));
  Fourche(p, Rectangle(c[2]), Rectangle(c[3]), Rectangle(c[5]));
  Fourche(p, Rectangle(c[4]), Rectangle(c[5]), Rectangle(c[6]));
  const QRectF individu = Rectangle(c[6]);
  const double y = individu.bottom() + (Pas_Niveau - Hauteur_Case) / 2.0;
  double gauche = individu.center().x(), droite = gauche;
  bool conjoints = false;
  QRectF conjoint;
  double bas_rail = 0;
  // Draws the last spouse's rail, Rail pixels in from its left edge, from its bottom down to the
  // middle of its last child.
  const auto ferme_rail = [&] {
    if (bas_rail > 0)
      p.drawLine(QPointF(conjoint.left() + Rail, conjoint.bottom()), QPointF(conjoint.left() + Rail, bas_rail));
    bas_rail = 0;
  };
  for (std::size_t i = 7; i < c.size(); ++i) {
    const QRectF r = Rectangle(c[i]);
    if (c[i].place == Place::Conjoint) {
      ferme_rail();
      conjoints = true;
      conjoint = r;
      gauche = std::min(gauche, r.center().x());
      droite = std::max(droite, r.center().x());
      p.drawLine(QPointF(r.center().x(), y), QPointF(r.center().x(), r.top()));
    } else {
      bas_rail = r.center().y();
      // Each child gets a stub from the rail to its left edge, at its middle height.
      p.drawLine(QPointF(conjoint.left() + Rail, bas_rail), QPointF(r.left(), bas_rail));
    }
  }
  // The last spouse's rail is closed after the loop.
  ferme_rail();
  // The drop from the individual and the bar across the spouses are drawn only when there is at
  // least one spouse.
  if (conjoints) {
    p.drawLine(QPointF(individu.center().x(), individu.bottom()), QPointF(individu.center().x(), y));
    p.drawLine(QPointF(gauche, y), QPointF(droite, y));
  }
  p.restore();
}

}  // namespace arbrelio
