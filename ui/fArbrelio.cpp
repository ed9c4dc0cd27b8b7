#include "ui/fArbrelio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QEventLoop>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "classeurs/Classeurs.h"
#include "core/Horloge.h"
#include "core/Interruption.h"
#include "core/Texte.h"
#include "import/Import.h"
#include "reglages/Reglages.h"
#include "ui/Navigateur.h"
#include "ui/Outils_Fenetres.h"
#include "ui/PlateformeQt.h"
#include "ui/Twips.h"
#include "ui/fFiche.h"
#include "ui/fSablier.h"

namespace arbrelio {

namespace {

// The import's thread, and the threads it starts (they inherit it), give
// way to the window thread when both want a processor: on two cores the
// reader's threads otherwise delay a turn of the window by a few
// milliseconds. Linux keeps a nice value per thread; elsewhere, or when it
// is refused, the import runs as before.
void Cede_Aux_Fenetres() {
#ifdef __linux__
  constexpr int Gentillesse = 5;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), Gentillesse);
#endif
}

}  // namespace

fArbrelio::fArbrelio(QWidget* parent)
    : QMainWindow(parent),
      plateforme_(std::make_unique<PlateformeQt>(*this)),
      import_([](Etat& etat, Plateforme& plateforme) { Lance_Import(etat, plateforme); }) {
  setObjectName(QStringLiteral("fArbrelio"));
  setWindowTitle(QStringLiteral("Arbrelio"));
  resize(Twips(15195, 8940));
  Installe_Lecteur_Classeurs();

  zone_ = new QWidget(this);
  zone_->setObjectName(QStringLiteral("zone"));
  setCentralWidget(zone_);
  frVisu_ = new Navigateur(etat_, zone_);
  frVisu_->hide();
  connect(frVisu_, &Navigateur::Fiche_Demandee, this, [this](std::int32_t r) { Fiche_Familiale(r); });

  bAnnuler_ = new QPushButton(QStringLiteral("Annuler"), zone_);
  bAnnuler_->setObjectName(QStringLiteral("bAnnuler"));
  bAnnuler_->resize(Twips(975, 375));
  bAnnuler_->hide();
  connect(bAnnuler_, &QPushButton::clicked, this, &fArbrelio::Annuler_Clique);
  zone_->installEventFilter(this);

  sablier_ = new fSablier(this);

  Cree_Menus();
  Cree_Barre_Etat();
  connect(frVisu_, &Navigateur::Individu_Montre, this, [this](const QString& numero, const QString& nom) {
    panneaux_.value(QStringLiteral("Numero"))->setText(numero);
    panneaux_.value(QStringLiteral("Nom"))->setText(nom);
  });
  connect(&horloge_, &QTimer::timeout, this, &fArbrelio::Montre_Heure);
  horloge_.start(1000);
  Montre_Heure();
  // The bar of a running import, at most once a frame.
  progression_.setInterval(16);
  connect(&progression_, &QTimer::timeout, this, [this] {
    if (relais_) relais_->Montre_Progression();
  });
}

