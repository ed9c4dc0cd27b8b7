// Measures an import of N generated individuals through the real windows
// (fArbrelio, the chooser, the mapping dialog, the progress window, the
// browser), on the offscreen platform unless another one is asked for:
//   - how long each phase takes and how long the window goes without
//     running its events (a timer ticking every 10 ms records the gaps),
//     the import running on its own thread;
//   - how soon Annuler, answered Oui, stops the import in each phase;
//   - how long the browser takes to answer a click on a letter, a surname
//     and an individual once the import has ended.
// Usage: arbrelio-bench-fenetres N [FOLDER]
// With ARBRELIO_BANC_PILES set, each gap longer than 45 ms (or the value
// given) is printed with where the main thread was (see Piles_Des_Ecarts).

#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/Banc_Fenetres.h"
#include "bench/Generateur.h"
#include "core/Etat.h"
#include "import/Import.h"
#include "ui/Navigateur.h"
#include "ui/PlateformeQt.h"
#include "ui/fArbrelio.h"
#include "ui/fChamps.h"
#include "ui/fDialog.h"
#include "ui/fSablier.h"

using namespace arbrelio;
using banc::Chronometre;
using banc::Horloge;
using banc::Mesures;
using banc::Ms;
using banc::Piles_Des_Ecarts;

namespace {

enum Phase { Avant, Lecture, Liens, Ecriture, Fin, Nb_Phases };
const char* const Noms_Phases[Nb_Phases] = {"choix", "lecture", "liens", "ecriture", "fin"};

// Answers the windows of an import as a user would, and measures.
class Pilote : public QObject {
 public:
  Pilote(fArbrelio& f, QString nom_source) : f_(f), nom_source_(std::move(nom_source)) {
    f_.plateforme().Remplace_Messages([this](std::string_view texte, Icone, Boutons boutons) {
      if (boutons == Boutons::Ok) return Reponse::Ok;
      if (texte.starts_with("Voulez-vous abandonner")) {
        oui_ = Horloge::now();
        return Reponse::Oui;
      }
      // "Voulez-vous visualiser le fichier Log": the files are closed, the
      // browser is still to fill.
      visualiser_ = Horloge::now();
      dernier_avant_visualiser_ = dernier_;
      return Reponse::Non;
    });
    f_.Remplace_Import([this](Etat& etat, Plateforme& plateforme) {
      debut_ = Horloge::now();
      fin_import_ = Lance_Import(etat, plateforme);
      fin_ = Horloge::now();
    });
    QApplication::instance()->installEventFilter(this);
    tic_.setTimerType(Qt::PreciseTimer);
    tic_.setInterval(10);
    connect(&tic_, &QTimer::timeout, this, [this] { Tic(); });
  }

  // One import from Fichier - Importer..., cancelled at 1/3 of `annuler_en`
  // when given.
  void Importe(std::optional<Phase> annuler_en) {
    annuler_en_ = annuler_en;
    annule_ = false;
    phase_ = Avant;
    ecarts_.fill(0);
    debuts_.fill({});
    questions_ = 0;
    tours_ = 0;
    dernier_ = Horloge::now();
    piles_.Fin_Tour(dernier_);
    tic_.start();
    f_.Importer();
    f_.Attend_Import(600000);
    // The ticks after the import's return close the gap of its last step.
    const auto attente = Horloge::now() + std::chrono::milliseconds(50);
    while (Horloge::now() < attente) QApplication::processEvents();
    tic_.stop();
    piles_.Debut_Tour(Horloge::now(), Noms_Phases[phase_]);
  }

  // Where the long gaps of the last import were, when asked for.
  void Imprime_Piles() { piles_.Imprime(); }

