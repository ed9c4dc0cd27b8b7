// The family chart window, offscreen, opened from the main window after an
// import that the test makes itself (rows written, then the real linking).

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>

#include "core/Etat.h"
#include "core/Plateforme_Muette.h"
#include "core/Texte.h"
#include "linking/Parents.h"
#include "tests/core/Lignes_Liens.h"
#include "ui/Navigateur.h"
#include "ui/Outils_Fenetres.h"
#include "ui/PlateformeQt.h"
#include "ui/Twips.h"
#include "ui/fArbrelio.h"
#include "ui/fFiche.h"
#include "Capture.h"

using namespace arbrelio;
using test::Ajoute_Ligne;
using test::Ligne;

namespace {

std::string W(const char* utf8) { return std::string(utf8); }

// Rows of the family, by row number.
enum : std::int32_t {
  Pierre = 1,
  Louis,
  Marie,
  Jacques,
  Anne,
  Lucie,
  Paul,
  Jeanne,
  Henri,
  Couple_SP,
  Jules,
  Jean,
};

// Pierre, his father Louis and grandfather Jacques, his mother Marie whose
// mother is only a number (added by linking), two wives, three children
// and a couple-only line; Jules for the accents; Jean LEROY with twenty
// children and three wives, for the large layout.
void Famille(Etat& etat) {
  etat.Trace.Ouvre_Memoire();
  Ajoute_Ligne(etat, {.no = "1",
                      .nom = "DUPONT",
                      .prenom = "Pierre",
                      .sexe = "M",
                      .sosa = "1",
                      .naissance = "12/03/1880",
                      .deces = "1945",
                      .no_pere = "2",
                      .no_mere = "3"});
  Ajoute_Ligne(
      etat,
      {.no = "2", .nom = "DUPONT", .prenom = "Louis", .sexe = "M", .sosa = "2", .naissance = "1850", .no_pere = "4"});
  Ajoute_Ligne(etat, {.no = "3",
                      .nom = "MARTIN",
                      .prenom = "Marie",
                      .sexe = "F",
                      .sosa = "3",
                      .naissance = "vers 1855",
                      .no_mere = "99"});
  Ajoute_Ligne(etat, {.no = "4", .nom = "DUPONT", .prenom = "Jacques", .sexe = "M", .sosa = "4", .naissance = "1820"});
  Ajoute_Ligne(etat, {.no = "6", .nom = "BERNARD", .prenom = "Anne", .sexe = "F", .naissance = "1885"});
  Ajoute_Ligne(etat, {.no = "7", .nom = "ROUX", .prenom = "Lucie", .sexe = "F"});
  Ajoute_Ligne(
      etat,
      {.no = "8", .nom = "DUPONT", .prenom = "Paul", .sexe = "M", .naissance = "1906", .no_pere = "1", .no_mere = "6"});
  Ajoute_Ligne(etat, {.no = "9",
                      .nom = "DUPONT",
                      .prenom = "Jeanne",
                      .sexe = "F",
                      .naissance = "1908",
                      .no_pere = "1",
                      .no_mere = "6"});
  Ajoute_Ligne(etat, {.no = "10",
                      .nom = "DUPONT",
                      .prenom = "Henri",
                      .sexe = "X",
                      .naissance = "1921",
                      .no_pere = "1",
                      .no_mere = "7"});
  Ajoute_Ligne(etat, {.nom = "SP", .no_pere = "1", .no_mere = "7"});
  Ajoute_Ligne(etat, {.no = "12", .nom = W("ÉMERY"), .prenom = "Jules", .sexe = "M"});
  Ajoute_Ligne(etat, {.no = "13", .nom = "LEROY", .prenom = "Jean", .sexe = "M", .naissance = "1700"});
  for (int k = 1; k <= 3; ++k)
    Ajoute_Ligne(etat,
                 {.no = std::to_string(20 + k), .nom = "FEMME" + std::to_string(k), .prenom = "Rose", .sexe = "F"});
  for (int k = 1; k <= 20; ++k)
    Ajoute_Ligne(etat, {.nom = "LEROY",
                        .prenom = "Enfant " + std::to_string(k),
                        .sexe = k % 2 ? "M" : "F",
                        .naissance = std::to_string(1725 + k),
                        .no_pere = "13",
                        .no_mere = "21"});
  for (int k = 2; k <= 3; ++k)
    Ajoute_Ligne(
        etat,
        {.nom = "LEROY", .prenom = "Cadet " + std::to_string(k), .no_pere = "13", .no_mere = std::to_string(20 + k)});
  Plateforme_Muette muette;
  Recherche_Parents(etat, muette);
}

QString Nom_Accessible(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a != nullptr ? a->text(QAccessible::Name) : QString();
}

QStringList Noms(const fFiche& fiche) {
  QStringList n;
  for (std::size_t i = 0; i < fiche.fiche().cases.size(); ++i) n << Nom_Accessible(fiche.Case(i));
  return n;
}

}  // namespace

