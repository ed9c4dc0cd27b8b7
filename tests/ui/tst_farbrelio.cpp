// The main window and its Qt platform, offscreen, with a settings store of
// the test's own.

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/Etat.h"
#include "core/Texte.h"
#include "ui/Navigateur.h"
#include "ui/Outils_Fenetres.h"
#include "ui/PlateformeQt.h"
#include "ui/Twips.h"
#include "ui/fArbrelio.h"
#include "ui/fSablier.h"
#include "Capture.h"

using namespace arbrelio;

namespace {

// One message box as Boites saw it: its text turned into a QString, its icon and its buttons.
struct Question_Vue {
  QString texte;
  Icone icone;
  Boutons boutons;
};

// Records the boxes and answers the Yes/No ones from a list.
struct Boites {
  // vues lists every box in the order shown. reponses is used from the front, one entry per Yes/No
  // box.
  QList<Question_Vue> vues;
  QList<Reponse> reponses;
  void Branche(fArbrelio& f) {
    // Replaces the platform's message boxes. An Ok-only box is answered Ok without using the list.
    // Any other box takes the next queued answer, or Non once the list is empty. The lambda keeps
    // this, so Boites must outlive any box the window shows.
    f.plateforme().Remplace_Messages([this](std::string_view t, Icone i, Boutons b) {
      vues.append({Vers_Qt(t), i, b});
      if (b == Boutons::Ok) return Reponse::Ok;
      return reponses.isEmpty() ? Reponse::Non : reponses.takeFirst();
    });
  }
};

// An import that shows its progress window and Annuler, then goes from
// record to record until it is cancelled (10 s at most).
void Import_En_Boucle(Etat& etat, Plateforme& plateforme) {
  // Annuler is shown before the progress window and hidden after it closes, in reverse order.
  plateforme.Bouton_Annuler(true);
  plateforme.Sablier_Affiche();
  // At most 10000 rounds of 1 ms each, about 10 s. Evenements lets a click on Annuler, and the
  // question it opens, be handled between two rounds. A Oui there sets Abandon_Demande, which ends
  // the loop.
  for (int i = 0; i < 10000 && !etat.Abandon_Demande; ++i) {
    plateforme.Evenements();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  plateforme.Sablier_Ferme();
  plateforme.Bouton_Annuler(false);
}

// Clears the Arbrelio/Arbrelio settings store and writes it out at once. init calls it before
// every test function, so each test starts from defaults.
void Vide_Reglages() {
  QSettings s(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio"));
  s.clear();
  s.sync();
}

}  // namespace

class Tst_fArbrelio : public QObject {
  Q_OBJECT

 private:
  // The lock files live in this folder, one name per test, so a lock held by one test never blocks
  // another.
  QTemporaryDir verrous_;
  QString Verrou(const char* nom) { return verrous_.filePath(QLatin1String(nom)); }

 private slots:
  void init() { Vide_Reglages(); }

  // Twips turns the expected size into pixels. A minimum size different from the maximum size
  // means the window can be resized.
  void menus_et_legende() {
    fArbrelio f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Arbrelio"));
    QCOMPARE(f.size(), Twips(15195, 8940));
    QVERIFY(f.minimumSize() != f.maximumSize());

    struct Attendu {
      const char* menu;
      QString titre;
      // An empty expected text stands for a separator. For separators, only the object name is
      // compared.
      QList<QPair<const char*, QString>> articles;  // "" text = separator
    };
    const QList<Attendu> menus{
        {"mFichier",
         QStringLiteral("&Fichier"),
         {{"mFichierImporter", QStringLiteral("&Importer...")},
          {"mFichierTiret0", QString()},
          {"mFichierQuitter", QStringLiteral("&Quitter")}}},
        {"mOutils",
         QStringLiteral("&Outils"),
         {{"mOutilsPreferences", QStringLiteral("Préférences...")},
          {"mOutilsOptions", QStringLiteral("Options...")},
          {"mOutilsTiret0", QString()},
          {"mOutilsFiche", QStringLiteral("&Fiche familiale...")}}},
        {"mAide",
         QStringLiteral("&?"),
         {{"mAideInfo", QStringLiteral("&Aide sur Arbrelio...")},
          {"mAideTiret0", QString()},
          {"mAideArbrelio", QStringLiteral("A &propos de Arbrelio...")}}},
    };
    // The bar holds exactly the three menus in this order. Each bar entry must open the very QMenu
    // found by its object name.
    const QList<QAction*> barre = f.menuBar()->actions();
    QCOMPARE(barre.size(), menus.size());
    for (qsizetype m = 0; m < menus.size(); ++m) {
      QMenu* menu = f.findChild<QMenu*>(QLatin1String(menus[m].menu));
      QVERIFY2(menu != nullptr, menus[m].menu);
      QCOMPARE(barre[m]->menu(), menu);
      QCOMPARE(menu->title(), menus[m].titre);
      const QList<QAction*> actions = menu->actions();
      QCOMPARE(actions.size(), menus[m].articles.size());
      for (qsizetype i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->objectName(), QLatin1String(menus[m].articles[i].first));
        QCOMPARE(actions[i]->isSeparator(), menus[m].articles[i].second.isEmpty());
        if (!actions[i]->isSeparator()) QCOMPARE(actions[i]->text(), menus[m].articles[i].second);
      }
    }
  }

  // The panels are looked up by their keys, spelled as stored, including "Heaure".
  void panneaux_de_la_barre_d_etat() {
    fArbrelio f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QStatusBar* barre = f.findChild<QStatusBar*>(QStringLiteral("barreEtat"));
    QVERIFY(barre != nullptr);
    const QList<QPair<QString, QString>> attendus{
        {QStringLiteral("Numero"), QStringLiteral("Numéro de l'individu")},
        {QStringLiteral("Nom"), QStringLiteral("Nom de l'individu")},
        {QStringLiteral("nbIndividu"), QStringLiteral("Nombre d'individus")},
        {QStringLiteral("nbUnion"), QStringLiteral("Nombre d'unions")},
        {QStringLiteral("Date"), QStringLiteral("Date")},
        {QStringLiteral("Heaure"), QStringLiteral("Heure")},
    };
    // Each panel's x must be strictly greater than the one before, which checks their
    // left-to-right order.
    int gauche = -1;
    for (const auto& [cle, bulle] : attendus) {
      QLabel* p = barre->findChild<QLabel*>(cle);
      QVERIFY2(p != nullptr, qPrintable(cle));
      QCOMPARE(f.panneau(cle), p);
      QCOMPARE(p->toolTip(), bulle);
      // What a screen reader gets: the value as name, the tip as description.
      QAccessibleInterface* lu = QAccessible::queryAccessibleInterface(p);
      QVERIFY(lu != nullptr);
      QCOMPARE(lu->text(QAccessible::Name), p->text());
      QCOMPARE(lu->text(QAccessible::Description), bulle);
      QVERIFY2(p->isVisible(), qPrintable(cle));
      QVERIFY2(p->x() > gauche, qPrintable(cle));  // in this order, left to right
      gauche = p->x();
    }
    // The last panel must end inside the bar's width, so no panel is cut off on the right.
    QVERIFY(f.panneau(QStringLiteral("Heaure"))->geometry().right() <= barre->width());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"))
                .match(f.panneau(QStringLiteral("Date"))->text())
                .hasMatch());
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                .match(f.panneau(QStringLiteral("Heaure"))->text())
                .hasMatch());
    QCOMPARE(f.panneau(QStringLiteral("Date"))->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    // The clock keeps going by itself.
    f.panneau(QStringLiteral("Heaure"))->clear();
    // The panel was emptied just before. A timer in the window must refill it within 3 s.
    QTRY_VERIFY_WITH_TIMEOUT(!f.panneau(QStringLiteral("Heaure"))->text().isEmpty(), 3000);

    // Panels addressed by key take Windows-1252 texts; an unknown key is ignored.
    f.plateforme().Panneau("Nom", "DUPONT Hélène"sv);
    // The panel shows the text given, and the accessible name follows the new value.
    QCOMPARE(f.panneau(QStringLiteral("Nom"))->text(), QStringLiteral("DUPONT Hélène"));
    QCOMPARE(QAccessible::queryAccessibleInterface(f.panneau(QStringLiteral("Nom")))->text(QAccessible::Name),
             QStringLiteral("DUPONT Hélène"));
    // Only the absence of a crash is tested here: nothing should change.
    f.plateforme().Panneau("Inconnu", "x");
  }

