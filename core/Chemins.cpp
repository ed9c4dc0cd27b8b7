/*
 * Small path and message helpers: splitting a path, measuring the tail of a UTF-8 text, naming a
 * file derived from a source, and two dialogs through Plateforme. Visualise_Fichier asks, finds
 * the associated program and starts it; any exception it meets ends in the Message_Abandon box.
 */
#include "core/Chemins.h"

#include "core/Erreur.h"
#include "core/Plateforme.h"
#include "core/Texte.h"

namespace arbrelio {

void Decoupe_Chemin(const std::string& chemin, std::string& dossier, std::string& fichier) {
  if (chemin.empty()) return;
  // Only the platform's preferred separator is searched for.
  const auto p = chemin.find_last_of(static_cast<char>(std::filesystem::path::preferred_separator));
  if (p == std::string::npos) {
    fichier.clear();
    return;
  }
  dossier = chemin.substr(0, p);
  fichier = chemin.substr(p + 1);
}

std::size_t Octets_Des_Derniers(std::string_view s, std::size_t n) {
  std::size_t i = s.size();
  while (n > 0 && i > 0) {
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    --n;
  }
  // When n exceeds the character count, i stops at 0 and the whole length is returned.
  return s.size() - i;
}

std::string Nom_Sans_Extension(const std::filesystem::path& fichier) { return fichier.filename().stem().string(); }

std::filesystem::path Chemin_Derive(const std::filesystem::path& source, std::string_view suffixe) {
  std::filesystem::path r = source;
  r.replace_filename(Nom_Sans_Extension(source) + std::string(suffixe));
  return r;
}

void Message_Abandon(Plateforme& plateforme, int numero, std::string_view description) {
  std::string texte = "< Erreur n°" + std::to_string(numero) + ">\n<" + std::string(description) + ">\n" +
                      std::string("Attention, ce traitement va être abandonné !"sv);
  plateforme.Message(texte, Icone::Erreur);
  plateforme.Pointeur_Normal();
}

void Visualise_Fichier(Plateforme& plateforme, const std::filesystem::path& fichier, std::string_view nom) {
  try {
    const std::string chemin = Texte_Chemin(fichier);
    const std::string question = "Voulez-vous visualiser le fichier \"" + std::string(nom) + "\" : \n" + chemin;
    if (plateforme.Message(question, Icone::Question, Boutons::Oui_Non) != Reponse::Oui) return;
    const auto programme = plateforme.Programme_Associe(fichier);
    if (!programme) {
      plateforme.Message("Aucun programme ne permet d'ouvrir le fichier : \n" + chemin, Icone::Avertissement);
      return;
    }
    // The program gets the path as one argument: no command line is built,
    // so no character of the path can be read as a command.
    if (plateforme.Lance_Programme(*programme, fichier) == 0)
      plateforme.Message(
          "L'application \"" + Texte_Chemin(*programme) + "\"" + std::string(" n'a pas été correctement exécutée"sv),
          Icone::Erreur);
  } catch (const Erreur& e) {
    // An Erreur keeps its own number; any other exception is reported as erreur::Interne with its
    // what() text.
    Message_Abandon(plateforme, e.numero(), e.description());
  } catch (const std::exception& e) {
    Message_Abandon(plateforme, erreur::Interne, e.what());
  }
}

}  // namespace arbrelio
