/*
 * Carries text between the program's UTF-8 strings and Qt, installs French translations for Qt's
 * own texts, and builds windows from static tables of control definitions measured in twips.
 * Cree_Controles creates each control under its window or under a frame it looks up by name, so a
 * frame must be created earlier in the same table than the controls it holds. The remaining
 * helpers widen labels and push aside the control beside them, list mounted volumes as drives and
 * map a path to its drive, highlight a focused grid's current row, and open the auxiliary dialogs
 * modally.
 */
#include "ui/Outils_Fenetres.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeView>
#include <QComboBox>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QTranslator>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/Texte.h"
#include "ui/Twips.h"
#include "ui/fAide.h"
#include "ui/fInfo.h"
#include "ui/fOptions.h"
#include "ui/fPreferences.h"

namespace arbrelio {

// The size is passed explicitly, so the view need not end with a null character.
QString Vers_Qt(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Normalising to NFC makes text whose accents are typed as combining marks compare equal to the
// program's precomposed text.
std::string Depuis_Qt(const QString& texte) { return texte.normalized(QString::NormalizationForm_C).toStdString(); }

namespace {

// The texts Qt's French catalogue of this version lacks, as the file
// dialogs show them (the Type column of a folder, a link, a file).
class Complement_Qt : public QTranslator {
 public:
  using QTranslator::QTranslator;
  // No catalogue file is loaded, so this override makes the translator report that it has texts to
  // offer.
  bool isEmpty() const override { return false; }
  QString translate(const char* contexte, const char* source, const char*, int) const override {
    // An empty QString means no answer, and Qt falls back to the next translator or the source
    // text.
    if (qstrcmp(contexte, "QAbstractFileIconProvider") != 0) return {};
    // Built once. "%1 File" keeps its placeholder in the French word order, so Qt can still fill
    // it in after translation.
    static const struct {
      const char* anglais;
      const char* francais;
    } textes[] = {
        {"Folder", "Dossier"}, {"File Folder", "Dossier"}, {"Drive", "Lecteur"},      {"Shortcut", "Raccourci"},
        {"Alias", "Alias"},    {"File", "Fichier"},        {"%1 File", "Fichier %1"},
    };
    // Matches on the exact source text only; the disambiguation and plural arguments are ignored.
    for (const auto& t : textes)
      if (qstrcmp(source, t.anglais) == 0) return QString::fromUtf8(t.francais);
    return {};
  }
};

}  // namespace

void Installe_Traductions_Qt() {
  // Sets the default for all QLocale formatting in the application, so numbers and dates come out
  // French even if the system locale differs.
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  // Parented to qApp, so it lives as long as the application. If qtbase_fr is missing from Qt's
  // translations folder, it is not installed and only the complement below applies.
  auto* qt = new QTranslator(qApp);
  if (qt->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  // Installed last, so asked first: it answers only what the catalogue lacks.
  QCoreApplication::installTranslator(new Complement_Qt(qApp));
}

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
  // Uses the application palette's text colour rather than the inherited one, which would be the
  // frame's blue.
  p.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
  controle->setPalette(p);
}

namespace {

// The text is ignored for lists, drop-down lists, grids and trees. An empty text for a frame gives
// a plain group box without the bold blue caption.
QWidget* Nouveau(Genre genre, const QString& texte, QWidget* parent) {
  switch (genre) {
    case Genre::Cadre: return texte.isEmpty() ? new QGroupBox(parent) : Cadre_Titre(texte, parent);
    case Genre::Etiquette: return new QLabel(texte, parent);
    case Genre::Bouton: return new QPushButton(texte, parent);
    case Genre::Liste: return new QListWidget(parent);
    case Genre::Deroulante: return new QComboBox(parent);
    case Genre::Saisie: return new QLineEdit(texte, parent);
    case Genre::Case: return new QCheckBox(texte, parent);
    case Genre::Grille: return new QTableWidget(parent);
    case Genre::Arbre: return new QTreeView(parent);
  }
  return nullptr;
}

}  // namespace

void Cree_Controles(QWidget* fenetre, std::span<const Controle_Def> plan) {
  for (const Controle_Def& d : plan) {
    // Enfant asserts that the named frame already exists, so in the plan each frame's row must
    // come before the rows of its controls.
    QWidget* parent = d.cadre != nullptr ? Enfant<QGroupBox>(fenetre, d.cadre) : fenetre;
    QWidget* w = Nouveau(d.genre, QString::fromUtf8(d.texte), parent);
    // The Latin-1 object name is the key Enfant later uses to find the control.
    w->setObjectName(QString::fromLatin1(d.nom));
    // Twips are converted to pixels and are relative to the parent, whether that is the frame or
    // the window.
    w->setGeometry(Twips(d.gauche, d.haut, d.largeur, d.hauteur));
    // Only controls inside a captioned frame are reset; those on the window or in an uncaptioned
    // frame keep the font and colours they inherit.
    if (auto* cadre = qobject_cast<QGroupBox*>(parent); cadre != nullptr && !cadre->title().isEmpty()) Style_Normal(w);
  }
}

// Example: a label at x=10 with width 50 and a size hint of 70 is widened to 70, so its right edge
// is 79 and gauche is 79+1+6=86. A control spanning 80..200 then moves to 86 with width 115, while
// one already starting at 90 stays where it is.
void Place_Apres(QWidget* etiquette, QWidget* controle) {
  const int voulu = etiquette->sizeHint().width();
  if (voulu > etiquette->width()) etiquette->resize(voulu, etiquette->height());
  const int gauche = etiquette->geometry().right() + 1 + 6;
  if (controle == nullptr || gauche <= controle->x()) return;
  const int droite = controle->geometry().right();
  // The max with 0 keeps the width non-negative when the widened label reaches past the control's
  // right edge.
  controle->setGeometry(gauche, controle->y(), std::max(0, droite - gauche + 1), controle->height());
}

QStringList Remplit_Lecteurs(QComboBox* liste) {
  auto volumes = QStorageInfo::mountedVolumes();
  // Sorting puts the same root path side by side wherever it appears, and the contains test below
  // keeps only the first of them.
  std::sort(volumes.begin(), volumes.end(),
            [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
  QStringList racines;
  for (const QStorageInfo& v : volumes) {
    if (!v.isValid() || racines.contains(v.rootPath())) continue;
    racines << v.rootPath();
    QString texte = QDir::toNativeSeparators(v.rootPath());
    if (!v.displayName().isEmpty() && v.displayName() != v.rootPath())
      texte += QStringLiteral(" [") + v.displayName() + QLatin1Char(']');
    liste->addItem(texte, v.rootPath());
  }
  return racines;
}

// Example: with roots "/" and "/home", "/home/a" lies under both and "/home" is returned because
// it is longer; "/home" itself matches through the added slash.
QString Lecteur_De(const QString& chemin, const QStringList& racines) {
#ifdef Q_OS_WIN
  // Windows paths ignore case, so "c:/x" lies on root "C:/".
  constexpr Qt::CaseSensitivity casse = Qt::CaseInsensitive;
#else
  constexpr Qt::CaseSensitivity casse = Qt::CaseSensitive;
#endif
  const QString c = QDir::fromNativeSeparators(chemin);
  QString meilleur;
  for (const QString& r : racines) {
    QString racine = QDir::fromNativeSeparators(r);
    // The trailing slash keeps "/homes/x" from counting as inside "/home".
    if (!racine.endsWith(QLatin1Char('/'))) racine += QLatin1Char('/');
    const bool dedans = c.startsWith(racine, casse) || QString::compare(c + QLatin1Char('/'), racine, casse) == 0;
    if (dedans && r.size() > meilleur.size()) meilleur = r;
  }
  return meilleur;
}

namespace {

// Every cell loses its focus rectangle, and while the view holds the focus, every cell of the
// current row paints as selected.
class Delegue_Grille : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
    const auto* grille = qobject_cast<const QAbstractItemView*>(option->widget);
    if (grille != nullptr && grille->hasFocus() && index.row() == grille->currentIndex().row())
      option->state |= QStyle::State_Selected;
  }
};

// The whole viewport is drawn again when the focus or the current row
// changes: the view itself would redraw the current cell only.
class Suivi_Focus : public QObject {
 public:
  // Parented to the grid, so it is deleted with it.
  explicit Suivi_Focus(QAbstractItemView* grille) : QObject(grille), grille_(grille) {}
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    // A cell's look depends on the view's focus, so the whole viewport is redrawn. The event is
    // passed on, not consumed.
    if (evenement->type() == QEvent::FocusIn || evenement->type() == QEvent::FocusOut) grille_->viewport()->update();
    return QObject::eventFilter(objet, evenement);
  }

 private:
  QAbstractItemView* grille_;
};

}  // namespace

void Marque_Focus(QAbstractItemView* grille) {
  grille->setItemDelegate(new Delegue_Grille(grille));
  grille->installEventFilter(new Suivi_Focus(grille));
  // The view must already have its model here, since the signal comes from its selection model.
  // The grid is the context object, so the connection ends when the grid is destroyed.
  QObject::connect(grille->selectionModel(), &QItemSelectionModel::currentChanged, grille,
                   [grille] { grille->viewport()->update(); });
}

// The dialog lives on the stack: exec blocks until it closes, and it is destroyed on return.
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
