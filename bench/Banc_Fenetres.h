#pragma once

// What the benchmarks of the windows set up alike before their
// QApplication: the offscreen platform unless QT_QPA_PLATFORM names
// another, a settings store and a runtime folder of the run's own (never
// the user's), and Qt's messages without the offscreen platform's notice
// about each dialog it shows and raises.

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace arbrelio::banc {

class Bac_A_Sable {
 public:
  Bac_A_Sable();
  // The lock file to hand to fArbrelio::Charge.
  QString verrou() const;

 private:
  QTemporaryDir config_;
  QTemporaryDir execution_;
};

// The run's folder, created: `nom` in the FOLDER argument (argv[2]) when
// given, else in the system's temporary folder.
std::filesystem::path Dossier_Banc(int argc, char** argv, const std::string& nom);

using Horloge = std::chrono::steady_clock;

inline double Ms(Horloge::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// An action (a click, a keystroke, a menu), then the events and the repaint
// it causes.
template <typename Action>
double Chronometre(Action action) {
  const auto t = Horloge::now();
  action();
  QCoreApplication::processEvents();
  return Ms(Horloge::now() - t);
}

// Where the main thread is during the long gaps between two event turns.
// When ARBRELIO_BANC_PILES is set (to a length in milliseconds, 45 when
// empty), a watching thread samples the main thread's stack every 3 ms once
// a gap passes 20 ms (every millisecond from half the length, for a length
// under 40 ms); each gap longer than that length is printed with its
// samples, alike ones grouped, the program's own frames named by addr2line.
// Idle, and costing nothing, otherwise.
class Piles_Des_Ecarts {
 public:
  Piles_Des_Ecarts();  // on the main thread
  ~Piles_Des_Ecarts();
  Piles_Des_Ecarts(const Piles_Des_Ecarts&) = delete;
  Piles_Des_Ecarts& operator=(const Piles_Des_Ecarts&) = delete;

  // A turn starts at `debut`, ending the gap before it, in `phase`.
  void Debut_Tour(Horloge::time_point debut, const char* phase);
  // A turn ends: the next gap starts.
  void Fin_Tour(Horloge::time_point fin);
  // The long gaps noted since the last call, on the standard output.
  void Imprime();
};

struct Mesures {
  std::vector<double> ms;
  void Ajoute(double m) { ms.push_back(m); }
  double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
  double mediane() const {
    if (ms.empty()) return 0;
    auto v = ms;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
};

}  // namespace arbrelio::banc
