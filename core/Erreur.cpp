#include "core/Erreur.h"

#include <cerrno>

#include "core/Texte.h"

namespace arbrelio {

std::string Texte_Chemin(const std::filesystem::path& chemin) { return Utf8_Valide(chemin.string()); }

namespace {
std::string_view Cause(int numero) {
  switch (numero) {
    case ENOENT: return "fichier ou dossier introuvable"sv;
    case EACCES:
    case EPERM: return "accès refusé"sv;
    case EROFS: return "le disque est protégé en écriture"sv;
    case ENOSPC: return "le disque est plein"sv;
    case EDQUOT: return "le quota du disque est dépassé"sv;
    case EISDIR: return "c'est un dossier"sv;
    case ENOTDIR: return "un élément du chemin n'est pas un dossier"sv;
    case ENAMETOOLONG: return "le nom est trop long"sv;
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts"sv;
    case EIO: return "erreur d'entrée-sortie du disque"sv;
    case EFBIG: return "le fichier est trop grand"sv;
    case ELOOP:
      return "c'est un lien symbolique, à travers lequel Arbrelio n'écrit pas ; supprimez le lien ou choisissez un autre dossier"sv;
    case erreur::Pas_Un_Fichier:
      return "ce n'est pas un fichier ordinaire (tube, périphérique ou socket) ; choisissez un vrai fichier ou un autre dossier"sv;
    default: return "erreur du système"sv;
  }
}
}  // namespace

Erreur Erreur_Fichier(int numero_systeme, std::string_view action, const std::filesystem::path& chemin) {
  std::string d = "Impossible ";
  d += action;
  d += " le fichier ";
  d += "« ";
  d += Texte_Chemin(chemin);
  d += " » : ";
  d += Cause(numero_systeme);
  d += '.';
  return Erreur(numero_systeme, d);
}

}  // namespace arbrelio
