#include "ui/fPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/Etat.h"
#include "core/Jeux_Caracteres.h"
#include "reglages/Reglages.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"

namespace arbrelio {

namespace {
QLabel* Etiquette(QWidget* parent, const char* nom, const QString& texte, QRect place, QWidget* controle) {
  auto* l = new QLabel(texte, parent);
  l->setObjectName(QString::fromLatin1(nom));
  l->setGeometry(place);
  Style_Normal(l);
  l->setBuddy(controle);
  return l;
}

QCheckBox* Case(QWidget* parent, const char* nom, QRect place, bool cochee) {
  auto* ck = new QCheckBox(QStringLiteral("Forçage en majuscules"), parent);
  ck->setObjectName(QString::fromLatin1(nom));
  ck->setGeometry(place);
  Style_Normal(ck);
  ck->setChecked(cochee);
  return ck;
}
}  // namespace

fPreferences::fPreferences(Etat& etat, QWidget* parent) : QDialog(parent), etat_(etat) {
  setObjectName(QStringLiteral("fPreferences"));
  setWindowTitle(QStringLiteral("Préférences"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(Twips(5970, 4335));

  auto* frCodification = Cadre_Titre(QStringLiteral("Codification"), this);
  frCodification->setObjectName(QStringLiteral("frCodification"));
  frCodification->setGeometry(Twips(120, 120, 4572, 972));
  cbCode_ = new QComboBox(frCodification);
  cbCode_->setObjectName(QStringLiteral("cbCode"));
  cbCode_->setGeometry(Twips(2160, 360, 2052, 288));
  Style_Normal(cbCode_);
  auto* lCode =
      Etiquette(frCodification, "lCode", QStringLiteral("Jeux de caractères :"), Twips(240, 360, 1812, 252), cbCode_);
  cbCode_->setAccessibleName(lCode->text());

  auto* frCasse = Cadre_Titre(QStringLiteral("Casse"), this);
  frCasse->setObjectName(QStringLiteral("frCasse"));
  frCasse->setGeometry(Twips(120, 1200, 4572, 1212));
  const Preferences stockees = Lit_Preferences();
  ckNomMajuscules_ =
      Case(frCasse, "ckNomMajuscules", Twips(2160, 360, 2052, 252), Case_Cochee(stockees.nom_majuscules));
  ckVilleMajuscules_ =
      Case(frCasse, "ckVilleMajuscules", Twips(2160, 720, 2172, 252), Case_Cochee(stockees.ville_majuscules));
  auto* lNom = Etiquette(frCasse, "lNomPatronymique", QStringLiteral("Nom patronymique :"), Twips(240, 360, 1812, 252),
                         ckNomMajuscules_);
  auto* lVille = Etiquette(frCasse, "lNomCommune", QStringLiteral("Nom des communes :"), Twips(240, 720, 1572, 252),
                           ckVilleMajuscules_);
  Place_Apres(lCode, cbCode_);
  Place_Apres(lNom, ckNomMajuscules_);
  Place_Apres(lVille, ckVilleMajuscules_);
  // The three controls share one left edge, as designed, whichever label
  // pushed its own control further.
  const int gauche = std::max({cbCode_->x(), ckNomMajuscules_->x(), ckVilleMajuscules_->x()});
  for (QWidget* w : {static_cast<QWidget*>(cbCode_), static_cast<QWidget*>(ckNomMajuscules_),
                     static_cast<QWidget*>(ckVilleMajuscules_)})
    w->setGeometry(gauche, w->y(), std::max(0, w->geometry().right() + 1 - gauche), w->height());
  // Frames widen (within the window) for check boxes that wider fonts make
  // longer than the design.
  const int largeur_max = width() - 2 * frCasse->x();
  for (QCheckBox* ck : {ckNomMajuscules_, ckVilleMajuscules_}) {
    ck->resize(std::max(ck->width(), ck->sizeHint().width()), ck->height());
    frCasse->resize(std::min(largeur_max, std::max(frCasse->width(), ck->geometry().right() + 1 + Twips_X(120))),
                    frCasse->height());
  }
  frCodification->resize(frCasse->width(), frCodification->height());
  // Both boxes read "Forçage en majuscules": the heading beside each names it.
  ckNomMajuscules_->setAccessibleName(lNom->text() + QLatin1Char(' ') + ckNomMajuscules_->text());
  ckVilleMajuscules_->setAccessibleName(lVille->text() + QLatin1Char(' ') + ckVilleMajuscules_->text());

  auto* bAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
  bAnnuler->setObjectName(QStringLiteral("bAnnuler"));
  bAnnuler->setGeometry(Twips(3720, 3720, 852, 372));
  auto* bOk = new QPushButton(QStringLiteral("Ok"), this);
  bOk->setObjectName(QStringLiteral("bOk"));
  bOk->setGeometry(Twips(4800, 3720, 852, 372));
  bOk->setDefault(true);
  connect(bAnnuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(bOk, &QPushButton::clicked, this, [this] {
    if (Sauve_Preferences()) accept();
  });

  cbCode_->clear();
  for (const auto& jeu : Jeux_Caracteres)
    cbCode_->addItem(QString::fromLatin1(jeu.nom.data(), static_cast<qsizetype>(jeu.nom.size())), int{jeu.code});
  // A stored code that no entry has selects none (index -1): the import
  // warns about it, and Ok keeps it until the user picks an entry.
  etat_.Code_Caracteres = stockees.code_caracteres;
  cbCode_->setCurrentIndex(cbCode_->findData(int{etat_.Code_Caracteres}));

  setTabOrder(cbCode_, ckNomMajuscules_);
  setTabOrder(ckNomMajuscules_, ckVilleMajuscules_);
  setTabOrder(ckVilleMajuscules_, bAnnuler);
  setTabOrder(bAnnuler, bOk);
}

bool fPreferences::Sauve_Preferences() {
  std::optional<std::int16_t> code;
  if (cbCode_->currentIndex() >= 0) code = static_cast<std::int16_t>(cbCode_->currentData().toInt());
  Ecrit_Preferences(code, ckNomMajuscules_->isChecked(), ckVilleMajuscules_->isChecked());
  etat_.Nom_Majuscules = ckNomMajuscules_->isChecked();
  if (code) etat_.Code_Caracteres = *code;
  etat_.Ville_Majuscules = ckVilleMajuscules_->isChecked();
  return true;
}

void fPreferences::showEvent(QShowEvent* evenement) {
  QDialog::showEvent(evenement);
  Centre_Ecran(this);
}

}  // namespace arbrelio
