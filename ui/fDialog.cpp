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

// The design of the window, in its tab order. Name box and type list reach
// to the buttons: the type texts are long.
const Controle_Def Plan[] = {
    {Genre::Deroulante, "dlDrive", "", 240, 240, 3015, 315},
    {Genre::Liste, "dlDossier", "", 240, 720, 3015, 4608},
    {Genre::Liste, "flFichier", "", 3360, 720, 2775, 4575},
    {Genre::Etiquette, "lNom", "Nom :", 240, 5640, 612, 252},
    {Genre::Saisie, "tFichier", "", 1080, 5640, 3960, 285},
    {Genre::Etiquette, "lType", "Type :", 240, 6120, 492, 252},
    {Genre::Deroulante, "cbType", "", 1080, 6120, 3960, 288},
    {Genre::Bouton, "bOuvrir", "Ouvrir", 5160, 5640, 975, 375},
    {Genre::Bouton, "bAnnuler", "Annuler", 5160, 6120, 975, 375},
};

}  // namespace

fDialog::fDialog(Etat& etat, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      etat_(etat) {
  std::error_code ec;
  if (!fs::is_directory(etat.Dossier_Source, ec))
    throw Erreur(ENOENT, std::string("Impossible d'ouvrir le dossier des sources « "sv) +
                             Texte_Chemin(etat.Dossier_Source) + std::string(" » : il n'existe pas."sv));

  setObjectName(QStringLiteral("fDialog"));
  setWindowTitle(QStringLiteral("Ouvrir fichier Source"));
  setFixedSize(Twips(6480, 6825));
  Cree_Controles(this, Plan);
  dlDrive_ = Enfant<QComboBox>(this, "dlDrive");
  dlDossier_ = Enfant<QListWidget>(this, "dlDossier");
  flFichier_ = Enfant<QListWidget>(this, "flFichier");
  lNom_ = Enfant<QLabel>(this, "lNom");
  tFichier_ = Enfant<QLineEdit>(this, "tFichier");
  lType_ = Enfant<QLabel>(this, "lType");
  cbType_ = Enfant<QComboBox>(this, "cbType");
  bOuvrir_ = Enfant<QPushButton>(this, "bOuvrir");
  bAnnuler_ = Enfant<QPushButton>(this, "bAnnuler");

  dlDrive_->setAccessibleName(QStringLiteral("Lecteurs"));
  dlDossier_->setAccessibleName(QStringLiteral("Dossiers"));
  dlDossier_->setItemDelegate(new Retrait_Dossier(dlDossier_));
  flFichier_->setAccessibleName(QStringLiteral("Fichiers"));
  // Each control no lower than its style needs, each caption as high as its
  // control and wide enough for its text.
  for (QWidget* w : {static_cast<QWidget*>(dlDrive_), static_cast<QWidget*>(tFichier_), static_cast<QWidget*>(cbType_),
                     static_cast<QWidget*>(bOuvrir_), static_cast<QWidget*>(bAnnuler_)})
    w->resize(w->width(), std::max(w->height(), w->sizeHint().height()));
  for (auto [etiquette, controle] : {std::pair<QLabel*, QWidget*>{lNom_, tFichier_}, {lType_, cbType_}}) {
    etiquette->setBuddy(controle);
    controle->setAccessibleName(etiquette->text());
    etiquette->setFixedHeight(controle->height());
    Place_Apres(etiquette, controle);
  }
  // Enter in a list acts on the list only: no button is the default, so
  // Enter on a folder never opens the file named in the name box.
  bOuvrir_->setAutoDefault(false);
  bAnnuler_->setAutoDefault(false);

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
  const int choisi =
      dlDrive_->findData(Lecteur_De(QFileInfo(Qt_De_Chemin(etat_.Dossier_Source)).absoluteFilePath(), racines));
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
    case choix::Decision::Rien: return;
    case choix::Decision::Remet_Motif: Applique_Type(); return;
    case choix::Decision::Accepte:
      etat_.Chemin_Source = r.chemin;
      accept();
      return;
  }
}

}  // namespace arbrelio
