// The progress window, offscreen.

#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "ui/Twips.h"
#include "ui/fSablier.h"
#include "Capture.h"

using namespace arbrelio;

class Tst_fSablier : public QObject {
  Q_OBJECT

 private slots:
  void fenetre_et_controles() {
    fSablier s;
    const Qt::WindowFlags f = s.windowFlags();
    QVERIFY((f & Qt::Tool) == Qt::Tool);
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QCOMPARE(s.minimumSize(), Twips(4455, 1650));
    QCOMPARE(s.maximumSize(), Twips(4455, 1650));
    auto* action = s.findChild<QLabel*>(QStringLiteral("lAction"));
    auto* barre = s.findChild<QProgressBar*>(QStringLiteral("pbSablier"));
    QVERIFY(action != nullptr && barre != nullptr);
    QCOMPARE(action->toolTip(), QStringLiteral("Action en cours"));
    // The bar runs along the whole bottom edge.
    QCOMPARE(barre->x(), 0);
    QCOMPARE(barre->width(), s.width());
    QVERIFY(qAbs(barre->geometry().bottom() + 1 - s.height()) <= 1);
  }

  void la_barre_ne_deborde_jamais() {
    fSablier s;
    auto* barre = s.findChild<QProgressBar*>(QStringLiteral("pbSablier"));
    s.Affiche();
    s.Barre(0, 3, 0);
    for (int i = 0; i < 10; ++i) s.Avance();
    QCOMPARE(s.valeur(), 3);
    QCOMPARE(barre->value(), 3);
    QCOMPARE(barre->maximum(), 3);

    // An empty source gives a maximum of 0: an empty bar, no busy animation.
    s.Barre(0, 0, 0);
    s.Avance();
    QCOMPARE(s.valeur(), 0);
    QVERIFY(barre->maximum() > barre->minimum());
    QCOMPARE(barre->value(), barre->minimum());
  }

  void chaque_affichage_repart_de_zero() {
    fSablier s;
    auto* action = s.findChild<QLabel*>(QStringLiteral("lAction"));
    s.Affiche();
    QVERIFY(s.isVisible());
    s.Titre(QStringLiteral("Import : /srv/famille.csv"));
    s.Action(QStringLiteral("Importation des individus..."));
    s.Barre(0, 100, 40);
    QCOMPARE(s.windowTitle(), QStringLiteral("Import : /srv/famille.csv"));
    QCOMPARE(action->text(), QStringLiteral("Importation des individus..."));
    s.Ferme();
    QVERIFY(!s.isVisible());
    s.Affiche();
    QVERIFY(s.windowTitle().isEmpty());
    QVERIFY(action->text().isEmpty());
    QCOMPARE(s.valeur(), 0);
    QCOMPARE(s.maximum(), 0);
  }

  void image() {
    fSablier s;
    s.Affiche();
    s.Titre(QStringLiteral("Import : /home/marie/Généalogie/famille.csv"));
    s.Action(QStringLiteral("Recherche des parents..."));
    s.Barre(0, 100, 62);
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    Capture(&s, "fSablier");
  }
};

QTEST_MAIN(Tst_fSablier)
#include "tst_fsablier.moc"
