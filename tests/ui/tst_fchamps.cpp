// The window "Correspondance des champs": what its controls show and what
// they forward to the model.

#include <QClipboard>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Plateforme_Muette.h"
#include "core/Texte.h"
#include "ui/fChamps.h"
#include "Capture.h"

using namespace arbrelio;

namespace {

// Records the messages; nothing else is asked of it here.
class Plateforme_Test : public Plateforme_Muette {
 public:
  // Filled in call order by Message and emptied by Source, so every count a test makes covers only
  // the messages raised since its own Source call.
  std::vector<std::string> messages;      // UTF-8
  std::function<void()> pendant_message;  // looks at the window while a box is open
  // Records the text, then runs the hook while the message is still being handled, and always
  // answers Ok, so no test ever waits on a box.
  Reponse Message(std::string_view texte, Icone, Boutons, std::string_view) override {
    messages.push_back(std::string(texte));
    if (pendant_message) pendant_message();
    return Reponse::Ok;
  }
  // Always returns an empty answer, whatever the prompt.
  std::string Saisie(std::string_view, std::string_view, std::string_view) override { return {}; }
  std::function<void()> pendant_evenements;  // acts while a long task lets events through
  // The only thing done here is calling the hook; verifier uses it to press the button while a
  // check is still running.
  void Evenements() override {
    if (pendant_evenements) pendant_evenements();
  }
};

// A missing item yields "<absent>" rather than a null dereference, so a comparison against an
// empty cell fails with a readable value instead of crashing.
QString Texte(QTableWidget* g, int ligne, int colonne) {
  const QTableWidgetItem* i = g->item(ligne, colonne);
  return i ? i->text() : QStringLiteral("<absent>");
}

}  // namespace

// The temporary folder, the state and the platform are shared by every slot; each test first calls
// Source, which resets only part of the state, so fields such as Dossier_Gedcom keep what an
// earlier slot set.
class tst_fChamps : public QObject {
  Q_OBJECT

  QTemporaryDir dossier_;
  // Holds the paths, the assignment and the applied flag that the window reads at load and writes
  // on Appliquer.
  Etat etat_;
  Plateforme_Test plateforme_;

  // A tab-separated source of Windows-1252 lines.
  void Source(const std::vector<std::string>& lignes) {
    // Clears what a previous test's Appliquer may have stored, so each window starts from an empty
    // assignment.
    etat_.Correspondance = {};
    etat_.Titre_Source = {};
    etat_.Affectation_Appliquee = false;
    plateforme_.messages.clear();
    // Each call uses the same file name in the same folder, so it replaces the previous test's
    // source.
    etat_.Chemin_Source = std::filesystem::path(dossier_.path().toStdString()) / "famille.txt";
    etat_.Chemin_Liens = std::filesystem::path(dossier_.path().toStdString()) / "famille_Liens_AR.txt";
    // The links file is what a later Charge restores an assignment from, as appliquer shows;
    // removing it keeps one test's applied assignment out of the next.
    std::filesystem::remove(etat_.Chemin_Liens);
    // Opened in binary so each line ends with exactly the "\r\n" written here, with no newline
    // translation.
    std::ofstream f(etat_.Chemin_Source, std::ios::binary);
    for (const auto& l : lignes) f << l << "\r\n";
  }
  // A header with four fields and one data row; the tests rely on source row 0 being No, row 1
  // Nom, row 2 Prénom and row 3 Ville.
  void Source_Type() { Source({"No\tNom\t" + std::string("Prénom"sv) + "\tVille", "1\tDUPONT\tJean\tPARIS"}); }

  // Sends the drag token's drop to a point of a widget.
  static void Depose(QWidget* cible, QPoint point) {
    // The payload is empty; only the token's format marks the drag, and the window takes what it
    // carries from the last press made on a grid.
    QMimeData donnees;
    donnees.setData(fChamps::Format_Jeton(), QByteArray());
    // The enter event goes first, as in a real drag, so whatever the window sets up on entry is in
    // place when the drop arrives.
    QDragEnterEvent entree(point, Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cible, &entree);
    QDropEvent e(point, Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cible, &e);
  }
  // Gives widget coordinates of a cell, so the cell must be scrolled into view first, which is why
  // the tests call scrollToItem or set the scroll bar before dropping.
  static QPoint Centre(QTableWidget* g, int ligne, int colonne) {
    return g->visualItemRect(g->item(ligne, colonne)).center();
  }

