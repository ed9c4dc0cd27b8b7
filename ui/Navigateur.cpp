#include "ui/Navigateur.h"

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <numeric>

#include "core/Etat.h"
#include "core/Texte.h"
#include "ui/Modele_Patronymes.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"

namespace arbrelio {

namespace {

// The hourglass for the time of a refill, restored on every exit.
struct Sablier_Souris {
  Sablier_Souris() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Sablier_Souris() { QApplication::restoreOverrideCursor(); }
  Sablier_Souris(const Sablier_Souris&) = delete;
  Sablier_Souris& operator=(const Sablier_Souris&) = delete;
};

// Alphabetical order of the user's locale, letter case ignored. The C
// locale's collation ranks every capital before every small letter, so a
// session without a locale sorts as the French users it is made for.
QCollator Collation() {
  const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::French, QLocale::France) : QLocale();
  QCollator c{locale};
  c.setCaseSensitivity(Qt::CaseInsensitive);
  c.setNumericMode(false);
  return c;
}

QLabel* Etiquette(QWidget* parent, const char* nom, const QString& texte, QRect place) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(QString::fromLatin1(nom));
  l->setGeometry(place);
  return l;
}

// A list that tells a screen reader of its current entry only while it
// holds the focus: when it follows the family chart, the chart keeps the
// user's attention. (QListView announces every change of this version.)
template <class Vue>
class Liste_Discrete : public Vue {
 public:
  using Vue::Vue;

 protected:
  void currentChanged(const QModelIndex& courant, const QModelIndex& precedent) override {
    if (this->hasFocus()) Vue::currentChanged(courant, precedent);
    else QAbstractItemView::currentChanged(courant, precedent);
  }
};

template <class Vue>
Vue* Liste(QWidget* parent, const char* nom, const QString& bulle, const QString& titre, QRect place) {
  auto* lb = new Liste_Discrete<Vue>(parent);
  lb->setObjectName(QString::fromLatin1(nom));
  lb->setGeometry(place);
  lb->setToolTip(bulle);
  lb->setAccessibleName(titre);
  lb->setAccessibleDescription(bulle);
  lb->setUniformItemSizes(true);
  lb->setSelectionMode(QAbstractItemView::SingleSelection);
  return lb;
}

}  // namespace

