#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace arbrelio {

namespace {
constexpr double Twips_Par_Pouce = 1440.0;

double Ppp(bool horizontal) {
  const QScreen* ecran = QGuiApplication::primaryScreen();
  if (ecran == nullptr) return 96.0;
  return horizontal ? ecran->logicalDotsPerInchX() : ecran->logicalDotsPerInchY();
}

int Convertit(int twips, bool horizontal) {
  return static_cast<int>(std::lround(twips * Ppp(horizontal) / Twips_Par_Pouce));
}
}  // namespace

int Twips_X(int twips) { return Convertit(twips, true); }
int Twips_Y(int twips) { return Convertit(twips, false); }
QSize Twips(int largeur, int hauteur) { return {Twips_X(largeur), Twips_Y(hauteur)}; }
QRect Twips(int gauche, int haut, int largeur, int hauteur) {
  return {Twips_X(gauche), Twips_Y(haut), Twips_X(largeur), Twips_Y(hauteur)};
}

}  // namespace arbrelio

#include <QApplication>
#include <QWidget>

namespace arbrelio {

QMargins Bords_Fenetre(const QWidget* fenetre) {
  // The window manager adds its frame only once a window shows: until then
  // a window of ours that shows tells its size.
  const auto bords = [](const QWidget* w) {
    const QRect cadre = w->frameGeometry(), client = w->geometry();
    return QMargins(client.left() - cadre.left(), client.top() - cadre.top(), cadre.right() - client.right(),
                    cadre.bottom() - client.bottom());
  };
  if (fenetre->isVisible()) return bords(fenetre);
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w != fenetre && w->isVisible() && w->frameGeometry() != w->geometry()) return bords(w);
  return {};
}

QRect Ecran_Disponible(const QWidget* fenetre) {
  const QScreen* ecran = fenetre->screen() != nullptr ? fenetre->screen() : QGuiApplication::primaryScreen();
  return ecran != nullptr ? ecran->availableGeometry() : QRect();
}

void Centre_Ecran(QWidget* fenetre) {
  const QRect zone = Ecran_Disponible(fenetre);
  if (zone.isEmpty()) return;
  // Title bar and borders included, the window fits the screen's free area.
  const QMargins bords = Bords_Fenetre(fenetre);
  const QSize place = zone.size() - QSize(bords.left() + bords.right(), bords.top() + bords.bottom());
  if (fenetre->width() > place.width() || fenetre->height() > place.height())
    fenetre->resize(fenetre->size().boundedTo(place).expandedTo(fenetre->minimumSize()));
  QRect cadre(QPoint(), fenetre->size().grownBy(bords));
  cadre.moveCenter(zone.center());
  fenetre->move(std::max(cadre.left(), zone.left()), std::max(cadre.top(), zone.top()));
}

}  // namespace arbrelio
