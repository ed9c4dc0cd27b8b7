// Measures the family chart window after an import of N generated
// individuals (read and linked without windows, then shown in the real main
// window's browser), on the offscreen platform unless another one is asked:
//   - opening it from Outils - Fiche familiale... (first time, and again),
//     and on the individuals with the most unions and the most children;
//   - a click on a relative (the chart re-centres, the browser follows);
//   - each keystroke of the search field.
// Usage: arbrelio-bench-fiche N [FOLDER]

#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Banc_Fenetres.h"
#include "bench/Generateur.h"
#include "core/Etat.h"
#include "core/Lecture.h"
#include "core/Plateforme_Muette.h"
#include "linking/Parents.h"
#include "ui/Navigateur.h"
#include "ui/fArbrelio.h"
#include "ui/fFiche.h"

using namespace arbrelio;
using banc::Chronometre;
using banc::Horloge;
using banc::Mesures;
using banc::Ms;

namespace {}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage : arbrelio-bench-fiche N [DOSSIER]\n");
    return 2;
  }
  const long n = std::atol(argv[1]);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const banc::Bac_A_Sable bac;
  QApplication application(argc, argv);

  const std::filesystem::path dossier = banc::Dossier_Banc(argc, argv, "bench_fiche_" + std::to_string(n));
  const auto source = dossier / "bench.txt";
  banc::Genere(source, n);
  // The largest chart there can be: a man with twenty unions of twenty
  // children each, numbered past every generated number.
  {
    std::ofstream ajout(source, std::ios::binary | std::ios::app);
    const auto ligne = [&ajout](const std::string& no, const std::string& nom, const std::string& prenom,
                                const char* sexe, const std::string& pere, const std::string& mere) {
      std::string champs[std::size(banc::Colonnes)];
      champs[0] = no, champs[1] = nom, champs[2] = prenom, champs[4] = sexe, champs[14] = pere, champs[18] = mere;
      for (std::size_t i = 0; i < std::size(champs); ++i) ajout << (i ? "\t" : "") << champs[i];
      ajout << "\r\n";
    };
    const std::string pere = std::to_string(3 * n + 1);
    ligne(pere, "PATRIARCHE", "Jean", "M", "", "");
    for (int k = 1; k <= 20; ++k)
      ligne(std::to_string(3 * n + 1 + k), "EPOUSE" + std::to_string(k), "Marie", "F", "", "");
    for (int k = 1; k <= 20; ++k)
      for (int j = 1; j <= 20; ++j)
        ligne("0", "PATRIARCHE", "Enfant " + std::to_string(k) + "-" + std::to_string(j), j % 2 ? "M" : "F", pere,
              std::to_string(3 * n + 1 + k));
  }

  fArbrelio f;
  if (!f.Charge(bac.verrou())) return 1;
  f.show();
  QApplication::processEvents();
  double import_ms = 0;
  f.Remplace_Import([&](Etat& etat, Plateforme& plateforme) {
    const auto t = Horloge::now();
    etat.Chemin_Source = source;
    etat.Separateur = '\t';
    for (std::size_t i = 0; i < std::size(banc::Colonnes); ++i)
      etat.Correspondance[static_cast<std::size_t>(banc::Colonnes[i])] = static_cast<std::int32_t>(i + 1);
    etat.Nb_Champs_Ligne = static_cast<std::int32_t>(std::size(banc::Colonnes));
    etat.Trace.Ouvre(dossier / "bench_Trace_AR.txt");
    Plateforme_Muette muette;  // ambiguous parents answered "0"
    Lecture_Source(etat, muette);
    Recherche_Parents(etat, muette);
    etat.Trace.Ferme();
    plateforme.Navigateur_Visible(true);
    plateforme.Remplit_Navigateur(etat, etat.Individus.texte(1, champ::Nom).substr(0, 1));
    import_ms = Ms(Horloge::now() - t);
  });
  f.Importer();
  f.Attend_Import(600000);
  const Etat& etat = f.etat();
  std::printf("import sans fenetre %.2f s ; %d individus, %d unions ; plateforme %s\n", import_ms / 1000,
              etat.NbIndividus, etat.NbUnions, qPrintable(QApplication::platformName()));

  // The generated individual with the most children, and the added man
  // with the most unions.
  std::int32_t plus_unions = 1, plus_enfants = 1;
  for (std::int32_t r = 1; r <= etat.NbIndividus; ++r) {
    if (etat.Individus.Nb_Unions_Individu(r) > etat.Individus.Nb_Unions_Individu(plus_unions)) plus_unions = r;
    if (etat.Individus.Nb_Enfants(r) > etat.Individus.Nb_Enfants(plus_enfants) && (r <= n || r > n + 421))
      plus_enfants = r;
  }

  auto* menu = f.findChild<QAction*>(QStringLiteral("mOutilsFiche"));
  const double premiere = Chronometre([&] { menu->trigger(); });
  fFiche* fiche = f.fiche();
  if (fiche == nullptr || fiche->centre() == 0) {
    std::fprintf(stderr, "la fiche ne s'est pas ouverte\n");
    return 1;
  }
  // Closed, another individual chosen in the browser (not timed), opened again.
  Mesures ouvertures;
  for (int i = 1; i <= 20; ++i) {
    fiche->close();
    f.navigateur()->Montre_Individu(static_cast<std::int32_t>(static_cast<long long>(etat.NbIndividus) * i / 21));
    QApplication::processEvents();
    ouvertures.Ajoute(Chronometre([&] { menu->trigger(); }));
  }
  const double unions_ms = Chronometre([&] { f.Fiche_Familiale(plus_unions); });
  const std::size_t cases_unions = fiche->fiche().cases.size();
  const double enfants_ms = Chronometre([&] { f.Fiche_Familiale(plus_enfants); });
  const std::size_t cases_enfants = fiche->fiche().cases.size();
  std::printf("ouverture           %.1f ms la premiere fois, puis max %.1f ms, mediane %.1f ms (%zu fois)\n", premiere,
              ouvertures.max(), ouvertures.mediane(), ouvertures.ms.size());
  std::printf(
      "                    %.1f ms sur le plus d'unions (%d unions, %zu cases), %.1f ms sur le plus "
      "d'enfants (%d enfants, %zu cases)\n",
      unions_ms, etat.Individus.Nb_Unions_Individu(plus_unions), cases_unions, enfants_ms,
      etat.Individus.Nb_Enfants(plus_enfants), cases_enfants);

  // Clicks on relatives: the first known one after the individual's box
  // (a spouse or a child), else a parent.
  Mesures clics;
  f.Fiche_Familiale(plus_enfants);
  for (int i = 0; i < 40; ++i) {
    const auto& cases = fiche->fiche().cases;
    std::size_t cible = cases.size();
    for (std::size_t k = Case_Individu + 1 + static_cast<std::size_t>(i % 3); k < cases.size() && cible == cases.size();
         ++k)
      if (cases[k].ligne != 0) cible = k;
    for (std::size_t k = 0; k < Case_Individu && cible == cases.size(); ++k)
      if (cases[k].ligne != 0) cible = k;
    if (cible == cases.size()) break;
    QWidget* b = fiche->Case(cible);
    clics.Ajoute(Chronometre([&] { QTest::mouseClick(b, Qt::LeftButton); }));
  }
  std::printf("clic sur un parent  max %.1f ms, mediane %.1f ms (%zu clics, le navigateur suit)\n", clics.max(),
              clics.mediane(), clics.ms.size());
  // From a child of the man with twenty unions, a click on him.
  f.Fiche_Familiale(plus_unions);
  f.Fiche_Familiale(fiche->fiche().cases.back().ligne);
  const double vers_la_plus_grande = Chronometre([&] { QTest::mouseClick(fiche->Case(4), Qt::LeftButton); });
  std::printf("                    %.1f ms vers la plus grande fiche (%zu cases)\n", vers_la_plus_grande,
              fiche->fiche().cases.size());

  // The search: each keystroke of a few texts, typed without capitals or
  // accents; the first letter lists the most people.
  auto* recherche = fiche->findChild<QLineEdit*>(QStringLiteral("tRecherche"));
  auto* resultats = fiche->findChild<QListWidget*>(QStringLiteral("lbResultats"));
  Mesures frappes;
  double premiere_frappe = 0;
  int plus_long = 0;
  for (const char* texte : {"martin-bernard de roux marie", "etienne", "d", "lefevre-garcia de faure 3 j"}) {
    recherche->clear();
    QApplication::processEvents();
    for (const char* c = texte; *c != '\0'; ++c) {
      const double ms = Chronometre([&] { QTest::keyClick(recherche, *c); });
      if (c == texte && premiere_frappe == 0) premiere_frappe = ms;
      frappes.Ajoute(ms);
      plus_long = std::max(plus_long, resultats->count());
    }
  }
  std::printf(
      "recherche           par frappe : max %.1f ms, mediane %.1f ms (%zu frappes ; 1re lettre %.1f ms ; "
      "jusqu'a %d individus listes)\n",
      frappes.max(), frappes.mediane(), frappes.ms.size(), premiere_frappe, plus_long);

  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  std::printf("memoire de pointe   %.1f Mo\n", static_cast<double>(r.ru_maxrss) * 1024.0 / 1e6);
  f.close();
  std::filesystem::remove_all(dossier);
  return 0;
}