  // An ambiguous parent: the input box is answered "0" (unknown) as soon
  // as it shows, from its own event loop.
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (evenement->type() == QEvent::Show && objet->objectName() == QStringLiteral("fSaisie")) {
      ++questions_;
      auto* boite = qobject_cast<QDialog*>(objet);
      QMetaObject::invokeMethod(
          boite,
          [boite] {
            boite->findChild<QLineEdit*>(QStringLiteral("tSaisie"))->setText(QStringLiteral("0"));
            boite->accept();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

  Fin_Import fin_import() const { return fin_import_; }
  bool annule() const { return annule_; }
  double duree_ms() const { return Ms(fin_ - debut_); }
  double annulation_ms() const { return Ms(fin_ - oui_); }
  // The import has stopped once its files are closed and the trace is
  // offered; the browser is filled after, as at the end of any import.
  // An abandon while reading returns before that.
  double arret_ms() const { return Ms((visualiser_ > oui_ ? visualiser_ : fin_) - oui_); }
  double remplissage_apres_arret_ms() const { return visualiser_ > oui_ ? remplissage_ms() : 0; }
  double ecart(Phase p) const { return ecarts_[p]; }
  double ecart_max() const { return *std::max_element(ecarts_.begin(), ecarts_.end()); }
  long questions() const { return questions_; }
  // The end of the import, without events: closing the files after the
  // last turn, then filling the browser.
  double fermeture_ms() const { return Ms(visualiser_ - dernier_avant_visualiser_); }
  double remplissage_ms() const { return Ms(fin_ - visualiser_); }
  long tours() const { return tours_; }
  // How long a phase ran, from the first tick that saw it to the next phase's.
  std::optional<double> duree_phase_ms(Phase p) const {
    if (debuts_[p] == Horloge::time_point{}) return std::nullopt;
    Horloge::time_point fin = fin_;
    for (int q = p + 1; q < Nb_Phases; ++q)
      if (debuts_[q] != Horloge::time_point{}) {
        fin = debuts_[q];
        break;
      }
    return Ms(fin - debuts_[p]);
  }

 private:
  void Observe_Phase() {
    fSablier* s = f_.sablier();
    if (s->isVisible()) {
      const QString action = s->findChild<QLabel*>(QStringLiteral("lAction"))->text();
      if (action.startsWith(QStringLiteral("Importation"))) phase_ = Lecture;
      else if (action.startsWith(QStringLiteral("Recherche"))) phase_ = Liens;
      else if (action.startsWith(QStringLiteral("Ecriture"))) phase_ = Ecriture;
    } else if (phase_ != Avant) {
      phase_ = Fin;
    }
    if (debuts_[phase_] == Horloge::time_point{}) debuts_[phase_] = Horloge::now();
  }

  void Tic() {
    const auto maintenant = Horloge::now();
    ++tours_;
    Observe_Phase();
    piles_.Debut_Tour(maintenant, Noms_Phases[phase_]);
    ecarts_[phase_] = std::max(ecarts_[phase_], Ms(maintenant - dernier_));
    dernier_ = maintenant;

    QWidget* modale = QApplication::activeModalWidget();
    if (auto* choix = qobject_cast<fDialog*>(modale)) {
      choix->findChild<QLineEdit*>(QStringLiteral("tFichier"))->setText(nom_source_);
      choix->Ouvrir();
    } else if (auto* champs = qobject_cast<fChamps*>(modale)) {
      champs->findChild<QPushButton*>(QStringLiteral("bSynchroniser"))->click();
      champs->findChild<QPushButton*>(QStringLiteral("bAppliquer"))->click();
    }

    if (annuler_en_ && *annuler_en_ == phase_ && !annule_ && Au_Tiers()) {
      annule_ = true;
      QTest::mouseClick(f_.bouton_annuler(), Qt::LeftButton);
    }
    // The work of this tick is not the import's.
    dernier_ = Horloge::now();
    piles_.Fin_Tour(dernier_);
  }

  // Read from the bar: the tables belong to the import's thread.
  bool Au_Tiers() const {
    const fSablier* s = f_.sablier();
    if (phase_ == Lecture) return s->valeur() >= nb_attendu / 3;
    return s->maximum() > 0 && s->valeur() >= s->maximum() / 3;
  }

 public:
  std::int32_t nb_attendu = 0;

 private:
  fArbrelio& f_;
  QString nom_source_;
  QTimer tic_;
  Piles_Des_Ecarts piles_;
  std::optional<Phase> annuler_en_;
  bool annule_ = false;
  Phase phase_ = Avant;
  std::array<double, Nb_Phases> ecarts_{};
  std::array<Horloge::time_point, Nb_Phases> debuts_{};
  Horloge::time_point dernier_, debut_, fin_, oui_, visualiser_, dernier_avant_visualiser_;
  Fin_Import fin_import_ = Fin_Import::Erreur;
  long questions_ = 0;
  long tours_ = 0;
};

int Nombre(const QListView* liste) { return liste->model()->rowCount(); }

// Scrolls row `ligne` into view (not timed) and gives the point to click.
QPoint Rend_Visible(QListView* liste, int ligne) {
  const QModelIndex index = liste->model()->index(ligne, 0);
  liste->scrollTo(index);
  QApplication::processEvents();
  return liste->visualRect(index).center();
}

// A click on a row other than the current one (a click on the current row
// changes nothing).
void Clique_Ligne(QListView* liste, int ligne, Mesures& mesures) {
  if (ligne == liste->currentIndex().row()) return;
  const QPoint point = Rend_Visible(liste, ligne);
  mesures.Ajoute(Chronometre([&] { QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, point); }));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage : arbrelio-bench-fenetres N [DOSSIER]\n");
    return 2;
  }
  const long n = std::atol(argv[1]);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const banc::Bac_A_Sable bac;
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Arbrelio"));
  QApplication::setApplicationName(QStringLiteral("Arbrelio"));

  const std::filesystem::path dossier = banc::Dossier_Banc(argc, argv, "bench_fenetres_" + std::to_string(n));
  const std::string nom = "bench_" + std::to_string(n) + ".txt";
  auto t = Horloge::now();
  banc::Genere(dossier / nom, n);
  const double generation = Ms(Horloge::now() - t);
  {
    QSettings s(QStringLiteral("Arbrelio"), QStringLiteral("Arbrelio"));
    s.setValue(QStringLiteral("Dossier/Source"), QString::fromStdString(dossier.string()));
    s.setValue(QStringLiteral("Dossier/Gedcom"), QString::fromStdString(dossier.string()));
  }

  fArbrelio f;
  if (!f.Charge(bac.verrou())) return 1;
  f.show();
  QApplication::processEvents();
  Pilote pilote(f, QString::fromStdString(nom));
  pilote.nb_attendu = static_cast<std::int32_t>(n);

  std::printf("source              %ld individus, %.1f Mo (generee en %.1f s)\n", n,
              static_cast<double>(std::filesystem::file_size(dossier / nom)) / 1e6, generation / 1000);
  std::printf("plateforme          %s\n", qPrintable(QApplication::platformName()));

  // The whole import.
  pilote.Importe(std::nullopt);
  if (pilote.fin_import() != Fin_Import::Terminee) {
    std::fprintf(stderr, "l'import ne s'est pas terminé (%d)\n", static_cast<int>(pilote.fin_import()));
    return 1;
  }
  std::printf("import complet      %.2f s ; %d individus, %d unions ; %ld questions ; %ld tours d'evenements\n",
              pilote.duree_ms() / 1000, f.etat().NbIndividus, f.etat().NbUnions, pilote.questions(), pilote.tours());
  for (int p = Lecture; p < Nb_Phases; ++p) {
    // The end (trace offered, browser filled) runs no event: its length is
    // its gap.
    if (p == Fin)
      std::printf(
          "  %-10s        %8s    plus grand ecart entre deux tours : %5.1f ms (fichiers fermes en %.0f ms, "
          "navigateur rempli en %.0f ms)\n",
          Noms_Phases[p], "", pilote.ecart(Fin), pilote.fermeture_ms(), pilote.remplissage_ms());
    else
      std::printf("  %-10s        %8.0f ms, plus grand ecart entre deux tours : %5.1f ms\n", Noms_Phases[p],
                  pilote.duree_phase_ms(static_cast<Phase>(p)).value_or(0), pilote.ecart(static_cast<Phase>(p)));
  }
  std::printf("plus grand ecart    %.1f ms\n", pilote.ecart_max());
  pilote.Imprime_Piles();

  // The browser, as the import left it.
  Navigateur* nav = f.navigateur();
  auto* noms = nav->findChild<QListView*>(QStringLiteral("lbNoms"));
  auto* prenoms = nav->findChild<QListWidget*>(QStringLiteral("lbPrenoms"));
  Mesures lettres_1, lettres_2, clics_noms, clics_individus;
  int lettre_max = -1, nb_noms_max = -1;
  for (int passe = 0; passe < 2; ++passe)
    for (int b = 0; b < Nb_Boutons_Lettres; ++b) {
      QPushButton* bouton = nav->bLettre(b);
      if (!bouton->isEnabled()) continue;
      (passe == 0 ? lettres_1 : lettres_2).Ajoute(Chronometre([&] { QTest::mouseClick(bouton, Qt::LeftButton); }));
      if (Nombre(noms) > nb_noms_max) {
        nb_noms_max = Nombre(noms);
        lettre_max = b;
      }
    }
  // The letter with the most surnames: surnames spread over its list, then
  // every individual of the last one.
  QTest::mouseClick(nav->bLettre(lettre_max), Qt::LeftButton);
  int nb_individus_max = 0;
  for (int i = 0; i < 40 && Nombre(noms) > 0; ++i) {
    const int ligne = static_cast<int>(static_cast<long>(i) * (Nombre(noms) - 1) / 39);
    Clique_Ligne(noms, ligne, clics_noms);
    nb_individus_max = std::max(nb_individus_max, prenoms->count());
  }
  for (int i = 0; i < prenoms->count() && i < 40; ++i) Clique_Ligne(prenoms, prenoms->count() - 1 - i, clics_individus);
  std::printf("navigateur          lettre : %.1f ms au 1er clic, %.1f ms ensuite (max sur %zu lettres)\n",
              lettres_1.max(), lettres_2.max(), lettres_1.ms.size());
  std::printf(
      "                    nom : max %.1f ms, mediane %.1f ms (%zu noms de la lettre %s, %d noms, "
      "jusqu'a %d individus)\n",
      clics_noms.max(), clics_noms.mediane(), clics_noms.ms.size(), qPrintable(nav->bLettre(lettre_max)->text()),
      nb_noms_max, nb_individus_max);
  std::printf("                    individu : max %.1f ms, mediane %.1f ms (%zu clics)\n", clics_individus.max(),
              clics_individus.mediane(), clics_individus.ms.size());

  // Annuler, answered Oui, a third of the way into each phase.
  for (Phase p : {Lecture, Liens, Ecriture}) {
    pilote.Importe(p);
    if (!pilote.annule()) {
      std::printf("annuler en %-9s phase trop courte pour y cliquer\n", Noms_Phases[p]);
      continue;
    }
    std::printf(
        "annuler en %-9s arret (fichiers fermes) %.0f ms apres Oui, retour de l'import %.0f ms (navigateur rempli en "
        "%.0f ms) (%s), plus grand ecart %.1f ms\n",
        Noms_Phases[p], pilote.arret_ms(), pilote.annulation_ms(), pilote.remplissage_apres_arret_ms(),
        pilote.fin_import() == Fin_Import::Abandon ? "abandon" : "PAS ABANDONNE", pilote.ecart_max());
    std::printf("                     plus grand ecart par phase :");
    for (int q = Avant; q < Nb_Phases; ++q)
      std::printf(" %s %.1f ms", Noms_Phases[q], pilote.ecart(static_cast<Phase>(q)));
    std::printf("\n");
    pilote.Imprime_Piles();
  }

  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  std::printf("memoire de pointe   %.1f Mo\n", static_cast<double>(r.ru_maxrss) * 1024.0 / 1e6);
  f.close();
  std::filesystem::remove_all(dossier);
  return 0;
}
