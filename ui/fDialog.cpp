#include "ui/fDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cerrno>
#include <system_error>

#include "core/Choix_Source.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Texte.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"

namespace arbrelio {

namespace fs = std::filesystem;

namespace {

constexpr int Role_Chemin = Qt::UserRole;
constexpr int Role_Niveau = Qt::UserRole + 1;

QString Qt_De_Chemin(const fs::path& p) { return QString::fromStdString(p.string()); }
fs::path Chemin_De_Qt(const QString& s) { return fs::path(s.toStdString()); }

// The folder list draws each folder indented under its parent, as a tree
// opened down to the current folder.
class Retrait_Dossier : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem decale(option);
    decale.rect.setLeft(decale.rect.left() + Retrait(index));
    QStyledItemDelegate::paint(peintre, decale, index);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QStyledItemDelegate::sizeHint(option, index) + QSize(Retrait(index), 0);
  }

 private:
  static int Retrait(const QModelIndex& index) { return index.data(Role_Niveau).toInt() * Twips_X(180); }
};

// Places a control at its designed place, no lower than its style needs.
void Place(QWidget* w, int gauche, int haut, int largeur, int hauteur) {
  QRect r = Twips(gauche, haut, largeur, hauteur);
  if (!qobject_cast<QListWidget*>(w)) r.setHeight(std::max(r.height(), w->sizeHint().height()));
  w->setGeometry(r);
}

}  // namespace

fDialog::fDialog(Etat& etat, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      etat_(etat) {
  std::error_code ec;
  if (!fs::is_directory(etat.Dossier_Source, ec))
    throw Erreur(ENOENT, std::string("Impossible d'ouvrir le dossier des sources « "_t) + Texte_Chemin(etat.Dossier_Source) +
                             std::string(" » : il n'existe pas."_t));

  setObjectName(QStringLiteral("fDialog"));
  setWindowTitle(QStringLiteral("Ouvrir fichier Source"));
  setFixedSize(Twips(6480, 6825));

  dlDrive_ = new QComboBox(this);
  dlDrive_->setObjectName(QStringLiteral("dlDrive"));
  dlDrive_->setAccessibleName(QStringLiteral("Lecteurs"));
  Place(dlDrive_, 240, 240, 3015, 315);

  dlDossier_ = new QListWidget(this);
  dlDossier_->setObjectName(QStringLiteral("dlDossier"));
  dlDossier_->setAccessibleName(QStringLiteral("Dossiers"));
  dlDossier_->setItemDelegate(new Retrait_Dossier(dlDossier_));
  Place(dlDossier_, 240, 720, 3015, 4608);

  flFichier_ = new QListWidget(this);
  flFichier_->setObjectName(QStringLiteral("flFichier"));
  flFichier_->setAccessibleName(QStringLiteral("Fichiers"));
  Place(flFichier_, 3360, 720, 2775, 4575);

  lNom_ = new QLabel(QStringLiteral("Nom :"), this);
  lNom_->setObjectName(QStringLiteral("lNom"));
  tFichier_ = new QLineEdit(this);
  tFichier_->setObjectName(QStringLiteral("tFichier"));
  tFichier_->setAccessibleName(QStringLiteral("Nom :"));
  lNom_->setBuddy(tFichier_);
  // Name box and type list reach to the buttons: the type texts are long.
  Place(tFichier_, 1080, 5640, 3960, 285);
  Place(lNom_, 240, 5640, 612, 252);
  lNom_->setFixedHeight(tFichier_->height());

  lType_ = new QLabel(QStringLiteral("Type :"), this);
  lType_->setObjectName(QStringLiteral("lType"));
  cbType_ = new QComboBox(this);
  cbType_->setObjectName(QStringLiteral("cbType"));
  cbType_->setAccessibleName(QStringLiteral("Type :"));
  lType_->setBuddy(cbType_);
  Place(cbType_, 1080, 6120, 3960, 288);
  Place(lType_, 240, 6120, 492, 252);
  lType_->setFixedHeight(cbType_->height());

  bOuvrir_ = new QPushButton(QStringLiteral("Ouvrir"), this);
  bOuvrir_->setObjectName(QStringLiteral("bOuvrir"));
  Place(bOuvrir_, 5160, 5640, 975, 375);
  bAnnuler_ = new QPushButton(QStringLiteral("Annuler"), this);
  bAnnuler_->setObjectName(QStringLiteral("bAnnuler"));
  Place(bAnnuler_, 5160, 6120, 975, 375);
  // Enter in a list acts on the list only: no button is the default, so
  // Enter on a folder never opens the file named in the name box.
  bOuvrir_->setAutoDefault(false);
  bAnnuler_->setAutoDefault(false);

  setTabOrder(dlDrive_, dlDossier_);
  setTabOrder(dlDossier_, flFichier_);
  setTabOrder(flFichier_, tFichier_);
  setTabOrder(tFichier_, cbType_);
  setTabOrder(cbType_, bOuvrir_);
  setTabOrder(bOuvrir_, bAnnuler_);

  connect(dlDrive_, &QComboBox::activated, this, &fDialog::Change_Lecteur);
  connect(dlDossier_, &QListWidget::itemActivated, this, &fDialog::Dossier_Active);
  connect(flFichier_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item != nullptr) tFichier_->setText(item->text());
  });
  connect(flFichier_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    tFichier_->setText(item->text());
    Ouvrir();
  });
  connect(tFichier_, &QLineEdit::returnPressed, this, &fDialog::Ouvrir);
  connect(cbType_, &QComboBox::currentIndexChanged, this, &fDialog::Applique_Type);
  connect(bOuvrir_, &QPushButton::clicked, this, &fDialog::Ouvrir);
  connect(bAnnuler_, &QPushButton::clicked, this, &QDialog::reject);

  // Opening: the source folder, then the CSV type, which fills the lists.
  etat_.Chemin_Source.clear();
  Remplit_Lecteurs();
  courant_ = etat.Dossier_Source;
  {
    const QSignalBlocker bloque(cbType_);
    for (const auto& type : choix::Types_Source()) cbType_->addItem(Vers_Qt(type.libelle), type.code);
  }
  Va_Dossier(etat.Dossier_Source);
  cbType_->setCurrentIndex(0);
  Applique_Type();
  tFichier_->setFocus();
  Centre_Ecran(this);
}

