// Benchmark. Usage:
//   arbrelio-bench N [FOLDER]               a genealogy of N individuals with a
//                                           few columns: the three phases of an
//                                           import (read, link, write) and the
//                                           peak memory
//   arbrelio-bench --catalogue N [FOLDER]   the same families with all 65 fields:
//                                           the phases, the check without
//                                           writing (Vérifier) against reading
//                                           and linking, then arbrelio-convert
//   arbrelio-bench --catalogue-noms N [FOLDER]
//                                           the same, every parent found by
//                                           name and dates (no numbers)
//   arbrelio-bench --homonymes N [FOLDER]   N then 2N namesakes with unknown
//                                           dates, through arbrelio-convert
//   arbrelio-bench --ligne-large N [FOLDER] N rows after one line of 1,000,000
//                                           tabs, and without it, through
//                                           arbrelio-convert
// --garde after FOLDER keeps the generated --catalogue source and reuses it
// when it exists (generating a million rows takes a while).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "bench/Generateur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Lecture.h"
#include "core/Plateforme_Muette.h"
#include "core/Texte.h"
#include "gedcom/Dates_Avance.h"
#include "gedcom/GedCom.h"
#include "import/Import.h"
#include "linking/Parents.h"

using namespace arbrelio;

namespace {

// Counts the questions it answers "0" (unknown).
class Plateforme_Banc : public Plateforme_Muette {
 public:
  long questions = 0;
  std::string Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) override {
    ++questions;
    return Plateforme_Muette::Saisie(invite, titre, defaut);
  }
};

