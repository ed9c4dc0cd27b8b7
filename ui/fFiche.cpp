#include "ui/fFiche.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Etat.h"
#include "core/Navigation.h"
#include "core/Plateforme.h"
#include "core/Texte.h"
#include "ui/Outils_Fenetres.h"
#include "ui/PlateformeQt.h"
#include "ui/Twips.h"

namespace arbrelio {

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
constexpr std::size_t Resultats_Max = 500;

QRectF Rectangle(const Case_Fiche& c) {
  const double centre = Marge + c.x * Demi_Colonne;
  QRectF r(centre - Largeur_Case / 2.0, Marge + c.niveau * Pas_Niveau, Largeur_Case, Hauteur_Case);
  if (c.place == Place::Enfant) r.setLeft(r.left() + Retrait_Enfant);
  return r;
}

struct Apparence {
  QString lignes[3];
  QString nom_accessible;
  QString description;
  char sexe = 0;
  bool vide = false;
  bool ajoute = false;
  bool centre = false;
};

Apparence Apparence_De(const Etat& etat, const Case_Fiche& c) {
  Apparence a;
  a.centre = c.place == Place::Individu;
  a.nom_accessible = Vers_Qt(Nom_Accessible(etat, c));
  a.description = Vers_Qt(Description_Case(etat, c));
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
  if (a.ajoute) fond = QColor(240, 240, 240);
  p.setPen(QPen(trait, a.centre ? 3.0 : 1.4));
  p.setBrush(fond);
  p.drawPath(Contour(r, a.sexe));

  const QRectF texte = r.adjusted(10, 5, -10, -5);
  const double h = texte.height() / 3;
  QFont gras = police;
  gras.setBold(true);
  QFont italique = police;
  italique.setItalic(a.ajoute);
  const QFont* polices[3] = {&gras, &italique, &italique};
  p.setPen(QColor(20, 20, 20));
  for (int i = 0; i < 3; ++i) {
    p.setFont(*polices[i]);
    const QString l = QFontMetricsF(*polices[i]).elidedText(a.lignes[i], Qt::ElideRight, texte.width());
    p.drawText(QRectF(texte.left(), texte.top() + i * h, texte.width(), h), Qt::AlignHCenter | Qt::AlignVCenter, l);
  }
  // The sign too, where the font has it, inside the outline: clear of the
  // rounded or cut corner and of the border.
  const QChar signe = a.sexe == 'M' ? QChar(0x2642) : a.sexe == 'F' ? QChar(0x2640) : QChar();
  if (!signe.isNull() && QFontMetrics(police).inFont(signe)) {
    p.setFont(police);
    p.setPen(trait);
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
    setFocusPolicy(Qt::StrongFocus);
  }
  std::size_t indice() const { return indice_; }
  std::function<void(std::size_t, Direction)> fleche;
  std::function<void()> origine;
  char sexe = 0;  // the outline the focus ring follows; an empty box is square
  double echelle = 1;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight), 3, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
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
        if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
          click();
          return;
        }
        break;
      case Qt::Key_Home:
        if (origine) origine();
        return;
      default: break;
    }
    QAbstractButton::keyPressEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    QAbstractButton::focusInEvent(e);
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
      if (auto* zone = qobject_cast<QScrollArea*>(w)) {
        zone->ensureWidgetVisible(this, 8, 8);
        break;
      }
  }

 private:
  void Fleche(Direction d, QKeyEvent* e) {
    if (e->modifiers() & Qt::AltModifier) return QAbstractButton::keyPressEvent(e);
    if (fleche) fleche(indice_, d);
  }
  std::size_t indice_;
};