 private slots:
  // Every later slot writes its files into this folder, so an invalid folder stops the run here.
  void initTestCase() { QVERIFY(dossier_.isValid()); }

  void chargement() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    QCOMPARE(d.windowTitle(), QStringLiteral("Correspondance des champs"));
    auto* de = d.findChild<QTableWidget*>(QStringLiteral("gListeDe"));
    auto* a = d.findChild<QTableWidget*>(QStringLiteral("gListeA"));
    QVERIFY(de && a);
    // One source row for each header field, which is four for Source_Type.
    QCOMPARE(de->rowCount(), 4);
    QCOMPARE(Texte(de, 2, 0), QStringLiteral("Prénom"));
    // Column 1 shows the first data row's value for that field, so row 1 (Nom) shows DUPONT.
    QCOMPARE(Texte(de, 1, 1), QStringLiteral("DUPONT"));
    // UserRole holds the field's 1-based rank: row 3 holds 4.
    QCOMPARE(de->item(3, 0)->data(Qt::UserRole).toInt(), 4);
    QCOMPARE(de->horizontalHeaderItem(0)->text(), QStringLiteral("Champs"));
    QCOMPARE(de->horizontalHeaderItem(1)->text(), QStringLiteral("Contenu"));
    QCOMPARE(a->horizontalHeaderItem(1)->text(), QStringLiteral("Affectation"));
    // The destination list has 65 fields whatever the source contains.
    QCOMPARE(a->rowCount(), 65);
    QCOMPARE(Texte(a, 64, 0), QStringLiteral("Date divorce"));
    // The destination list starts on its assignment column, while the source list starts on its
    // first row.
    QCOMPARE(a->currentRow(), 0);
    QCOMPARE(a->currentColumn(), 1);
    QCOMPARE(de->currentRow(), 0);
    // The drag token stays hidden until a drag begins.
    QVERIFY(d.findChild<QLabel*>(QStringLiteral("lChamp"))->isHidden());
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("bPrecedent"))->text(), QStringLiteral("< Précédent"));
    QCOMPARE(d.findChild<QGroupBox*>(QStringLiteral("frDe"))->title(), QStringLiteral("Source"));
  }

  // exec() alone loads the lists first.
  void exec_sans_charge() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    int lignes = -1;
    // A zero-delay timer fires only once exec's event loop is running, so it sees the lists exec
    // filled before showing the window; close then ends exec with Rejected.
    QTimer::singleShot(0, &d, [&] {
      lignes = d.findChild<QTableWidget*>(QStringLiteral("gListeDe"))->rowCount();
      d.close();
    });
    QCOMPARE(d.exec(), int(QDialog::Rejected));
    QCOMPARE(lignes, 4);

    // A source that is not tab-separated makes exec return Rejected without ever showing the
    // window, after exactly one message.
    Source({"Nom;Ville", "a;b"});
    fChamps non_conforme(etat_, plateforme_);
    QCOMPARE(non_conforme.exec(), int(QDialog::Rejected));
    QVERIFY(non_conforme.isHidden());
    QCOMPARE(plateforme_.messages.size(), std::size_t{1});
  }

  void erreur_de_chargement_remonte() {
    // A lone header line raises Erreur from Charge and from exec alike, unlike the wrong
    // separator, which is reported by a message and a false return.
    Source({"Nom"});
    fChamps d(etat_, plateforme_);
    QVERIFY_THROWS_EXCEPTION(Erreur, d.Charge());
    fChamps seul(etat_, plateforme_);
    QVERIFY_THROWS_EXCEPTION(Erreur, seul.exec());
  }

  void separateur_non_conforme() {
    Source({"Nom;Ville", "a;b"});
    fChamps d(etat_, plateforme_);
    QVERIFY(!d.Charge());
    QCOMPARE(plateforme_.messages.size(), std::size_t{1});
    // The one message is about the separator: its text ends with the words on tabulations.
    QVERIFY(plateforme_.messages[0].ends_with("par des tabulations."));
  }

  void synchroniser_et_precedent_suivant() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    auto* de = d.findChild<QTableWidget*>(QStringLiteral("gListeDe"));
    auto* a = d.findChild<QTableWidget*>(QStringLiteral("gListeA"));
    // When the message opens, the lists already show what it speaks of.
    QStringList vu_pendant;
    // The hook runs while the message is open, so it proves that destination rows 1 and 2 and the
    // source list were updated before the message was shown.
    plateforme_.pendant_message = [&] { vu_pendant << Texte(a, 1, 1) << Texte(a, 2, 1) << Texte(de, 0, 0); };
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    plateforme_.pendant_message = nullptr;
    // Nom and Prénom share names with destination fields 2 and 3, hence the count of 2.
    QCOMPARE(plateforme_.messages, std::vector<std::string>{"2 champs ayant les mêmes noms ont été synchronisés."});
    QCOMPARE(vu_pendant, (QStringList{QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("No")}));
    QCOMPARE(Texte(a, 1, 1), QStringLiteral("Nom"));
    // The assignment cell's UserRole holds the source rank, 3 for Prénom.
    QCOMPARE(a->item(2, 1)->data(Qt::UserRole).toInt(), 3);
    // Assigned fields leave the source list: four rows minus Nom and Prénom leaves No and Ville.
    QCOMPARE(de->rowCount(), 2);
    QCOMPARE(Texte(de, 1, 0), QStringLiteral("Ville"));

    auto* suivant = d.findChild<QPushButton*>(QStringLiteral("bSuivant"));
    // Two clicks from row 0 of a two-row list end on row 1, so Suivant neither goes past the last
    // row nor wraps back to the first.
    QTest::mouseClick(suivant, Qt::LeftButton);
    QTest::mouseClick(suivant, Qt::LeftButton);
    QCOMPARE(de->currentRow(), 1);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bPrecedent")), Qt::LeftButton);
    QCOMPARE(de->currentRow(), 0);
    // Précédent also puts the current cell back in column 0.
    QCOMPARE(de->currentColumn(), 0);
  }

  void double_clic_et_entree() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* de = d.findChild<QTableWidget*>(QStringLiteral("gListeDe"));
    auto* a = d.findChild<QTableWidget*>(QStringLiteral("gListeA"));
    QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, Centre(a, 5, 0));
    // Clicking destination row 5 makes field 6 current; field numbers are 1-based.
    QCOMPARE(d.modele().destination_courante(), 6);
    // Double-clicking source row 1 (Nom) assigns it to the current field 6, moves the current
    // destination on to row 6 and removes Nom from the source list, leaving 3 rows.
    QTest::mouseDClick(de->viewport(), Qt::LeftButton, {}, Centre(de, 1, 0));
    QCOMPARE(Texte(a, 5, 1), QStringLiteral("Nom"));
    QCOMPARE(a->currentRow(), 6);
    QCOMPARE(de->rowCount(), 3);

    // Enter on the current source row does the same for the next field.
    de->setFocus();
    // Row 2 is now Ville, because Nom has left the source list; Return assigns it to field 7, the
    // current row 6, and does not close the window.
    de->setCurrentCell(2, 0);
    QTest::keyClick(de, Qt::Key_Return);
    QCOMPARE(Texte(a, 6, 1), QStringLiteral("Ville"));
    QCOMPARE(de->rowCount(), 2);
    QVERIFY(!d.isHidden());
  }

  void depot_sur_la_destination() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* de = d.findChild<QTableWidget*>(QStringLiteral("gListeDe"));
    auto* a = d.findChild<QTableWidget*>(QStringLiteral("gListeA"));
    auto* jeton = d.findChild<QLabel*>(QStringLiteral("lChamp"));

    // Press on "No", drop on the third visible field.
    QTest::mousePress(de->viewport(), Qt::LeftButton, {}, Centre(de, 0, 0));
    QTest::mouseRelease(de->viewport(), Qt::LeftButton, {}, Centre(de, 0, 0));
    jeton->show();
    // The drop assigns No to destination row 2, hides the token and moves the current destination
    // to row 3.
    Depose(a->viewport(), Centre(a, 2, 0));
    QCOMPARE(Texte(a, 2, 1), QStringLiteral("No"));
    QVERIFY(jeton->isHidden());
    QCOMPARE(a->currentRow(), 3);
    QCOMPARE(de->rowCount(), 3);

    // Scrolled so that field 30 is on top: a drop on the title row and one
    // on the first visible row both aim at field 30.
    a->verticalScrollBar()->setValue(29);
    QCOMPARE(a->rowAt(0), 29);
    QTest::mousePress(de->viewport(), Qt::LeftButton, {}, Centre(de, 0, 0));
    QTest::mouseRelease(de->viewport(), Qt::LeftButton, {}, Centre(de, 0, 0));
    // Set again after the press so the drop meets field 30 at the top whatever the press did to
    // the view.
    a->verticalScrollBar()->setValue(29);
    // The point lies on the header, above every row, and it still targets the topmost visible row.
    Depose(a->horizontalHeader()->viewport(), QPoint(10, a->horizontalHeader()->height() / 2));
    QCOMPARE(Texte(a, 29, 1), QStringLiteral("Nom"));
    // The source list now begins with Nom, rank 2, and destination() is indexed by the 1-based
    // field number.
    QCOMPARE(d.modele().destination(30).rang, 2);

    // Moving field 30's assignment to the empty field 31.
    a->verticalScrollBar()->setValue(29);
    // A press on an assignment cell picks that field's assignment; dropping it on another field
    // moves it there and clears the first one.
    QTest::mousePress(a->viewport(), Qt::LeftButton, {}, Centre(a, 29, 1));
    QTest::mouseRelease(a->viewport(), Qt::LeftButton, {}, Centre(a, 29, 1));
    a->verticalScrollBar()->setValue(29);
    Depose(a->viewport(), Centre(a, 30, 0));
    QCOMPARE(Texte(a, 29, 1), QString());
    QCOMPARE(Texte(a, 30, 1), QStringLiteral("Nom"));
    QCOMPARE(d.modele().destination(31).rang, 2);

    // A drop on the source list changes nothing.
    QTest::mousePress(de->viewport(), Qt::LeftButton, {}, Centre(de, 0, 0));
    QTest::mouseRelease(de->viewport(), Qt::LeftButton, {}, Centre(de, 0, 0));
    Depose(de->viewport(), Centre(de, 1, 0));
    QCOMPARE(de->rowCount(), 2);
  }

  void appliquer() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    // Appliquer accepts and hides the window and copies the assignment into the state:
    // Correspondance is indexed by destination field (field 2 gets rank 2, Nom), Titre_Source by
    // source rank, and the links file is written.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bAppliquer")), Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.isHidden());
    QVERIFY(etat_.Affectation_Appliquee);
    QCOMPARE(etat_.Correspondance[2], 2);
    QCOMPARE(etat_.Titre_Source[3], std::string("Prénom"sv));
    QVERIFY(std::filesystem::exists(etat_.Chemin_Liens));

    // Opened again: the assignment is restored from the file.
    fChamps encore(etat_, plateforme_);
    QVERIFY(encore.Charge());
    auto* a = encore.findChild<QTableWidget*>(QStringLiteral("gListeA"));
    QCOMPARE(Texte(a, 1, 1), QStringLiteral("Nom"));
    QCOMPARE(encore.findChild<QTableWidget*>(QStringLiteral("gListeDe"))->rowCount(), 2);
  }

  void fermer_sans_appliquer() {
    Source_Type();
    // An entry set before the window opens, to show that closing leaves the state as it was.
    etat_.Correspondance[5] = 4;
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    // Closing without Appliquer writes nothing: the synchronised assignment never reaches the
    // state, the entry set earlier stays, and no links file is made.
    d.close();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!etat_.Affectation_Appliquee);
    QCOMPARE(etat_.Correspondance[2], 0);
    QCOMPARE(etat_.Correspondance[5], 4);
    QVERIFY(!std::filesystem::exists(etat_.Chemin_Liens));
  }

  void effacer() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    // Effacer clears every assignment and puts all four fields back in the source list; the window
    // need not be shown for this.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bEffacer")), Qt::LeftButton);
    QCOMPARE(d.findChild<QTableWidget*>(QStringLiteral("gListeDe"))->rowCount(), 4);
    QCOMPARE(Texte(d.findChild<QTableWidget*>(QStringLiteral("gListeA")), 1, 1), QString());
  }

  // The grid holding the keyboard focus shows its current row in the
  // highlight colour; no button looks focused but the one that has the
  // focus, and Return in a grid presses none.
  void focus_visible_au_clavier() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    auto* de = d.findChild<QTableWidget*>(QStringLiteral("gListeDe"));
    auto* a = d.findChild<QTableWidget*>(QStringLiteral("gListeA"));
    // The Active colour group applies only while the window is active, hence the wait for
    // activation above.
    const QColor surlignage = a->palette().color(QPalette::Active, QPalette::Highlight);
    // The colour of a cell near its right edge, where no text is drawn.
    const auto couleur = [](QTableWidget* g, int ligne, int colonne) {
      const QRect r = g->visualRect(g->model()->index(ligne, colonne));
      // Grabs the viewport and reads a pixel 3 pixels inside the cell's right edge, halfway down.
      return g->viewport()->grab().toImage().pixelColor(r.right() - 3, r.center().y());
    };
    a->setCurrentCell(3, 1);
    for (QTableWidget* g : {a, de}) {
      g->setFocus(Qt::TabFocusReason);
      QTRY_VERIFY(g->hasFocus());
      // Down moves the focused grid's current row; both of that row's cells must then be in the
      // highlight colour.
      QTest::keyClick(g, Qt::Key_Down);
      const int ligne = g->currentRow();
      for (int colonne : {0, 1}) QCOMPARE(couleur(g, ligne, colonne), surlignage);
      QTableWidget* autre = g == a ? de : a;
      // In the grid without focus, the current row's cell outside the current column must not be
      // drawn in the highlight colour.
      QVERIFY(couleur(autre, autre->currentRow(), autre->currentColumn() == 0 ? 1 : 0) != surlignage);
      // With no button default or auto-default, Return inside a grid cannot trigger Appliquer or
      // any other button.
      for (auto* b : d.findChildren<QPushButton*>()) {
        QVERIFY2(!b->isDefault() && !b->hasFocus(), qPrintable(b->objectName()));
        QVERIFY(!b->autoDefault());
      }
    }
    // Return in the destination list moves nothing and assigns nothing.
    const int source = de->currentRow();
    a->setFocus(Qt::TabFocusReason);
    // Unlike Return in the source list, Return in the destination list must change neither list.
    QTest::keyClick(a, Qt::Key_Return);
    QCOMPARE(de->currentRow(), source);
    QCOMPARE(Texte(a, a->currentRow(), 1), QString());
    QVERIFY(d.isVisible());
    // Tab goes from the source list to its buttons, then to the destination.
    de->setFocus(Qt::TabFocusReason);
    QStringList ordre;
    // Records the focus owner before each of seven Tab presses, so the list starts with gListeDe.
    for (int i = 0; i < 7; ++i) {
      ordre << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(ordre, (QStringList{QStringLiteral("gListeDe"), QStringLiteral("bPrecedent"), QStringLiteral("bSuivant"),
                                 QStringLiteral("gListeA"), QStringLiteral("bEffacer"), QStringLiteral("bSynchroniser"),
                                 QStringLiteral("bAppliquer")}));
  }

  // The preview follows each assignment, each removal, Synchroniser and
  // Effacer at once; an unreadable date says so in words, with the trace's.
  void apercu_suit_les_affectations() {
    // Two data rows: the first date reads as day/month/year, the second is free text the preview
    // cannot read.
    Source({"No\tNom\t" + std::string("Prénom\tDate naissance"sv), "1\tdupont\tJean\t12/03/1880",
            "2\tmartin\tMarie\tvers la guerre"});
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* de = d.findChild<QTableWidget*>(QStringLiteral("gListeDe"));
    auto* a = d.findChild<QTableWidget*>(QStringLiteral("gListeA"));
    auto* vue = d.findChild<QTableView*>(QStringLiteral("tvApercu"));
    auto* vide = d.findChild<QLabel*>(QStringLiteral("lApercu"));
    QVERIFY(vue && vide);
    QAbstractItemModel* m = vue->model();
    const auto cellule = [m](int ligne, int colonne, int role = Qt::DisplayRole) {
      return m->data(m->index(ligne, colonne), role).toString();
    };
    const auto titres = [m] {
      QStringList t;
      for (int c = 0; c < m->columnCount(); ++c) t << m->headerData(c, Qt::Horizontal).toString();
      return t;
    };
    // With nothing assigned, the preview has no columns and the label stands in for the hidden
    // table.
    QCOMPARE(m->columnCount(), 0);
    QVERIFY(vue->isHidden() && !vide->isHidden());
    QCOMPARE(vue->accessibleName(), QStringLiteral("Aperçu"));

    // "Nom" (source row 2) on the field Nom (destination row 2), by Enter.
    a->setCurrentCell(1, 1);
    de->setCurrentCell(1, 0);
    de->setFocus();
    QTest::keyClick(de, Qt::Key_Return);
    QCOMPARE(titres(), QStringList{QStringLiteral("Nom")});
    QVERIFY(!vue->isHidden() && vide->isHidden());
    QCOMPARE(m->rowCount(), 2);
    // With no given name assigned, the cell shows a space, then the surname in capitals between
    // slashes.
    QCOMPARE(cellule(0, 0), QStringLiteral(" /DUPONT/"));
    QCOMPARE(m->headerData(1, Qt::Vertical).toString(), QStringLiteral("Ligne 3"));

    // The date on the birth date, by a drop: the columns keep the catalogue's order.
    const int naissance = 10;
    int ligne_date = -1;
    // The row of Date naissance is looked up because earlier assignments have shifted the source
    // rows.
    for (int l = 0; l < de->rowCount(); ++l)
      if (Texte(de, l, 0) == QStringLiteral("Date naissance")) ligne_date = l;
    QVERIFY(ligne_date >= 0);
    QTest::mousePress(de->viewport(), Qt::LeftButton, {}, Centre(de, ligne_date, 0));
    QTest::mouseRelease(de->viewport(), Qt::LeftButton, {}, Centre(de, ligne_date, 0));
    // Scrolled first so the target cell is on screen and Centre yields a point that hits it.
    a->scrollToItem(a->item(naissance - 1, 0), QAbstractItemView::PositionAtTop);
    Depose(a->viewport(), Centre(a, naissance - 1, 0));
    QCOMPARE(d.modele().destination(naissance).rang, 4);
    QCOMPARE(titres(), (QStringList{QStringLiteral("Nom"), QStringLiteral("Date naissance")}));
    // 12/03/1880 is read day first, giving 12 MAR 1880.
    QCOMPARE(cellule(0, 1), QStringLiteral("12 MAR 1880"));
    QVERIFY(cellule(1, 1).startsWith(QStringLiteral("⚠ illisible : vers la guerre")));
    QVERIFY(cellule(1, 1, Qt::ToolTipRole).contains(QStringLiteral("non reconnue")));
    // An unreadable cell carries the same explanation as its tooltip and its accessible
    // description; a readable cell has no tooltip.
    QCOMPARE(cellule(1, 1, Qt::AccessibleDescriptionRole), cellule(1, 1, Qt::ToolTipRole));
    QVERIFY(cellule(0, 1, Qt::ToolTipRole).isEmpty());

    // Moved from the birth date to the baptism date: the birth column goes.
    const int bapteme = 19;
    a->scrollToItem(a->item(naissance - 1, 0), QAbstractItemView::PositionAtTop);
    QTest::mousePress(a->viewport(), Qt::LeftButton, {}, Centre(a, naissance - 1, 1));
    QTest::mouseRelease(a->viewport(), Qt::LeftButton, {}, Centre(a, naissance - 1, 1));
    a->scrollToItem(a->item(bapteme - 1, 0), QAbstractItemView::PositionAtTop);
    // Moving the assignment takes rank 4 off field 10 and puts it on field 19, so the birth column
    // is replaced by a baptism one.
    Depose(a->viewport(), Centre(a, bapteme - 1, 0));
    QCOMPARE(d.modele().destination(bapteme).rang, 4);
    QCOMPARE(titres(), (QStringList{QStringLiteral("Nom"), QStringLiteral("Date baptême")}));

    // Synchroniser adds the fields of the same names.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    // Prénom is placed between Nom and Date baptême, following the destination fields' order
    // rather than the order in which assignments were made.
    QCOMPARE(titres(), (QStringList{QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Date baptême")}));
    QCOMPARE(cellule(1, 0), QStringLiteral("Marie /MARTIN/"));

    // Effacer removes them all.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bEffacer")), Qt::LeftButton);
    QCOMPARE(m->columnCount(), 0);
    QVERIFY(!vide->isHidden());

    // The keyboard reaches the preview after the buttons, and walks its cells.
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.findChild<QPushButton*>(QStringLiteral("bAppliquer"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), vue);
    vue->setCurrentIndex(m->index(0, 0));
    QTest::keyClick(vue, Qt::Key_Down);
    QTest::keyClick(vue, Qt::Key_Right);
    // From (0,0), Down then Right lands on (1,1).
    QCOMPARE(vue->currentIndex(), m->index(1, 1));
  }

  // A source gone once the window is open: the preview says so.
  void apercu_d_une_source_disparue() {
    Source_Type();
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    // The source is removed after Charge, so only later rebuilds of the preview, here the one
    // Effacer triggers, meet the missing file.
    std::filesystem::remove(etat_.Chemin_Source);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bEffacer")), Qt::LeftButton);
    auto* vide = d.findChild<QLabel*>(QStringLiteral("lApercu"));
    QVERIFY(vide->text().startsWith(QStringLiteral("Aperçu indisponible : ")));
    QVERIFY(!vide->isHidden());
    QVERIFY(d.findChild<QTableView*>(QStringLiteral("tvApercu"))->isHidden());

    // Vérifier says why, and lists nothing.
    plateforme_.messages.clear();
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bVerifier")), Qt::LeftButton);
    QCOMPARE(plateforme_.messages.size(), std::size_t{1});
    // One message and a status text explain the failure, and the problem list stays empty.
    QVERIFY(d.findChild<QLabel*>(QStringLiteral("lVerification"))->text().contains(QStringLiteral("pas pu")));
    QCOMPARE(d.findChild<QListWidget*>(QStringLiteral("lvProblemes"))->count(), 0);
  }

  // Vérifier reads every row under the assignment on screen, lists the
  // problems by kind with their counts, writes nothing and applies nothing;
  // a problem's line is shown in the preview, or said to be beyond it.
  void verifier() {
    std::vector<std::string> lignes{"No_Individu\tNom\t" +
                                    std::string("Prénom\tSexe\tDate naissance\tNo_Père\tNom Père\tPrénom Père"sv)};
    for (int i = 1; i <= 25; ++i) {
      // Two Paul Durand for the father of line 8.
      const bool paul = i == 10 || i == 11;
      const std::string date = i == 2 ? "vers la guerre" : i == 24 ? "au printemps" : paul ? "1820" : "12/03/1880";
      lignes.push_back(std::to_string(i) + (paul ? "\tDurand\tPaul" : "\tDupont\tJean") + "\tM\t" + date + "\t" +
                       (i == 5 ? "99" : "0") + (i == 7 ? "\tDurand\tPaul" : "\t\t"));
    }
    Source(lignes);
    // A sorted listing of the temporary folder, so comparing two listings shows whether any file
    // was written.
    const auto fichiers = [this] {
      std::vector<std::string> noms;
      for (const auto& e : std::filesystem::directory_iterator(dossier_.path().toStdString()))
        noms.push_back(e.path().filename().string());
      std::sort(noms.begin(), noms.end());
      return noms;
    };
    const auto avant = fichiers();
    // Points the GEDCOM folder at the watched folder, so any output would show up in the listing.
    etat_.Dossier_Gedcom = dossier_.path().toStdString();

    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto* liste = d.findChild<QListWidget*>(QStringLiteral("lvProblemes"));
    auto* bouton = d.findChild<QPushButton*>(QStringLiteral("bVerifier"));
    auto* vue = d.findChild<QTableView*>(QStringLiteral("tvApercu"));
    auto* ou = d.findChild<QLabel*>(QStringLiteral("lProbleme"));
    QVERIFY(liste && bouton && vue && ou);
    QCOMPARE(bouton->accessibleName(), QStringLiteral("Vérifier"));
    QVERIFY(!liste->accessibleName().isEmpty());

    // Nothing assigned: nothing to find.
    QTest::mouseClick(bouton, Qt::LeftButton);
    // With nothing assigned the check still fills the list, with one line saying no problem was
    // found.
    QCOMPARE(liste->count(), 1);
    QCOMPARE(liste->item(0)->text(), QStringLiteral("Aucun problème trouvé."));

    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    plateforme_.messages.clear();
    // By keyboard: the preview, then the button, then the list.
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    vue->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), bouton);
    // Space on the focused button runs the check; it must raise no message box.
    QTest::keyClick(bouton, Qt::Key_Space);
    QVERIFY2(plateforme_.messages.empty(), plateforme_.messages.empty() ? "" : plateforme_.messages[0].c_str());

    QStringList textes;
    for (int i = 0; i < liste->count(); ++i) textes << liste->item(i)->text();
    // Returns the index of the first line starting with the given text, or -1.
    const auto indice = [&](const QString& debut) {
      for (int i = 0; i < textes.size(); ++i)
        if (textes[i].startsWith(debut)) return i;
      return -1;
    };
    const int dates = indice(QStringLiteral("Dates illisibles (Date naissance) : 2"));
    QVERIFY2(dates >= 0, qPrintable(textes.join(QLatin1Char('|'))));
    QVERIFY2(indice(QStringLiteral("Parents introuvables, ajoutés à la liste : 1")) >= 0,
             qPrintable(textes.join(QLatin1Char('|'))));
    // An ambiguous father is counted, never asked.
    QVERIFY2(indice(QStringLiteral("Parents ambigus (comptés, non demandés) : 1")) >= 0,
             qPrintable(textes.join(QLatin1Char('|'))));
    QVERIFY(textes[dates + 1].contains(QStringLiteral("ligne 3")));
    QVERIFY(textes[dates + 2].contains(QStringLiteral("ligne 25")));
    // Ctrl+C in the list copies the whole summary, as the converter prints it.
    QGuiApplication::clipboard()->clear();
    liste->setFocus(Qt::TabFocusReason);
    QTest::keyClick(liste, Qt::Key_C, Qt::ControlModifier);
    const QString bilan = QGuiApplication::clipboard()->text();
    QVERIFY2(bilan.startsWith(QStringLiteral("Vérification de « ")), qPrintable(bilan));
    // The summary indents each kind by two spaces and each of its lines by six, and quotes the
    // unreadable value.
    QVERIFY2(bilan.contains(
                 QStringLiteral("\n  Dates illisibles (Date naissance) : 2\n      ligne 3 : \"vers la guerre\"\n")),
             qPrintable(bilan));

    // Nothing written, nothing applied.
    QCOMPARE(fichiers(), avant);
    // The check leaves the state alone: not applied, no rank for Nom and no individuals counted.
    QVERIFY(!etat_.Affectation_Appliquee);
    QCOMPARE(etat_.Rang(champ::Nom), 0);
    QCOMPARE(etat_.NbIndividus, 0);

    // Line 3 is the preview's second row; line 25 is beyond its 20.
    liste->setCurrentRow(dates + 1);
    QCOMPARE(vue->currentIndex().row(), 1);
    QCOMPARE(vue->model()->headerData(vue->currentIndex().column(), Qt::Horizontal).toString(),
             QStringLiteral("Date naissance"));
    QVERIFY(vue->selectionModel()->isSelected(vue->currentIndex()));
    QVERIFY(ou->text().contains(QStringLiteral("Ligne 3")));
    liste->setCurrentRow(dates + 2);
    QCOMPARE(vue->currentIndex().row(), 1);
    QVERIFY(ou->text().contains(QStringLiteral("au-delà")));

    // Pressed again while it runs: it stops, and lists nothing.
    bool presse = false;
    // The check lets events through while it runs; the flag makes the hook click only once, and a
    // click while running, with the button's accessible name changed, stops the check.
    plateforme_.pendant_evenements = [&] {
      if (presse) return;
      presse = true;
      QCOMPARE(bouton->accessibleName(), QStringLiteral("Arrêter la vérification"));
      QTest::mouseClick(bouton, Qt::LeftButton);
    };
    QTest::mouseClick(bouton, Qt::LeftButton);
    plateforme_.pendant_evenements = nullptr;
    QVERIFY(presse);
    // A stopped check says it did not finish and leaves the list empty, with the button named
    // Vérifier again.
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lVerification"))->text(),
             QStringLiteral("Vérification arrêtée avant la fin."));
    QCOMPARE(liste->count(), 0);
    QCOMPARE(bouton->accessibleName(), QStringLiteral("Vérifier"));

    // Closed without Appliquer: still nothing written.
    d.reject();
    QCOMPARE(fichiers(), avant);
  }

  // The window as the user sees it, for the documentation.
  void image() {
    // Three rows with a lowercase sex, a Republican-calendar date, a free-text date and an empty
    // town, so the preview and the check's list have varied content when the window is captured.
    Source({"No_Individu\tNom\t" + std::string("Prénom\tSexe\tDate naissance\tVille naissance\tNo_Père\tNo_Mère"sv),
            "1\tDupont\tJean\tm\t12/03/1850\tLyon\t2\t3",
            "2\tDupont\tLouis\tM\t12 vendémiaire an XII\tSaint-Genis\t0\t0",
            "3\tMartin\tMarie\tF\tvers la Révolution\t\t0\t0"});
    fChamps d(etat_, plateforme_);
    QVERIFY(d.Charge());
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bSynchroniser")), Qt::LeftButton);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bVerifier")), Qt::LeftButton);
    Capture(&d, "fChamps");
  }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order, initTestCase
// first; the moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_fChamps)
#include "tst_fchamps.moc"