double Secondes(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// Processor time of the calling thread: what the main thread itself costs,
// whatever else the machine runs.
double Processeur_Du_Fil() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

double Mo(std::uintmax_t octets) { return static_cast<double>(octets) / 1e6; }

std::filesystem::path Derive(const std::filesystem::path& source, const char* suffixe) {
  return source.parent_path() / (source.stem().string() + suffixe);
}

// The three phases in this process, the source's columns mapped in order.
struct Duree {
  double ecoulee = 0, processeur = 0;  // elapsed, and the main thread's processor time
};

// Returns the time of reading and linking.
template <std::size_t N>
Duree Phases(const std::filesystem::path& source, const std::array<int, N>& colonnes) {
  const auto taille = std::filesystem::file_size(source);
  Etat etat;
  Plateforme_Banc plateforme;
  etat.Chemin_Source = source;
  etat.Separateur = '\t';
  etat.Chemin_Gedcom = Derive(source, ".ged");
  etat.Chemin_Trace = Derive(source, "_Trace_AR.txt");
  for (std::size_t i = 0; i < N; ++i)
    etat.Correspondance[static_cast<std::size_t>(colonnes[i])] = static_cast<std::int32_t>(i + 1);
  etat.Nb_Champs_Ligne = static_cast<std::int32_t>(N);
  etat.Trace.Ouvre(etat.Chemin_Trace);

  auto t = std::chrono::steady_clock::now();
  const double processeur = Processeur_Du_Fil();
  // As an import does: the name lists made while the source is read, the
  // dates normalised while the parents are linked.
  Preparation_Parents preparation(etat);
  Lecture_Source(etat, plateforme, [&preparation](std::int32_t derniere) { preparation.Jusqua(derniere); });
  const double lecture = Secondes(t);
  const std::int32_t lus = etat.NbIndividus;
  t = std::chrono::steady_clock::now();
  const auto dates = Prepare_Dates_Individus(etat);
  Recherche_Parents(etat, plateforme, &preparation);
  const double liens = Secondes(t);
  const double processeur_lecture_liens = Processeur_Du_Fil() - processeur;
  t = std::chrono::steady_clock::now();
  {
    Ecrivain_Texte gedcom;
    Ecrit_GedCom(etat, plateforme, gedcom, dates.get());
    gedcom.Valide();
  }
  const double ecriture = Secondes(t);
  etat.Trace.Ferme();

  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  const double pic = static_cast<double>(r.ru_maxrss) * 1024.0;
  std::printf("individus lus       %d\n", lus);
  std::printf("parents ajoutes     %d\n", etat.NbIndividus - lus);
  std::printf("unions              %d\n", etat.NbUnions);
  std::printf("questions (0)       %ld\n", plateforme.questions);
  std::printf("abandon             %s\n", etat.Abandon_Demande ? "OUI" : "non");
  std::printf("source              %.1f Mo\n", Mo(taille));
  std::printf("GEDCOM              %.1f Mo\n", Mo(std::filesystem::file_size(etat.Chemin_Gedcom)));
  std::printf("trace               %.1f Mo\n", Mo(std::filesystem::file_size(etat.Chemin_Trace)));
  std::printf("lecture             %.3f s\n", lecture);
  std::printf("liens               %.3f s\n", liens);
  std::printf("ecriture            %.3f s\n", ecriture);
  std::printf("total               %.3f s\n", lecture + liens + ecriture);
  std::printf("memoire de pointe   %.1f Mo (%.2f fois la source)\n", pic / 1e6, pic / static_cast<double>(taille));
  std::filesystem::remove(etat.Chemin_Gedcom);
  std::filesystem::remove(etat.Chemin_Trace);
  return {lecture + liens, processeur_lecture_liens};
}

// The mapping dialog's Vérifier on the same source and columns, in this
// process: everything an import does but the writing, nothing written.
template <std::size_t N>
void Verification(const std::filesystem::path& source, const std::array<int, N>& colonnes, Duree lecture_liens) {
  Bilan_Verification bilan;
  double verification = 0, processeur = 0;
  auto t = std::chrono::steady_clock::now();
  {
    Etat etat;
    Plateforme_Muette plateforme;
    etat.Chemin_Source = source;
    etat.Separateur = '\t';
    for (std::size_t i = 0; i < N; ++i)
      etat.Correspondance[static_cast<std::size_t>(colonnes[i])] = static_cast<std::int32_t>(i + 1);
    etat.Nb_Champs_Ligne = static_cast<std::int32_t>(N);
    t = std::chrono::steady_clock::now();
    const double debut = Processeur_Du_Fil();
    if (Verifie_Affectation(etat, plateforme, bilan) != Fin_Import::Terminee)
      std::printf("verification        ECHEC\n");
    verification = Secondes(t);
    processeur = Processeur_Du_Fil() - debut;
    t = std::chrono::steady_clock::now();
  }
  const double liberation = Secondes(t);
  std::printf("verification        %.3f s (puis %.3f s pour liberer ses tables), %lld probleme(s)\n", verification,
              liberation, static_cast<long long>(bilan.total()));
  std::printf("verification / (lecture + liens de %.3f s) = %.2f\n", lecture_liens.ecoulee,
              verification / lecture_liens.ecoulee);
  std::printf("fil principal       %.3f s de processeur, contre %.3f s pour lecture + liens (%.2f)\n", processeur,
              lecture_liens.processeur, processeur / lecture_liens.processeur);
}

struct Mesure_Processus {
  int code = -1;
  double secondes = 0, utilisateur = 0, systeme = 0, pic_mo = 0;
};

// One run of arbrelio-convert on the source, as a user would start it, with
// settings of its own: columns mapped by their titles, ambiguous parents
// left unknown.
Mesure_Processus Convertit(const std::filesystem::path& source) {
  Mesure_Processus m;
#ifdef ARBRELIO_CONVERT
  const std::filesystem::path reglages = source.parent_path() / "reglages-banc";
  std::filesystem::create_directories(reglages);
  const std::string dossier = source.parent_path().string();
  const auto debut = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", reglages.c_str(), 1);
    const int nul = open("/dev/null", O_RDWR);
    dup2(nul, 0);
    dup2(nul, 1);
    const std::string s = source.string();
    const char* args[] = {ARBRELIO_CONVERT,   s.c_str(),       "--synchroniser", "--choix-parent",      "inconnu",
                          "--dossier-gedcom", dossier.c_str(), "--horodatage",   "05/03/2025 14:07:09", nullptr};
    execv(ARBRELIO_CONVERT, const_cast<char* const*>(args));
    _exit(127);
  }
  int statut = 0;
  rusage r{};
  wait4(pid, &statut, 0, &r);
  m.secondes = Secondes(debut);
  m.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  m.utilisateur = static_cast<double>(r.ru_utime.tv_sec) + static_cast<double>(r.ru_utime.tv_usec) / 1e6;
  m.systeme = static_cast<double>(r.ru_stime.tv_sec) + static_cast<double>(r.ru_stime.tv_usec) / 1e6;
  m.pic_mo = static_cast<double>(r.ru_maxrss) * 1024.0 / 1e6;
  std::filesystem::remove_all(reglages);
  std::filesystem::remove(Derive(source, ".ged"));
  std::filesystem::remove(Derive(source, "_Trace_AR.txt"));
  std::filesystem::remove(Derive(source, "_Liens_AR.txt"));
#else
  static_cast<void>(source);
#endif
  return m;
}