// The drawing: links and boxes at scale 1, scaled to the room given.
class Planche_Fiche : public QWidget {
 public:
  explicit Planche_Fiche(const Etat& etat, QWidget* parent) : QWidget(parent), etat_(etat) {
    setObjectName(QStringLiteral("planche"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

  std::function<void(std::size_t)> active;
  std::function<void(std::size_t, Direction)> fleche;
  std::function<void()> origine;

  void Affiche(const Fiche& fiche) {
    fiche_ = &fiche;
    apparences_.clear();
    for (const auto& c : fiche.cases) apparences_.push_back(Apparence_De(etat_, c));
    while (cases_.size() < fiche.cases.size()) {
      auto* b = new Case_Bouton(cases_.size(), this);
      b->setObjectName(QStringLiteral("case_%1").arg(cases_.size()));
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
      if (i >= fiche.cases.size()) {
        b->hide();
        continue;
      }
      const Apparence& a = apparences_[i];
      b->setAccessibleName(a.nom_accessible);
      b->setAccessibleDescription(a.description);
      b->setToolTip(a.nom_accessible);
      b->sexe = a.vide ? 'M' : a.sexe;
      b->setCursor(a.vide || a.centre ? Qt::ArrowCursor : Qt::PointingHandCursor);
      b->show();
    }
    Dispose();
  }

  QSize Taille_Logique() const {
    if (fiche_ == nullptr || fiche_->centre == 0) return {2 * Marge + 8 * Demi_Colonne, 2 * Marge + Hauteur_Case};
    return {2 * Marge + 2 * fiche_->colonnes * Demi_Colonne,
            2 * Marge + (fiche_->niveaux - 1) * Pas_Niveau + Hauteur_Case};
  }

  // Fits the chart into `place` (the scroll area's viewport, `barre` the
  // width of its scroll bar) at the user's zoom.
  void Ajuste(QSize place, int barre, double zoom) {
    const QSize l = Taille_Logique();
    echelle_ = Echelle_Fiche(l.width(), l.height(), place.width(), place.height(), barre, zoom);
    const QSize voulu(static_cast<int>(l.width() * echelle_), static_cast<int>(l.height() * echelle_));
    // The room a scroll bar leaves, so that the other one does not show.
    if (voulu.height() > place.height()) place.rwidth() -= barre;
    if (voulu.width() > place.width()) place.rheight() -= barre;
    resize(voulu.expandedTo(place));
    Dispose();
  }
  double echelle() const { return echelle_; }

  // The whole chart, or only the boxes that meet `zone` (in the chart's
  // units). The font is sized in pixels, so that the screen, the PNG image
  // and the SVG drawing keep the same proportions whatever their
  // resolution; the SVG names a CSS family.
  void Dessine(QPainter& p, const QRectF& zone = {}, const QString& famille = {}) const {
    if (fiche_ == nullptr) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont police = font();
    police.setPixelSize(QFontInfo(font()).pixelSize());
    if (!famille.isEmpty()) police.setFamilies({famille});
    p.setFont(police);
    Dessine_Liens(p);
    for (std::size_t i = 0; i < fiche_->cases.size(); ++i) {
      const QRectF r = Rectangle(fiche_->cases[i]);
      if (zone.isNull() || zone.intersects(r)) Dessine_Case(p, r, apparences_[i], police);
    }
  }

  Case_Bouton* Bouton(std::size_t i) const { return i < cases_.size() ? cases_[i] : nullptr; }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.translate(origine_);
    p.scale(echelle_, echelle_);
    // A large family scrolls: only what shows is drawn.
    Dessine(p, p.transform().inverted().mapRect(QRectF(e->rect())));
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    Dispose();
  }

 private:
  void Dispose() {
    if (fiche_ == nullptr) return;
    const QSize l = Taille_Logique();
    origine_ = QPointF(std::max(0.0, (width() - l.width() * echelle_) / 2),
                       std::max(0.0, (height() - l.height() * echelle_) / 2));
    for (std::size_t i = 0; i < fiche_->cases.size() && i < cases_.size(); ++i) {
      const QRectF r = Rectangle(fiche_->cases[i]);
      cases_[i]->setGeometry(QRectF(origine_ + r.topLeft() * echelle_, r.size() * echelle_).toAlignedRect());
      cases_[i]->echelle = echelle_;
    }
    update();
  }

  // A couple above its child: down from each, along, down to the child.
  static void Fourche(QPainter& p, const QRectF& a, const QRectF& b, const QRectF& enfant) {
    const double y = a.bottom() + (Pas_Niveau - Hauteur_Case) / 2.0;
    p.drawLine(QPointF(a.center().x(), a.bottom()), QPointF(a.center().x(), y));
    p.drawLine(QPointF(b.center().x(), b.bottom()), QPointF(b.center().x(), y));
    p.drawLine(QPointF(a.center().x(), y), QPointF(b.center().x(), y));
    p.drawLine(QPointF(enfant.center().x(), y), QPointF(enfant.center().x(), enfant.top()));
  }

  void Dessine_Liens(QPainter& p) const {
    const auto& c = fiche_->cases;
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
        p.drawLine(QPointF(conjoint.left() + Rail, bas_rail), QPointF(r.left(), bas_rail));
      }
    }
    ferme_rail();
    if (conjoints) {
      p.drawLine(QPointF(individu.center().x(), individu.bottom()), QPointF(individu.center().x(), y));
      p.drawLine(QPointF(gauche, y), QPointF(droite, y));
    }
    p.restore();
  }

