// The Qt platform: boxes, throttled events, the associated program and the
// start of a program, offscreen, in a desktop environment of the test's own.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/Texte.h"
#include "ui/Outils_Fenetres.h"
#include "ui/PlateformeQt.h"
#include "ui/fArbrelio.h"
#include "Capture.h"

using namespace arbrelio;

namespace {

QTemporaryDir* bureau = nullptr;  // XDG config and data folders of the test

void Ecrit(const QString& chemin, const QByteArray& contenu) {
  QDir().mkpath(QFileInfo(chemin).path());
  QFile f(chemin);
  if (f.open(QIODevice::WriteOnly)) f.write(contenu);
}

}  // namespace

class Tst_PlateformeQt : public QObject {
  Q_OBJECT

 private slots:
  void evenements_limites() {
    fArbrelio f;
    PlateformeQt& p = f.plateforme();
    bool vu = false;
    QTimer::singleShot(0, this, [&] { vu = true; });
    p.Evenements();  // the first turn always runs
    QVERIFY(vu);
    const long tours = p.tours_evenements();
    vu = false;
    QTimer::singleShot(0, this, [&] { vu = true; });
    p.Evenements();  // right after: no turn
    QVERIFY(!vu);
    QCOMPARE(p.tours_evenements(), tours);
    QTest::qSleep(PlateformeQt::Intervalle_Evenements_Ms + 10);
    p.Evenements();
    QVERIFY(vu);

    // However often a phase asks, turns come at most once per interval.
    QElapsedTimer duree;
    duree.start();
    const long avant = p.tours_evenements();
    for (int i = 0; i < 200000; ++i) p.Evenements();
    const long faits = p.tours_evenements() - avant;
    QVERIFY2(faits <= duree.elapsed() / PlateformeQt::Intervalle_Evenements_Ms + 1,
             qPrintable(QStringLiteral("%1 tours en %2 ms").arg(faits).arg(duree.elapsed())));
  }

