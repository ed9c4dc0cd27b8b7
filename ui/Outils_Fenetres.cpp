#include "ui/Outils_Fenetres.h"

#include <QApplication>
#include <algorithm>

#include "core/Texte.h"
#include "ui/fAide.h"
#include "ui/fInfo.h"
#include "ui/fOptions.h"
#include "ui/fPreferences.h"

namespace arbrelio {

QString Vers_Qt(std::string_view cp1252) {
  QString s(static_cast<qsizetype>(cp1252.size()), Qt::Uninitialized);
  QChar* c = s.data();
  for (const char octet : cp1252)
    *c++ = QChar(static_cast<char16_t>(Cp1252_Vers_Unicode(static_cast<unsigned char>(octet))));
  return s;
}

std::string Depuis_Qt(const QString& texte) { return Utf8_Vers_Cp1252(texte.toStdString()).texte; }

QGroupBox* Cadre_Titre(const QString& titre, QWidget* parent) {
  auto* cadre = new QGroupBox(titre, parent);
  QFont gras = cadre->font();
  gras.setBold(true);
  cadre->setFont(gras);
  QPalette bleu = cadre->palette();
  bleu.setColor(QPalette::WindowText, QColor(0, 0, 255));
  cadre->setPalette(bleu);
  return cadre;
}

void Style_Normal(QWidget* controle) {
  // Setting each attribute marks it as the control's own, so that the
  // frame's bold blue caption is not inherited.
  QFont f = controle->font();
  f.setBold(false);
  controle->setFont(f);
  QPalette p = controle->palette();
  p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
  controle->setPalette(p);
}

void Place_Apres(QWidget* etiquette, QWidget* controle) {
  const int voulu = etiquette->sizeHint().width();
  if (voulu > etiquette->width()) etiquette->resize(voulu, etiquette->height());
  const int gauche = etiquette->geometry().right() + 1 + 6;
  if (controle == nullptr || gauche <= controle->x()) return;
  const int droite = controle->geometry().right();
  controle->setGeometry(gauche, controle->y(), std::max(0, droite - gauche + 1), controle->height());
}

void Delegue_Grille::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->state &= ~QStyle::State_HasFocus;
}

void Montre_Preferences(QWidget* parent, Etat& etat) {
  fPreferences fenetre(etat, parent);
  fenetre.exec();
}

void Montre_Options(QWidget* parent, Etat& etat, Plateforme& plateforme) {
  fOptions fenetre(etat, plateforme, parent);
  fenetre.exec();
}

void Montre_Aide(QWidget* parent) {
  fAide fenetre(parent);
  fenetre.exec();
}

void Montre_Info(QWidget* parent) {
  fInfo fenetre(parent);
  fenetre.exec();
}

}  // namespace arbrelio