  const Etat& etat_;
  const Fiche* fiche_ = nullptr;
  std::vector<Apparence> apparences_;
  std::vector<Case_Bouton*> cases_;
  double echelle_ = 1;
  QPointF origine_;
};

namespace {

// The chart is a window to a screen reader, not a filler: a plain widget
// made a window is otherwise given the role of a pane.
QAccessibleInterface* Accessible_Fiche(const QString& classe, QObject* objet) {
  if (classe != QLatin1String("arbrelio::fFiche") || !objet->isWidgetType()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(objet), QAccessible::Window);
}

}  // namespace

fFiche::fFiche(const Etat& etat, const Index_Navigation& index, PlateformeQt& plateforme,
               std::function<void(std::int32_t)> suit, QWidget* parent)
    : QWidget(parent, Qt::Window), etat_(etat), plateforme_(plateforme), suit_(std::move(suit)) {
  setObjectName(QStringLiteral("fFiche"));
  setWindowTitle(QStringLiteral("Fiche familiale"));
  static const bool fabrique = (QAccessible::installFactory(Accessible_Fiche), true);
  (void)fabrique;
  recherche_.Construit(index);

  auto* lRecherche = new QLabel(QStringLiteral("&Rechercher :"), this);
  lRecherche->setObjectName(QStringLiteral("lRecherche"));
  tRecherche_ = new QLineEdit(this);
  tRecherche_->setObjectName(QStringLiteral("tRecherche"));
  tRecherche_->setPlaceholderText(
      QStringLiteral("Début du nom puis des prénoms, ou un seul mot du nom ou des prénoms"));
  tRecherche_->setToolTip(
      QStringLiteral("Tapez le début d'un nom, puis le début des prénoms (« emer jean », « de la tour c »), "
                     "ou un seul mot, pris dans les noms comme dans les prénoms (« marie », « Jean-Baptiste ») : "
                     "les individus qui conviennent sont listés"));
  tRecherche_->setAccessibleDescription(tRecherche_->placeholderText());
  tRecherche_->setAccessibleName(QStringLiteral("Rechercher"));
  tRecherche_->setClearButtonEnabled(true);
  lRecherche->setBuddy(tRecherche_);

  bPrecedent_ = new QPushButton(QStringLiteral("< &Précédent"), this);
  bPrecedent_->setObjectName(QStringLiteral("bPrecedent"));
  bPrecedent_->setToolTip(QStringLiteral("Individu montré avant (Alt+Gauche)"));
  bPrecedent_->setAccessibleName(QStringLiteral("Précédent"));
  bSuivant_ = new QPushButton(QStringLiteral("&Suivant >"), this);
  bSuivant_->setObjectName(QStringLiteral("bSuivant"));
  bSuivant_->setToolTip(QStringLiteral("Individu montré après (Alt+Droite)"));
  bSuivant_->setAccessibleName(QStringLiteral("Suivant"));
  bEnregistrer_ = new QPushButton(QStringLiteral("&Enregistrer l'image..."), this);
  bEnregistrer_->setObjectName(QStringLiteral("bEnregistrer"));
  bEnregistrer_->setToolTip(QStringLiteral("Enregistrer la fiche en image PNG ou SVG"));
  bEnregistrer_->setAccessibleName(QStringLiteral("Enregistrer l'image"));
  for (QPushButton* b : {bPrecedent_, bSuivant_, bEnregistrer_}) b->setAutoDefault(false);

  lResultats_ = new QLabel(this);
  lResultats_->setObjectName(QStringLiteral("lResultats"));
  lbResultats_ = new QListWidget(this);
  lbResultats_->setObjectName(QStringLiteral("lbResultats"));
  lbResultats_->setAccessibleName(QStringLiteral("Individus trouvés"));
  lbResultats_->setToolTip(QStringLiteral("Individus trouvés : Entrée ou clic pour centrer la fiche"));
  lbResultats_->setUniformItemSizes(true);
  lbResultats_->setMaximumHeight(lbResultats_->fontMetrics().height() * 8 + 8);
  lResultats_->setBuddy(lbResultats_);
  lResultats_->hide();
  lbResultats_->hide();

  vFiche_ = new QScrollArea(this);
  vFiche_->setObjectName(QStringLiteral("vFiche"));
  vFiche_->setAccessibleName(QStringLiteral("Fiche familiale"));
  vFiche_->setWidgetResizable(false);
  vFiche_->setFocusPolicy(Qt::NoFocus);
  vFiche_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  planche_ = new Planche_Fiche(etat_, vFiche_);
  vFiche_->setWidget(planche_);

  auto* haut = new QHBoxLayout;
  haut->addWidget(lRecherche);
  haut->addWidget(tRecherche_, 1);
  haut->addSpacing(12);
  haut->addWidget(bPrecedent_);
  haut->addWidget(bSuivant_);
  haut->addSpacing(12);
  haut->addWidget(bEnregistrer_);
  auto* colonne = new QVBoxLayout(this);
  colonne->addLayout(haut);
  colonne->addWidget(lResultats_);
  colonne->addWidget(lbResultats_);
  colonne->addWidget(vFiche_, 1);

  connect(tRecherche_, &QLineEdit::textChanged, this, &fFiche::Cherche);
  connect(lbResultats_, &QListWidget::itemClicked, this, [this] { Choisit_Resultat(); });
  connect(lbResultats_, &QListWidget::itemDoubleClicked, this, [this] { Choisit_Resultat(); });
  connect(bPrecedent_, &QPushButton::clicked, this, &fFiche::Precedent);
  connect(bSuivant_, &QPushButton::clicked, this, &fFiche::Suivant);
  connect(bEnregistrer_, &QPushButton::clicked, this, &fFiche::Choisit_Image);
  auto* retour = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
  connect(retour, &QShortcut::activated, this, &fFiche::Precedent);
  auto* avance = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
  connect(avance, &QShortcut::activated, this, &fFiche::Suivant);
  // Ctrl+plus needs Shift on many layouts: Ctrl+= too, where the plus
  // lies above it. The keypad's keys match the same shortcuts.
  for (const QKeySequence& touches : {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
    connect(new QShortcut(touches, this), &QShortcut::activated, this, [this] { Zoom(Pas_Zoom); });
  connect(new QShortcut(QKeySequence(QKeySequence::ZoomOut), this), &QShortcut::activated, this,
          [this] { Zoom(1 / Pas_Zoom); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_0), this), &QShortcut::activated, this, &fFiche::Zoom_Initial);

  planche_->active = [this](std::size_t i) {
    if (i < fiche_.cases.size() && fiche_.cases[i].ligne != 0) Montre(fiche_.cases[i].ligne);
  };
  planche_->fleche = [this](std::size_t i, Direction d) {
    if (QWidget* b = Case(Case_Voisine(fiche_, i, d))) b->setFocus(Qt::OtherFocusReason);
  };
  planche_->origine = [this] {
    if (QWidget* b = Case(Case_Individu)) b->setFocus(Qt::OtherFocusReason);
  };

  for (QObject* o : {static_cast<QObject*>(tRecherche_), static_cast<QObject*>(lbResultats_),
                     static_cast<QObject*>(vFiche_->viewport())})
    o->installEventFilter(this);
  resize(Twips(14400, 10800));
  Met_A_Jour_Historique();
}

fFiche::~fFiche() = default;

QWidget* fFiche::Case(std::size_t i) const { return i < fiche_.cases.size() ? planche_->Bouton(i) : nullptr; }

void fFiche::Montre(std::int32_t r, bool suivre) {
  if (r == fiche_.centre) {
    if (suivre && suit_) suit_(r);
    return;
  }
  if (Fiche_Familiale(etat_, r).centre == 0) return;
  if (!historique_.empty()) historique_.resize(position_ + 1);
  historique_.push_back(r);
  position_ = historique_.size() - 1;
  Affiche(r, suivre);
}

void fFiche::Precedent() {
  if (historique_.empty() || position_ == 0) return;
  --position_;
  Affiche(historique_[position_], true);
}

void fFiche::Suivant() {
  if (position_ + 1 >= historique_.size()) return;
  ++position_;
  Affiche(historique_[position_], true);
}

void fFiche::Affiche(std::int32_t r, bool suivre) {
  // The focus comes back on the individual, so the keyboard carries on
  // from there, unless the user is typing a search.
  fiche_ = Fiche_Familiale(etat_, r);
  planche_->Affiche(fiche_);
  Ordonne_Tabulation();
  Met_A_L_Echelle();
  // The browser follows first, so that the last thing a screen reader hears
  // of is the new centre, in the chart that kept the focus.
  if (suivre && suit_) suit_(r);
  QWidget* individu = Case(Case_Individu);
  if (individu != nullptr && !tRecherche_->hasFocus()) {
    // The same box may already hold the focus: it names someone else now.
    if (individu->hasFocus()) {
      QAccessibleEvent nom(individu, QAccessible::NameChanged);
      QAccessible::updateAccessibility(&nom);
      QAccessibleEvent focus(individu, QAccessible::Focus);
      QAccessible::updateAccessibility(&focus);
    } else {
      individu->setFocus(Qt::OtherFocusReason);
    }
  }
  if (individu != nullptr) vFiche_->ensureWidgetVisible(individu, 40, 40);
  Met_A_Jour_Historique();
}

// Tab goes from the controls above to the individual, then through the
// other boxes in their order (the boxes are made in the chart's order,
// grandparents first).
void fFiche::Ordonne_Tabulation() {
  QWidget* precedent = Case(Case_Individu);
  if (precedent == nullptr) return;
  setTabOrder(lbResultats_, precedent);
  for (std::size_t i = 0; i < fiche_.cases.size(); ++i)
    if (i != Case_Individu) {
      setTabOrder(precedent, Case(i));
      precedent = Case(i);
    }
}

void fFiche::Met_A_Jour_Historique() {
  bPrecedent_->setEnabled(position_ > 0);
  bSuivant_->setEnabled(position_ + 1 < historique_.size());
  bEnregistrer_->setEnabled(fiche_.centre != 0);
}

void fFiche::Met_A_L_Echelle() {
  const int barre = vFiche_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vFiche_);
  // The viewport without the scroll bars it may show: a bar that comes and
  // goes would change the scale it depends on.
  QSize place = vFiche_->maximumViewportSize();
  planche_->Ajuste(place, barre, zoom_);
  // The box being worked on stays in sight whatever the new size.
  QWidget* focus = focusWidget();
  for (std::size_t i = 0; i < fiche_.cases.size(); ++i)
    if (Case(i) == focus) vFiche_->ensureWidgetVisible(focus, 8, 8);
}