void Affiche(const char* quoi, const std::filesystem::path& source, const Mesure_Processus& m) {
  const double taille = Mo(std::filesystem::file_size(source));
  std::printf(
      "%-19s %.3f s (utilisateur %.2f s, systeme %.2f s), memoire de pointe %.1f Mo (%.2f fois la "
      "source de %.1f Mo), code de sortie %d\n",
      quoi, m.secondes, m.utilisateur, m.systeme, m.pic_mo, m.pic_mo / taille, taille, m.code);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string mode;
  int i = 1;
  if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) mode = argv[i++];
  if (argc <= i || (!mode.empty() && mode != "--catalogue" && mode != "--catalogue-noms" && mode != "--homonymes" &&
                    mode != "--ligne-large")) {
    std::fprintf(
        stderr,
        "Usage : arbrelio-bench [--catalogue|--catalogue-noms|--homonymes|--ligne-large] N [DOSSIER [--garde]]\n");
    return 2;
  }
  const long n = std::atol(argv[i]);
  const std::filesystem::path dossier = argc > i + 1 ? argv[i + 1] : std::filesystem::temp_directory_path();
  const bool garde = argc > i + 2 && std::strcmp(argv[i + 2], "--garde") == 0;
  if (std::error_code ec; !std::filesystem::create_directories(dossier, ec) && ec) {
    std::fprintf(stderr, "arbrelio-bench : impossible de créer le dossier %s (%s).\n", dossier.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
#ifndef ARBRELIO_CONVERT
  if (!mode.empty()) {
    std::fprintf(stderr, "arbrelio-bench : ce mode mesure arbrelio-convert, construit avec l'interface seulement.\n");
    return 2;
  }
#endif

  if (mode.empty()) {
    const auto source = dossier / ("bench_" + std::to_string(n) + ".txt");
    banc::Genere(source, n);
    Phases(source, banc::Colonnes);
    std::filesystem::remove(source);
  } else if (mode == "--catalogue" || mode == "--catalogue-noms") {
    const bool par_noms = mode == "--catalogue-noms";
    const auto source = dossier / ((par_noms ? "catalogue_noms_" : "catalogue_") + std::to_string(n) + ".txt");
    const auto t = std::chrono::steady_clock::now();
    if (!garde || !std::filesystem::exists(source)) banc::Genere_Catalogue(source, n, par_noms);
    std::printf("generation          %.1f s\n", Secondes(t));
    std::array<int, Nb_Champs> colonnes{};
    for (int c = 1; c <= Nb_Champs; ++c) colonnes[static_cast<std::size_t>(c - 1)] = c;
    Verification(source, colonnes, Phases(source, colonnes));
    Affiche("arbrelio-convert", source, Convertit(source));
    if (!garde) std::filesystem::remove(source);
  } else if (mode == "--homonymes") {
    double temps[2] = {};
    for (int k = 0; k < 2; ++k) {
      const long nb = n << k;
      const auto source = dossier / ("homonymes_" + std::to_string(nb) + ".txt");
      banc::Genere_Homonymes(source, nb);
      const auto m = Convertit(source);
      temps[k] = m.secondes;
      Affiche(("homonymes " + std::to_string(nb)).c_str(), source, m);
      std::filesystem::remove(source);
    }
    std::printf("rapport 2N / N      %.2f\n", temps[1] / temps[0]);
  } else {
    double temps[2] = {};
    for (int k = 0; k < 2; ++k) {
      const auto source = dossier / (k == 0 ? "ligne_large.txt" : "sans_ligne_large.txt");
      banc::Genere_Ligne_Large(source, n, k == 0 ? 1000000 : 0);
      const auto m = Convertit(source);
      temps[k] = m.secondes;
      Affiche(k == 0 ? "avec la ligne large" : "sans elle", source, m);
      std::filesystem::remove(source);
    }
    std::printf("surcout de la ligne %.3f s\n", temps[0] - temps[1]);
  }
  return 0;
}
