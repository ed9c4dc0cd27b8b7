#pragma once

// Window geometry is designed in twentieths of a point (1/1440 inch); the
// screen's logical resolution turns it into pixels, so windows keep their
// proportions with the user's font scaling.

#include <QMargins>
#include <QRect>
#include <QSize>

namespace arbrelio {

int Twips_X(int twips);  // horizontal length in pixels
int Twips_Y(int twips);  // vertical length in pixels
QSize Twips(int largeur, int hauteur);
QRect Twips(int gauche, int haut, int largeur, int hauteur);

}  // namespace arbrelio

class QWidget;

namespace arbrelio {

// Places a top-level window in the middle of the screen it will show on,
// made smaller first if it would not fit the screen's free area.
void Centre_Ecran(QWidget* fenetre);
// The free area of the screen a window shows on, and the frame the window
// manager draws around a window (a shown window's, while it is hidden).
QRect Ecran_Disponible(const QWidget* fenetre);
QMargins Bords_Fenetre(const QWidget* fenetre);

}  // namespace arbrelio