void fFiche::Zoom(double facteur) {
  zoom_ = std::clamp(zoom_ * facteur, Zoom_Min, Zoom_Max);
  Met_A_L_Echelle();
}

void fFiche::Zoom_Initial() {
  zoom_ = 1;
  Met_A_L_Echelle();
}

double fFiche::echelle() const { return planche_->echelle(); }

void fFiche::Cherche(const QString& texte) {
  lbResultats_->clear();
  const bool vide = texte.trimmed().isEmpty();
  lResultats_->setVisible(!vide);
  lbResultats_->setVisible(!vide);
  if (vide) return;
  const auto r = recherche_.Cherche(etat_, Depuis_Qt(texte), Resultats_Max);
  for (const std::int32_t ligne : r.lignes) {
    std::string entree(etat_.Individus.texte(ligne, champ::Nom));
    entree += ' ';
    entree += Texte_Individu(etat_, ligne);
    auto* item = new QListWidgetItem(Vers_Qt(entree), lbResultats_);
    item->setData(Qt::UserRole, ligne);
  }
  // The access key stays the same whatever the count: Alt+T reaches the list.
  QString compte = r.total == 0   ? QStringLiteral("aucun individu")
                   : r.total == 1 ? QStringLiteral("1 individu")
                                  : QStringLiteral("%1 individus").arg(r.total);
  if (r.total > r.lignes.size()) compte += QStringLiteral(", les %1 premiers listés").arg(r.lignes.size());
  lResultats_->setText(QStringLiteral("&Trouvés : ") + compte);
  // Read with the list, where the keyboard goes to choose.
  lbResultats_->setAccessibleDescription(QStringLiteral("Trouvés : ") + compte);
  if (lbResultats_->count() > 0) lbResultats_->setCurrentRow(0);
}

