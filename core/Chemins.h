#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace arbrelio {

class Plateforme;

// Splits a path at its last folder separator: the folder before it, the
// file name after it. Without a separator the name becomes "" and the
// folder is left as it was; an empty path changes nothing.
void Decoupe_Chemin(const std::string& chemin, std::string& dossier, std::string& fichier);

// Length in bytes of the last `n` characters of a UTF-8 text (a path):
// an accented letter is never cut in two.
std::size_t Octets_Des_Derniers(std::string_view texte, std::size_t n);

// The file name without its extension, whatever the extension's length:
// "famille" for famille.csv and famille.xlsx, "abc" for abc, "a" for a.b; a
// name whose only dot is its first character is kept whole (".famille").
std::string Nom_Sans_Extension(const std::filesystem::path& fichier);

// In the source's own folder, the source's name without its extension
// followed by `suffixe` (famille.csv -> famille_Liens_AR.txt beside it).
std::filesystem::path Chemin_Derive(const std::filesystem::path& source, std::string_view suffixe);

// Offers to open the file with the program the desktop associates with its
// type ("Voulez-vous visualiser le fichier ..."), and starts it detached.
void Visualise_Fichier(Plateforme& plateforme, const std::filesystem::path& fichier, std::string_view nom);

// Message_Abandon: the error box of an auxiliary operation that failed.
void Message_Abandon(Plateforme& plateforme, int numero, std::string_view description);

}  // namespace arbrelio
