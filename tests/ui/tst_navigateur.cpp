/*
 * Exercises the Navigateur widget offscreen, over an Etat filled row by row through Remplit. It
 * checks which letter buttons are enabled, the surname list, the first-name list and the detail
 * label that follow each selection, and what a screen reader reads. It also covers keyboard moves,
 * a new import replacing the index, and the layout rules of Dispose. Each slot gets a fresh
 * Navigateur from init over ten fixed rows, with Active_Lettres already called, and cleanup
 * destroys it. Each test calls Active_Lettres after building a Navigateur or refilling its Etat,
 * before any Affiche_Patronymes. panneaux_ records what Individu_Montre last sent.
 */
#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <map>

#include "core/Etat.h"
#include "core/Texte.h"
#include "ui/Navigateur.h"
#include "ui/Twips.h"
#include "Capture.h"

using namespace arbrelio;

namespace {

// Copies the UTF-8 bytes as they stand, with no conversion.
std::string W(const char* utf8) { return std::string(utf8); }

struct Ligne {
  const char* nom;
  const char* prenom;
  const char* sexe;
  const char* naissance;
};

// Rows are numbered from 1 in list order, so in init "Dubois" is row 4, the number later expected
// in panneaux_["Numero"].
void Remplit(Etat& e, std::initializer_list<Ligne> lignes) {
  e.Vide_Individus();
  while (e.Individus.capacite() < static_cast<std::int32_t>(lignes.size())) e.Agrandit_Individus();
  std::int32_t i = 0;
  for (const auto& l : lignes) {
    ++i;
    e.Individus.ecrit(i, champ::Nom, W(l.nom));
    e.Individus.ecrit(i, champ::Prenom, W(l.prenom));
    e.Individus.ecrit(i, champ::Sexe, l.sexe);
    e.Individus.ecrit(i, champ::Date_Naissance, l.naissance);
  }
  // NbIndividus is set only after every row is written; sans_individu_rien_ne_change shows that a
  // count of 0 leaves the lists as they were.
  e.NbIndividus = i;
}

QStringList Textes(const QListWidget* lb) {
  QStringList t;
  for (int i = 0; i < lb->count(); ++i) t << lb->item(i)->text();
  return t;
}

// The surname list is a view, so its text is read from column 0 of its model.
QStringList Textes(const QListView* lb) {
  QStringList t;
  for (int i = 0; i < lb->model()->rowCount(); ++i) t << lb->model()->index(i, 0).data().toString();
  return t;
}

int Nombre(const QListView* lb) { return lb->model()->rowCount(); }

// Gives the row number each first-name item holds under Qt::UserRole; for DUPONT this is {5, 3}.
QList<int> Lignes(const QListWidget* lb) {
  QList<int> t;
  for (int i = 0; i < lb->count(); ++i) t << lb->item(i)->data(Qt::UserRole).toInt();
  return t;
}

}  // namespace

class TestNavigateur : public QObject {
  Q_OBJECT

  Etat etat_;
  // Keyed "Numero" and "Nom". Reading a key never set inserts and returns an empty QString.
  std::map<std::string, QString> panneaux_;
  std::unique_ptr<Navigateur> nav_;

  // qFatal stops the whole run when a control is absent, so callers dereference the result without
  // a null check.
  template <typename T>
  T* Controle(const char* nom) {
    auto* c = nav_->findChild<T*>(QString::fromLatin1(nom));
    if (c == nullptr) qFatal("contrôle absent : %s", nom);
    return c;
  }

 private slots:
  // Test mode keeps QStandardPaths away from the user's real locations.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

  void init() {
    Remplit(etat_, {{"dupré", "Luc", "M", "1850"},
                    {"SP", "", "", ""},
                    {"DUPONT", "Pierre", "M", "vers 1880"},
                    {"Dubois", "Anne", "F", ""},
                    {"Dupont", "Albert", "M", "12/03/1890"},
                    {"?inconnue1", "?", "F", ""},
                    {"Émery", "Jules", "M", ""},
                    {"EYMARD", "Rose", "F", ""},
                    {"", "Sans", "", ""},
                    {"Sp", "", "", ""}});
    panneaux_.clear();
    nav_ = std::make_unique<Navigateur>(etat_);
    connect(nav_.get(), &Navigateur::Individu_Montre, this, [this](const QString& numero, const QString& nom) {
      panneaux_["Numero"] = numero;
      panneaux_["Nom"] = nom;
    });
    nav_->resize(Twips(9345, 3855));
    nav_->Active_Lettres();
  }