void fFiche::Choisit_Resultat() {
  const QListWidgetItem* item = lbResultats_->currentItem();
  if (item == nullptr) return;
  Montre(item->data(Qt::UserRole).toInt());
  if (QWidget* b = Case(Case_Individu)) b->setFocus(Qt::OtherFocusReason);
}

bool fFiche::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == vFiche_->viewport() && evenement->type() == QEvent::Resize) {
    Met_A_L_Echelle();
    return false;
  }
  if (objet == vFiche_->viewport() && evenement->type() == QEvent::Wheel) {
    const auto* roue = static_cast<QWheelEvent*>(evenement);
    if (roue->modifiers() & Qt::ControlModifier) {
      if (const int crans = roue->angleDelta().y(); crans != 0) Zoom(crans > 0 ? Pas_Zoom : 1 / Pas_Zoom);
      return true;
    }
    return false;
  }
  if (evenement->type() != QEvent::KeyPress) return false;
  const auto* touche = static_cast<QKeyEvent*>(evenement);
  const bool entree = touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter;
  if (objet == tRecherche_) {
    if (touche->key() == Qt::Key_Down && lbResultats_->count() > 0) {
      lbResultats_->setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (entree) {
      Choisit_Resultat();
      return true;
    }
    if (touche->key() == Qt::Key_Escape && !tRecherche_->text().isEmpty()) {
      tRecherche_->clear();
      return true;
    }
  }
  if (objet == lbResultats_ && entree) {
    Choisit_Resultat();
    return true;
  }
  return false;
}

