#pragma once

// The pictures of docs/fenetres/: a test that draws a window saves it under
// this name in the folder that ARBRELIO_CAPTURES names, when it is set.
//   ARBRELIO_CAPTURES=$PWD/docs/fenetres ctest --test-dir build -R tst_

#include <QPixmap>
#include <QString>
#include <QTest>
#include <QWidget>

inline void Capture(QWidget* fenetre, const char* nom) {
  const QPixmap image = fenetre->grab();
  QVERIFY(!image.isNull());
  QCOMPARE(image.size(), fenetre->size());
  if (const QString dossier = qEnvironmentVariable("ARBRELIO_CAPTURES"); !dossier.isEmpty())
    QVERIFY(image.save(dossier + QLatin1Char('/') + QString::fromLatin1(nom) + QStringLiteral(".png")));
}