class Tst_fFiche : public QObject {
  Q_OBJECT

  QTemporaryDir dossier_;
  std::unique_ptr<fArbrelio> f_;
  QAction* menu_ = nullptr;

  Navigateur* nav() { return f_->navigateur(); }
  QListWidget* lbPrenoms() { return nav()->findChild<QListWidget*>(QStringLiteral("lbPrenoms")); }
  QString Panneau(const char* cle) { return f_->panneau(QLatin1String(cle))->text(); }
  fFiche& fiche() {
    if (f_->fiche() == nullptr) qFatal("pas de fiche");
    return *f_->fiche();
  }
  void Clique(std::size_t i) { QTest::mouseClick(fiche().Case(i), Qt::LeftButton); }
  void Touche(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(fiche().focusWidget(), k, m); }
  // The offscreen platform leaves activation to the test; the shortcuts
  // of a window answer only while it is active.
  void Active() {
    QApplication::processEvents();
    QApplication::setActiveWindow(&fiche());
    QVERIFY(fiche().isActiveWindow());
  }
  std::size_t Focus() {
    for (std::size_t i = 0; i < fiche().fiche().cases.size(); ++i)
      if (fiche().Case(i) == fiche().focusWidget()) return i;
    return 999;
  }

 private slots:
  void init() {
    f_ = std::make_unique<fArbrelio>();
    QVERIFY(f_->Charge(dossier_.filePath(QStringLiteral("verrou"))));
    f_->etat().Dossier_Gedcom = dossier_.path().toStdString();
    menu_ = f_->findChild<QAction*>(QStringLiteral("mOutilsFiche"));
    QVERIFY(menu_ != nullptr);
    QVERIFY(!menu_->isEnabled());  // nothing imported yet
    f_->Remplace_Import([](Etat& etat, Plateforme& plateforme) {
      plateforme.Navigateur_Visible(false);
      etat.Vide_Individus();
      etat.Vide_Unions();
      etat.NbIndividus = etat.NbUnions = 0;
      Famille(etat);
      plateforme.Navigateur_Visible(true);
      plateforme.Remplit_Navigateur(etat, "D");
    });
    f_->show();
    QVERIFY(QTest::qWaitForWindowExposed(f_.get()));
    f_->Importer();
    QVERIFY(f_->Attend_Import());
    QVERIFY(menu_->isEnabled());
  }
  void cleanup() { f_.reset(); }

  void ouverture_depuis_le_navigateur() {
    // The browser shows DUPONT; a double click on Pierre opens his chart.
    QListWidget* lb = lbPrenoms();
    int ligne_pierre = -1;
    for (int i = 0; i < lb->count(); ++i)
      if (lb->item(i)->data(Qt::UserRole).toInt() == Pierre) ligne_pierre = i;
    QVERIFY(ligne_pierre >= 0);
    const QPoint point = lb->visualItemRect(lb->item(ligne_pierre)).center();
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {}, point);
    QVERIFY(f_->fiche() != nullptr);
    QVERIFY(fiche().isVisible());
    QCOMPARE(fiche().windowTitle(), QStringLiteral("Fiche familiale"));
    QCOMPARE(fiche().centre(), Pierre);

    // Return on another individual re-centres the same window.
    for (int i = 0; i < lb->count(); ++i)
      if (lb->item(i)->data(Qt::UserRole).toInt() == Paul) lb->setCurrentRow(i);
    QTest::keyClick(lb, Qt::Key_Return);
    QCOMPARE(fiche().centre(), Paul);