  void lettres_actives() {
    QStringList actives;
    for (int i = 0; i < Nb_Boutons_Lettres; ++i)
      if (nav_->bLettre(i)->isEnabled()) actives << nav_->bLettre(i)->text();
    // "S" has only couple rows; "É" counts for "E"; "?" for the others.
    QCOMPARE(actives, (QStringList{QStringLiteral("?"), QStringLiteral("D"), QStringLiteral("E")}));
    // Only the top-left corner is compared, hence the size of 0 by 0.
    QCOMPARE(nav_->bLettre(0)->geometry().topLeft(), Twips(120, 240, 0, 0).topLeft());
    // Buttons step 340 twips apart, so button 26 starts at 120 + 8840 = 8960 twips. With D at
    // index 4 and Z at 26, the letters A to Z take 1 to 26.
    QCOMPARE(nav_->bLettre(26)->geometry(), Twips(120 + 26 * 340, 240, 255, 255));
    QCOMPARE(nav_->bLettre(26)->accessibleName(), QStringLiteral("Z"));
  }

  void clic_sur_une_lettre() {
    // Button 4 is "D".
    QTest::mouseClick(nav_->bLettre(4), Qt::LeftButton);
    auto* lbNoms = Controle<QListView>("lbNoms");
    auto* lbPrenoms = Controle<QListWidget>("lbPrenoms");
    // One entry for DUPONT/Dupont, spelled as its first row; sorted without case.
    QCOMPARE(Textes(lbNoms),
             (QStringList{QStringLiteral("Dubois"), QStringLiteral("DUPONT"), QStringLiteral("dupré")}));
    QCOMPARE(Controle<QLabel>("lnbNoms")->text(), QStringLiteral("3"));
    QCOMPARE(lbNoms->currentIndex().row(), 0);
    // The program's selection ran the handlers down to the detail.
    QCOMPARE(Textes(lbPrenoms), QStringList{QStringLiteral("Anne ")});
    // The detail is the surname, a line break, then the first-name item's text.
    QCOMPARE(Controle<QLabel>("lInfos")->text(), QStringLiteral("Dubois\nAnne "));
    // A screen reader reads the detail as the label's name, the tip as its
    // description, the heading as its label; the lists by their rows.
    QAccessibleInterface* detail = QAccessible::queryAccessibleInterface(Controle<QLabel>("lInfos"));
    QCOMPARE(detail->text(QAccessible::Name), QStringLiteral("Dubois\nAnne "));
    QCOMPARE(detail->text(QAccessible::Description), QStringLiteral("Détail de l'individu sélectionné"));
    bool titre = false;
    // Passes if lIndividu is among the detail's Label relations, whatever else is there.
    for (const auto& [autre, relation] : detail->relations(QAccessible::Label))
      titre = titre || autre->object() == Controle<QLabel>("lIndividu");
    QVERIFY(titre);
    QAccessibleInterface* noms = QAccessible::queryAccessibleInterface(lbNoms);
    QCOMPARE(noms->text(QAccessible::Name), QStringLiteral("Patronymes :"));
    QCOMPARE(noms->childCount(), 3);
    QCOMPARE(noms->child(1)->text(QAccessible::Name), QStringLiteral("DUPONT"));
    // Row 4 is Dubois; "Nom" joins the surname and the first-name text with a space.
    QCOMPARE(panneaux_["Numero"], QStringLiteral("4"));
    QCOMPARE(panneaux_["Nom"], QStringLiteral("Dubois Anne "));
    // The navigator is never shown here, so this holds as long as it was not explicitly hidden.
    QVERIFY(nav_->isVisible() || !nav_->isHidden());
  }