fArbrelio::~fArbrelio() {
  if (!fil_.joinable()) return;
  // Gone under a running import (the program ends): the import stops as a
  // cancel does, every box answered unseen, and is waited for.
  relais_->Arrete();
  while (!fil_fini_.load()) {
    relais_->Sert();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  fil_.join();
  relais_->Sert();
}

void fArbrelio::Cree_Menus() {
  auto action = [this](QMenu* menu, const char* nom, const QString& texte) {
    QAction* a = menu->addAction(texte);
    a->setObjectName(QLatin1String(nom));
    return a;
  };
  auto tiret = [](QMenu* menu, const char* nom) { menu->addSeparator()->setObjectName(QLatin1String(nom)); };

  QMenu* mFichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
  mFichier->setObjectName(QStringLiteral("mFichier"));
  mFichierImporter_ = action(mFichier, "mFichierImporter", QStringLiteral("&Importer..."));
  tiret(mFichier, "mFichierTiret0");
  QAction* quitter = action(mFichier, "mFichierQuitter", QStringLiteral("&Quitter"));
  connect(mFichierImporter_, &QAction::triggered, this, &fArbrelio::Importer);
  connect(quitter, &QAction::triggered, this, &QWidget::close);

  QMenu* mOutils = menuBar()->addMenu(QStringLiteral("&Outils"));
  mOutils->setObjectName(QStringLiteral("mOutils"));
  mOutilsPreferences_ = action(mOutils, "mOutilsPreferences", QStringLiteral("Préférences..."));
  connect(mOutilsPreferences_, &QAction::triggered, this, [this] {
    if (!import_en_cours_) Montre_Preferences(this, etat_);
  });
  mOutilsOptions_ = action(mOutils, "mOutilsOptions", QStringLiteral("Options..."));
  connect(mOutilsOptions_, &QAction::triggered, this, [this] {
    if (!import_en_cours_) Montre_Options(this, etat_, *plateforme_);
  });
  tiret(mOutils, "mOutilsTiret0");
  mOutilsFiche_ = action(mOutils, "mOutilsFiche", QStringLiteral("&Fiche familiale..."));
  mOutilsFiche_->setEnabled(false);  // until an import has filled the tables
  connect(mOutilsFiche_, &QAction::triggered, this, [this] { Fiche_Familiale(); });

  QMenu* mAide = menuBar()->addMenu(QStringLiteral("&?"));
  mAide->setObjectName(QStringLiteral("mAide"));
  connect(action(mAide, "mAideInfo", QStringLiteral("&Aide sur Arbrelio...")), &QAction::triggered, this,
          [this] { Montre_Aide(this); });
  tiret(mAide, "mAideTiret0");
  connect(action(mAide, "mAideArbrelio", QStringLiteral("A &propos de Arbrelio...")), &QAction::triggered, this,
          [this] { Montre_Info(this); });
}

void fArbrelio::Cree_Barre_Etat() {
  QStatusBar* barre = statusBar();
  barre->setObjectName(QStringLiteral("barreEtat"));
  struct Panneau_Def {
    const char* cle;
    QString bulle;
    int largeur;  // twips; 0 takes the room left
  };
  const Panneau_Def definitions[] = {
      {"Numero", QStringLiteral("Numéro de l'individu"), 1200},
      {"Nom", QStringLiteral("Nom de l'individu"), 0},
      {"nbIndividu", QStringLiteral("Nombre d'individus"), 2200},
      {"nbUnion", QStringLiteral("Nombre d'unions"), 2000},
      {"Date", QStringLiteral("Date"), 1400},
      {"Heaure", QStringLiteral("Heure"), 1100},
  };
  for (const auto& d : definitions) {
    auto* panneau = new QLabel(barre);
    panneau->setObjectName(QLatin1String(d.cle));
    panneau->setToolTip(d.bulle);
    // A screen reader reads the value as the panel's name (it follows the
    // text) and the tip as its description.
    panneau->setAccessibleDescription(d.bulle);
    panneau->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panneau->setContentsMargins(2, 0, 2, 0);
    if (d.largeur > 0) panneau->setMinimumWidth(Twips_X(d.largeur));
    barre->addPermanentWidget(panneau, d.largeur > 0 ? 0 : 1);
    panneaux_.insert(QLatin1String(d.cle), panneau);
  }
}

void fArbrelio::Montre_Heure() {
  const Horodatage maintenant = Horodatage::Maintenant();
  panneaux_.value(QStringLiteral("Date"))->setText(QString::fromStdString(maintenant.Date_Courte()));
  panneaux_.value(QStringLiteral("Heaure"))->setText(QString::fromStdString(maintenant.Heure()));
}

QString fArbrelio::Chemin_Verrou() {
  QString dossier = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dossier.isEmpty()) dossier = QDir::tempPath();
  return dossier + QStringLiteral("/arbrelio.lock");
}

