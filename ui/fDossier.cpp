#include "ui/fDossier.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <algorithm>

#include "core/Chemins.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"

namespace arbrelio {

namespace {

// The failure number of a drive that is not ready.
constexpr int Peripherique_Indisponible = 68;

QString Natif(const QString& chemin) { return QDir::toNativeSeparators(chemin); }

// The start folder in lower case, when that spelling names the same folder
// (always on a file system that ignores case); otherwise as it was, since a
// lower-cased path on a case-sensitive system would name another folder.
QString En_Minuscules(const QString& chemin) {
  const QString minuscules = chemin.toLower();
  if (minuscules == chemin) return chemin;
  const QFileInfo a(chemin), b(minuscules);
  if (b.exists() && a.canonicalFilePath() == b.canonicalFilePath()) return minuscules;
  return chemin;
}

// The design of the window, in its tab order.
const Controle_Def Plan[] = {
    {Genre::Etiquette, "lDisque", "Regarder dans :", 240, 240, 1335, 255},
    {Genre::Deroulante, "dlDrive", "", 1560, 240, 4935, 315},
    {Genre::Arbre, "dlDossier", "", 240, 720, 6255, 4815},
    {Genre::Etiquette, "lNom", "Nom de dossier :", 240, 5760, 1335, 255},
    {Genre::Etiquette, "lDossierLu", "", 1560, 5760, 4935, 525},
    {Genre::Bouton, "bOK", "OK", 4320, 6480, 975, 375},
    {Genre::Bouton, "bAnnuler", "Annuler", 5520, 6480, 975, 375},
};

}  // namespace

fDossier::fDossier(const QString& dossier_choisi, Plateforme& plateforme, QWidget* parent)
    : QDialog(parent), dossier_choisi_(dossier_choisi), plateforme_(plateforme) {
  setObjectName(QStringLiteral("fDossier"));
  setWindowTitle(QStringLiteral("Changer de dossier"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(Twips(6825, 6960));
  Cree_Controles(this, Plan);
  dlDrive_ = Enfant<QComboBox>(this, "dlDrive");
  dlDossier_ = Enfant<QTreeView>(this, "dlDossier");
  lDossierLu_ = Enfant<QLabel>(this, "lDossierLu");
  auto* bOK = Enfant<QPushButton>(this, "bOK");
  auto* bAnnuler = Enfant<QPushButton>(this, "bAnnuler");

  modele_ = new QFileSystemModel(this);
  modele_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  modele_->setRootPath(QString());
  dlDossier_->setModel(modele_);
  for (int c = 1; c < modele_->columnCount(); ++c) dlDossier_->hideColumn(c);
  dlDossier_->header()->hide();
  dlDossier_->setAccessibleName(QStringLiteral("Dossiers"));

  lDossierLu_->setFrameStyle(QFrame::Box | QFrame::Plain);
  lDossierLu_->setAutoFillBackground(true);
  lDossierLu_->setBackgroundRole(QPalette::Window);
  lDossierLu_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lDossierLu_->setWordWrap(true);
  lDossierLu_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  for (auto [etiquette, controle] : {std::pair<const char*, QWidget*>{"lDisque", dlDrive_}, {"lNom", lDossierLu_}}) {
    auto* l = Enfant<QLabel>(this, etiquette);
    l->setBuddy(controle);
    controle->setAccessibleName(l->text());
    Place_Apres(l, controle);
  }
  for (QPushButton* b : {bOK, bAnnuler}) b->setAutoDefault(false);

  connect(bOK, &QPushButton::clicked, this, [this] {
    QString lu = lDossierLu_->text();
    if (lu.isEmpty()) return;
    // A drive's root keeps its separator where it is the whole path ("/").
    if (lu.size() > 1 && (lu.endsWith(QLatin1Char('\\')) || lu.endsWith(QLatin1Char('/')))) lu.chop(1);
    dossier_choisi_ = lu;
    accept();
  });
  connect(bAnnuler, &QPushButton::clicked, this, [this] {
    dossier_choisi_.clear();
    reject();
  });
  connect(dlDossier_, &QTreeView::clicked, this, [this](const QModelIndex& i) { Choisit(modele_->filePath(i)); });
  // The keyboard moves the selection as a click does.
  connect(dlDossier_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    if (dlDossier_->hasFocus() && i.isValid()) Choisit(modele_->filePath(i));
  });
  connect(dlDrive_, &QComboBox::activated, this, [this](int i) { Change_Lecteur(dlDrive_->itemData(i).toString()); });
  // The tree fills in the background: each folder read and each sort may
  // move the current folder out of sight, until the user takes the tree in
  // hand.
  connect(modele_, &QFileSystemModel::directoryLoaded, this, &fDossier::Montre_Courant);
  connect(modele_, &QAbstractItemModel::layoutChanged, this, &fDossier::Montre_Courant);
  dlDossier_->installEventFilter(this);
  dlDossier_->viewport()->installEventFilter(this);
  Ouvre(Remplit_Lecteurs(dlDrive_));
  dlDossier_->setFocus();
}

void fDossier::Ouvre(const QStringList& racines) {
  // The lists show the start folder when it exists, otherwise the current
  // drive and folder with nothing chosen yet.
  const auto selectionne = [this](const QString& racine) {
    const QSignalBlocker bloque(dlDrive_);
    dlDrive_->setCurrentIndex(dlDrive_->findData(racine));
  };
  if (!QFileInfo::exists(dossier_choisi_)) {
    const QString courant = QDir::currentPath();
    const QString racine = Lecteur_De(courant, racines);
    if (!racine.isEmpty()) {
      selectionne(racine);
      racine_courante_ = racine;
      dossier_du_lecteur_[racine] = courant;
      Va_Au_Dossier(courant);
    }
    return;
  }
  dossier_choisi_ = En_Minuscules(dossier_choisi_);
  const QString racine = Lecteur_De(dossier_choisi_, racines);
  if (racine.isEmpty()) return;
  selectionne(racine);
  dossier_du_lecteur_[racine] = dossier_choisi_;
  if (!Change_Lecteur(racine)) return;
  Montre_Chemin(Natif(dossier_choisi_));
}

void fDossier::Montre_Chemin(const QString& chemin) {
  lDossierLu_->setText(chemin);
  // A label's text is not read by a screen reader when it is named: the
  // path is the description of the label and of the folder tree.
  lDossierLu_->setAccessibleDescription(chemin);
  dlDossier_->setAccessibleDescription(chemin);
}

bool fDossier::Change_Lecteur(const QString& racine) {
  const QStorageInfo volume(racine);
  if (!volume.isValid() || !volume.isReady() || !QDir(racine).isReadable()) {
    Message_Abandon(plateforme_, Peripherique_Indisponible,
                    Depuis_Qt(QStringLiteral("Périphérique non disponible : ") + Natif(racine)));
    const QSignalBlocker bloque(dlDrive_);
    dlDrive_->setCurrentIndex(dlDrive_->findData(racine_courante_));
    return false;
  }
  racine_courante_ = racine;
  Va_Au_Dossier(dossier_du_lecteur_.value(racine, racine));
  return true;
}

void fDossier::Va_Au_Dossier(const QString& chemin) {
  const QModelIndex i = modele_->index(chemin);
  if (!i.isValid()) return;
  dossier_du_lecteur_[racine_courante_] = chemin;
  // The drive's root itself is an entry of the tree, so that it can be chosen.
  dlDossier_->setRootIndex(modele_->index(racine_courante_).parent());
  dlDossier_->setCurrentIndex(i);
  dlDossier_->expand(i);
  suit_courant_ = true;
  Montre_Courant();
}

void fDossier::Choisit(const QString& chemin) {
  Montre_Chemin(Natif(chemin));
  const QString racine = racine_courante_;
  if (!racine.isEmpty()) dossier_du_lecteur_[racine] = chemin;
}

void fDossier::Montre_Courant() {
  if (!suit_courant_) return;
  const QModelIndex i = dlDossier_->currentIndex();
  if (i.isValid()) dlDossier_->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

bool fDossier::eventFilter(QObject* objet, QEvent* evenement) {
  switch (evenement->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      if (objet == dlDossier_ || objet == dlDossier_->viewport()) suit_courant_ = false;
      break;
    default: break;
  }
  return QDialog::eventFilter(objet, evenement);
}

void fDossier::showEvent(QShowEvent* evenement) {
  QDialog::showEvent(evenement);
  Centre_Ecran(this);
  Montre_Courant();
}

}  // namespace arbrelio