void fFiche::keyPressEvent(QKeyEvent* evenement) {
  if (evenement->key() == Qt::Key_Escape && evenement->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(evenement);
}

bool fFiche::Enregistre_Image(const QString& chemin) {
  const QSize taille = planche_->Taille_Logique();
  const QString suffixe = QFileInfo(chemin).suffix().toLower();
  QSaveFile fichier(chemin);
  bool ok = fichier.open(QIODevice::WriteOnly);
  if (ok && suffixe == QStringLiteral("svg")) {
    QSvgGenerator svg;
    svg.setOutputDevice(&fichier);
    svg.setSize(taille);
    svg.setViewBox(QRect(QPoint(0, 0), taille));
    svg.setTitle(QStringLiteral("Fiche familiale"));
    svg.setDescription(Case(Case_Individu) != nullptr ? Case(Case_Individu)->accessibleName() : QString());
    QPainter p;
    ok = p.begin(&svg);
    if (ok) {
      planche_->Dessine(p, {}, QStringLiteral("sans-serif"));
      ok = p.end();
    }
  } else if (ok) {
    const QByteArray format =
        QImageWriter::supportedImageFormats().contains(suffixe.toLatin1()) ? suffixe.toLatin1() : QByteArray("png");
    // Twice the screen's size, so that a printed or enlarged chart stays sharp.
    QImage image(taille * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter p(&image);
    planche_->Dessine(p);
    p.end();
    ok = image.save(&fichier, format.constData());
  }
  if (ok) ok = fichier.commit();
  else fichier.cancelWriting();
  if (!ok) {
    const QString raison = fichier.errorString().isEmpty()
                               ? QString()
                               : QStringLiteral(" (") + fichier.errorString() + QStringLiteral(")");
    // Over the chart, which gets the focus back.
    plateforme_.Message_Sur(
        this,
        Depuis_Qt(QStringLiteral("L'image n'a pas pu être enregistrée dans le fichier ") + chemin + raison +
                  QStringLiteral(".\nChoisissez un autre dossier ou un autre nom, puis recommencez.")),
        Icone::Erreur, Boutons::Ok, {});
  }
  return ok;
}

void fFiche::Choisit_Image() {
  if (fiche_.centre == 0) return;
  const Texte_Case t = Texte_De_Case(etat_, fiche_.centre);
  QString nom = QStringLiteral("Fiche ") + Vers_Qt(t.nom) + QLatin1Char(' ') + Vers_Qt(t.prenoms);
  // A name from the source must not name another folder.
  for (QChar& c : nom)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
      c = QLatin1Char('_');
  QFileDialog d(this, QStringLiteral("Enregistrer l'image"));
  d.setObjectName(QStringLiteral("fEnregistrerImage"));
  d.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filtres{QStringLiteral("Image PNG (*.png)"), QStringLiteral("Image SVG (*.svg)")};
  d.setNameFilters(filtres);
  d.setDefaultSuffix(QStringLiteral("png"));
  connect(&d, &QFileDialog::filterSelected, &d, [&d, filtres](const QString& filtre) {
    d.setDefaultSuffix(filtre == filtres[1] ? QStringLiteral("svg") : QStringLiteral("png"));
  });
  d.setDirectory(QString::fromStdString(etat_.Dossier_Gedcom.string()));
  d.selectFile(nom + QStringLiteral(".png"));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  Enregistre_Image(d.selectedFiles().constFirst());
}

}  // namespace arbrelio