  // Before Charge, the nbIndividu panel is given text. Charge must empty the four counter panels,
  // as checked below.
  void depart_reglages_par_defaut_et_controles_caches() {
    fArbrelio f;
    f.panneau(QStringLiteral("nbIndividu"))->setText(QStringLiteral("12 individus"));
    QVERIFY(f.Charge(Verrou("depart.lock")));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(!f.navigateur()->isVisible());
    QCOMPARE(f.navigateur()->objectName(), QStringLiteral("frVisu"));
    QVERIFY(!f.bouton_annuler()->isVisible());
    QCOMPARE(f.bouton_annuler()->text(), QStringLiteral("Annuler"));
    QCOMPARE(f.bouton_annuler()->size(), Twips(975, 375));
    // The panels for the current record and the two counts start empty after Charge.
    for (const char* cle : {"Numero", "Nom", "nbIndividu", "nbUnion"})
      QVERIFY2(f.panneau(QLatin1String(cle))->text().isEmpty(), cle);
    // Defaults with an empty store: code 1, names and towns in capitals, and both folders set to
    // the current folder in native form.
    QCOMPARE(f.etat().Code_Caracteres, 1);
    QVERIFY(f.etat().Nom_Majuscules);
    QVERIFY(f.etat().Ville_Majuscules);
    QCOMPARE(QString::fromStdString(f.etat().Dossier_Source.string()), QDir::toNativeSeparators(QDir::currentPath()));
    QCOMPARE(QString::fromStdString(f.etat().Dossier_Gedcom.string()), QDir::toNativeSeparators(QDir::currentPath()));
    // Centred on the screen.
    const QPoint centre = f.screen()->availableGeometry().center();
    // A 2-pixel margin allows for rounding when a size is odd.
    QVERIFY(qAbs(f.frameGeometry().center().x() - centre.x()) <= 2);
    QVERIFY(qAbs(f.frameGeometry().center().y() - centre.y()) <= 2);
  }

