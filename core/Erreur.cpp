#include "core/Erreur.h"

#include <cerrno>

#include "core/Texte.h"

namespace arbrelio {

std::string Texte_Chemin(const std::filesystem::path& chemin) { return Utf8_Vers_Cp1252(chemin.string()).texte; }

namespace {
std::string_view Cause(int numero) {
  switch (numero) {
    case ENOENT: return "fichier ou dossier introuvable"_t;
    case EACCES:
    case EPERM: return "accès refusé"_t;
    case EROFS: return "le disque est protégé en écriture"_t;
    case ENOSPC: return "le disque est plein"_t;
    case EDQUOT: return "le quota du disque est dépassé"_t;
    case EISDIR: return "c'est un dossier"_t;
    case ENOTDIR: return "un élément du chemin n'est pas un dossier"_t;
    case ENAMETOOLONG: return "le nom est trop long"_t;
    case EMFILE:
    case ENFILE: return "trop de fichiers ouverts"_t;
    case EIO: return "erreur d'entrée-sortie du disque"_t;
    case EFBIG: return "le fichier est trop grand"_t;
    case ELOOP:
      return "c'est un lien symbolique, à travers lequel Arbrelio n'écrit pas ; supprimez le lien ou choisissez un autre dossier"_t;
    case erreur::Pas_Un_Fichier:
      return "ce n'est pas un fichier ordinaire (tube, périphérique ou socket) ; choisissez un vrai fichier ou un autre dossier"_t;
    default: return "erreur du système"_t;
  }
}
}  // namespace

Erreur Erreur_Fichier(int numero_systeme, std::string_view action, const std::filesystem::path& chemin) {
  std::string d = "Impossible ";
  d += action;
  d += " le fichier ";
  d += "\xAB ";
  d += Texte_Chemin(chemin);
  d += " \xBB : ";
  d += Cause(numero_systeme);
  d += '.';
  return Erreur(numero_systeme, d);
}

}  // namespace arbrelio
