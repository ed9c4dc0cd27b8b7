/*
 * Drives the program's small dialogs (preferences, folder options, folder picker, help and
 * information) through their named child widgets, and checks what they show and what they write to
 * the settings store. initTestCase moves the settings store under a temporary profile, and init
 * empties it and resets the shared Etat before each test, so every test starts from the same state
 * and reads back what a dialog stored through Stocke. The folder dialogs get a Plateforme_Test
 * that records messages, and the options dialog's folder chooser is swapped for a lambda so no
 * real picker opens. The Qt translation test comes last because it changes the language of the
 * whole application.
 */
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "Version.h"
#include "core/Aide.h"
#include "core/Etat.h"
#include "core/Plateforme_Muette.h"
#include "core/Texte.h"
#include "reglages/Reglages.h"
#include "ui/Outils_Fenetres.h"
#include "ui/fAide.h"
#include "ui/fDossier.h"
#include "ui/fInfo.h"
#include "ui/fOptions.h"
#include "ui/fPreferences.h"
#include "Capture.h"

using namespace arbrelio;

namespace {

// Finds a child widget by object name and type with findChild. If the control is missing or has
// another type, the whole run stops through qFatal. No null pointer reaches a test, so a renamed
// control fails at its first lookup.
template <typename T>
T* Controle(QWidget* fenetre, const char* nom) {
  auto* c = fenetre->findChild<T*>(QString::fromLatin1(nom));
  if (c == nullptr) qFatal("contrôle absent : %s", nom);
  return c;
}

// Lists every key in the store, opened under the same organisation and application names the
// dialogs use. An empty list means nothing was written.
QStringList Cles() {
  QSettings s(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio"));
  return s.allKeys();
}

// The store as the tests see it: "Section/Clé".
QString Stocke(const char* cle) {
  // The "<absent>" default tells a missing key apart from a key stored as an empty string.
  return QSettings(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio"))
      .value(QString::fromUtf8(cle), QStringLiteral("<absent>"))
      .toString();
}
// Writes one raw text value under "Section/Clé" before a dialog is built. This lets a test plant
// values no dialog choice produces, such as "7" or "x".
void Stocke(const char* cle, const QString& valeur) {
  QSettings(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio")).setValue(QString::fromUtf8(cle), valeur);
}

// Waits until the window is exposed before handing it to Capture, since a window not yet exposed
// may not be laid out or painted.
void Montre_Et_Capture(QWidget* fenetre, const char* nom) {
  fenetre->show();
  QVERIFY(QTest::qWaitForWindowExposed(fenetre));
  Capture(fenetre, nom);
}

// Keeps the messages shown, in CP1252 as the program gives them.
struct Plateforme_Test : Plateforme_Muette {
  // Each message text with its icon, in call order. init does not clear it, so a test that counts
  // messages clears it first.
  std::vector<std::pair<std::string, Icone>> messages;
  // Records the message, then returns the reply Plateforme_Muette gives, so the dialog sees the
  // same answer it would get without the recording.
  Reponse Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) override {
    messages.emplace_back(texte, icone);
    return Plateforme_Muette::Message(texte, icone, boutons, titre);
  }
};

}  // namespace

// One Etat and one Plateforme_Test serve every test. Any change a dialog makes to them carries
// into later tests unless init resets it.
class TestOutils : public QObject {
  Q_OBJECT
  QTemporaryDir profil_;
  // Shared program state, handed to each dialog by reference. init resets only the fields these
  // dialogs read or write.
  Etat etat_;
  // Given to fOptions and fDossier so their error messages are recorded instead of shown.
  Plateforme_Test plateforme_;

 private slots:
  // Runs once before any test. It points HOME and XDG_CONFIG_HOME at the temporary profile and
  // turns on QStandardPaths test mode.
  void initTestCase() {
    // A settings store of the test's own, never the user's.
    QVERIFY(profil_.isValid());
    qputenv("HOME", profil_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", profil_.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    // Checks that the settings file really lies under the profile. If it did not, later tests
    // would write into the user's own settings.
    QSettings s(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio"));
    QVERIFY2(s.fileName().startsWith(profil_.path()), qPrintable(s.fileName()));
  }

  // Runs before each test. It empties the store and puts back code 1 (ANSI), both upper-case
  // options on and empty folders, which the first-opening tests rely on.
  void init() {
    QSettings(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio")).clear();
    etat_.Code_Caracteres = 1;
    etat_.Nom_Majuscules = true;
    etat_.Ville_Majuscules = true;
    etat_.Dossier_Source.clear();
    etat_.Dossier_Gedcom.clear();
  }

  // ---- fPreferences ----------------------------------------------------

  void preferences_premiere_ouverture_puis_annuler() {
    // With an empty store, the list holds the five character sets in a fixed order with data 1 to
    // 5, ANSI is current, and both boxes are checked.
    fPreferences f(etat_);
    auto* cb = Controle<QComboBox>(&f, "cbCode");
    QCOMPARE(cb->count(), 5);
    const QStringList noms{QStringLiteral("ANSI"), QStringLiteral("ANSEL"), QStringLiteral("IBMPC"),
                           QStringLiteral("MACINTOSH"), QStringLiteral("UTF-8")};
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(cb->itemText(i), noms[i]);
      QCOMPARE(cb->itemData(i).toInt(), i + 1);
    }
    QCOMPARE(cb->currentText(), QStringLiteral("ANSI"));
    // Each check box on the line of its heading.
    for (const auto& [ck, l] :
         {std::pair("ckNomMajuscules", "lNomPatronymique"), std::pair("ckVilleMajuscules", "lNomCommune")})
      QCOMPARE(Controle<QCheckBox>(&f, ck)->geometry().center().y(), Controle<QLabel>(&f, l)->geometry().center().y());
    QVERIFY(Controle<QCheckBox>(&f, "ckNomMajuscules")->isChecked());
    QVERIFY(Controle<QCheckBox>(&f, "ckVilleMajuscules")->isChecked());
    Controle<QCheckBox>(&f, "ckNomMajuscules")->setChecked(false);
    // Annuler must reject the dialog and write nothing. The store stays without keys, and
    // Nom_Majuscules stays true even though its box was unchecked first.
    QTest::mouseClick(Controle<QPushButton>(&f, "bAnnuler"), Qt::LeftButton);
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QVERIFY(Cles().isEmpty());
    QVERIFY(etat_.Nom_Majuscules);
  }

  void preferences_ok_enregistre() {
    fPreferences f(etat_);
    // Index 3 holds data 4, MACINTOSH. OK stores the code as the text "4" and the two booleans as
    // "N" and "O", and copies all three into the shared state.
    Controle<QComboBox>(&f, "cbCode")->setCurrentIndex(3);
    Controle<QCheckBox>(&f, "ckNomMajuscules")->setChecked(false);
    QTest::mouseClick(Controle<QPushButton>(&f, "bOk"), Qt::LeftButton);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(Stocke("Préférences/Caractères"), QStringLiteral("4"));
    QCOMPARE(Stocke("Préférences/Nom_Majuscules"), QStringLiteral("N"));
    QCOMPARE(Stocke("Préférences/Ville_Majuscules"), QStringLiteral("O"));
    QCOMPARE(etat_.Code_Caracteres, std::int16_t{4});
    QVERIFY(!etat_.Nom_Majuscules);
    QVERIFY(etat_.Ville_Majuscules);
    // The next opening shows what was stored.
    fPreferences g(etat_);
    // A second dialog built on the same state shows what the first one stored.
    QCOMPARE(Controle<QComboBox>(&g, "cbCode")->currentText(), QStringLiteral("MACINTOSH"));
    QVERIFY(!Controle<QCheckBox>(&g, "ckNomMajuscules")->isChecked());
  }

  // Each row plants a stored code and a name flag. It then gives the entry the list should show
  // (empty for none), whether the name box is checked, and what the store holds after saving. Only
  // an exact "O" checks the box: "o" and "Oui" both read as unchecked and are saved back as "N".
  void preferences_valeurs_stockees_data() {
    QTest::addColumn<QString>("caracteres");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("jeu");
    QTest::addColumn<bool>("coche");
    QTest::addColumn<QString>("caracteres_ok");
    QTest::addColumn<QString>("nom_ok");
    QTest::addRow("IBMPC, O") << "3"
                              << "O"
                              << "IBMPC" << true << "3"
                              << "O";
    QTest::addRow("o minuscule") << "2"
                                 << "o"
                                 << "ANSEL" << false << "2"
                                 << "N";
    QTest::addRow("oui") << "1"
                         << "Oui"
                         << "ANSI" << false << "1"
                         << "N";
    QTest::addRow("UTF-8") << "5"
                           << "O"
                           << "UTF-8" << true << "5"
                           << "O";
    // No entry has the code: none is selected, and Ok keeps the stored text.
    QTest::addRow("code 7") << "7"
                            << "N"
                            << "" << false << "7"
                            << "N";
    QTest::addRow("code 0") << "0"
                            << "O"
                            << "" << true << "0"
                            << "O";
    QTest::addRow("pas un nombre") << "x"
                                   << "O"
                                   << "" << true << "x"
                                   << "O";
  }
  // Saves through Sauve_Preferences without touching any control. Code_Caracteres must stay as the
  // dialog read it. For a code outside 1 to 5, such as 7, 0 or "x", nothing is selected and the
  // stored text is written back unchanged.
  void preferences_valeurs_stockees() {
    QFETCH(QString, caracteres);
    QFETCH(QString, nom);
    QFETCH(QString, jeu);
    QFETCH(bool, coche);
    QFETCH(QString, caracteres_ok);
    QFETCH(QString, nom_ok);
    Stocke("Préférences/Caractères", caracteres);
    Stocke("Préférences/Nom_Majuscules", nom);
    fPreferences f(etat_);
    auto* cb = Controle<QComboBox>(&f, "cbCode");
    QCOMPARE(cb->currentText(), jeu);
    // An index of -1 is how the combo shows no selection. It must occur exactly when no entry is
    // expected.
    QCOMPARE(cb->currentIndex() == -1, jeu.isEmpty());
    QCOMPARE(Controle<QCheckBox>(&f, "ckNomMajuscules")->isChecked(), coche);
    const std::int16_t lu = etat_.Code_Caracteres;
    QVERIFY(f.Sauve_Preferences());
    QCOMPARE(etat_.Code_Caracteres, lu);
    QCOMPARE(Stocke("Préférences/Caractères"), caracteres_ok);
    QCOMPARE(Stocke("Préférences/Nom_Majuscules"), nom_ok);
  }

  // A stored 7 goes into the state as is. Choosing an entry with the keyboard (End moves to the
  // last one, UTF-8) replaces it, and OK then stores "5" and sets code 5.
  void preferences_code_hors_liste_puis_choix() {
    Stocke("Préférences/Caractères", QStringLiteral("7"));
    fPreferences f(etat_);
    QCOMPARE(etat_.Code_Caracteres, std::int16_t{7});
    auto* cb = Controle<QComboBox>(&f, "cbCode");
    f.show();
    cb->setFocus();
    QTest::keyClick(cb, Qt::Key_End);
    QCOMPARE(cb->currentText(), QStringLiteral("UTF-8"));
    QTest::mouseClick(Controle<QPushButton>(&f, "bOk"), Qt::LeftButton);
    QCOMPARE(Stocke("Préférences/Caractères"), QStringLiteral("5"));
    QCOMPARE(etat_.Code_Caracteres, std::int16_t{5});
  }

  void preferences_image() {
    fPreferences f(etat_);
    QCOMPARE(f.windowTitle(), QStringLiteral("Préférences"));
    QCOMPARE(Controle<QComboBox>(&f, "cbCode")->accessibleName(), QStringLiteral("Jeux de caractères :"));
    // The list and both boxes share one left edge, right of every label.
    struct Paire {
      const char* etiquette;
      const char* controle;
    };
    const Paire paires[] = {
        {"lCode", "cbCode"}, {"lNomPatronymique", "ckNomMajuscules"}, {"lNomCommune", "ckVilleMajuscules"}};
    // The list's left edge is the reference. Each control must start there, each label must end
    // left of it, and no control may be narrower than its size hint, so no text is cut.
    const int gauche = Controle<QWidget>(&f, "cbCode")->x();
    for (const auto& p : paires) {
      auto* controle = Controle<QWidget>(&f, p.controle);
      QCOMPARE(controle->x(), gauche);
      QVERIFY2(Controle<QLabel>(&f, p.etiquette)->geometry().right() < gauche, p.etiquette);
      QVERIFY2(controle->width() >= controle->sizeHint().width(), p.controle);
    }
    Montre_Et_Capture(&f, "fPreferences");
  }

  // ---- fOptions / fDossier -----------------------------------------------

  void options_sans_reglage() {
    // With no stored folders, both rows show the current folder in native separators. The row data
    // 1 and 2 tell the source row from the Gedcom row.
    fOptions f(etat_, plateforme_);
    int appels = 0;
    // The picker is replaced by a counter, so the test can see whether Modifier... asked for a
    // folder at all.
    f.Choix_Dossier = [&appels](QWidget*, const QString&) {
      ++appels;
      return QStringLiteral("/ailleurs");
    };
    auto* g = Controle<QTableWidget>(&f, "msGrille");
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->horizontalHeaderItem(0)->text(), QStringLiteral("Types de fichiers :"));
    QCOMPARE(g->horizontalHeaderItem(1)->text(), QStringLiteral("Emplacement :"));
    QCOMPARE(g->item(0, 0)->text(), QStringLiteral("Fichiers des sources"));
    QCOMPARE(g->item(1, 0)->text(), QStringLiteral("Fichiers GedCom"));
    QCOMPARE(g->item(0, 0)->data(Qt::UserRole).toInt(), 1);
    QCOMPARE(g->item(1, 0)->data(Qt::UserRole).toInt(), 2);
    const QString courant = QDir::toNativeSeparators(QDir::currentPath());
    QCOMPARE(g->item(0, 1)->text(), courant);
    QCOMPARE(g->item(1, 1)->text(), courant);
    // The title row is current: Modifier... does nothing.
    QCOMPARE(g->currentRow(), -1);
    // With no current row, Modifier... must not call the picker.
    QTest::mouseClick(Controle<QPushButton>(&f, "bModifier"), Qt::LeftButton);
    QCOMPARE(appels, 0);
    // OK stores both folders, changed or not.
    QTest::mouseClick(Controle<QPushButton>(&f, "bOk"), Qt::LeftButton);
    // OK writes both keys even though neither changed, and also sets Dossier_Gedcom in the shared
    // state.
    QCOMPARE(Stocke("Dossier/Source"), courant);
    QCOMPARE(Stocke("Dossier/Gedcom"), courant);
    QCOMPARE(QString::fromStdString(etat_.Dossier_Gedcom.string()), courant);
  }

  // Runs the same steps twice on fresh dialogs, with Annuler first and then OK. The picker opens
  // on the row's own folder, "/ged", and its answer shows in the grid at once, but only OK writes
  // it. The source, stored as "/src/", is shown as "/src", and OK writes that trimmed form even
  // though its row was never touched. After Annuler, Dossier_Gedcom stays empty because init
  // cleared it.
  void options_modifier_puis_ok_ou_annuler() {
    Stocke("Dossier/Source", QStringLiteral("/src/"));
    Stocke("Dossier/Gedcom", QStringLiteral("/ged"));
    for (const bool ok : {false, true}) {
      fOptions f(etat_, plateforme_);
      QString depart;
      f.Choix_Dossier = [&depart](QWidget*, const QString& d) {
        depart = d;
        return QStringLiteral("/nouveau");
      };
      auto* g = Controle<QTableWidget>(&f, "msGrille");
      QCOMPARE(g->item(0, 1)->text(), QStringLiteral("/src"));
      g->setCurrentCell(1, 0);
      QTest::mouseClick(Controle<QPushButton>(&f, "bModifier"), Qt::LeftButton);
      QCOMPARE(depart, QStringLiteral("/ged"));
      QCOMPARE(g->item(1, 1)->text(), QStringLiteral("/nouveau"));
      QTest::mouseClick(Controle<QPushButton>(&f, ok ? "bOk" : "bAnnuler"), Qt::LeftButton);
      QCOMPARE(Stocke("Dossier/Gedcom"), ok ? QStringLiteral("/nouveau") : QStringLiteral("/ged"));
      // OK stores both, the unchanged one as read (without its final separator).
      QCOMPARE(Stocke("Dossier/Source"), ok ? QStringLiteral("/src") : QStringLiteral("/src/"));
      QCOMPARE(QString::fromStdString(etat_.Dossier_Gedcom.string()), ok ? QStringLiteral("/nouveau") : QString());
    }
  }

  // Without a mouse: Tab enters and leaves the grid, Return or Space on a
  // row acts as Modifier... on it, Ctrl+Tab leaves the grid too.
  void options_au_clavier() {
    Stocke("Dossier/Source", QStringLiteral("/src"));
    Stocke("Dossier/Gedcom", QStringLiteral("/ged"));
    fOptions f(etat_, plateforme_);
    QStringList departs;
    // Records each start folder the picker is opened on and always answers "/clavier".
    f.Choix_Dossier = [&departs](QWidget*, const QString& d) {
      departs << d;
      return QStringLiteral("/clavier");
    };
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* g = Controle<QTableWidget>(&f, "msGrille");
    // Returns the object name of the widget holding the keyboard focus. The dialog opens with the
    // focus on bOk.
    const auto focus = [] { return QApplication::focusWidget()->objectName(); };
    QCOMPARE(focus(), QStringLiteral("bOk"));
    QStringList ordre;
    // Four Tabs from bOk go through Annuler, the grid and Modifier and back to OK. This shows the
    // grid is a single tab stop and does not use Tab to move between its cells. Two Shift+Tabs
    // from OK then return to the grid.
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ordre << focus();
    }
    QCOMPARE(ordre, (QStringList{QStringLiteral("bAnnuler"), QStringLiteral("msGrille"), QStringLiteral("bModifier"),
                                 QStringLiteral("bOk")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focus(), QStringLiteral("msGrille"));
    QCOMPARE(g->currentRow(), 0);  // the first row is current once the grid has the focus

    struct Cas {
      Qt::Key touche;
      int ligne;
      const char* depart;
    };
    // Each case makes a row current and presses a key. Return on row 0 opens the picker from
    // "/src", and Space on row 1 opens it from "/ged". Enter on row 1 starts from "/clavier", the
    // answer the case before left there. The grid keeps the focus after each.
    for (const Cas& c :
         {Cas{Qt::Key_Return, 0, "/src"}, Cas{Qt::Key_Space, 1, "/ged"}, Cas{Qt::Key_Enter, 1, "/clavier"}}) {
      g->setCurrentCell(c.ligne, 0);
      departs.clear();
      QTest::keyClick(g, c.touche);
      QCOMPARE(departs, QStringList{QString::fromLatin1(c.depart)});
      QCOMPARE(g->item(c.ligne, 1)->text(), QStringLiteral("/clavier"));
      QVERIFY(g->hasFocus());
    }
    // Ctrl+Tab leaves the grid forward to bModifier, and Ctrl+Shift+Tab leaves it backward to
    // bAnnuler.
    QTest::keyClick(g, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(focus(), QStringLiteral("bModifier"));
    g->setFocus(Qt::TabFocusReason);
    QTest::keyClick(g, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(focus(), QStringLiteral("bAnnuler"));
    // Space on OK stores both folders.
    Controle<QPushButton>(&f, "bOk")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // The keys above set both rows to "/clavier", so both keys hold it.
    QCOMPARE(Stocke("Dossier/Source"), QStringLiteral("/clavier"));
    QCOMPARE(Stocke("Dossier/Gedcom"), QStringLiteral("/clavier"));
  }

  void options_double_clic_et_abandon_du_picker() {
    fOptions f(etat_, plateforme_);
    // Answers are taken in order. The first is an empty string, taken as giving up the picker, and
    // the second is "/choisi".
    QStringList reponses{QString(), QStringLiteral("/choisi")};
    f.Choix_Dossier = [&reponses](QWidget*, const QString&) { return reponses.takeFirst(); };
    auto* g = Controle<QTableWidget>(&f, "msGrille");
    const QString avant = g->item(0, 1)->text();
    g->setCurrentCell(0, 1);
    // Emitting the signal directly reaches the dialog's slot without any mouse event.
    emit g->cellDoubleClicked(0, 1);  // given up: the row keeps its folder
    QCOMPARE(g->item(0, 1)->text(), avant);
    emit g->cellDoubleClicked(0, 1);
    QCOMPARE(g->item(0, 1)->text(), QStringLiteral("/choisi"));
    // Sauve_Dossiers writes the grid to the store without going through OK.
    f.Sauve_Dossiers();
    QCOMPARE(Stocke("Dossier/Source"), QStringLiteral("/choisi"));
  }

  // OK gives the chosen folder in native separators, with a trailing separator removed except on a
  // root. Annuler gives an empty string, and closing the window gives the start folder exactly as
  // it was passed in.
  void dossier_ouverture_ok_annuler_fermeture() {
    QTemporaryDir racine;
    const QString dossier = racine.path() + QStringLiteral("/genealogie");
    QVERIFY(QDir().mkpath(dossier));
    {
      fDossier f(dossier, plateforme_);
      QCOMPARE(Controle<QLabel>(&f, "lDossierLu")->text(), QDir::toNativeSeparators(dossier));
      QTest::mouseClick(Controle<QPushButton>(&f, "bOK"), Qt::LeftButton);
      QCOMPARE(f.Dossier_Choisi(), QDir::toNativeSeparators(dossier));
    }
    {
      fDossier f(dossier, plateforme_);
      f.Choisit(racine.path() + QLatin1Char('/'));
      QTest::mouseClick(Controle<QPushButton>(&f, "bOK"), Qt::LeftButton);
      QCOMPARE(f.Dossier_Choisi(), QDir::toNativeSeparators(racine.path()));  // final separator removed
    }
    {
      fDossier f(dossier, plateforme_);
      f.Choisit(QStringLiteral("/"));
      QTest::mouseClick(Controle<QPushButton>(&f, "bOK"), Qt::LeftButton);
      QCOMPARE(f.Dossier_Choisi(), QDir::toNativeSeparators(QStringLiteral("/")));  // a root stays a root
    }
    {
      fDossier f(dossier, plateforme_);
      QTest::mouseClick(Controle<QPushButton>(&f, "bAnnuler"), Qt::LeftButton);
      QCOMPARE(f.Dossier_Choisi(), QString());
    }
    {
      fDossier f(dossier, plateforme_);
      f.show();
      f.close();  // the close button keeps the start folder
      QCOMPARE(f.Dossier_Choisi(), dossier);
    }
  }

  // The start folder is kept with its case as written. A missing start folder leaves the label
  // empty, and OK then does nothing: the dialog stays rejected and Dossier_Choisi still returns
  // the missing path until Choisit names an existing folder.
  void dossier_casse_et_absent() {
    QTemporaryDir racine;
    const QString dossier = racine.path() + QStringLiteral("/Arbre");
    QVERIFY(QDir().mkpath(dossier));
    // A lower-cased path would name another folder here: kept as written.
    fDossier f(dossier, plateforme_);
    QCOMPARE(f.Dossier_Choisi(), dossier);

    const QString absent = racine.path() + QStringLiteral("/absent");
    fDossier g(absent, plateforme_);
    auto* lu = Controle<QLabel>(&g, "lDossierLu");
    QCOMPARE(lu->text(), QString());
    QTest::mouseClick(Controle<QPushButton>(&g, "bOK"), Qt::LeftButton);  // nothing chosen: nothing happens
    QCOMPARE(g.result(), int(QDialog::Rejected));
    QCOMPARE(g.Dossier_Choisi(), absent);
    g.Choisit(dossier);
    QCOMPARE(lu->text(), QDir::toNativeSeparators(dossier));
  }

  // The start folder is in sight and has the keyboard focus at opening,
  // however far down the tree it lies.
  void dossier_montre_le_dossier_de_depart() {
    QTemporaryDir racine;
    // Eighty folders, d00 to d79, make the list taller than the view, so d70 can only be seen
    // after scrolling. The two-digit padding keeps name order and numeric order the same.
    for (int i = 0; i < 80; ++i)
      QVERIFY(QDir(racine.path()).mkdir(QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString depart = racine.path() + QStringLiteral("/d70");
    fDossier f(depart, plateforme_);
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f, 10000));
    auto* arbre = Controle<QTreeView>(&f, "dlDossier");
    // At opening, the tree holds the focus and its current index is the start folder itself.
    QCOMPARE(QApplication::focusWidget(), arbre);
    const auto* modele = qobject_cast<const QFileSystemModel*>(arbre->model());
    QVERIFY(modele != nullptr);
    QCOMPARE(modele->filePath(arbre->currentIndex()), depart);
    // Once every folder is read (and sorted), the start folder is in sight.
    QTRY_COMPARE_WITH_TIMEOUT(modele->rowCount(arbre->currentIndex().parent()), 80, 10000);
    // The model sorts a moment after the rows arrive: wait for d71 below d70.
    const QString suivant = racine.path() + QStringLiteral("/d71");
    // Only once d71 sits directly below d70 is the sorting finished and the scroll position final.
    QTRY_COMPARE_WITH_TIMEOUT(modele->filePath(arbre->indexBelow(arbre->currentIndex())), suivant, 10000);
    // In sight means the view has scrolled away from the top (value above 0) and the current row's
    // rectangle lies inside the viewport.
    const auto en_vue = [arbre] {
      return arbre->verticalScrollBar()->value() > 0 &&
             arbre->viewport()->rect().contains(arbre->visualRect(arbre->currentIndex()));
    };
    QTRY_VERIFY_WITH_TIMEOUT(en_vue(), 10000);
    // Down moves to the next folder and chooses it, as a click does.
    QTest::keyClick(arbre, Qt::Key_Down);
    QCOMPARE(Controle<QLabel>(&f, "lDossierLu")->text(), QDir::toNativeSeparators(suivant));
    // The path is read where the focus is, and on the label (whose text a
    // screen reader does not read).
    const auto description = [](QWidget* w) {
      // Reads the description through the accessibility interface, which is where a screen reader
      // looks.
      return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };
    QCOMPARE(description(arbre), QDir::toNativeSeparators(suivant));
    QCOMPARE(description(Controle<QLabel>(&f, "lDossierLu")), QDir::toNativeSeparators(suivant));
  }

  // Change_Lecteur on a path that does not exist must return false. It must show exactly one error
  // message, with the path in native separators and the error icon, and leave the drive list on
  // its previous entry.
  void dossier_lecteur_illisible() {
    fDossier f(QDir::currentPath(), plateforme_);
    auto* dl = Controle<QComboBox>(&f, "dlDrive");
    QVERIFY(dl->count() > 0);
    const int avant = dl->currentIndex();
    // plateforme_ is shared by all tests, so earlier messages are dropped before counting.
    plateforme_.messages.clear();
    QVERIFY(!f.Change_Lecteur(QStringLiteral("/lecteur-absent-arbrelio")));
    QCOMPARE(plateforme_.messages.size(), std::size_t{1});
    QCOMPARE(Vers_Qt(plateforme_.messages[0].first),
             QStringLiteral("< Erreur n°68>\n<Périphérique non disponible : ") +
                 QDir::toNativeSeparators(QStringLiteral("/lecteur-absent-arbrelio")) +
                 QStringLiteral(">\nAttention, ce traitement va être abandonné !"));
    QVERIFY(plateforme_.messages[0].second == Icone::Erreur);
    QCOMPARE(dl->currentIndex(), avant);
  }

  // Lecteur_De returns the longest root that contains the path, matched by whole path segments.
  // From "/home/jean/arbre", "/home" wins over "/"; "/homes/x" falls back to "/"; a root listed
  // with a trailing separator is returned as written; a relative path gives an empty string.
  void lecteur_d_un_chemin() {
    const QStringList racines{QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/media/cle"),
                              QStringLiteral("/media/cle2/")};
    QCOMPARE(Lecteur_De(QStringLiteral("/home/jean/arbre"), racines), QStringLiteral("/home"));
    QCOMPARE(Lecteur_De(QStringLiteral("/home"), racines), QStringLiteral("/home"));
    QCOMPARE(Lecteur_De(QStringLiteral("/homes/x"), racines), QStringLiteral("/"));
    QCOMPARE(Lecteur_De(QStringLiteral("/media/cle2/a"), racines), QStringLiteral("/media/cle2/"));
    QCOMPARE(Lecteur_De(QStringLiteral("/media/cle"), racines), QStringLiteral("/media/cle"));
    QCOMPARE(Lecteur_De(QStringLiteral("relatif"), racines), QString());
  }

  void options_et_dossier_images() {
    Stocke("Dossier/Source", QDir::toNativeSeparators(QDir::tempPath()));
    fOptions f(etat_, plateforme_);
    // Row 1 is made current before the capture, so the image shows a selected row.
    Controle<QTableWidget>(&f, "msGrille")->setCurrentCell(1, 0);
    Montre_Et_Capture(&f, "fOptions");
    fDossier d(QDir::tempPath(), plateforme_);
    d.show();
    QTest::qWait(300);  // the folder tree fills in the background
    Montre_Et_Capture(&d, "fDossier");
  }

  // ---- fAide / fInfo -----------------------------------------------------

  void aide_texte_et_disposition() {
    // The expected text is Texte_Aide's result with CRLF turned into LF, which is how the editor
    // returns it.
    const QString attendu =
        QString::fromStdString(std::string(Texte_Aide(VersionMajeure, VersionMineure, VersionRevision)))
            .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Opens the help twice and types into the first one. The second must still show the original
    // text, so typing is never kept between openings. Each time, the editor stays editable, the
    // window opens maximised and the editor fills the window.
    for (int fois = 0; fois < 2; ++fois) {
      fAide f;
      auto* t = Controle<QPlainTextEdit>(&f, "tInfo");
      QCOMPARE(t->toPlainText(), attendu);
      QVERIFY(t->toPlainText().startsWith(QStringLiteral("Arbrelio - version : 2.0.3\n") +
                                          QString(26, QLatin1Char('-')) + QLatin1Char('\n')));
      QVERIFY(!t->isReadOnly());
      QVERIFY(f.windowState() & Qt::WindowMaximized);
      QCOMPARE(f.windowTitle(), QStringLiteral("Aide sur Arbrelio"));
      f.show();
      QVERIFY(QTest::qWaitForWindowExposed(&f));
      QCOMPARE(t->geometry(), f.rect());
      t->insertPlainText(QStringLiteral("frappe"));
    }
    fAide f;
    f.setWindowState(Qt::WindowNoState);
    f.show();
    f.resize(400, 300);
    // After leaving the maximised state and resizing, the editor must follow the window. QTRY
    // waits for the resize to reach the layout.
    QTRY_COMPARE(Controle<QPlainTextEdit>(&f, "tInfo")->geometry(), f.rect());
  }

  void aide_image() {
    // Not maximised and at a fixed 720 by 480, so the image has the same size on every run.
    fAide f;
    f.setWindowState(Qt::WindowNoState);
    f.resize(720, 480);
    Montre_Et_Capture(&f, "fAide");
  }

  void info() {
    fInfo f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Création d'un fichier Gedcom"));
    QCOMPARE(Controle<QLabel>(&f, "lArbrelio")->text(), QStringLiteral("Arbrelio"));
    QCOMPARE(Controle<QLabel>(&f, "lVersion")->text(), QStringLiteral("Version : 2.0.3"));
    QCOMPARE(Controle<QLabel>(&f, "lDate")->text(), QStringLiteral("29/01/2025"));
    QCOMPARE(Controle<QLabel>(&f, "lAuteur")->text(), QStringLiteral("Dorvalen"));
    QCOMPARE(Controle<QLabel>(&f, "lSite")->text(), QStringLiteral(ARBRELIO_SITE));
    // The name label is blue on a pale yellow background, checked through its palette roles.
    const QPalette p = Controle<QLabel>(&f, "lArbrelio")->palette();
    QCOMPARE(p.color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(p.color(QPalette::Window), QColor(255, 255, 192));
    Montre_Et_Capture(&f, "fInfo");
    // Fermer must hide the window.
    QTest::mouseClick(Controle<QPushButton>(&f, "bFermer"), Qt::LeftButton);
    QVERIFY(!f.isVisible());
  }

  // Last, since it changes the whole program's language: every Qt text the
  // user meets is French, the file dialogs' included.
  void traductions_de_qt() {
    // Installe_Traductions_Qt loads Qt's own French texts. After it, Qt's strings such as a
    // folder's type and the file dialog's labels come out in French, and so does the default
    // locale.
    Installe_Traductions_Qt();
    QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
             QStringLiteral("Dossier"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Voir dans :"));
    QTemporaryDir racine;
    QVERIFY(QDir(racine.path()).mkdir(QStringLiteral("sous")));
    QFileDialog d(nullptr, QStringLiteral("Enregistrer l'image"), racine.path());
    // A non-native dialog is used so that its QFileSystemModel exists and can be inspected. In
    // that model, column 2 of a subfolder holds its type.
    d.setOption(QFileDialog::DontUseNativeDialog);
    auto* modele = d.findChild<QFileSystemModel*>();
    QVERIFY(modele != nullptr);
    // The model fills in the background, so the test waits until the subfolder has a valid index
    // before reading its columns.
    QTRY_VERIFY(modele->index(racine.path() + QStringLiteral("/sous")).isValid());
    const QModelIndex sous = modele->index(racine.path() + QStringLiteral("/sous"));
    QTRY_COMPARE(modele->data(sous.siblingAtColumn(2)).toString(), QStringLiteral("Dossier"));
    QCOMPARE(modele->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nom"));
    QCOMPARE(QLocale().language(), QLocale::French);
  }
};

// QTEST_MAIN builds the application object and runs the private slots in their declared order,
// with init before each test.
QTEST_MAIN(TestOutils)
#include "tst_outils.moc"