  // caracteres, nom and source are the stored strings. code, nom_majuscules and dossier are the
  // values Charge should derive from them.
  void reglages_lus_data() {
    QTest::addColumn<QString>("caracteres");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("nom_majuscules");
    QTest::addColumn<QString>("dossier");
    // From these rows, "o" and "O" count as yes, while "N" and "Oui" count as no. The final slash
    // of a folder is dropped ("/srv/Généalogie/" becomes "/srv/Généalogie"), but "/" stays "/".
    QTest::addRow("o minuscule compte pour oui") << "3"
                                                 << "o"
                                                 << "/srv/Généalogie/" << 3 << true << "/srv/Généalogie";
    QTest::addRow("N") << "2"
                       << "N"
                       << "/srv/g" << 2 << false << "/srv/g";
    QTest::addRow("autre texte") << "4"
                                 << "Oui"
                                 << "/" << 4 << false << "/";
    // Kept as stored: each import warns about a code outside the list.
    QTest::addRow("caracteres non numerique") << "abc"
                                              << "O"
                                              << "/srv" << 0 << true << "/srv";
    // "abc" reads as 0. Numbers outside the list, such as 7, are kept as stored rather than
    // replaced by the default.
    QTest::addRow("caracteres hors liste") << "7"
                                           << "O"
                                           << "/srv" << 7 << true << "/srv";
    QTest::addRow("UTF-8") << "5"
                           << "O"
                           << "/srv" << 5 << true << "/srv";
  }
  // The settings are written inside a block, so the QSettings object is destroyed, and its values
  // saved, before fArbrelio reads them.
  void reglages_lus() {
    QFETCH(QString, caracteres);
    QFETCH(QString, nom);
    QFETCH(QString, source);
    {
      QSettings s(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio"));
      s.setValue(QStringLiteral("Préférences/Caractères"), caracteres);
      s.setValue(QStringLiteral("Préférences/Nom_Majuscules"), nom);
      // Town capitals are always stored as "n", so every row must read false.
      s.setValue(QStringLiteral("Préférences/Ville_Majuscules"), QStringLiteral("n"));
      s.setValue(QStringLiteral("Dossier/Source"), source);
    }
    fArbrelio f;
    QVERIFY(f.Charge(Verrou("reglages.lock")));
    QTEST(static_cast<int>(f.etat().Code_Caracteres), "code");
    QTEST(f.etat().Nom_Majuscules, "nom_majuscules");
    QVERIFY(!f.etat().Ville_Majuscules);
    QTEST(QString::fromStdString(f.etat().Dossier_Source.string()), "dossier");
  }

  // Verrou_Instance gives back an owner object, or nullptr when the lock is already held, even
  // within the same process.
  void une_seule_copie() {
    const QString chemin = Verrou("instance.lock");
    auto premier = fArbrelio::Verrou_Instance(chemin);
    QVERIFY(premier != nullptr);
    QVERIFY(fArbrelio::Verrou_Instance(chemin) == nullptr);

    // The second copy says so, with the executable's name, and stops.
    fArbrelio f;
    Boites boites;
    boites.Branche(f);
    // When the lock is held, Charge shows one warning with Ok only and returns false.
    QVERIFY(!f.Charge(chemin));
    QCOMPARE(boites.vues.size(), 1);
    QCOMPARE(boites.vues[0].texte,
             QStringLiteral("L'application Arbrelio est déjà en cours d'exécution sur votre poste."));
    QCOMPARE(boites.vues[0].icone, Icone::Avertissement);
    QCOMPARE(boites.vues[0].boutons, Boutons::Ok);

    // Releasing the first owner frees the lock, so a new request succeeds.
    premier.reset();
    QVERIFY(fArbrelio::Verrou_Instance(chemin) != nullptr);
  }

  // The main window is not shown yet: the box stands in the middle of the
  // screen, not at its corner.
  void deuxieme_copie_boite_centree() {
    // No Boites here, so Charge opens a real modal box. The zero-delay single shot fires inside
    // that box's own event loop. It records where the box stands and clicks Ok, which lets Charge
    // return.
    const QString chemin = Verrou("centre.lock");
    auto premier = fArbrelio::Verrou_Instance(chemin);
    QVERIFY(premier != nullptr);
    fArbrelio f;
    QPoint centre_boite;
    QTimer::singleShot(0, this, [&] {
      auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(boite != nullptr);
      centre_boite = boite->frameGeometry().center();
      boite->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!f.Charge(chemin));
    const QPoint centre_ecran = QGuiApplication::primaryScreen()->availableGeometry().center();
    // A Manhattan distance of up to 4 pixels allows for rounding on both axes.
    QVERIFY2((centre_boite - centre_ecran).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(centre_boite.x()).arg(centre_boite.y())));
  }

  // The lock file is written as three lines: a number, a name and this machine's host name.
  // Verrou_Instance must still succeed on this existing file.
  void verrou_d_une_copie_disparue() {
    // A copy that crashed left its lock: the next start takes it over.
    const QString chemin = Verrou("perime.lock");
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write("2147483000\narbrelio\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    fichier.close();
    QVERIFY(fArbrelio::Verrou_Instance(chemin) != nullptr);
  }

  // Annuler, Non then Oui, during an import that goes from record to
  // record: each click asks, and only Oui stops it.
  void annuler_non_puis_oui() {
    // Remplace_Import swaps in the import's body. Importer returns before that body has shown
    // Annuler, hence the polling waits below.
    fArbrelio f;
    Boites boites;
    boites.Branche(f);
    f.show();
    bool abandon = false;
    f.Remplace_Import([&](Etat& etat, Plateforme& plateforme) {
      Import_En_Boucle(etat, plateforme);
      abandon = etat.Abandon_Demande;
    });
    // The first click on Annuler gets Non, the second gets Oui.
    boites.reponses = {Reponse::Non, Reponse::Oui};
    f.Importer();
    QTRY_VERIFY(f.bouton_annuler()->isVisible());
    QTest::mouseClick(f.bouton_annuler(), Qt::LeftButton);
    QTRY_COMPARE(boites.vues.size(), 1);
    QCOMPARE(boites.vues[0].texte, QStringLiteral("Voulez-vous abandonner l'import en cours ?"));
    QCOMPARE(boites.vues[0].icone, Icone::Question);
    QCOMPARE(boites.vues[0].boutons, Boutons::Oui_Non);
    QVERIFY(f.sablier()->isVisible());
    // After Non, the import is still running when the 100 ms wait ends.
    QVERIFY(!f.Attend_Import(100));  // Non: it goes on
    QTest::mouseClick(f.bouton_annuler(), Qt::LeftButton);
    // Attend_Import returns true once the import has ended, here well within 10 s because Oui
    // stops the loop.
    QVERIFY(f.Attend_Import(10000));
    QCOMPARE(boites.vues.size(), 2);
    QVERIFY(abandon);
    QVERIFY(f.etat().Abandon_Demande);
  }

  // Without Boites, a real QMessageBox opens and runs its own event loop. repond sets up a 10 ms
  // repeating timer that waits until a modal box is active. It then records the box's text, icon
  // and Yes/No button labels, clicks the wanted button and deletes itself.
  void annuler_par_la_vraie_boite() {
    fArbrelio f;
    f.show();
    f.Remplace_Import(Import_En_Boucle);
    // The box runs its own loop: it is answered from a timer there.
    QString texte, oui, non;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    const auto repond = [&](QMessageBox::StandardButton bouton) {
      auto* minuteur = new QTimer(&f);
      connect(minuteur, &QTimer::timeout, &f, [&, minuteur, bouton] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (boite == nullptr) return;
        minuteur->stop();
        minuteur->deleteLater();
        texte = boite->text();
        icone = boite->icon();
        oui = boite->button(QMessageBox::Yes)->text();
        non = boite->button(QMessageBox::No)->text();
        boite->button(bouton)->click();
      });
      minuteur->start(10);
    };
    f.Importer();
    // The timer is started before the click, because the click does not return until the box is
    // answered.
    QTRY_VERIFY(f.bouton_annuler()->isVisible());
    repond(QMessageBox::No);
    QTest::mouseClick(f.bouton_annuler(), Qt::LeftButton);
    QTRY_VERIFY(!texte.isEmpty());
    QCOMPARE(texte, QStringLiteral("Voulez-vous abandonner l'import en cours ?"));
    QCOMPARE(icone, QMessageBox::Question);
    QCOMPARE(oui, QStringLiteral("Oui"));
    QCOMPARE(non, QStringLiteral("Non"));
    QVERIFY(!f.Attend_Import(100));
    repond(QMessageBox::Yes);
    QTest::mouseClick(f.bouton_annuler(), Qt::LeftButton);
    QVERIFY(f.Attend_Import(10000));
    QVERIFY(f.etat().Abandon_Demande);
  }

  // While an import runs, Importer, Préférences and Options are disabled. Closing the window asks
  // the abandon question. After Oui, the import's own closing boxes are answered without being
  // shown.
  void import_en_cours_protege() {
    fArbrelio f;
    Boites boites;
    boites.Branche(f);
    QVERIFY(f.Charge(Verrou("import.lock")));
    f.show();
    QAction* importer = f.findChild<QAction*>(QStringLiteral("mFichierImporter"));
    QAction* preferences = f.findChild<QAction*>(QStringLiteral("mOutilsPreferences"));
    QAction* options = f.findChild<QAction*>(QStringLiteral("mOutilsOptions"));
    int imports = 0;
    Reponse fin_ok = Reponse::Oui, fin_question = Reponse::Oui;
    std::string fin_saisie;
    f.Remplace_Import([&](Etat& etat, Plateforme& plateforme) {
      ++imports;
      Import_En_Boucle(etat, plateforme);
      // The end of the stopped import asks nothing more: its boxes are
      // answered unseen.
      fin_ok = plateforme.Message("L'import a été abandonné."sv, Icone::Information);
      fin_question =
          plateforme.Message("Voulez-vous visualiser le fichier \"Log\" : \nx"sv, Icone::Question, Boutons::Oui_Non);
      fin_saisie = plateforme.Saisie("Le père est-il :", "Recherche du père"sv, "0");
    });
    importer->trigger();
    QTRY_VERIFY(f.bouton_annuler()->isVisible());
    // A second import, the settings the import reads and the chart wait.
    QVERIFY(!importer->isEnabled());
    QVERIFY(!preferences->isEnabled());
    QVERIFY(!options->isEnabled());
    // Triggering a disabled QAction does nothing, so imports stays at 1.
    importer->trigger();
    boites.reponses = {Reponse::Non, Reponse::Oui};
    f.close();  // Non: the import goes on, the window stays
    QTRY_COMPARE(boites.vues.size(), 1);
    QVERIFY(!f.Attend_Import(100));
    QVERIFY(f.isVisible());
    f.close();  // Oui: cancel now, close once the import has stopped
    // Once the import has stopped, the pending close goes through and the window is hidden.
    QVERIFY(f.Attend_Import(10000));
    QCOMPARE(imports, 1);
    // Only the two close questions were shown. The import's three closing boxes got answers
    // without reaching Boites: Ok, Non, and the default "0" for the input.
    QCOMPARE(boites.vues.size(), 2);
    QCOMPARE(boites.vues[1].texte, QStringLiteral("Voulez-vous abandonner l'import en cours ?"));
    QCOMPARE(fin_ok, Reponse::Ok);
    QCOMPARE(fin_question, Reponse::Non);
    QCOMPARE(fin_saisie, std::string("0"));
    QVERIFY(!f.isVisible());
    QVERIFY(importer->isEnabled());
    QVERIFY(preferences->isEnabled());
    QVERIFY(options->isEnabled());
  }

  // No descriptor left for the window's wake-up: the import does not start,
  // the box says why, and the next one runs.
  void import_sans_descripteur() {
    // dup(0) returns the lowest free descriptor. Closing it and making that number the soft limit
    // means any new descriptor is refused. For example, if 0 to 9 are in use, dup gives 10, and a
    // limit of 10 allows only 0 to 9.
    fArbrelio f;
    Boites boites;
    boites.Branche(f);
    QVERIFY(f.Charge(Verrou("descripteurs.lock")));
    QAction* importer = f.findChild<QAction*>(QStringLiteral("mFichierImporter"));
    int imports = 0;
    f.Remplace_Import([&](Etat&, Plateforme&) { ++imports; });
    // The lowest free descriptor becomes the limit: the next one is refused.
    rlimit avant{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &avant), 0);
    const int libre = ::dup(0);
    QVERIFY(libre >= 0);
    ::close(libre);
    rlimit plein = avant;
    plein.rlim_cur = static_cast<rlim_t>(libre);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &plein), 0);
    importer->trigger();
    // The old limit is restored at once, so Qt and the second import can open descriptors again.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &avant), 0);
    // The import body never ran, no import counts as running, and Importer is enabled again, so
    // the next trigger works.
    QCOMPARE(imports, 0);
    QCOMPARE(boites.vues.size(), 1);
    QVERIFY2(boites.vues[0].texte.startsWith(QStringLiteral("L'import ne peut pas démarrer : ")),
             qPrintable(boites.vues[0].texte));
    QCOMPARE(boites.vues[0].icone, Icone::Erreur);
    QVERIFY(!f.import_en_cours());
    QVERIFY(importer->isEnabled());
    importer->trigger();
    QVERIFY(f.Attend_Import(10000));
    QCOMPARE(imports, 1);
  }

  // The window destroyed under a running import (the program ending): the
  // import stops as a cancel does, its boxes unseen, and is waited for.
  void fenetre_detruite_pendant_l_import() {
    // The window is held in a unique_ptr, so it can be destroyed while the import is still
    // running.
    auto f = std::make_unique<fArbrelio>();
    Boites boites;
    boites.Branche(*f);
    f->show();
    // abandon is an atomic because it is set inside the import and read here after destruction.
    std::atomic<bool> abandon{false};
    Reponse fin = Reponse::Oui;
    f->Remplace_Import([&](Etat& etat, Plateforme& plateforme) {
      Import_En_Boucle(etat, plateforme);
      abandon = etat.Abandon_Demande;
      fin = plateforme.Message("Voulez-vous visualiser ?"sv, Icone::Question, Boutons::Oui_Non);
    });
    f->Importer();
    QTRY_VERIFY(f->bouton_annuler()->isVisible());
    QElapsedTimer duree;
    duree.start();
    // Destroying the window must cancel the import and wait for it to end.
    f.reset();
    // Less than 5 s, while the loop alone would take about 10 s, so the import was cancelled
    // rather than left to finish.
    QVERIFY(duree.elapsed() < 5000);
    QVERIFY(abandon);
    // The closing question got Non without being shown: Boites recorded nothing.
    QCOMPARE(fin, Reponse::Non);
    QVERIFY(boites.vues.isEmpty());
  }

  // Agrandit_Individus and Agrandit_Unions give both tables some capacity. A successful close must
  // free them back to 0, hide the progress window and leave no override cursor set.
  void fermeture_libere_les_tables() {
    fArbrelio f;
    QVERIFY(f.Charge(Verrou("fermeture.lock")));
    f.show();
    f.etat().Agrandit_Individus();
    f.etat().Agrandit_Unions();
    f.sablier()->Affiche();
    QVERIFY(f.close());
    QCOMPARE(f.etat().Individus.capacite(), 0);
    QCOMPARE(f.etat().Unions.capacite(), 0);
    QVERIFY(!f.sablier()->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  // The date and time panels get fixed values, so the saved pictures do not change from one run to
  // the next.
  void image() {
    fArbrelio f;
    QVERIFY(f.Charge(Verrou("image.lock")));
    f.panneau(QStringLiteral("Date"))->setText(QStringLiteral("05/03/2025"));
    f.panneau(QStringLiteral("Heaure"))->setText(QStringLiteral("14:07:09"));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Capture(&f, "fArbrelio");

    // During an import: Annuler at the bottom right of the inner area.
    f.plateforme().Bouton_Annuler(true);
    // Annuler must lie inside the central widget and to the right and below its middle, so in the
    // bottom-right quarter.
    QVERIFY(f.bouton_annuler()->isVisible());
    const QRect zone = f.centralWidget()->rect();
    QVERIFY(zone.contains(f.bouton_annuler()->geometry()));
    QVERIFY(f.bouton_annuler()->geometry().center().x() > zone.width() / 2);
    QVERIFY(f.bouton_annuler()->geometry().center().y() > zone.height() / 2);
    Capture(&f, "fArbrelio_import");
  }
};

// XDG_CONFIG_HOME is set before QApplication exists, so Vide_Reglages and the window use the
// temporary store, never the user's.
int main(int argc, char** argv) {
  // A settings store of the test's own, never the user's.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication application(argc, argv);
  Tst_fArbrelio test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_farbrelio.moc"