    // The menu opens it on the individual selected in the browser.
    fiche().close();
    nav()->Montre_Individu(Louis);
    menu_->trigger();
    QVERIFY(fiche().isVisible());
    QCOMPARE(fiche().centre(), Louis);
  }

  void contenu_et_noms_accessibles() {
    f_->Fiche_Familiale(Pierre);
    const QStringList noms = Noms(fiche());
    // The years in words, as a speech engine cannot read "°1850 +1920".
    const QStringList attendus{
        QStringLiteral("DUPONT Jacques, né en 1820, Sosa 4"),
        QStringLiteral("Grand-mère paternelle inconnue"),
        QStringLiteral("Grand-père maternel inconnu"),
        QStringLiteral("?inconnue1 ?, parent ajouté"),
        QStringLiteral("DUPONT Louis, né en 1850, Sosa 2"),
        QStringLiteral("MARTIN Marie, née en 1855, Sosa 3"),
        QStringLiteral("DUPONT Pierre, né en 1880, mort en 1945, Sosa 1"),
        QStringLiteral("BERNARD Anne, née en 1885"),
        QStringLiteral("DUPONT Paul, né en 1906"),
        QStringLiteral("DUPONT Jeanne, née en 1908"),
        QStringLiteral("ROUX Lucie"),
        QStringLiteral("DUPONT Henri, naissance en 1921"),  // the couple-only line is not there
    };
    QCOMPARE(noms, attendus);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(fiche().Case(Case_Individu));
    QCOMPARE(a->role(), QAccessible::Button);
    const auto description = [](QWidget* w) {
      return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
    };
    QCOMPARE(description(fiche().Case(Case_Individu)), QStringLiteral("Individu, homme"));
    QCOMPARE(description(fiche().Case(9)), QStringLiteral("Enfant 2 de l'union 1, femme"));
    QCOMPARE(description(fiche().Case(11)), QStringLiteral("Enfant 1 de l'union 2, sexe inconnu"));
    QCOMPARE(description(fiche().Case(1)), QStringLiteral("Grand-mère paternelle"));
    // What the eye reads is left as it was.
    QCOMPARE(fiche().Case(Case_Individu)->toolTip(), attendus[Case_Individu]);
    // The chart is a window to a screen reader.
    QCOMPARE(QAccessible::queryAccessibleInterface(&fiche())->role(), QAccessible::Window);
    QCOMPARE(QAccessible::queryAccessibleInterface(&fiche())->text(QAccessible::Name),
             QStringLiteral("Fiche familiale"));
  }

  void clic_recentre_et_le_navigateur_suit() {
    f_->Fiche_Familiale(Pierre);
    Clique(4);  // the father
    QCOMPARE(fiche().centre(), Louis);
    QCOMPARE(nav()->Individu_Choisi(), Louis);
    QCOMPARE(Panneau("Numero"), QStringLiteral("2"));
    QCOMPARE(Panneau("Nom"), QStringLiteral("DUPONT Louis "));
    // An empty box leads nowhere.
    Clique(1);
    QCOMPARE(fiche().centre(), Louis);

    // Another letter: the browser changes letter and surname too.
    f_->Fiche_Familiale(Pierre);
    Clique(7);  // Anne BERNARD
    QCOMPARE(fiche().centre(), Anne);
    QCOMPARE(nav()->findChild<QListView*>(QStringLiteral("lbNoms"))->currentIndex().data().toString(),
             QStringLiteral("BERNARD"));
    QCOMPARE(Panneau("Numero"), QStringLiteral("5"));
  }

  void clavier_fleches_entree_et_historique() {
    f_->Fiche_Familiale(Pierre);
    Active();
    QCOMPARE(Focus(), Case_Individu);
    struct Pas {
      Qt::Key touche;
      std::size_t focus;
    };
    const Pas pas[] = {
        {Qt::Key_Up, 4},     // father
        {Qt::Key_Right, 5},  // mother
        {Qt::Key_Up, 2},     // her father, unknown
        {Qt::Key_Down, 5},
        {Qt::Key_Down, Case_Individu},
        {Qt::Key_Down, 7},   // first wife
        {Qt::Key_Down, 8},   // first child
        {Qt::Key_Down, 9},   // second, the last of the first union
        {Qt::Key_Down, 10},  // then the next union's spouse, as drawn
        {Qt::Key_Up, Case_Individu},
        {Qt::Key_Down, 7},
        {Qt::Key_Down, 8},
        {Qt::Key_Right, 11},  // the child of the second union
        {Qt::Key_Home, Case_Individu},
        {Qt::Key_Up, 4},
    };
    for (const auto& p : pas) {
      Touche(p.touche);
      QCOMPARE(Focus(), p.focus);
    }
    Touche(Qt::Key_Return);  // on the father
    QCOMPARE(fiche().centre(), Louis);
    QCOMPARE(Focus(), Case_Individu);
    Touche(Qt::Key_Up);
    Touche(Qt::Key_Return);  // his father
    QCOMPARE(fiche().centre(), Jacques);

    // Back and forth through the individuals shown, the browser following.
    const auto bPrecedent = fiche().findChild<QPushButton*>(QStringLiteral("bPrecedent"));
    const auto bSuivant = fiche().findChild<QPushButton*>(QStringLiteral("bSuivant"));
    QVERIFY(!bSuivant->isEnabled());
    Touche(Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(fiche().centre(), Louis);
    QCOMPARE(Panneau("Numero"), QStringLiteral("2"));
    Touche(Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(fiche().centre(), Pierre);
    QVERIFY(!bPrecedent->isEnabled());
    Touche(Qt::Key_Left, Qt::AltModifier);  // nothing before
    QCOMPARE(fiche().centre(), Pierre);
    Touche(Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(fiche().centre(), Louis);
    QCOMPARE(Panneau("Numero"), QStringLiteral("2"));
    // A new step forgets what lay ahead.
    Clique(7);  // Louis's spouse is Marie
    QCOMPARE(fiche().centre(), Marie);
    QVERIFY(!bSuivant->isEnabled());
    bPrecedent->click();
    QCOMPARE(fiche().centre(), Louis);
    bSuivant->click();
    QCOMPARE(fiche().centre(), Marie);
    // Escape closes the window.
    Touche(Qt::Key_Escape);
    QVERIFY(!fiche().isVisible());
  }

  void tabulation_vers_l_individu_d_abord() {
    f_->Fiche_Familiale(Pierre);
    Active();
    auto* bEnregistrer = fiche().findChild<QPushButton*>(QStringLiteral("bEnregistrer"));
    for (int passe = 0; passe < 2; ++passe) {
      bEnregistrer->setFocus(Qt::TabFocusReason);
      Touche(Qt::Key_Tab);
      QCOMPARE(Focus(), Case_Individu);
      Touche(Qt::Key_Tab);
      QCOMPARE(Focus(), std::size_t{0});  // then the chart's order
      Touche(Qt::Key_Backtab);
      QCOMPARE(Focus(), Case_Individu);
      Touche(Qt::Key_Backtab);
      QCOMPARE(fiche().focusWidget(), bEnregistrer);
      // The same once the chart is centred on someone else.
      if (passe == 0) Clique(4);
    }
    QCOMPARE(fiche().centre(), Louis);
    // From the list of a search too.
    auto* t = fiche().findChild<QLineEdit*>(QStringLiteral("tRecherche"));
    t->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(t, QStringLiteral("dupont p"));
    auto* lb = fiche().findChild<QListWidget*>(QStringLiteral("lbResultats"));
    lb->setFocus(Qt::TabFocusReason);
    Touche(Qt::Key_Tab);
    QCOMPARE(Focus(), Case_Individu);
  }

  void recherche() {
    f_->Fiche_Familiale(Pierre);
    auto* t = fiche().findChild<QLineEdit*>(QStringLiteral("tRecherche"));
    auto* lb = fiche().findChild<QListWidget*>(QStringLiteral("lbResultats"));
    auto* l = fiche().findChild<QLabel*>(QStringLiteral("lResultats"));
    QVERIFY(lb->isHidden());
    QTest::keyClicks(t, QStringLiteral("dupont p"));
    QVERIFY(!lb->isHidden());
    QCOMPARE(lb->count(), 2);
    QCOMPARE(lb->item(0)->text(), QStringLiteral("DUPONT Paul  °1906"));
    QCOMPARE(lb->item(1)->text(), QStringLiteral("DUPONT Pierre  °1880 +1945 [1]"));
    QCOMPARE(l->text(), QStringLiteral("&Trouvés : 2 individus"));

    t->clear();
    QTest::keyClicks(t, QStringLiteral("emery"));  // accents and case ignored
    QCOMPARE(lb->count(), 1);
    QCOMPARE(lb->item(0)->text(), QStringLiteral("ÉMERY Jules "));
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(fiche().centre(), Jules);
    QCOMPARE(nav()->Individu_Choisi(), Jules);

    // Beginnings of a surname and of first names; a first name alone.
    t->clear();
    QTest::keyClicks(t, QStringLiteral("dup je"));
    QCOMPARE(lb->count(), 1);
    QCOMPARE(lb->item(0)->text(), QStringLiteral("DUPONT Jeanne  °1908"));
    t->clear();
    QTest::keyClicks(t, QStringLiteral("rose"));
    QCOMPARE(lb->count(), 3);
    QCOMPARE(lb->item(0)->text(), QStringLiteral("FEMME1 Rose "));
    QCOMPARE(l->text(), QStringLiteral("&Trouvés : 3 individus"));
    QCOMPARE(lb->accessibleDescription(), QStringLiteral("Trouvés : 3 individus"));
    QVERIFY(t->placeholderText().contains(QStringLiteral("prénoms")));

    t->clear();
    QTest::keyClicks(t, QStringLiteral("sp"));  // couple-only lines are nobody
    QCOMPARE(lb->count(), 0);
    QCOMPARE(l->text(), QStringLiteral("&Trouvés : aucun individu"));
    QTest::keyClick(t, Qt::Key_Escape);
    QVERIFY(t->text().isEmpty());
    QVERIFY(lb->isHidden());

    // Down into the list, then Return on the second entry.
    QTest::keyClicks(t, QStringLiteral("dupont j"));
    QTest::keyClick(t, Qt::Key_Down);
    QTest::keyClick(lb, Qt::Key_Down);
    QCOMPARE(lb->currentItem()->text(), QStringLiteral("DUPONT Jeanne  °1908"));
    QTest::keyClick(lb, Qt::Key_Return);
    QCOMPARE(fiche().centre(), Jeanne);
  }

  void image_png_et_svg() {
    f_->Fiche_Familiale(Pierre);
    QList<QString> messages;
    f_->plateforme().Remplace_Messages([&messages](std::string_view t, Icone, Boutons) {
      messages << Vers_Qt(t);
      return Reponse::Ok;
    });
    const QString png = dossier_.filePath(QStringLiteral("fiche.png"));
    QVERIFY(fiche().Enregistre_Image(png));
    const QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() > 800 && image.height() > 500);
    // White margins, drawn boxes: the picture is not blank.
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    int dessines = 0;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); y += 7) dessines += image.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY(dessines > image.width() * image.height() / 7 / 10);

    const QString svg = dossier_.filePath(QStringLiteral("fiche.SVG"));
    QVERIFY(fiche().Enregistre_Image(svg));
    QFile f(svg);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(f.readAll());
    QVERIFY(texte.startsWith(QStringLiteral("<?xml")));
    QVERIFY(texte.contains(QStringLiteral("<svg")));
    QVERIFY(texte.contains(QStringLiteral("DUPONT")));
    QVERIFY(messages.isEmpty());
    // A CSS family, and the text as large as on screen next to the boxes.
    QVERIFY(texte.contains(QStringLiteral("font-family=\"sans-serif\"")));
    QVERIFY2(!texte.contains(QStringLiteral("Sans Serif")),
             qPrintable(texte.mid(texte.indexOf(QStringLiteral("Sans Serif")) - 300, 600)));
    const int pixels = QFontInfo(fiche().Case(Case_Individu)->font()).pixelSize();
    QVERIFY2(texte.contains(QStringLiteral("font-size=\"%1\"").arg(pixels)), qPrintable(texte.left(3000)));

    // A folder that does not exist: the user is told, nothing is written.
    const QString ailleurs = dossier_.filePath(QStringLiteral("absent/fiche.png"));
    QVERIFY(!fiche().Enregistre_Image(ailleurs));
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].startsWith(QStringLiteral("L'image n'a pas pu être enregistrée dans le fichier ") + ailleurs));
    QVERIFY(messages[0].contains(QStringLiteral("Choisissez un autre dossier")));
    QVERIFY(!QFile::exists(ailleurs));
  }

  void grande_famille_et_mise_a_l_echelle() {
    f_->Fiche_Familiale(Jean);
    QCOMPARE(fiche().fiche().cases.size(), std::size_t{7 + 3 + 20 + 2});
    auto* zone = fiche().findChild<QScrollArea*>(QStringLiteral("vFiche"));
    QWidget* planche = zone->widget();
    fiche().resize(900, 700);
    QApplication::processEvents();
    // Twenty children do not fit at a readable size: the chart scrolls.
    QVERIFY(planche->height() > zone->viewport()->height());
    const int hauteur_case = fiche().Case(Case_Individu)->height();
    QVERIFY(hauteur_case >= 40);
    // Reaching the last child by the keyboard brings it into view.
    Active();
    Touche(Qt::Key_Down);
    for (int i = 0; i < 20; ++i) Touche(Qt::Key_Down);
    QCOMPARE(Nom_Accessible(fiche().focusWidget()), QStringLiteral("LEROY Enfant 20, née en 1745"));
    QVERIFY(zone->verticalScrollBar()->value() > 0);

    // A small chart grows with the window, up to a limit.
    f_->Fiche_Familiale(Jules);
    fiche().resize(1400, 1000);
    QApplication::processEvents();
    QVERIFY(fiche().Case(Case_Individu)->height() > hauteur_case);
    QVERIFY(planche->height() <= zone->viewport()->height());
  }

  void la_fiche_reste_jusqu_a_la_lecture_suivante() {
    f_->Fiche_Familiale(Pierre);
    Clique(4);
    QVERIFY(f_->fiche() != nullptr);
    // An import that stops before reading (the chooser cancelled, a source
    // that cannot be opened): the chart, its history and the browser stay.
    bool ouverte_pendant = false;
    f_->Remplace_Import([&](Etat&, Plateforme&) { ouverte_pendant = f_->fiche() != nullptr; });
    f_->Importer();
    QVERIFY(f_->Attend_Import());
    QVERIFY(ouverte_pendant);
    QVERIFY(f_->fiche() != nullptr && fiche().isVisible());
    QCOMPARE(fiche().centre(), Louis);
    QVERIFY(fiche().findChild<QPushButton*>(QStringLiteral("bPrecedent"))->isEnabled());
    QVERIFY(nav()->isVisible());
    QVERIFY(menu_->isEnabled());

    // Once it reads, the chart goes with the browser, before the tables.
    bool fermee_pendant = false;
    f_->Remplace_Import([&](Etat& etat, Plateforme& plateforme) {
      plateforme.Navigateur_Visible(false);
      fermee_pendant = f_->fiche() == nullptr && !nav()->isVisible();
      etat.Vide_Individus();
      etat.Vide_Unions();
    });
    f_->Importer();
    QVERIFY(f_->Attend_Import());
    QVERIFY(fermee_pendant);
    QVERIFY(!menu_->isEnabled());
    f_->Fiche_Familiale(Pierre);
    QVERIFY(f_->fiche() == nullptr);
  }

  // The chart keeps the focus when it re-centres, the browser following
  // without taking it; a failed image's box is the chart's.
  void le_focus_reste_dans_la_fiche() {
    f_->Fiche_Familiale(Pierre);
    Active();
    Touche(Qt::Key_Up);
    Touche(Qt::Key_Return);
    QCOMPARE(fiche().centre(), Louis);
    QCOMPARE(QApplication::focusWidget(), fiche().Case(Case_Individu));
    QCOMPARE(nav()->Individu_Choisi(), Louis);
    Touche(Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(fiche().centre(), Pierre);
    QCOMPARE(QApplication::focusWidget(), fiche().Case(Case_Individu));
    QCOMPARE(QApplication::activeWindow(), &fiche());

    auto* bEnregistrer = fiche().findChild<QPushButton*>(QStringLiteral("bEnregistrer"));
    bEnregistrer->setFocus(Qt::OtherFocusReason);
    QWidget* parent = nullptr;
    QString texte;
    QTimer::singleShot(0, this, [&] {
      auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(boite != nullptr);
      parent = boite->parentWidget();
      texte = boite->text();
      boite->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    });
    QVERIFY(!fiche().Enregistre_Image(dossier_.filePath(QStringLiteral("absent/fiche.png"))));
    QCOMPARE(parent, &fiche());
    QVERIFY(texte.startsWith(QStringLiteral("L'image n'a pas pu être enregistrée")));
    QCOMPARE(fiche().focusWidget(), bEnregistrer);
  }

  // The chart uses the window's room, is zoomed by keyboard and wheel, and
  // keeps the box being worked on in sight.
  void zoom_et_taille() {
    f_->Fiche_Familiale(Jean);
    auto* zone = fiche().findChild<QScrollArea*>(QStringLiteral("vFiche"));
    fiche().resize(1000, 700);
    Active();
    QApplication::processEvents();
    // Too tall to fit: it takes the room's width and scrolls down.
    QWidget* planche = zone->widget();
    QVERIFY(planche->height() > zone->viewport()->height());
    QVERIFY2(planche->width() >= zone->viewport()->width() - 2,
             qPrintable(QStringLiteral("%1 < %2").arg(planche->width()).arg(zone->viewport()->width())));
    QVERIFY(zone->horizontalScrollBar()->maximum() == 0);
    const double echelle = fiche().echelle();
    QVERIFY(echelle > 1);
    Touche(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(fiche().echelle(), echelle * Pas_Zoom);
    Touche(Qt::Key_Minus, Qt::ControlModifier);
    Touche(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(fiche().echelle(), echelle / Pas_Zoom);
    Touche(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(fiche().echelle(), echelle);
    QWheelEvent roue(QPointF(50, 50), zone->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zone->viewport(), &roue);
    QCOMPARE(fiche().echelle(), echelle * Pas_Zoom);
    Touche(Qt::Key_0, Qt::ControlModifier);

    // The last child focused, then the window made smaller: still in sight.
    for (int i = 0; i < 21; ++i) Touche(Qt::Key_Down);
    QWidget* enfant = fiche().focusWidget();
    QCOMPARE(Nom_Accessible(enfant), QStringLiteral("LEROY Enfant 20, née en 1745"));
    fiche().resize(700, 450);
    QApplication::processEvents();
    const QRect vue(enfant->mapTo(zone->viewport(), QPoint()), enfant->size());
    QVERIFY2(zone->viewport()->rect().contains(vue),
             qPrintable(QStringLiteral("%1,%2").arg(vue.top()).arg(vue.bottom())));
  }

  // On a screen too small for it, the chart is made smaller, title bar
  // included; where there is room beside the main window, it goes there.
  void place_a_l_ecran() {
    const QRect ecran = Ecran_Disponible(f_.get());
    f_->Fiche_Familiale(Pierre);
    QApplication::processEvents();
    QVERIFY2(ecran.contains(fiche().frameGeometry()), qPrintable(QStringLiteral("%1x%2 dans %3x%4")
                                                                     .arg(fiche().frameGeometry().width())
                                                                     .arg(fiche().frameGeometry().height())
                                                                     .arg(ecran.width())
                                                                     .arg(ecran.height())));
  }

  void images_de_la_documentation() {
    struct Vue {
      std::int32_t centre;
      const char* recherche;
      const char* fichier;
    };
    const Vue vues[] = {
        {Pierre, "", "fFiche"}, {Pierre, "du", "fFiche_recherche"}, {Jean, "", "fFiche_grande_famille"}};
    for (const auto& v : vues) {
      f_->Fiche_Familiale(v.centre);
      fiche().findChild<QLineEdit*>(QStringLiteral("tRecherche"))->setText(QString::fromUtf8(v.recherche));
      QApplication::processEvents();
      Capture(&fiche(), v.fichier);
    }
  }
};

int main(int argc, char** argv) {
  // A settings store of the test's own, never the user's.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QTemporaryDir execution;
  qputenv("XDG_RUNTIME_DIR", execution.path().toLocal8Bit());
  QApplication application(argc, argv);
  Tst_fFiche test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_ffiche.moc"
