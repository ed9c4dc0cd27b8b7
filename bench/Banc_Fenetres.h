#pragma once

// What the benchmarks of the windows set up alike before their
// QApplication: the offscreen platform unless QT_QPA_PLATFORM names
// another, a settings store and a runtime folder of the run's own (never
// the user's), and Qt's messages without the offscreen platform's notice
// about each dialog it shows and raises.

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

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

}  // namespace arbrelio::banc
