#include "ui/fSaisie.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "ui/Twips.h"

namespace arbrelio {

fSaisie::fSaisie(std::function<bool()> abandon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      abandon_(std::move(abandon)) {
  setObjectName(QStringLiteral("fSaisie"));
  lInvite_ = new QLabel;
  lInvite_->setObjectName(QStringLiteral("lInvite"));
  lInvite_->setTextFormat(Qt::PlainText);
  lInvite_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lInvite_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  zone_ = new QScrollArea;
  zone_->setObjectName(QStringLiteral("zInvite"));
  zone_->setWidget(lInvite_);
  zone_->setWidgetResizable(true);
  zone_->setFrameShape(QFrame::NoFrame);
  tSaisie_ = new QLineEdit;
  tSaisie_->setObjectName(QStringLiteral("tSaisie"));
  auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  boutons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
  boutons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("bOK"));
  boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
  boutons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("bAnnuler"));
  connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* plan = new QVBoxLayout(this);
  ckZero_ = new QCheckBox(QStringLiteral("Répondre 0 (inconnu) aux questions suivantes de cet import"));
  ckZero_->setObjectName(QStringLiteral("ckZero"));
  plan->addWidget(zone_, 1);
  plan->addWidget(tSaisie_);
  plan->addWidget(ckZero_);
  plan->addWidget(boutons);
}

void fSaisie::Pose(const QString& invite, const QString& titre, const QString& defaut, bool coche) {
  // Qt 6.4 ties a modal window's focus to the application once more each
  // time it hides, and never unties it: a box shown a hundred thousand
  // times would pass each change of focus on a hundred thousand times (the
  // import took three times as long). Each question shows as a new box would.
  if (QWindow* fenetre = windowHandle())
    QObject::disconnect(fenetre, SIGNAL(focusObjectChanged(QObject*)), qApp, SLOT(_q_updateFocusObject(QObject*)));
  setWindowTitle(titre);
  lInvite_->setText(invite);
  tSaisie_->setText(defaut);
  tSaisie_->setAccessibleName(titre);
  tSaisie_->setAccessibleDescription(invite);
  tSaisie_->selectAll();
  ckZero_->setChecked(coche);

  // Wide and tall enough for the whole prompt (ten candidates with long
  // names and dates), within the screen.
  const QRect ecran = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // Room for both scroll bars, so that neither shows when the prompt fits.
  const int barre = zone_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, zone_) + 8;
  // Measured with its tabs expanded as drawn (the label's own hint
  // underestimates lines that hold tabs); the last question's size is let go
  // first.
  lInvite_->setMinimumSize(0, 0);
  const QSize texte = lInvite_->fontMetrics().boundingRect(QRect(), Qt::TextExpandTabs, invite).size();
  lInvite_->setMinimumSize(texte.expandedTo(lInvite_->sizeHint()));
  const QSize voulu = lInvite_->minimumSize() + QSize(barre, barre);
  const int largeur_max = ecran.width() - 60, hauteur_max = ecran.height() * 7 / 10;
  zone_->setMinimumSize(std::clamp(voulu.width(), Twips_X(4800), largeur_max), std::min(voulu.height(), hauteur_max));
  // A prompt that fits shows no scroll bar at all.
  zone_->setHorizontalScrollBarPolicy(voulu.width() <= largeur_max ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  zone_->setVerticalScrollBarPolicy(voulu.height() <= hauteur_max ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // adjustSize() would stop at two thirds of the screen; a box that held a
  // longer question shrinks back.
  layout()->activate();
  resize(sizeHint());
  Centre_Ecran(this);
  tSaisie_->setFocus();
}

QString fSaisie::texte() const { return tSaisie_->text(); }
bool fSaisie::zero_pour_la_suite() const { return ckZero_->isChecked(); }

void fSaisie::accept() {
  if (!texte().isEmpty()) return QDialog::accept();
  Confirme_Abandon();
}

void fSaisie::reject() { Confirme_Abandon(); }

void fSaisie::Confirme_Abandon() {
  if (!abandon_ || abandon_()) {
    QDialog::reject();
    return;
  }
  tSaisie_->setFocus(Qt::OtherFocusReason);
  tSaisie_->selectAll();
}

}  // namespace arbrelio
