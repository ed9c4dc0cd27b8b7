/*
 * Sets up each benchmark's own environment and, when ARBRELIO_BANC_PILES is set, samples the main
 * thread's stack during long gaps between event turns. Debut_Tour and Fin_Tour mark where gaps
 * start and end in the shared `veille` state. The watching thread Surveille reads that state and
 * sends SIGPROF, so that Prend_Pile takes a backtrace on the main thread. Debut_Tour keeps the
 * samples of each gap longer than the length, and Imprime drains them, naming frames with
 * Nom_Adresse. The constructor must run on the main thread, because that thread is the one the
 * signal targets.
 */
#include "bench/Banc_Fenetres.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <QtGlobal>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace arbrelio::banc {

Bac_A_Sable::Bac_A_Sable() {
  // This must run before the QApplication exists, since Qt reads the platform when it starts.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", execution_.path().toLocal8Bit());
  // Every message is printed formatted, except the offscreen platform's notices, which begin with
  // that text.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, contexte, message)));
  });
}

QString Bac_A_Sable::verrou() const { return config_.filePath(QStringLiteral("arbrelio.lock")); }

std::filesystem::path Dossier_Banc(int argc, char** argv, const std::string& nom) {
  // argv[2] is read only when argc > 2; with FOLDER /tmp/x and nom "a" the result is /tmp/x/a, and
  // an existing folder is kept.
  const std::filesystem::path dossier =
      std::filesystem::path(argc > 2 ? argv[2] : std::filesystem::temp_directory_path()) / nom;
  std::filesystem::create_directories(dossier);
  return dossier;
}

// ---- Piles_Des_Ecarts ------------------------------------------------------