  void choix_d_un_patronyme() {
    nav_->Affiche_Patronymes("D");
    auto* lbNoms = Controle<QListView>("lbNoms");
    auto* lbPrenoms = Controle<QListWidget>("lbPrenoms");
    lbNoms->setFocus();
    QTest::keyClick(lbNoms, Qt::Key_Down);  // the user's selection: DUPONT
    QCOMPARE(lbNoms->currentIndex().data().toString(), QStringLiteral("DUPONT"));
    // An item is the first name, a space, then, when there is a birth date, a second space, "°"
    // and the year. "12/03/1890" gives 1890 and "vers 1880" gives 1880. Items are sorted by this
    // text, not by row.
    QCOMPARE(Textes(lbPrenoms), (QStringList{QStringLiteral("Albert  °1890"), QStringLiteral("Pierre  °1880")}));
    QCOMPARE(Lignes(lbPrenoms), (QList<int>{5, 3}));
    QCOMPARE(Controle<QLabel>("lnbPreNoms")->text(), QStringLiteral("2"));
    // The first first name, Albert at row 5, is selected without a click.
    QCOMPARE(panneaux_["Numero"], QStringLiteral("5"));

    lbPrenoms->setCurrentRow(1);
    QCOMPARE(panneaux_["Numero"], QStringLiteral("3"));
    // For this row, a blank line then "né" and the date as written follow the name.
    QCOMPARE(Controle<QLabel>("lInfos")->text(), QStringLiteral("DUPONT\nPierre \n\nné vers 1880"));
  }

  // Type-ahead by first letters, Home and End move the current surname,
  // and the individuals follow each move.
  void clavier_dans_les_patronymes_data() {
    QTest::addColumn<QString>("touches");
    QTest::addColumn<int>("ligne");
    QTest::addColumn<QString>("individu");
    // "dupr" reaches row 2, dupré, whose only individual is Luc born 1850.
    QTest::addRow("frappe") << "dupr" << 2 << "Luc  °1850";
    QTest::addRow("fin") << "End" << 2 << "Luc  °1850";
    QTest::addRow("fin puis début") << "End Home" << 0 << "Anne ";
  }
  void clavier_dans_les_patronymes() {
    QFETCH(QString, touches);
    QFETCH(int, ligne);
    QFETCH(QString, individu);
    nav_->show();
    QVERIFY(QTest::qWaitForWindowExposed(nav_.get()));
    nav_->Affiche_Patronymes("D");
    auto* lbNoms = Controle<QListView>("lbNoms");
    lbNoms->setFocus();
    // An upper-case first character marks key names split on spaces, and any name other than "End"
    // is sent as Home. Lower-case text is typed as is.
    if (touches.front().isUpper())
      for (const QString& t : touches.split(QLatin1Char(' ')))
        QTest::keyClick(lbNoms, t == QStringLiteral("End") ? Qt::Key_End : Qt::Key_Home);
    else QTest::keyClicks(lbNoms, touches);
    QCOMPARE(lbNoms->currentIndex().row(), ligne);
    // value(0) yields an empty string, not a crash, if the list is empty.
    QCOMPARE(Textes(Controle<QListWidget>("lbPrenoms")).value(0), individu);
  }

