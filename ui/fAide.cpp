#include "ui/fAide.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "Version.h"
#include "core/Aide.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"

namespace arbrelio {

fAide::fAide(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fAide"));
  setWindowTitle(QStringLiteral("Aide sur Arbrelio"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  resize(Twips(7185, 4770));

  tInfo_ = new QPlainTextEdit(this);
  tInfo_->setObjectName(QStringLiteral("tInfo"));
  tInfo_->setAccessibleName(windowTitle());
  tInfo_->move(0, 0);
  tInfo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  tInfo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont police(QStringLiteral("Courier New"));
  police.setStyleHint(QFont::TypeWriter);
  police.setPointSizeF(9.75);
  tInfo_->setFont(police);
  // Tab leaves the text box, as in the other windows.
  tInfo_->setTabChangesFocus(true);
  tInfo_->setPlainText(QStringLiteral("Text1"));
  Compose_Aide();
  setWindowState(Qt::WindowMaximized);
}

void fAide::Compose_Aide() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString texte = Vers_Qt(Texte_Aide(VersionMajeure, VersionMineure, VersionRevision));
  texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  tInfo_->setPlainText(texte);
  QApplication::restoreOverrideCursor();
}

void fAide::resizeEvent(QResizeEvent* evenement) {
  QDialog::resizeEvent(evenement);
  if (isMinimized()) return;
  tInfo_->setGeometry(rect());
}

}  // namespace arbrelio