namespace {

struct Echantillon {
  double ms = 0;  // into its gap
  int n = 0;
  // backtrace fills these and stores their count in n, which is never more than 48.
  void* adresses[48]{};
};

struct Ecart_Long {
  std::string phase;
  double ms;
  std::vector<Echantillon> echantillons;
};

// Shared with the signal handler and the watching thread.
struct Veille {
  std::atomic<bool> active{false};
  std::atomic<bool> arret{false};
  // Surveille skips sampling while this is 0, so only time between turns is sampled.
  std::atomic<std::int64_t> debut_ecart{0};  // ns; 0 during a turn
  pthread_t principal{};
  double seuil_ms = 45;
  // Sampling starts at 20 ms into a gap, every 3 ms; for a length under
  // 40 ms, at half of it and every millisecond, so that short gaps get
  // samples too.
  std::int64_t debut_echantillons_ns = 20'000'000;
  int pas_us = 3000;
  std::mutex mutex;
  // This is the gap start that `echantillons` belong to; samples taken in a new gap clear the old
  // ones first.
  std::int64_t ecart_echantillonne = 0;
  std::vector<Echantillon> echantillons;  // of that gap
  std::vector<Ecart_Long> longs;
  // The signal handler writes this single buffer. Surveille reads it only after `fait` is set, and
  // only while it holds the mutex.
  Echantillon pris;
  std::atomic<bool> fait{false};
  std::thread fil;
};
Veille veille;

std::int64_t Ns(Horloge::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// This runs inside the signal on the main thread, and only writes a buffer that already exists and
// an atomic flag.
extern "C" void Prend_Pile(int) {
  veille.pris.n = backtrace(veille.pris.adresses, 48);
  veille.fait.store(true);
}

void Surveille() {
  while (!veille.arret.load()) {
    std::this_thread::sleep_for(std::chrono::microseconds(veille.pas_us));
    const std::int64_t debut = veille.debut_ecart.load();
    const std::int64_t maintenant = Ns(Horloge::now());
    // With the default 20 ms, a gap that is 12 ms old is skipped; at 21 ms a sample is taken.
    if (debut == 0 || maintenant - debut < veille.debut_echantillons_ns) continue;
    const std::lock_guard verrou(veille.mutex);
    // The gap is checked again under the lock, because Debut_Tour may have ended it after the
    // load.
    if (veille.debut_ecart.load() != debut) continue;
    veille.fait.store(false);
    pthread_kill(veille.principal, SIGPROF);
    // This waits at most 2000 × 50 µs = 100 ms; if the handler never answers, the sample is
    // dropped.
    for (int i = 0; i < 2000 && !veille.fait.load(); ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (!veille.fait.load()) continue;
    if (veille.ecart_echantillonne != debut) {
      veille.echantillons.clear();
      veille.ecart_echantillonne = debut;
    }
    veille.pris.ms = static_cast<double>(maintenant - debut) / 1e6;
    veille.echantillons.push_back(veille.pris);
  }
}

// "function@file:line", the inlined ones after " < ", for the program's own
// frames; the exported name for a library's.
std::string Nom_Adresse(void* adresse) {
  static std::map<void*, std::string> connus;
  // Each address is resolved once, since each program frame starts an addr2line process.
  if (const auto it = connus.find(adresse); it != connus.end()) return it->second;
  Dl_info info{};
  std::string nom = "?";
  Dl_info programme{};
  // Surveille's own image tells the program's frames apart from those of libraries.
  dladdr(reinterpret_cast<void*>(&Surveille), &programme);
  if (dladdr(adresse, &info) != 0 && info.dli_fname != nullptr) {
    if (info.dli_fbase == programme.dli_fbase) {
      // The return address points after the call: one byte back is in it.
      const auto decalage =
          reinterpret_cast<std::uintptr_t>(adresse) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
      // addr2line reads addresses in hexadecimal.
      char hexa[32];
      std::snprintf(hexa, sizeof hexa, "0x%jx", static_cast<std::uintmax_t>(decalage));
      const std::string commande = "addr2line -C -f -i -p -e /proc/" + std::to_string(getpid()) + "/exe " + hexa;
      nom.clear();
      if (FILE* f = popen(commande.c_str(), "r")) {
        char ligne[4096];
        while (fgets(ligne, sizeof ligne, f) != nullptr) {
          std::string l(ligne);
          if (!l.empty() && l.back() == '\n') l.pop_back();
          // Each line reads "function at file:line". The lines of inlined callers carry a prefix,
          // which is removed.
          if (l.rfind(" (inlined by) ", 0) == 0) l.erase(0, 14);
          const auto a = l.find(" at ");
          std::string fonction = l.substr(0, a);
          if (const auto p = fonction.find('('); p != std::string::npos) fonction.erase(p);
          std::string lieu = a == std::string::npos ? "" : l.substr(a + 4);
          if (const auto b = lieu.rfind('/'); b != std::string::npos) lieu.erase(0, b + 1);
          // Only the file name and line are kept, without the folder path or any text after a
          // space.
          if (const auto b = lieu.find(' '); b != std::string::npos) lieu.erase(b);
          nom += (nom.empty() ? "" : " < ") + fonction + "@" + lieu;
        }
        pclose(f);
      }
    } else if (info.dli_sname != nullptr) {
      int etat = 0;
      char* clair = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &etat);
      nom = clair != nullptr ? clair : info.dli_sname;
      std::free(clair);
      if (const auto p = nom.find('('); p != std::string::npos) nom.erase(p);
    } else {
      nom = std::string("[") + info.dli_fname + "]";
    }
  }
  // When dladdr fails, the name stays "?" and is cached like any other.
  return connus[adresse] = nom;
}

}  // namespace

Piles_Des_Ecarts::Piles_Des_Ecarts() {
  const char* seuil = std::getenv("ARBRELIO_BANC_PILES");
  if (seuil == nullptr) return;
  if (*seuil != '\0') veille.seuil_ms = std::atof(seuil);
  if (veille.seuil_ms < 40) {
    // A length of 30 gives 15'000'000 ns, which is half the length, and samples every 1000 µs.
    veille.debut_echantillons_ns = static_cast<std::int64_t>(veille.seuil_ms * 500'000);
    veille.pas_us = 1000;
  }
  void* essai[4];
  backtrace(essai, 4);  // loads the unwinder before any signal
  veille.principal = pthread_self();
  struct sigaction action {};
  action.sa_handler = &Prend_Pile;
  // SA_RESTART lets system calls that the signal interrupts on the main thread resume.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPROF, &action, nullptr);
  // When the variable is unset, `active` stays false and every method returns at once.
  veille.active = true;
  veille.fil = std::thread(Surveille);
}

Piles_Des_Ecarts::~Piles_Des_Ecarts() {
  if (!veille.active) return;
  veille.arret = true;
  veille.fil.join();
}

void Piles_Des_Ecarts::Debut_Tour(Horloge::time_point debut, const char* phase) {
  if (!veille.active) return;
  const std::lock_guard verrou(veille.mutex);
  // exchange(0) ends the gap under the lock, so Surveille cannot add a sample to it afterwards.
  const std::int64_t ecart = veille.debut_ecart.exchange(0);
  const double ms = static_cast<double>(Ns(debut) - ecart) / 1e6;
  // A value of 0 means no Fin_Tour came before. Fin_Tour at 100 ms and Debut_Tour at 160 ms give
  // 60 ms; that is over 45, so the gap is noted.
  if (ecart == 0 || ms <= veille.seuil_ms) return;
  veille.longs.push_back({phase, ms, {}});
  // Samples are moved only if they were taken in this gap; otherwise the gap is noted with none.
  if (veille.ecart_echantillonne == ecart) veille.longs.back().echantillons.swap(veille.echantillons);
}

void Piles_Des_Ecarts::Fin_Tour(Horloge::time_point fin) {
  if (veille.active) veille.debut_ecart = Ns(fin);
}

void Piles_Des_Ecarts::Imprime() {
  if (!veille.active) return;
  std::vector<Ecart_Long> longs;
  {
    const std::lock_guard verrou(veille.mutex);
    // The gaps are taken under the lock but printed outside it, so slow addr2line calls never
    // block Surveille or Debut_Tour.
    longs.swap(veille.longs);
  }
  for (const auto& e : longs) {
    std::printf("  ecart de %.1f ms en %s, %zu echantillons de la pile :\n", e.ms, e.phase.c_str(),
                e.echantillons.size());
    // Alike samples grouped by their eight innermost frames, the handler's
    // two left out.
    std::vector<std::pair<std::string, int>> piles;
    for (const auto& x : e.echantillons) {
      std::string pile;
      // Frames 0 and 1 belong to the handler, so indices 2 to 9 give at most eight frames.
      for (int i = 2; i < x.n && i < 10; ++i) pile += (i > 2 ? "\n        | " : "") + Nom_Adresse(x.adresses[i]);
      auto it = std::find_if(piles.begin(), piles.end(), [&](const auto& p) { return p.first == pile; });
      if (it == piles.end()) piles.emplace_back(pile, 1);
      else ++it->second;
    }
    for (const auto& [pile, n] : piles) std::printf("    %d x %s\n", n, pile.c_str());
  }
}

}  // namespace arbrelio::banc