Navigateur::Navigateur(Etat& etat, QWidget* parent) : QFrame(parent), etat_(etat) {
  setObjectName(QStringLiteral("frVisu"));
  setFrameShape(QFrame::NoFrame);
  setGeometry(Twips(0, 0, 9345, 3855));

  auto* b0 = new QPushButton(QStringLiteral("?"), this);
  b0->setObjectName(QStringLiteral("bLettre_0"));
  b0->setGeometry(Twips(120, 240, 255, 255));
  bLettre_[0] = b0;
  Cree_Boutons_Lettres();

  lNoms_ = Etiquette(this, "lNoms", QStringLiteral("Patronymes :"), Twips(120, 600, 975, 255));
  lnbNoms_ = Etiquette(this, "lnbNoms", QStringLiteral("..."), Twips(1320, 600, 375, 255));
  lnbNoms_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A view over the index rather than items: a letter of thousands of
  // surnames is shown, and the previous one dropped, in constant time.
  lbNoms_ = Liste<QListView>(this, "lbNoms", QStringLiteral("Liste des patronymes"), lNoms_->text(),
                             Twips(120, 960, 2415, 2595));
  modele_noms_ = new Modele_Patronymes(lbNoms_);
  lbNoms_->setModel(modele_noms_);
  lbNoms_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lNoms_->setBuddy(lbNoms_);

  lPrenoms_ = Etiquette(this, "lPrenoms", QStringLiteral("Prénoms :"), Twips(2640, 600, 735, 255));
  lnbPreNoms_ = Etiquette(this, "lnbPreNoms", QStringLiteral("..."), Twips(3480, 600, 375, 255));
  lnbPreNoms_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lbPrenoms_ =
      Liste<QListWidget>(this, "lbPrenoms", QStringLiteral("Liste des individus pour le patronyme sélectionné"),
                         lPrenoms_->text(), Twips(2640, 960, 3135, 2595));
  lPrenoms_->setBuddy(lbPrenoms_);

  lIndividu_ = Etiquette(this, "lIndividu", QStringLiteral("Individu :"), Twips(5880, 600, 855, 255));
  lInfos_ = Etiquette(this, "lInfos", QString(), Twips(5880, 960, 3255, 2775));
  lInfos_->setFrameStyle(QFrame::Box | QFrame::Plain);
  lInfos_->setLineWidth(1);
  lInfos_->setAutoFillBackground(true);
  QPalette p = lInfos_->palette();
  p.setColor(QPalette::Window, QColor(255, 224, 192));
  p.setColor(QPalette::WindowText, Qt::black);
  lInfos_->setPalette(p);
  lInfos_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lInfos_->setWordWrap(true);
  lInfos_->setTextFormat(Qt::PlainText);
  lInfos_->setToolTip(QStringLiteral("Détail de l'individu sélectionné"));
  // A screen reader reads the detail itself as the label's name; the
  // heading "Individu :" labels it (its buddy) and the tip describes it.
  lInfos_->setAccessibleDescription(lInfos_->toolTip());
  // Reachable and readable from the keyboard, as the lists are.
  lInfos_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  lInfos_->setFocusPolicy(Qt::StrongFocus);
  lIndividu_->setBuddy(lInfos_);

  // The design widths suit the narrow fonts of the past; wider fonts push a
  // count to the right of its heading instead of cutting the heading.
  for (auto [titre, nombre] : {std::pair{lNoms_, lnbNoms_}, std::pair{lPrenoms_, lnbPreNoms_}}) {
    titre->resize(std::max(titre->width(), titre->sizeHint().width()), titre->height());
    const int gauche = std::max(nombre->x(), titre->geometry().right() + 1 + Twips_X(60));
    const int largeur = std::max(nombre->width(), nombre->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    nombre->setGeometry(gauche, nombre->y(), largeur, nombre->height());
  }
  lIndividu_->resize(std::max(lIndividu_->width(), lIndividu_->sizeHint().width()), lIndividu_->height());

  for (QPushButton* b : bLettre_)
    connect(b, &QPushButton::clicked, this, [this, b] { Affiche_Patronymes(Depuis_Qt(b->text())); });
  // A selection made by the program runs the same handlers as the user's;
  // a list being emptied (no current row) runs nothing.
  connect(lbNoms_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& courant) {
    if (courant.isValid()) Affiche_Individus();
  });
  connect(lbPrenoms_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* entree) {
    if (entree != nullptr) Affiche_Detail(entree->data(Qt::UserRole).toInt());
  });
  connect(lbPrenoms_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* entree) { emit Fiche_Demandee(entree->data(Qt::UserRole).toInt()); });
  lbPrenoms_->installEventFilter(this);

  QWidget* precedent = bLettre_[Nb_Boutons_Lettres - 1];
  for (QWidget* w :
       {static_cast<QWidget*>(lbNoms_), static_cast<QWidget*>(lbPrenoms_), static_cast<QWidget*>(lInfos_)}) {
    setTabOrder(precedent, w);
    precedent = w;
  }
}

void Navigateur::Cree_Boutons_Lettres() {
  QPushButton* b0 = bLettre_[0];
  for (int i = 1; i < Nb_Boutons_Lettres; ++i) {
    auto* b = new QPushButton(QString(QChar(u'A' + (i - 1))), this);
    b->setObjectName(QStringLiteral("bLettre_%1").arg(i));
    b->setGeometry(Twips(120 + 340 * i, 240, 255, 255));
    b->setAccessibleName(b->text());
    bLettre_[static_cast<std::size_t>(i)] = b;
  }
  b0->setAccessibleName(b0->text());
  for (QPushButton* b : bLettre_) b->setAutoDefault(false);
}

void Navigateur::Active_Lettres() {
  Index_Navigation index;
  index.Construit(etat_);
  Active_Lettres(std::move(index));
}

