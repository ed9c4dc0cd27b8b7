#pragma once

// Shared pieces of the fuzz targets: a silent platform that answers from a
// script, a scratch folder for the files a target writes, and a check that
// stops the run (so libFuzzer keeps the input) when an invariant breaks.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/Etat.h"
#include "core/Plateforme_Muette.h"

namespace arbrelio::fuzz {

[[noreturn]] inline void Echec(const char* quoi, const std::string& detail = {}) {
  std::fprintf(stderr, "\n*** invariant rompu : %s\n%s\n", quoi, detail.c_str());
  std::abort();
}
#define FUZZ_VERIFIE(condition, detail)                            \
  do {                                                             \
    if (!(condition)) ::arbrelio::fuzz::Echec(#condition, detail); \
  } while (0)

// One folder per process (parallel jobs must not share files), removed at exit.
class Dossier {
 public:
  Dossier() {
    // In memory when possible: the writers sync every file they replace,
    // which on a disk would cost more than the code under test.
    std::error_code ec;
    const std::filesystem::path memoire = "/dev/shm";
    const auto base = ::access(memoire.c_str(), W_OK) == 0 && std::filesystem::is_directory(memoire, ec)
                          ? memoire
                          : std::filesystem::temp_directory_path();
    chemin_ = base / ("arbrelio-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(chemin_);
  }
  ~Dossier() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

inline const std::filesystem::path& Dossier_Travail() {
  static Dossier dossier;
  return dossier.chemin();
}

inline void Ecrit_Fichier(const std::filesystem::path& chemin, std::string_view octets) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  if (!f) Echec("écriture du fichier d'essai", chemin.string());
}

inline std::string Lit_Fichier(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Never blocks: input boxes answer from `saisies`, then "0" (keep the
// parent); yes/no questions answer Non; every other call is ignored.
class Plateforme_Fuzz : public Plateforme_Muette {
 public:
  std::deque<std::string> saisies;
  long nb_messages = 0;
  long nb_saisies = 0;
  std::string dernier_message;

  Reponse Message(std::string_view texte, Icone, Boutons boutons, std::string_view) override {
    ++nb_messages;
    dernier_message = texte;
    return boutons == Boutons::Ok ? Reponse::Ok : Reponse::Non;
  }
  std::string Saisie(std::string_view, std::string_view, std::string_view) override {
    // A wrong answer asks again: a bound keeps a faulty loop from hiding as a hang.
    if (++nb_saisies > 100000) Echec("question posée sans fin");
    if (saisies.empty()) return "0";
    std::string r = saisies.front();
    saisies.pop_front();
    return r;
  }
};

}  // namespace arbrelio::fuzz