  void boite_oui_non() {
    fArbrelio f;
    QString texte, titre, oui, non;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QTimer::singleShot(0, this, [&] {
      auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(boite != nullptr);
      texte = boite->text();
      titre = boite->windowTitle();
      icone = boite->icon();
      oui = boite->button(QMessageBox::Yes)->text();
      non = boite->button(QMessageBox::No)->text();
      boite->button(QMessageBox::Yes)->click();
    });
    const Reponse r = f.plateforme().Message("Voulez-vous visualiser le fichier \"Log\" : \n/srv/Généalogie/x.txt"sv,
                                             Icone::Question, Boutons::Oui_Non, {});
    QCOMPARE(r, Reponse::Oui);
    QCOMPARE(texte, QStringLiteral("Voulez-vous visualiser le fichier \"Log\" : \n/srv/Généalogie/x.txt"));
    QCOMPARE(titre, QStringLiteral("Arbrelio"));
    QCOMPARE(icone, QMessageBox::Question);
    QCOMPARE(oui, QStringLiteral("Oui"));
    QCOMPARE(non, QStringLiteral("Non"));

    QMessageBox::Icon icone_ok = QMessageBox::NoIcon;
    QTimer::singleShot(0, this, [&] {
      auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(boite != nullptr);
      icone_ok = boite->icon();
      QVERIFY(boite->button(QMessageBox::Yes) == nullptr);
      boite->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(f.plateforme().Message("Abandon", Icone::Erreur, Boutons::Ok, {}), Reponse::Ok);
    QCOMPARE(icone_ok, QMessageBox::Critical);
  }

  void saisie() {
    fArbrelio f;
    // Ten candidates with long names and dates, indented by tabs.
    std::string invite(" est-il : \n\t0. inconnu");
    invite.insert(0, "Le père de DUPONT Pierre o1880"sv);
    for (int n = 1; n <= 10; ++n)
      invite += "\n\t" + std::to_string(n) + ". DE LA ROCHEFOUCAULD-MONTBAZON Jean-Baptiste Hippolyte [" +
                std::to_string(1000 + n) + "] o12/03/1801 +25/12/1879";
    QString montre, defaut;
    int largeur_boite = 0, largeur_invite = 0, hauteur_boite = 0, hauteur_invite = 0;
    QTimer::singleShot(0, this, [&] {
      auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(boite != nullptr);
      QCOMPARE(boite->windowTitle(), QStringLiteral("Recherche du père"));
      auto* texte = boite->findChild<QLabel*>(QStringLiteral("lInvite"));
      montre = texte->text();
      largeur_invite = texte->sizeHint().width();
      largeur_boite = texte->parentWidget()->width();
      hauteur_boite = texte->parentWidget()->height();
      hauteur_invite = texte->sizeHint().height();
      auto* champ = boite->findChild<QLineEdit*>(QStringLiteral("tSaisie"));
      defaut = champ->text();
      QCOMPARE(champ->accessibleName(), QStringLiteral("Recherche du père"));
      Capture(boite, "fSaisie");
      champ->setText(QStringLiteral("2"));
      boite->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    });
    QCOMPARE(f.plateforme().Saisie(invite, "Recherche du père"sv, "0"), std::string("2"));
    QCOMPARE(montre, QString::fromStdString(std::string(invite)));
    QCOMPARE(defaut, QStringLiteral("0"));
    QVERIFY2(hauteur_boite >= hauteur_invite,
             qPrintable(QStringLiteral("%1 < %2").arg(hauteur_boite).arg(hauteur_invite)));
    // The whole prompt shows, even on the 800 pixels of the test screen.
    QVERIFY2(largeur_boite >= largeur_invite,
             qPrintable(QStringLiteral("%1 < %2").arg(largeur_boite).arg(largeur_invite)));

    // The next question, in the same box, shows only itself: its own title,
    // prompt and default, and a box as small as a short prompt needs.
    f.plateforme().Remplace_Messages([](std::string_view, Icone, Boutons) { return Reponse::Oui; });
    QString titre_court;
    int largeur_court = 0;
    QTimer::singleShot(0, this, [&] {
      auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(boite != nullptr);
      titre_court = boite->windowTitle();
      montre = boite->findChild<QLabel*>(QStringLiteral("lInvite"))->text();
      largeur_court = boite->findChild<QLabel*>(QStringLiteral("lInvite"))->parentWidget()->width();
      auto* champ = boite->findChild<QLineEdit*>(QStringLiteral("tSaisie"));
      defaut = champ->text();
      QCOMPARE(champ->selectedText(), defaut);
      QCOMPARE(champ->accessibleName(), QStringLiteral("Recherche de la mère"));
      boite->findChild<QPushButton*>(QStringLiteral("bAnnuler"))->click();
    });
    QCOMPARE(f.plateforme().Saisie("x", "Recherche de la mère"sv, "1"), std::string());
    QCOMPARE(titre_court, QStringLiteral("Recherche de la mère"));
    QCOMPARE(montre, QStringLiteral("x"));
    QCOMPARE(defaut, QStringLiteral("1"));
    QVERIFY2(largeur_court < largeur_boite,
             qPrintable(QStringLiteral("%1 >= %2").arg(largeur_court).arg(largeur_boite)));
  }

  // The box given question after question shows as a new one would: the
  // ties Qt adds at each hide do not pile up (they made each change of
  // focus, and a million-row import, ever slower).
  void saisie_redonnee_sans_liens_accumules() {
    fArbrelio f;
    f.show();
    struct Acces : QObject {
      using QObject::receivers;
    };
    QList<int> liens;
    for (int i = 0; i < 4; ++i) {
      QTimer::singleShot(0, this, [&] {
        auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(boite != nullptr);
        QObject* fenetre = boite->windowHandle();
        liens << static_cast<Acces*>(fenetre)->receivers(SIGNAL(focusObjectChanged(QObject*)));
        boite->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
      });
      QCOMPARE(f.plateforme().Saisie("Le père est-il :", "Recherche du père"sv, "0"), std::string("0"));
    }
    QCOMPARE(liens, QList<int>(4, liens.first()));
  }

  // "Répondre 0 (inconnu) aux questions suivantes de cet import": ticked,
  // this question takes the answer typed and the rest of this import 0
  // unasked; a question left empty changes nothing.
  void saisie_zero_pour_la_suite() {
    fArbrelio f;
    f.plateforme().Nouvel_Import();
    f.plateforme().Remplace_Messages([](std::string_view, Icone, Boutons) { return Reponse::Oui; });
    int boites = 0;
    // Answers the next box, if one opens, with this text and this tick.
    const auto repond = [&](const QString& texte, bool coche, bool annule = false, bool deja_coche = false) {
      QTimer::singleShot(0, this, [&boites, texte, coche, annule, deja_coche] {
        auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (boite == nullptr) return;
        ++boites;
        auto* ck = boite->findChild<QCheckBox*>(QStringLiteral("ckZero"));
        QVERIFY(ck != nullptr);
        QCOMPARE(ck->text(), QStringLiteral("Répondre 0 (inconnu) aux questions suivantes de cet import"));
        QCOMPARE(ck->isChecked(), deja_coche);
        ck->setChecked(coche);
        boite->findChild<QLineEdit*>(QStringLiteral("tSaisie"))->setText(texte);
        boite->findChild<QPushButton*>(annule ? QStringLiteral("bAnnuler") : QStringLiteral("bOK"))->click();
      });
    };
    const auto question = [&f](const char* invite = "Le père est-il :") {
      return f.plateforme().Saisie(invite, "Recherche du père"sv, "0");
    };
    struct Cas {
      const char* texte;
      bool coche, annule;
      std::string reponse;
      int boites;  // boxes shown by this question and the next one
    };
    const Cas cas[] = {
        {"2", true, false, "2", 1},   // ticked with another answer than 0: it applies all the same
        {"0", true, false, "0", 1},   // the next question is not asked
        {"0", true, true, "", 2},     // ticked, then the import abandoned: no effect
        {"0", false, false, "0", 2},  // 0, not ticked
    };
    for (const Cas& c : cas) {
      f.plateforme().Nouvel_Import();
      boites = 0;
      repond(QString::fromLatin1(c.texte), c.coche, c.annule);
      QCOMPARE(question(), c.reponse);
      repond(QStringLiteral("1"), false);
      const std::string suivante = question("La mère est-elle :");
      QCOMPARE(boites, c.boites);
      QCOMPARE(suivante, c.boites == 1 ? std::string("0") : std::string("1"));
      QTest::qWait(0);  // the answer of a box that never opened is dropped
    }
    // The question ticked, asked again because its answer was refused,
    // shows again, still ticked; the others are answered 0.
    f.plateforme().Nouvel_Import();
    boites = 0;
    repond(QStringLiteral("9"), true);
    QCOMPARE(question(), std::string("9"));
    repond(QStringLiteral("1"), true, false, true);
    QCOMPARE(question(), std::string("1"));
    QCOMPARE(boites, 2);
    QCOMPARE(question("La mère est-elle :"), std::string("0"));
    // The next import asks again.
    f.plateforme().Nouvel_Import();
    boites = 0;
    repond(QStringLiteral("3"), false);
    QCOMPARE(question(), std::string("3"));
    QCOMPARE(boites, 1);
  }

  // Escape, the close box, Annuler or OK on an empty field abandon the
  // import only once the user says so; on Non the question stays, as typed.
  void saisie_vide_demande_confirmation() {
    fArbrelio f;
    f.plateforme().Nouvel_Import();
    QStringList demandes;
    Reponse reponse = Reponse::Non;
    bool question_visible = true;
    f.plateforme().Remplace_Messages([&](std::string_view texte, Icone icone, Boutons boutons) {
      demandes << Vers_Qt(texte);
      const QWidget* boite = QApplication::activeModalWidget();
      question_visible = question_visible && boite != nullptr && boite->objectName() == QStringLiteral("fSaisie") &&
                         boite->isVisible();
      if (icone != Icone::Question || boutons != Boutons::Oui_Non) return Reponse::Ok;
      return reponse;
    });
    QTimer::singleShot(0, this, [&] {
      auto* boite = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      QVERIFY(boite != nullptr);
      auto* champ = boite->findChild<QLineEdit*>(QStringLiteral("tSaisie"));
      champ->setText(QStringLiteral("2"));
      QTest::keyClick(champ, Qt::Key_Escape);
      boite->close();
      boite->findChild<QPushButton*>(QStringLiteral("bAnnuler"))->click();
      QVERIFY(boite->isVisible());
      QCOMPARE(champ->text(), QStringLiteral("2"));
      QCOMPARE(boite->focusWidget(), champ);
      champ->clear();
      boite->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
      QVERIFY(boite->isVisible());
      champ->setText(QStringLiteral("2"));
      boite->findChild<QPushButton*>(QStringLiteral("bOK"))->click();
    });
    QCOMPARE(f.plateforme().Saisie("Le père est-il :", "Recherche du père"sv, "0"), std::string("2"));
    QCOMPARE(demandes, QStringList(4, QStringLiteral("Voulez-vous abandonner l'import en cours ?")));
    QVERIFY(question_visible);

    // Oui: the empty answer that abandons the import.
    reponse = Reponse::Oui;
    QTimer::singleShot(0, this, [] {
      auto* boite = QApplication::activeModalWidget();
      QVERIFY(boite != nullptr);
      QTest::keyClick(boite->findChild<QLineEdit*>(QStringLiteral("tSaisie")), Qt::Key_Escape);
    });
    QCOMPARE(f.plateforme().Saisie("Le père est-il :", "Recherche du père"sv, "0"), std::string());
  }

  void programme_de_l_entree_de_bureau_data() {
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("programme");
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    QTest::addRow("simple") << "sh %f" << sh;
    QTest::addRow("guillemets") << "\"/bin/sh\" %F"
                                << "/bin/sh";
    QTest::addRow("env") << "env LANG=C GDK_BACKEND=x11 sh %u" << sh;
    QTest::addRow("seulement un code") << "%U"
                                       << "";
    QTest::addRow("absent du PATH") << "programme_qui_n_existe_pas %f"
                                    << "";
    QTest::addRow("vide") << ""
                          << "";
  }
  void programme_de_l_entree_de_bureau() {
    QFETCH(QString, exec);
    QTEST(PlateformeQt::Programme_De_Exec(exec), "programme");
  }

  void sortie_de_gio() {
    QCOMPARE(
        PlateformeQt::Application_De_Gio(QStringLiteral(
            "Default application for \"text/plain\": monediteur.desktop\nRegistered applications:\n\tvim.desktop")),
        QStringLiteral("monediteur.desktop"));
    QCOMPARE(PlateformeQt::Application_De_Gio(
                 QStringLiteral("No default applications for \"text/plain\"\nRegistered applications:\n\tvim.desktop")),
             QString());
  }

  void programme_associe() {
    // The desktop of this test associates plain text with "sh".
    Ecrit(bureau->filePath(QStringLiteral("donnees/applications/monediteur.desktop")),
          "[Desktop Entry]\nType=Application\nName=Mon \xC3\xA9"
          "diteur\nExec=sh %f\n\n[Desktop Action x]\nExec=autre %f\n");
    Ecrit(bureau->filePath(QStringLiteral("config/mimeapps.list")),
          "[Default Applications]\ntext/plain=monediteur.desktop\n");
    const QString trace = bureau->filePath(QStringLiteral("Généalogie/famille_Trace_AR.txt"));
    Ecrit(trace, "Import\r\n");
    fArbrelio f;
    const auto programme = f.plateforme().Programme_Associe(trace.toStdString());
    QVERIFY(programme.has_value());
    QCOMPARE(QString::fromStdString(programme->string()), QStandardPaths::findExecutable(QStringLiteral("sh")));

    const QString inconnu = bureau->filePath(QStringLiteral("x.typeinconnu"));
    Ecrit(inconnu, QByteArray("\x00\x01\x02", 3));
    QVERIFY(!f.plateforme().Programme_Associe(inconnu.toStdString()).has_value());
  }

  // An associated program that needs a terminal (Terminal=true) runs in the
  // terminal emulator; without one, nothing shows the file.
  void programme_associe_en_terminal() {
    Ecrit(bureau->filePath(QStringLiteral("donnees/applications/termediteur.desktop")),
          "[Desktop Entry]\nType=Application\nName=Terme\nExec=sh %f\nTerminal=true\n");
    Ecrit(bureau->filePath(QStringLiteral("config/mimeapps.list")),
          "[Default Applications]\ntext/plain=termediteur.desktop\n");
    const QString trace = bureau->filePath(QStringLiteral("terminal/famille_Trace_AR.txt"));
    Ecrit(trace, "Import\r\n");
    const QString terminal = bureau->filePath(QStringLiteral("faux-terminal.sh"));
    Ecrit(terminal, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/terminal.txt\"\n");
    QFile::setPermissions(terminal, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    fArbrelio f;
    f.plateforme().Remplace_Terminaux({QStringLiteral("terminal-absent-arbrelio")});
    QVERIFY(!f.plateforme().Programme_Associe(trace.toStdString()).has_value());
    f.plateforme().Remplace_Terminaux({terminal});
    const auto programme = f.plateforme().Programme_Associe(trace.toStdString());
    QVERIFY(programme.has_value());
    QVERIFY(f.plateforme().Lance_Programme(*programme, trace.toStdString()) > 0);
    const auto recu = [] {
      QFile lu(bureau->filePath(QStringLiteral("terminal.txt")));
      return lu.open(QIODevice::ReadOnly) ? QString::fromUtf8(lu.readAll()) : QString();
    };
    const QString attendu = QStringLiteral("-e|") + QString::fromStdString(programme->string()) + QLatin1Char('|') +
                            trace + QLatin1Char('|');
    QTRY_COMPARE_WITH_TIMEOUT(recu(), attendu, 5000);
    Ecrit(bureau->filePath(QStringLiteral("config/mimeapps.list")),
          "[Default Applications]\ntext/plain=monediteur.desktop\n");
  }

  void lance_avec_un_seul_argument() {
    // The path reaches the program whole, spaces and quotes included, and
    // nothing in it is read as a command.
    const QString script = bureau->filePath(QStringLiteral("recoit.sh"));
    Ecrit(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/recu.txt\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString chemin = bureau->filePath(QStringLiteral("un dossier/l'\"essai\"; touch pirate.txt"));
    fArbrelio f;
    const auto pid = f.plateforme().Lance_Programme(script.toStdString(), chemin.toStdString());
    QVERIFY(pid > 0);
    QFile recu(bureau->filePath(QStringLiteral("recu.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(recu.exists() && recu.size() > 0, 5000);
    QVERIFY(recu.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(recu.readAll()), QStringLiteral("1|") + chemin);
    QVERIFY(!QFile::exists(bureau->filePath(QStringLiteral("pirate.txt"))));

    QCOMPARE(f.plateforme().Lance_Programme("/n/existe/pas", chemin.toStdString()), 0);
  }
};

int main(int argc, char** argv) {
  QTemporaryDir dossier;
  bureau = &dossier;
  qputenv("XDG_CONFIG_HOME", dossier.filePath(QStringLiteral("config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", dossier.filePath(QStringLiteral("donnees")).toLocal8Bit());
  QApplication application(argc, argv);
  Tst_PlateformeQt test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_plateformeqt.moc"
