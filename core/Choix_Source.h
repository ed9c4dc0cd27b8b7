#pragma once

// The rules of the source chooser, without widgets: the type list, pattern
// matching, the folder tree rows, the files of a folder and what Ouvrir
// decides. File names here are the system's own (UTF-8) strings.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace arbrelio::choix {

struct Type_Source {
  std::string_view libelle;  // Windows-1252
  int code;
  std::string_view motif;
};

// The entries of the type list, in the order shown (CSV first, the two
// workbooks last).
const std::array<Type_Source, 4>& Types_Source();
// The pattern of a type code: "*.txt" for 0, "*.csv" for 1, "*.ods" for 2,
// "*.xlsx" for 3.
std::string_view Motif_Du_Code(int code);

// Whether a file name matches a pattern: '*' any run, '?' one character,
// several patterns separated by ';', letter case ignored (accents kept).
bool Correspond_Motif(std::string_view nom, std::string_view motif);
// Whether the text is a pattern rather than a file name.
bool Est_Motif(std::string_view texte);

// Names of the visible regular files of the folder that match the pattern,
// sorted without regard to letter case. An unreadable folder gives none.
std::vector<std::string> Fichiers_Du_Dossier(const std::filesystem::path& dossier, std::string_view motif);

// One row of the folder list: the folders from the drive's root down to the
// current one ("ouvert"), then the current folder's visible sub-folders.
struct Ligne_Dossier {
  std::filesystem::path chemin;
  std::string nom;
  int niveau = 0;
  bool ouvert = false;
  bool courant = false;
};
std::vector<Ligne_Dossier> Lignes_Dossiers(const std::filesystem::path& racine, const std::filesystem::path& courant);

enum class Decision {
  Rien,         // nothing happens, the window stays open
  Remet_Motif,  // the selected type's pattern goes back in the name box
  Accepte,      // `chemin` is the chosen source
};
struct Resultat_Ouvrir {
  Decision decision = Decision::Rien;
  std::filesystem::path chemin;
};
// Ouvrir with this current folder and name box text.
Resultat_Ouvrir Decide_Ouvrir(const std::filesystem::path& dossier, std::string_view nom);

}  // namespace arbrelio::choix