std::unique_ptr<QLockFile> fArbrelio::Verrou_Instance(const QString& chemin) {
  auto verrou = std::make_unique<QLockFile>(chemin);
  // The lock is held for the whole run: no age makes it stale, only the
  // death of the copy that took it.
  verrou->setStaleLockTime(0);
  if (!verrou->tryLock(0)) return nullptr;
  return verrou;
}

QString fArbrelio::Nom_Executable() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

bool fArbrelio::Charge(const QString& chemin_verrou) {
  verrou_ = Verrou_Instance(chemin_verrou);
  if (!verrou_) {
    plateforme_->Message("L'application Arbrelio est déjà en cours d'exécution sur votre poste."sv,
                         Icone::Avertissement, Boutons::Ok, {});
    return false;
  }
  Lit_Reglages(etat_);
  etat_.Initialise_Catalogue();
  bAnnuler_->hide();
  for (const char* cle : {"nbIndividu", "nbUnion", "Numero", "Nom"}) panneaux_.value(QLatin1String(cle))->clear();
  frVisu_->hide();
  Centre_Ecran(this);
  return true;
}

bool fArbrelio::eventFilter(QObject* objet, QEvent* evenement) {
  // The browser lays out its controls and the Annuler button for the inner
  // area left between the menus and the status bar.
  if (objet == zone_ && evenement->type() == QEvent::Resize)
    frVisu_->Dispose(zone_->width(), zone_->height(), bAnnuler_);
  return QMainWindow::eventFilter(objet, evenement);
}

void fArbrelio::Importer() {
  if (import_en_cours_) return;
  import_en_cours_ = true;
  plateforme_->Nouvel_Import();
  mFichierImporter_->setEnabled(false);
  // The chart stays until the import releases the tables it reads (it hides
  // the browser first, which closes the chart).
  mOutilsFiche_->setEnabled(false);
  // The settings the import reads change only once it has ended.
  mOutilsPreferences_->setEnabled(false);
  mOutilsOptions_->setEnabled(false);
  // A session ending under the import (SIGTERM, SIGHUP) stops it cleanly,
  // then the program.
  signaux_ = std::make_unique<Interruptions_Surveillees>();
  fil_fini_.store(false);
  progression_.start();
  try {
    relais_ = std::make_unique<Relais_Import>(*plateforme_, etat_,
                                              [this](Relais_Import::Demande d) { return Question_Import(d); });
    fil_ = std::thread([this] {
      Fil_Auxiliaire("import");
      Cede_Aux_Fenetres();
      // Lance_Import reports its own failures and throws nothing.
      try {
        import_(etat_, *relais_);
      } catch (...) {
      }
      // By name: a functor would be a Qt-counted object, freed by whichever
      // thread lets it go last, an order ThreadSanitizer cannot see.
      QMetaObject::invokeMethod(this, "Termine_Import", Qt::QueuedConnection);
      fil_fini_.store(true);
    });
  } catch (const std::system_error& e) {
    fil_fini_.store(true);
    plateforme_->Message("L'import ne peut pas démarrer : " + Utf8_Valide(e.what()), Icone::Erreur, Boutons::Ok, {});
    Termine_Import();
  }
}

void fArbrelio::Termine_Import() {
  if (!import_en_cours_) return;
  // Posted as the thread's last step: it ends at once.
  if (fil_.joinable()) fil_.join();
  progression_.stop();
  if (relais_) {
    relais_->Sert();  // what it carried last
    // A close met after the import's last record: nothing left to ask.
    if (relais_->Demande_En_Suspens() == Relais_Import::Demande::Fermer) fermeture_demandee_ = true;
    relais_.reset();
  }
  if (Signal_Recu() != 0) fermeture_demandee_ = true;
  signaux_.reset();
  import_en_cours_ = false;
  mFichierImporter_->setEnabled(true);
  mOutilsPreferences_->setEnabled(true);
  mOutilsOptions_->setEnabled(true);
  // The browser shows what the import left in the tables, even after an
  // abandon while linking; the chart may show it too.
  mOutilsFiche_->setEnabled(!frVisu_->isHidden() && etat_.NbIndividus > 0);
  emit Import_Fini();
  if (fermeture_demandee_) {
    fermeture_demandee_ = false;
    close();
  }
}