Index_Navigation Navigateur::Active_Lettres(Index_Navigation index, int bouton, std::vector<int> ordre) {
  // The lists of the previous import refer to the old index: they go first.
  modele_noms_->Vide();
  lbPrenoms_->clear();
  for (QLabel* l : {lnbNoms_, lnbPreNoms_, lInfos_}) l->clear();
  std::swap(index_, index);
  index_construit_ = true;
  for (auto& o : ordre_) o.reset();
  if (bouton >= 0 && bouton < Nb_Boutons_Lettres && ordre.size() == index_.Patronymes(bouton).size())
    ordre_[static_cast<std::size_t>(bouton)].emplace(std::move(ordre));
  bouton_courant_ = -1;
  for (int n = 0; n < Nb_Boutons_Lettres; ++n) bLettre_[static_cast<std::size_t>(n)]->setEnabled(index_.Active(n));
  return index;
}

std::vector<int> Navigateur::Ordre_Alphabetique(const std::vector<std::string>& noms) {
  const QCollator collation = Collation();
  std::vector<QCollatorSortKey> cles;
  cles.reserve(noms.size());
  for (const auto& n : noms) cles.push_back(collation.sortKey(Vers_Qt(n)));
  std::vector<int> ordre(noms.size());
  std::iota(ordre.begin(), ordre.end(), 0);
  std::stable_sort(ordre.begin(), ordre.end(), [&cles](int a, int b) {
    return cles[static_cast<std::size_t>(a)].compare(cles[static_cast<std::size_t>(b)]) < 0;
  });
  return ordre;
}

const std::vector<int>& Navigateur::Ordre(int bouton) {
  auto& ordre = ordre_[static_cast<std::size_t>(bouton)];
  if (!ordre) ordre.emplace(Ordre_Alphabetique(index_.Patronymes(bouton)));
  return *ordre;
}

void Navigateur::Affiche_Patronymes(std::string_view lettre) {
  if (etat_.NbIndividus == 0) return;
  if (!index_construit_) Active_Lettres();
  Sablier_Souris sablier;
  lbPrenoms_->hide();
  lInfos_->hide();
  lbPrenoms_->clear();
  lInfos_->clear();
  lnbNoms_->clear();
  lnbPreNoms_->clear();

  bouton_courant_ = Bouton_Lettre(lettre);
  modele_noms_->Montre(index_.Patronymes(bouton_courant_), Ordre(bouton_courant_));
  const int nb = modele_noms_->rowCount();
  if (nb > 0) {
    lnbNoms_->setText(QString::number(nb));
    lbNoms_->setCurrentIndex(modele_noms_->index(0));
  } else {
    emit Individu_Montre(QString(), QString());
  }
  show();
}

void Navigateur::Affiche_Individus() {
  Sablier_Souris sablier;
  lbPrenoms_->hide();
  lInfos_->hide();
  lbPrenoms_->clear();
  lnbPreNoms_->clear();

  const int rang = modele_noms_->Rang(lbNoms_->currentIndex().row());
  if (rang >= 0 && bouton_courant_ >= 0) {
    const std::string& nom = index_.Patronymes(bouton_courant_)[static_cast<std::size_t>(rang)];
    struct Entree {
      QString texte;
      QCollatorSortKey cle;
      std::int32_t ligne;
    };
    const QCollator collation = Collation();
    std::vector<Entree> entrees;
    for (std::int32_t i : index_.Lignes(nom)) {
      if (i > etat_.NbIndividus) continue;
      QString texte = Vers_Qt(Texte_Individu(etat_, i));
      QCollatorSortKey cle = collation.sortKey(texte);
      entrees.push_back({std::move(texte), std::move(cle), i});
    }
    std::stable_sort(entrees.begin(), entrees.end(),
                     [](const Entree& a, const Entree& b) { return a.cle.compare(b.cle) < 0; });
    for (auto& e : entrees) {
      auto* entree = new QListWidgetItem(std::move(e.texte));
      entree->setData(Qt::UserRole, e.ligne);
      lbPrenoms_->addItem(entree);
    }
  }
  if (lbPrenoms_->count() > 0) {
    lnbPreNoms_->setText(QString::number(lbPrenoms_->count()));
    lbPrenoms_->setCurrentRow(0);
  }
  lbPrenoms_->show();
}