  // From a letter of many surnames, scrolled to its end, to one of few; then
  // a new import: the list shows the new index only, from its first row.
  void changement_de_lettre_puis_nouvel_import() {
    Etat etat;
    std::vector<std::string> noms;
    for (int i = 0; i < 60; ++i) noms.push_back("MARTIN" + std::to_string(100 + i));
    etat.Vide_Individus();
    while (etat.Individus.capacite() < 63) etat.Agrandit_Individus();
    std::int32_t r = 0;
    for (const auto& n : noms) {
      etat.Individus.ecrit(++r, champ::Nom, n);
      etat.Individus.ecrit(r, champ::Prenom, "Jean");
    }
    // Rows 61 to 63; only "Noel" gets Marie.
    for (const char* n : {"NOEL", "NADAL", "Noel"}) {
      etat.Individus.ecrit(++r, champ::Nom, n);
      etat.Individus.ecrit(r, champ::Prenom, std::string(n) == "Noel" ? "Marie" : "Paul");
    }
    etat.NbIndividus = r;
    Navigateur nav(etat);
    nav.resize(Twips(9345, 3855));
    nav.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nav));
    nav.Active_Lettres();
    auto* lbNoms = nav.findChild<QListView*>(QStringLiteral("lbNoms"));
    auto* lbPrenoms = nav.findChild<QListWidget*>(QStringLiteral("lbPrenoms"));
    auto* lnbNoms = nav.findChild<QLabel*>(QStringLiteral("lnbNoms"));

    nav.Affiche_Patronymes("M");
    QCOMPARE(lnbNoms->text(), QStringLiteral("60"));
    lbNoms->setFocus();
    QTest::keyClick(lbNoms, Qt::Key_End);
    QCOMPARE(lbNoms->currentIndex().data().toString(), QStringLiteral("MARTIN159"));
    // A value above 0 shows the view really scrolled, so the next checks prove it was reset.
    QVERIFY(lbNoms->verticalScrollBar()->value() > 0);

    nav.Affiche_Patronymes("N");
    // "Noel" merges into "NOEL", spelled as its first row, 61.
    QCOMPARE(Textes(lbNoms), (QStringList{QStringLiteral("NADAL"), QStringLiteral("NOEL")}));
    QCOMPARE(lnbNoms->text(), QStringLiteral("2"));
    QCOMPARE(lbNoms->currentIndex().row(), 0);
    QCOMPARE(lbNoms->verticalScrollBar()->value(), 0);
    QVERIFY(lbNoms->viewport()->rect().contains(lbNoms->visualRect(lbNoms->model()->index(0, 0))));
    QCOMPARE(Textes(lbPrenoms), QStringList{QStringLiteral("Paul ")});
    // A row gives its position among the letter's surnames, in first-row order.
    QCOMPARE(lbNoms->model()->index(1, 0).data(Qt::UserRole).toInt(), 0);
    lbNoms->setCurrentIndex(lbNoms->model()->index(1, 0));
    // Both rows of the merged surname are listed, sorted by text.
    QCOMPARE(Textes(lbPrenoms), (QStringList{QStringLiteral("Marie "), QStringLiteral("Paul ")}));

    // The next import: its index replaces the old before anything reads it.
    etat.Vide_Individus();
    while (etat.Individus.capacite() < 2) etat.Agrandit_Individus();
    etat.Individus.ecrit(1, champ::Nom, "NUNEZ");
    etat.Individus.ecrit(1, champ::Prenom, "Ana");
    etat.Individus.ecrit(2, champ::Nom, "MOREAU");
    etat.Individus.ecrit(2, champ::Prenom, "Léa");
    etat.NbIndividus = 2;
    nav.Active_Lettres();
    // With no rows left, index(0, 0) is invalid and its data is an empty QVariant.
    QCOMPARE(Nombre(lbNoms), 0);
    QCOMPARE(lnbNoms->text(), QString());
    QCOMPARE(lbNoms->model()->index(0, 0).data(), QVariant());
    nav.Affiche_Patronymes("N");
    QCOMPARE(Textes(lbNoms), QStringList{QStringLiteral("NUNEZ")});
    QCOMPARE(lnbNoms->text(), QStringLiteral("1"));
    QCOMPARE(lbNoms->currentIndex().row(), 0);
    QCOMPARE(Textes(lbPrenoms), QStringList{QStringLiteral("Ana ")});
    // "M" now finds only the new MOREAU, none of the sixty MARTIN rows.
    nav.Affiche_Patronymes("M");
    QCOMPARE(Textes(lbNoms), QStringList{QStringLiteral("MOREAU")});
    QCOMPARE(Textes(lbPrenoms), QStringList{QStringLiteral("Léa ")});
  }

  void lettre_passee_par_l_import() {
    // The first character of row 1's surname, lower case or accented.
    nav_->Affiche_Patronymes(W("É"));
    QCOMPARE(Textes(Controle<QListView>("lbNoms")), (QStringList{QStringLiteral("Émery"), QStringLiteral("EYMARD")}));
    nav_->Affiche_Patronymes("d");
    QCOMPARE(Nombre(Controle<QListView>("lbNoms")), 3);
    nav_->Affiche_Patronymes("?");
    const QStringList inconnus = Textes(Controle<QListView>("lbNoms"));
    QCOMPARE(inconnus.size(), 2);
    // The order of the two unknown-letter rows is not checked, only their presence.
    QVERIFY(inconnus.contains(QString()));
    QVERIFY(inconnus.contains(QStringLiteral("?inconnue1")));
  }

  // Names in any script shown as written, each under its initial's letter.
  void noms_dans_toutes_les_ecritures() {
    // Cyrillic falls under "?", Ł under L and Nguyễn under N.
    Remplit(etat_, {{"Иванов", "Пётр", "M", ""}, {"Łódź", "Wanda", "F", ""}, {"Nguyễn", "Thị", "F", ""}});
    nav_ = std::make_unique<Navigateur>(etat_);
    nav_->Active_Lettres();
    auto* lbNoms = Controle<QListView>("lbNoms");
    nav_->Affiche_Patronymes("?");
    QCOMPARE(Textes(lbNoms), QStringList{QStringLiteral("Иванов")});
    nav_->Affiche_Patronymes("L");
    QCOMPARE(Textes(lbNoms), QStringList{QStringLiteral("Łódź")});
    nav_->Affiche_Patronymes("n");
    QCOMPARE(Textes(lbNoms), QStringList{QStringLiteral("Nguyễn")});
  }

  void lettre_sans_patronyme() {
    nav_->Affiche_Patronymes("D");
    QCOMPARE(panneaux_["Numero"], QStringLiteral("4"));
    // S holds only couple rows, so the signal is sent with empty values, replacing the "4" from D.
    nav_->Affiche_Patronymes("S");
    QCOMPARE(Nombre(Controle<QListView>("lbNoms")), 0);
    QCOMPARE(Controle<QListWidget>("lbPrenoms")->count(), 0);
    QVERIFY(Controle<QListWidget>("lbPrenoms")->isHidden());
    QVERIFY(Controle<QLabel>("lInfos")->isHidden());
    QCOMPARE(panneaux_["Numero"], QString());
    QCOMPARE(panneaux_["Nom"], QString());
  }

  void sans_individu_rien_ne_change() {
    nav_->Affiche_Patronymes("D");
    etat_.NbIndividus = 0;
    nav_->Affiche_Patronymes("E");
    // Still D's three surnames: with no individuals, the call leaves the list as it was.
    QCOMPARE(Nombre(Controle<QListView>("lbNoms")), 3);
  }

  void disposition() {
    QPushButton annuler;
    nav_->Dispose(Twips_X(15000), Twips_Y(8000), &annuler);
    QCOMPARE(nav_->width(), Twips_X(15000));
    // 1935 twips are kept below the lists for the rest of the layout.
    QCOMPARE(Controle<QListView>("lbNoms")->height(), Twips_Y(8000) - Twips_Y(1935));
    QCOMPARE(Controle<QListWidget>("lbPrenoms")->height(), Controle<QListView>("lbNoms")->height());
    auto* lInfos = Controle<QLabel>("lInfos");
    QCOMPARE(lInfos->width(), Twips_X(15000) - lInfos->x() - Twips_X(150));
    // The button goes 1365 twips from the right edge and 840 twips from the bottom.
    QCOMPARE(annuler.pos(), QPoint(Twips_X(15000) - Twips_X(1365), Twips_Y(8000) - Twips_Y(840)));

    // Too small for the rules: sizes stay at 0, nothing negative.
    nav_->Dispose(lInfos->x() + 2, Twips_Y(1000), &annuler);
    QCOMPARE(Controle<QListView>("lbNoms")->height(), 0);
    QCOMPARE(lInfos->width(), 0);
    QCOMPARE(annuler.pos(), QPoint(lInfos->x() + 2 - Twips_X(1365), Twips_Y(1000) - Twips_Y(840)));
    nav_->Dispose(10, 10, &annuler);
    // At 10 by 10, both coordinates of the button's formula fall below zero and are held at 0.
    QCOMPARE(annuler.pos(), QPoint(0, 0));
    QVERIFY(nav_->height() >= 0);
  }

  void disposition_dans_la_fenetre_principale() {
    // The main window passes the area between menus and status bar; the
    // rules count the status bar in.
    QMainWindow fenetre;
    auto* zone = new QWidget(&fenetre);
    fenetre.setCentralWidget(zone);
    fenetre.statusBar()->showMessage(QStringLiteral("Numero"));
    auto* nav = new Navigateur(etat_, zone);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), zone);
    fenetre.resize(Twips(15195, 8940));
    fenetre.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
    nav->Dispose(zone->width(), zone->height(), annuler);
    const int barre = fenetre.statusBar()->height();
    QVERIFY(barre > 0);
    QCOMPARE(nav->height(), zone->height());
    // The navigator fills the central area, but its list and button rules add the status bar's
    // height as if it were part of the area.
    QCOMPARE(nav->findChild<QListView*>(QStringLiteral("lbNoms"))->height(), zone->height() + barre - Twips_Y(1935));
    QCOMPARE(annuler->y(), zone->height() + barre - Twips_Y(840));
  }

  void image() {
    nav_->Affiche_Patronymes("D");
    auto* lbNoms = Controle<QListView>("lbNoms");
    // Row 1, DUPONT, gives a capture with two first names listed.
    lbNoms->setCurrentIndex(lbNoms->model()->index(1, 0));
    nav_->show();
    QVERIFY(QTest::qWaitForWindowExposed(nav_.get()));
    Capture(nav_.get(), "navigateur");
  }

  // Removes the Navigateur built over etat_ before the next init refills it.
  void cleanup() { nav_.reset(); }
};

QTEST_MAIN(TestNavigateur)
#include "tst_navigateur.moc"