bool fArbrelio::Attend_Import(int delai_ms) {
  if (!import_en_cours_) return true;
  QEventLoop boucle;
  connect(this, &fArbrelio::Import_Fini, &boucle, &QEventLoop::quit);
  QTimer::singleShot(delai_ms, &boucle, &QEventLoop::quit);
  boucle.exec();
  return !import_en_cours_;
}

void fArbrelio::Ferme_Fiche() {
  mOutilsFiche_->setEnabled(false);
  if (fiche_ == nullptr) return;
  fiche_->close();
  delete fiche_;
  fiche_ = nullptr;
}

void fArbrelio::Fiche_Familiale(std::int32_t r) {
  if (!mOutilsFiche_->isEnabled() || import_en_cours_) return;
  if (r == 0) r = frVisu_->Individu_Choisi();
  for (std::int32_t i = 1; r == 0 && i <= etat_.NbIndividus; ++i)
    if (arbrelio::Fiche_Familiale(etat_, i).centre != 0) r = i;
  const bool premiere = fiche_ == nullptr;
  if (premiere) {
    fiche_ = new fFiche(
        etat_, frVisu_->index(), *plateforme_, [this](std::int32_t ligne) { frVisu_->Montre_Individu(ligne); }, this);
    Place_Fiche();
  }
  fiche_->Montre(r);
  fiche_->show();
  fiche_->raise();
  fiche_->activateWindow();
}

void fArbrelio::Place_Fiche() {
  // Beside the main window, so that the browser that follows the chart
  // stays in sight, where the screen has room; never beyond the screen.
  const QRect ecran = Ecran_Disponible(this);
  const QMargins bords = Bords_Fenetre(this);
  const QRect principale = frameGeometry();
  const QSize voulu = fiche_->size().grownBy(bords);
  const Cadre c = arbrelio::Place_A_Cote({ecran.x(), ecran.y(), ecran.width(), ecran.height()},
                                         {principale.x(), principale.y(), principale.width(), principale.height()},
                                         voulu.width(), voulu.height(), Twips_X(9000));
  fiche_->resize(QSize(c.largeur, c.hauteur).shrunkBy(bords));
  fiche_->move(c.x, c.y);
}

bool fArbrelio::Demande_Abandon() {
  if (plateforme_->Message(Depuis_Qt(Question_Abandon()), Icone::Question, Boutons::Oui_Non, {}) == Reponse::Oui)
    return true;
  if (sablier_->isVisible()) {
    sablier_->raise();
    sablier_->activateWindow();
  }
  return false;
}

bool fArbrelio::Question_Import(Relais_Import::Demande demande) {
  if (!Demande_Abandon()) return false;
  if (demande == Relais_Import::Demande::Fermer) {
    // The import stops as a cancel does, nothing more is asked, and the
    // window closes once it has stopped.
    fermeture_demandee_ = true;
    plateforme_->Silence();
  }
  return true;
}

void fArbrelio::Annuler_Clique() {
  // Asked at the import's next record, which waits there for the answer.
  if (relais_) relais_->Demande_Abandon(Relais_Import::Demande::Annuler);
}

void fArbrelio::closeEvent(QCloseEvent* evenement) {
  if (import_en_cours_) {
    // Closing now would release the tables under the running phase: the
    // user is asked to cancel, and the window closes once the import stops.
    evenement->ignore();
    if (relais_) relais_->Demande_Abandon(Relais_Import::Demande::Fermer);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Ferme_Fiche();
  sablier_->Ferme();
  etat_.Vide_Individus();
  etat_.Vide_Unions();
  plateforme_->Pointeur_Normal();
  horloge_.stop();
  evenement->accept();
}

}  // namespace arbrelio
