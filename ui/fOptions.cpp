#include "ui/fOptions.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "core/Etat.h"
#include "reglages/Reglages.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"
#include "ui/fDossier.h"

namespace arbrelio {

fOptions::fOptions(Etat& etat, Plateforme& plateforme, QWidget* parent)
    : QDialog(parent),
      Choix_Dossier([&plateforme](QWidget* parent_picker, const QString& depart) {
        fDossier picker(depart, plateforme, parent_picker);
        picker.exec();
        return picker.Dossier_Choisi();
      }),
      etat_(etat) {
  setObjectName(QStringLiteral("fOptions"));
  setWindowTitle(QStringLiteral("Options"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(Twips(8955, 4665));

  msGrille_ = new QTableWidget(this);
  msGrille_->setObjectName(QStringLiteral("msGrille"));
  msGrille_->setGeometry(Twips(0, 0, 9000, 3120));
  msGrille_->setAccessibleName(QStringLiteral("Définition des dossiers utilisés."));

  auto* bModifier = new QPushButton(QStringLiteral("Modifier..."), this);
  bModifier->setObjectName(QStringLiteral("bModifier"));
  bModifier->setGeometry(Twips(7920, 3120, 975, 375));
  auto* lTablesTitre = new QLabel(QStringLiteral("Définition des dossiers utilisés."), this);
  lTablesTitre->setObjectName(QStringLiteral("lTablesTitre"));
  lTablesTitre->setGeometry(Twips(840, 4320, 2895, 255));
  Place_Apres(lTablesTitre, nullptr);
  lTablesTitre->setBuddy(msGrille_);
  auto* bOk = new QPushButton(QStringLiteral("OK"), this);
  bOk->setObjectName(QStringLiteral("bOk"));
  bOk->setGeometry(Twips(6840, 4200, 975, 375));
  auto* bAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  bAnnuler->setObjectName(QStringLiteral("bAnnuler"));
  bAnnuler->setGeometry(Twips(7920, 4200, 975, 375));
  for (QPushButton* b : {bModifier, bOk, bAnnuler}) b->setAutoDefault(false);

  connect(bModifier, &QPushButton::clicked, this, &fOptions::Modifier);
  connect(msGrille_, &QTableWidget::cellDoubleClicked, this, &fOptions::Modifier);
  msGrille_->installEventFilter(this);
  connect(bOk, &QPushButton::clicked, this, [this] {
    Sauve_Dossiers();
    accept();
  });
  connect(bAnnuler, &QPushButton::clicked, this, &QDialog::reject);

  setTabOrder(msGrille_, bModifier);
  setTabOrder(bModifier, bOk);
  setTabOrder(bOk, bAnnuler);

  Prepare_Grille();
  Remplit_Grille();
  // Focus on OK: the grid keeps no current row until the user picks one.
  bOk->setFocus();
}

void fOptions::Prepare_Grille() {
  auto* g = msGrille_;
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setTabKeyNavigation(false);
  Marque_Focus(g);
  g->setStyleSheet(
      QStringLiteral("QTableWidget { selection-background-color: rgb(255,255,204); selection-color: rgb(255,0,0); }"
                     "QHeaderView::section { background-color: rgb(0,255,255); color: rgb(0,0,255);"
                     " border: 1px solid rgb(128,128,128); padding-left: 2px; }"));
  g->verticalHeader()->hide();
  g->setColumnCount(2);
  g->setRowCount(0);
  g->setHorizontalHeaderLabels({QStringLiteral("Types de fichiers :"), QStringLiteral("Emplacement :")});
  g->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  g->horizontalHeader()->setStretchLastSection(false);
  g->setColumnWidth(0, Twips_X(2000));
  g->setColumnWidth(1, Twips_X(9000 - 2000 - 110));
}

void fOptions::Remplit_Grille() {
  const Dossiers stockes = Lit_Dossiers();
  Dossiers_Edites[0] = stockes.source;
  Dossiers_Edites[1] = stockes.gedcom;
  const QString types[] = {QStringLiteral("Fichiers des sources"), QStringLiteral("Fichiers GedCom")};
  for (int ligne = 0; ligne < 2; ++ligne) {
    msGrille_->insertRow(ligne);
    auto* type = new QTableWidgetItem(types[ligne]);
    type->setData(Qt::UserRole, ligne + 1);
    auto* emplacement = new QTableWidgetItem(Dossiers_Edites[static_cast<std::size_t>(ligne)]);
    for (auto* cellule : {type, emplacement}) cellule->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    msGrille_->setItem(ligne, 0, type);
    msGrille_->setItem(ligne, 1, emplacement);
  }
  msGrille_->setCurrentIndex(QModelIndex());
  msGrille_->clearSelection();
}

void fOptions::Modifier() {
  const int ligne = msGrille_->currentRow();
  if (ligne != 0 && ligne != 1) return;
  Modifie_Dossier(msGrille_->item(ligne, 0)->data(Qt::UserRole).toInt());
}

void fOptions::Modifie_Dossier(int d) {
  if (d != 1 && d != 2) return;
  QTableWidgetItem* emplacement = msGrille_->item(d - 1, 1);
  const QString choisi = Choix_Dossier(this, emplacement->text());
  if (choisi.isEmpty()) return;
  emplacement->setText(choisi);
  Dossiers_Edites[static_cast<std::size_t>(d - 1)] = choisi;
}

void fOptions::Sauve_Dossiers() {
  Ecrit_Dossiers({Dossiers_Edites[0], Dossiers_Edites[1]});
  etat_.Dossier_Source = Dossiers_Edites[0].toStdString();
  etat_.Dossier_Gedcom = Dossiers_Edites[1].toStdString();
}

bool fOptions::eventFilter(QObject* objet, QEvent* evenement) {
  // The keys of the grid: Return or Space acts as Modifier... on the
  // current row; Ctrl+Tab leaves the grid as Tab does.
  // Reached by the keyboard, the grid makes its first row current so that
  // the keys have a row to act on; a click makes the clicked row current.
  if (objet == msGrille_ && evenement->type() == QEvent::FocusIn && msGrille_->currentRow() < 0 &&
      static_cast<QFocusEvent*>(evenement)->reason() != Qt::MouseFocusReason)
    msGrille_->setCurrentCell(0, 0);
  if (objet == msGrille_ && evenement->type() == QEvent::KeyPress) {
    const auto* touche = static_cast<QKeyEvent*>(evenement);
    switch (touche->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space: Modifier(); return true;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        if (touche->modifiers() & Qt::ControlModifier) {
          focusNextPrevChild(touche->key() == Qt::Key_Tab && !(touche->modifiers() & Qt::ShiftModifier));
          return true;
        }
        break;
      default: break;
    }
  }
  return QDialog::eventFilter(objet, evenement);
}

void fOptions::showEvent(QShowEvent* evenement) {
  QDialog::showEvent(evenement);
  Centre_Ecran(this);
}

}  // namespace arbrelio
