#pragma once

// What the windows share: the program's text in Qt, the look of captions
// and grids, and the windows of the Outils and ? menus.

#include <QGroupBox>
#include <QStringList>
#include <QString>
#include <span>
#include <string>
#include <string_view>

class QAbstractItemView;
class QComboBox;

namespace arbrelio {

struct Etat;
class Plateforme;

// The program's text (UTF-8, NFC) to Qt, and back.
QString Vers_Qt(std::string_view utf8);
std::string Depuis_Qt(const QString& texte);

// Qt's own texts in French whatever the machine's language (standard
// buttons, file dialogs, context menus of text boxes, dates in the lists):
// Qt's translations, what they lack at this version, and the French locale.
void Installe_Traductions_Qt();

// A frame whose caption is bold and blue, its controls in the normal font
// and colours.
QGroupBox* Cadre_Titre(const QString& titre, QWidget* parent);
void Style_Normal(QWidget* controle);

// A control as its window's design places it: created by Cree_Controles
// in the order of its table, which is also the order of the Tab key.
enum class Genre { Cadre, Etiquette, Bouton, Liste, Deroulante, Saisie, Case, Grille, Arbre };
struct Controle_Def {
  Genre genre;
  const char* nom;
  const char* texte;                   // UTF-8; a frame without caption has ""
  int gauche, haut, largeur, hauteur;  // twips, within the frame or the window
  const char* cadre = nullptr;         // the frame that holds it; none: the window
};
// A frame with a caption takes the bold blue caption style and the
// controls inside it the normal one.
void Cree_Controles(QWidget* fenetre, std::span<const Controle_Def> plan);

// The child control of a window by its name; it must exist.
template <typename T>
T* Enfant(const QWidget* fenetre, const char* nom) {
  T* c = fenetre->findChild<T*>(QString::fromLatin1(nom));
  Q_ASSERT_X(c != nullptr, "Enfant", nom);
  return c;
}

// Widens a label that its text does not fit, and moves the control beside
// it to the right (keeping that control's right edge) when they would meet:
// the design widths suit narrower fonts than today's.
void Place_Apres(QWidget* etiquette, QWidget* controle);

// The drives of the machine are its mounted volumes: fills a drive list
// with them in the order of their roots (each entry's data is its root
// path) and returns those roots.
QStringList Remplit_Lecteurs(QComboBox* liste);
// The drive of a path: the mount point that holds it (the longest root
// that begins it), among these roots; "" for a relative path.
QString Lecteur_De(const QString& chemin, const QStringList& racines);

// A grid as a keyboard user needs it: no focus rectangle ever, but while
// it holds the focus its current row shows in the highlight colour, so the
// grid being worked in is seen at once; a mouse user sees the grid as
// designed once the focus is elsewhere.
void Marque_Focus(QAbstractItemView* grille);

// The auxiliary windows of the Outils and ? menus, shown modally; each
// opening builds a fresh window from the settings store.
void Montre_Preferences(QWidget* parent, Etat& etat);                      // fPreferences
void Montre_Options(QWidget* parent, Etat& etat, Plateforme& plateforme);  // fOptions
void Montre_Aide(QWidget* parent);                                         // fAide
void Montre_Info(QWidget* parent);                                         // fInfo

}  // namespace arbrelio
