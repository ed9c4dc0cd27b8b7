#pragma once

// The one failure type of an import: a number and a French description
// (Windows-1252) that names the file involved. Phases throw; the import
// driver catches once and shows the error report.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace arbrelio {

class Erreur : public std::runtime_error {
 public:
  Erreur(int numero, std::string description)
      : std::runtime_error(description), numero_(numero), description_(std::move(description)) {}
  int numero() const { return numero_; }
  const std::string& description() const { return description_; }

 private:
  int numero_;
  std::string description_;
};

// Numbers of the failures the program raises itself (the file failures carry
// the system's error number instead).
namespace erreur {
inline constexpr int Format_Liens = 1001;      // mapping file short or not numeric
inline constexpr int Rang_Inconnu = 1002;      // a stored rank names no source column
inline constexpr int Source_Courte = 1003;     // source without its second line
inline constexpr int Classeur = 1004;          // a workbook that cannot be read
inline constexpr int Pas_Un_Fichier = 1005;    // a pipe, a device or a socket where a file is expected
inline constexpr int Source_En_Sortie = 1006;  // an output of the import is the source itself
inline constexpr int Import_En_Cours = 1007;   // the source is being imported by another run
inline constexpr int Fichier_Binaire = 1008;   // a NUL byte in a text file
inline constexpr int Interne = 1099;
}  // namespace erreur

// A path as Windows-1252 text, for messages and the trace.
std::string Texte_Chemin(const std::filesystem::path& chemin);

// The failure for a system error number met while doing `action` on a file:
// "Impossible d'ouvrir le fichier « x » : accès refusé."
Erreur Erreur_Fichier(int numero_systeme, std::string_view action, const std::filesystem::path& chemin);

}  // namespace arbrelio