void Navigateur::Affiche_Detail(std::int32_t r) {
  if (r < 1 || r > etat_.NbIndividus) return;
  const Detail d = arbrelio::Affiche_Detail(etat_, r);
  lInfos_->setText(Vers_Qt(d.texte));
  lInfos_->show();
  emit Individu_Montre(Vers_Qt(d.numero), Vers_Qt(d.nom));
}

bool Navigateur::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet == lbPrenoms_ && evenement->type() == QEvent::KeyPress) {
    const int touche = static_cast<QKeyEvent*>(evenement)->key();
    if ((touche == Qt::Key_Return || touche == Qt::Key_Enter) && Individu_Choisi() > 0) {
      emit Fiche_Demandee(Individu_Choisi());
      return true;
    }
  }
  return QFrame::eventFilter(objet, evenement);
}

std::int32_t Navigateur::Individu_Choisi() const {
  const QListWidgetItem* entree = lbPrenoms_->currentItem();
  return entree != nullptr ? entree->data(Qt::UserRole).toInt() : 0;
}

void Navigateur::Montre_Individu(std::int32_t r) {
  if (r < 1 || r > etat_.NbIndividus || !index_construit_) return;
  const std::string nom(etat_.Individus.texte(r, champ::Nom));
  if (Est_SP(nom)) return;
  const int bouton = Bouton_Initiale(nom);
  if (bouton != bouton_courant_)
    Affiche_Patronymes(bouton == 0 ? std::string("?") : std::string(1, static_cast<char>('A' + bouton - 1)));
  const auto& noms = index_.Patronymes(bouton_courant_);
  const auto& ordre = Ordre(bouton_courant_);
  for (std::size_t i = 0; i < ordre.size(); ++i) {
    if (Egal_Sans_Casse(noms[static_cast<std::size_t>(ordre[i])], nom)) {
      const QModelIndex ligne = modele_noms_->index(static_cast<int>(i));
      if (lbNoms_->currentIndex() != ligne) lbNoms_->setCurrentIndex(ligne);
      break;
    }
  }
  for (int i = 0; i < lbPrenoms_->count(); ++i)
    if (lbPrenoms_->item(i)->data(Qt::UserRole).toInt() == r) {
      lbPrenoms_->setCurrentRow(i);
      break;
    }
}

int Navigateur::Hauteur_Barre_Etat() const {
  const QWidget* fenetre = window();
  const auto* barre = fenetre != nullptr ? fenetre->findChild<QStatusBar*>() : nullptr;
  return barre != nullptr && barre->isVisibleTo(fenetre) ? barre->height() : 0;
}

void Navigateur::Dispose(int largeur, int hauteur, QWidget* bouton_annuler) {
  if (window() != nullptr && window()->isMinimized()) return;
  const int W = std::max(0, largeur);
  const int H = std::max(0, hauteur) + Hauteur_Barre_Etat();
  // A window smaller than the design makes the lists and the detail 0 high
  // (or narrow) rather than negative; they come back as it grows.
  resize(W, std::max(0, H - y() - Hauteur_Barre_Etat()));
  const int h_listes = std::max(0, H - Twips_Y(1935));
  lbNoms_->resize(lbNoms_->width(), h_listes);
  lbPrenoms_->resize(lbPrenoms_->width(), h_listes);
  int l_infos = lInfos_->width();
  if (W > lInfos_->x()) l_infos = std::max(0, W - lInfos_->x() - Twips_X(150));
  lInfos_->resize(l_infos, h_listes);
  if (bouton_annuler != nullptr) bouton_annuler->move(std::max(0, W - Twips_X(1365)), std::max(0, H - Twips_Y(840)));
}

}  // namespace arbrelio
