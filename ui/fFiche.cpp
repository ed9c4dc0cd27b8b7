// The window "Fiche familiale": the search, the history (Précédent,
// Suivant), the zoom and the image saved; the chart itself is drawn by
// ui/Planche_Fiche. Start at `fFiche::Montre`.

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
#include "ui/Planche_Fiche.h"
#include "ui/PlateformeQt.h"
#include "ui/Twips.h"

namespace arbrelio {

namespace {

constexpr std::size_t Resultats_Max = 500;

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

  QLabel* lRecherche = Cree_Recherche();
  Cree_Boutons();
  Cree_Resultats();
  Dispose_Fenetre(lRecherche);
  Relie_Commandes();

  for (QObject* o : {static_cast<QObject*>(tRecherche_), static_cast<QObject*>(lbResultats_),
                     static_cast<QObject*>(vFiche_->viewport())})
    o->installEventFilter(this);
  resize(Twips(14400, 10800));
  Met_A_Jour_Historique();
}

fFiche::~fFiche() = default;

QLabel* fFiche::Cree_Recherche() {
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
  return lRecherche;
}

void fFiche::Cree_Boutons() {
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
}

void fFiche::Cree_Resultats() {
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
}

void fFiche::Dispose_Fenetre(QLabel* lRecherche) {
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
}

void fFiche::Relie_Commandes() {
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
}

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
