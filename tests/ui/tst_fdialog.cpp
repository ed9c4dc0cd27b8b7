// The source chooser, offscreen, in a folder of the test's own.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "ui/Twips.h"
#include "ui/fDialog.h"
#include "Capture.h"

using namespace arbrelio;

namespace {

// Collects the text of each row, top to bottom, so a whole file or folder list can be checked
// against one QStringList; an empty list gives an empty QStringList.
QStringList Lignes(const QListWidget* liste) {
  QStringList r;
  for (int i = 0; i < liste->count(); ++i) r << liste->item(i)->text();
  return r;
}

}  // namespace

// All slots share one folder and one Etat. Each slot builds its own fDialog from etat_, so a path
// one test leaves in Chemin_Source is still there when the next dialog is built.
class Tst_fDialog : public QObject {
  Q_OBJECT

 private:
  // Filled once by initTestCase and read by every slot; the folder and its files are removed when
  // the test object goes.
  QTemporaryDir dossier_;
  // Chemin_Source is the result the dialog writes; the ouverture test shows that building a dialog
  // empties it.
  Etat etat_;
  // Gives the path a file of the folder should have in Etat, so results compare as
  // std::filesystem::path, e.g. Chemin("sous") for the sub-folder.
  std::filesystem::path Chemin(const QString& nom) const { return dossier_.filePath(nom).toStdString(); }