void fDialog::Choisit(Etat& etat, QWidget* parent) {
  fDialog fenetre(etat, parent);
  fenetre.exec();
}

void fDialog::Remplit_Lecteurs() {
  // The drive holding the source folder is selected.
  const QStringList racines = arbrelio::Remplit_Lecteurs(dlDrive_);
  const int choisi = dlDrive_->findData(Lecteur_De(QFileInfo(Qt_De_Chemin(etat_.Dossier_Source)).absoluteFilePath(), racines));
  dlDrive_->setCurrentIndex(choisi >= 0 ? choisi : 0);
  racine_ = Chemin_De_Qt(dlDrive_->currentData().toString());
}

void fDialog::Change_Lecteur(int index) {
  const fs::path racine = Chemin_De_Qt(dlDrive_->itemData(index).toString());
  std::error_code ec;
  if (!fs::is_directory(racine, ec)) return;  // a volume gone since: stay where we are
  racine_ = racine;
  Va_Dossier(racine);
}

void fDialog::Va_Dossier(const fs::path& dossier) {
  courant_ = dossier;
  dlDossier_->clear();
  const QIcon ouvert = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon ferme = style()->standardIcon(QStyle::SP_DirClosedIcon);
  for (const auto& ligne : choix::Lignes_Dossiers(racine_, dossier)) {
    auto* item = new QListWidgetItem(ligne.ouvert ? ouvert : ferme, Qt_De_Chemin(fs::path(ligne.nom)), dlDossier_);
    item->setData(Role_Chemin, Qt_De_Chemin(ligne.chemin));
    item->setData(Role_Niveau, ligne.niveau);
    if (ligne.courant) {
      courant_ = ligne.chemin;
      dlDossier_->setCurrentItem(item);
    }
  }
  Remplit_Fichiers();
}

void fDialog::Dossier_Active(QListWidgetItem* item) {
  if (item != nullptr) Va_Dossier(Chemin_De_Qt(item->data(Role_Chemin).toString()));
}

void fDialog::Applique_Type() {
  const int code = cbType_->currentData().toInt();
  tFichier_->setText(QString::fromStdString(std::string(choix::Motif_Du_Code(code))));
  motif_ = tFichier_->text();
  Remplit_Fichiers();
}

void fDialog::Remplit_Fichiers() {
  const QSignalBlocker bloque(flFichier_);
  flFichier_->clear();
  for (const auto& nom : choix::Fichiers_Du_Dossier(courant_, motif_.toStdString()))
    flFichier_->addItem(QString::fromStdString(nom));
}

void fDialog::Ouvrir() {
  const auto r = choix::Decide_Ouvrir(courant_, tFichier_->text().toStdString());
  switch (r.decision) {
    case choix::Decision::Rien:
      return;
    case choix::Decision::Remet_Motif:
      Applique_Type();
      return;
    case choix::Decision::Accepte:
      etat_.Chemin_Source = r.chemin;
      accept();
      return;
  }
}

}  // namespace arbrelio