 private slots:
  void initTestCase() {
    QVERIFY(dossier_.isValid());
    // Upper-case extensions (Autre.CSV, arbre.ODS) check matching regardless of case; vieux.xls
    // must not appear under the .xlsx entry; lisez-moi.md matches no entry; sous/enfant.csv gives
    // a sub-folder.
    for (const char* nom : {"famille.csv", "Autre.CSV", "notes.txt", "lisez-moi.md", "sous/enfant.csv", "arbre.ODS",
                            "arbre.xlsx", "vieux.xls"}) {
      const QString chemin = dossier_.filePath(QLatin1String(nom));
      // The sub-folder must exist before its file can be created.
      QDir().mkpath(QFileInfo(chemin).path());
      QFile f(chemin);
      // Opening for writing creates the file empty, which is all the listing needs.
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // dossier_source_disparu uses an Etat of its own, so this folder stays the source for every
    // other slot.
    etat_.Dossier_Source = dossier_.path().toStdString();
  }

  void ouverture() {
    // A stale path, to show that the dialog clears it when built (checked below).
    etat_.Chemin_Source = "/ancien/choix.csv";
    fDialog d(etat_);
    QCOMPARE(d.windowTitle(), QStringLiteral("Ouvrir fichier Source"));
    // Equal minimum and maximum sizes keep the dialog from being resized.
    QCOMPARE(d.minimumSize(), Twips(6480, 6825));
    QCOMPARE(d.maximumSize(), Twips(6480, 6825));
    QVERIFY(!(d.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(d.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(etat_.Chemin_Source.empty());
    QCOMPARE(d.dossier(), etat_.Dossier_Source);

    auto* type = d.findChild<QComboBox*>(QStringLiteral("cbType"));
    QVERIFY(type != nullptr && !type->isEditable());
    QCOMPARE(type->count(), 4);
    QCOMPARE(type->itemText(0), QStringLiteral("CSV (Séparateur : point-virgule)(*.csv)"));
    // Each entry carries a code that differs from its index: the first (CSV) carries 1, the second
    // (text) carries 0.
    QCOMPARE(type->itemData(0).toInt(), 1);
    QCOMPARE(type->itemText(1), QStringLiteral("Texte (Séparateur : tabulation)(*.txt)"));
    QCOMPARE(type->itemData(1).toInt(), 0);
    QCOMPARE(type->itemText(2), QStringLiteral("Classeur OpenDocument (*.ods)"));
    QCOMPARE(type->itemData(2).toInt(), 2);
    QCOMPARE(type->itemText(3), QStringLiteral("Classeur Excel (*.xlsx)"));
    QCOMPARE(type->itemData(3).toInt(), 3);
    QCOMPARE(type->currentIndex(), 0);
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("tFichier"))->text(), QStringLiteral("*.csv"));
    // The CSV entry is chosen at first, so both .csv files are listed, the upper-case one
    // included, in this order.
    QCOMPARE(Lignes(d.findChild<QListWidget*>(QStringLiteral("flFichier"))),
             (QStringList{QStringLiteral("Autre.CSV"), QStringLiteral("famille.csv")}));

    // The folder list opens the tree down to the source folder, then lists
    // its sub-folders; the drive list holds the volume of that folder.
    auto* dossiers = d.findChild<QListWidget*>(QStringLiteral("dlDossier"));
    // The current folder is the source folder itself, and its only sub-folder, sous, is the last
    // entry.
    QCOMPARE(dossiers->currentItem()->text(), QFileInfo(dossier_.path()).fileName());
    QCOMPARE(dossiers->item(dossiers->count() - 1)->text(), QStringLiteral("sous"));
    QVERIFY(d.findChild<QComboBox*>(QStringLiteral("dlDrive"))->count() >= 1);

    // QVERIFY2 reports the name of whichever widget is missing.
    for (const char* nom :
         {"dlDrive", "dlDossier", "flFichier", "lNom", "tFichier", "lType", "cbType", "bOuvrir", "bAnnuler"})
      QVERIFY2(d.findChild<QWidget*>(QLatin1String(nom)) != nullptr, nom);
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lNom"))->text(), QStringLiteral("Nom :"));
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lType"))->text(), QStringLiteral("Type :"));
    // The name box is announced by the text of its label.
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("tFichier"))->accessibleName(), QStringLiteral("Nom :"));
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("bOuvrir"))->text(), QStringLiteral("Ouvrir"));
    QCOMPARE(d.findChild<QPushButton*>(QStringLiteral("bAnnuler"))->text(), QStringLiteral("Annuler"));
  }

  void changement_de_type_et_de_dossier() {
    fDialog d(etat_);
    auto* nom = d.findChild<QLineEdit*>(QStringLiteral("tFichier"));
    auto* fichiers = d.findChild<QListWidget*>(QStringLiteral("flFichier"));
    // Changing the entry refills the name box with its pattern and the file list with what
    // matches.
    d.findChild<QComboBox*>(QStringLiteral("cbType"))->setCurrentIndex(1);
    QCOMPARE(nom->text(), QStringLiteral("*.txt"));
    QCOMPARE(Lignes(fichiers), QStringList{QStringLiteral("notes.txt")});
    // The two workbook entries list their own files only (not the old .xls).
    d.findChild<QComboBox*>(QStringLiteral("cbType"))->setCurrentIndex(2);
    QCOMPARE(nom->text(), QStringLiteral("*.ods"));
    QCOMPARE(Lignes(fichiers), QStringList{QStringLiteral("arbre.ODS")});
    d.findChild<QComboBox*>(QStringLiteral("cbType"))->setCurrentIndex(3);
    QCOMPARE(nom->text(), QStringLiteral("*.xlsx"));
    QCOMPARE(Lignes(fichiers), QStringList{QStringLiteral("arbre.xlsx")});
    // Back to the text entry, so row 0 below is notes.txt.
    d.findChild<QComboBox*>(QStringLiteral("cbType"))->setCurrentIndex(1);

    // A click on a file puts its name in the name box.
    fichiers->setCurrentRow(0);
    QCOMPARE(nom->text(), QStringLiteral("notes.txt"));

    // Double click on a folder: the file list follows it, with the pattern.
    d.findChild<QComboBox*>(QStringLiteral("cbType"))->setCurrentIndex(0);
    auto* dossiers = d.findChild<QListWidget*>(QStringLiteral("dlDossier"));
    const auto sous = dossiers->findItems(QStringLiteral("sous"), Qt::MatchExactly);
    QCOMPARE(sous.size(), 1);
    // The signal stands for a double click or Return on the item.
    emit dossiers->itemActivated(sous.front());
    QCOMPARE(d.dossier(), Chemin(QStringLiteral("sous")));
    QCOMPARE(Lignes(fichiers), QStringList{QStringLiteral("enfant.csv")});
  }

  // saisi is what is typed, ferme whether Ouvrir accepts and closes, chemin the expected
  // Chemin_Source (empty means none), nom_apres the name box afterwards. For example, "autre.csv"
  // opens Autre.CSV while the box keeps what was typed; "sous" and "absent.csv" leave the dialog
  // open.
  void ouvrir_data() {
    QTest::addColumn<QString>("saisi");
    QTest::addColumn<bool>("ferme");
    QTest::addColumn<QString>("chemin");  // relative to the folder
    QTest::addColumn<QString>("nom_apres");
    QTest::addRow("fichier existant") << "famille.csv" << true << "famille.csv"
                                      << "famille.csv";
    QTest::addRow("txt avec le type CSV") << "notes.txt" << true << "notes.txt"
                                          << "notes.txt";
    QTest::addRow("casse differente") << "autre.csv" << true << "Autre.CSV"
                                      << "autre.csv";
    QTest::addRow("fichier absent") << "absent.csv" << false << ""
                                    << "absent.csv";
    QTest::addRow("nom vide") << "" << false << ""
                              << "";
    QTest::addRow("un dossier") << "sous" << false << ""
                                << "sous";
    QTest::addRow("motif qui trouve") << "*.t?t" << false << ""
                                      << "*.csv";
    QTest::addRow("motif sans fichier") << "*.dat" << false << ""
                                        << "*.dat";
  }
  void ouvrir() {
    QFETCH(QString, saisi);
    fDialog d(etat_);
    // Shown, so isVisible tells whether the click closed it.
    d.show();
    auto* nom = d.findChild<QLineEdit*>(QStringLiteral("tFichier"));
    nom->setText(saisi);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bOuvrir")), Qt::LeftButton);
    QFETCH(bool, ferme);
    QFETCH(QString, chemin);
    QCOMPARE(d.isVisible(), !ferme);
    QCOMPARE(d.result() == QDialog::Accepted, ferme);
    // An empty chemin means the dialog must leave Chemin_Source empty.
    QCOMPARE(etat_.Chemin_Source, chemin.isEmpty() ? std::filesystem::path() : Chemin(chemin));
    QTEST(nom->text(), "nom_apres");
  }

  void double_clic_sur_un_fichier_et_entree() {
    fDialog d(etat_);
    d.show();
    auto* fichiers = d.findChild<QListWidget*>(QStringLiteral("flFichier"));
    // Row 1 is famille.csv, as Autre.CSV comes first.
    emit fichiers->itemActivated(fichiers->item(1));
    QCOMPARE(etat_.Chemin_Source, Chemin(QStringLiteral("famille.csv")));

    // A second dialog on the same Etat; building it clears the path set above.
    fDialog e(etat_);
    e.show();
    auto* nom = e.findChild<QLineEdit*>(QStringLiteral("tFichier"));
    nom->setText(QStringLiteral("notes.txt"));
    QTest::keyClick(nom, Qt::Key_Return);
    QCOMPARE(etat_.Chemin_Source, Chemin(QStringLiteral("notes.txt")));
  }

  // Selecting a file must not set the path; only opening does.
  void annuler_apres_un_clic() {
    fDialog d(etat_);
    d.show();
    d.findChild<QListWidget*>(QStringLiteral("flFichier"))->setCurrentRow(0);
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("bAnnuler")), Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY(etat_.Chemin_Source.empty());
  }

  // A folder that does not exist: the constructor must throw an Erreur naming it, and QFAIL
  // catches a dialog that opens anyway.
  void dossier_source_disparu() {
    Etat etat;
    etat.Dossier_Source = Chemin(QStringLiteral("n_existe_plus"));
    etat.Chemin_Source = "x";
    try {
      fDialog d(etat);
      QFAIL("la fenêtre s'est ouverte");
    } catch (const Erreur& e) {
      QVERIFY(QString::fromLatin1(e.description().c_str()).contains(QStringLiteral("n_existe_plus")));
    }
  }

  void image() {
    fDialog d(etat_);
    d.show();
    // Waits until the window is exposed, so the capture holds a painted window.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.findChild<QListWidget*>(QStringLiteral("flFichier"))->setCurrentRow(1);
    Capture(&d, "fDialog");
  }
};

// Creates the application and runs the slots in order of declaration, initTestCase first.
QTEST_MAIN(Tst_fDialog)
#include "tst_fdialog.moc"
