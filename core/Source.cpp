/*
 * Opens the source of an import and turns each of its lines into fields in the state's
 * Ligne_Source and Nb_Champs_Ligne. The kind of source comes from the file's extension: a text
 * file is read here, and a workbook goes to the reader installed in Lecteur_Classeurs, or is
 * refused with an Erreur. Ligne_De_Champs fills the same line one field at a time; Termine must
 * follow the last Ajoute.
 */
#include "core/Source.h"

#include "core/Chemins.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Decoupe.h"
#include "core/Texte.h"

namespace arbrelio {

const std::vector<std::string>& Source_Lignes::Remarques() const {
  // One shared empty list, so the returned reference stays valid for any caller.
  static const std::vector<std::string> aucune;
  return aucune;
}

Source_Texte::Source_Texte(const std::filesystem::path& chemin) : lecteur_(chemin) {}

void Source_Texte::Lit_Ligne(Etat& etat) {
  // ligne_ views the reader's buffer and is valid only until the next read.
  ligne_ = lecteur_.Ligne();
  etat.Nb_Champs_Ligne = Decoupe(ligne_, etat.Separateur, etat.Ligne_Source);
}

Genre_Source Genre_De(const std::filesystem::path& chemin) {
  const std::string nom = chemin.filename().string();
  const auto point = nom.rfind('.');
  // No dot, or only a leading one as in ".ods", means text.
  if (point == std::string::npos || point == 0) return Genre_Source::Texte;
  const std::string_view extension = std::string_view(nom).substr(point + 1);
  if (Egal_Sans_Casse(extension, "ods")) return Genre_Source::Ods;
  if (Egal_Sans_Casse(extension, "xlsx")) return Genre_Source::Xlsx;
  if (Egal_Sans_Casse(extension, "xls")) return Genre_Source::Xls;
  return Genre_Source::Texte;
}

std::unique_ptr<Source_Lignes> Ouvre_Source(const Etat& etat) {
  const Genre_Source genre = Genre_De(etat.Chemin_Source);
  if (genre == Genre_Source::Texte) return std::make_unique<Source_Texte>(etat.Chemin_Source);
  if (Lecteur_Classeurs == nullptr)
    throw Erreur(erreur::Classeur, "Le fichier " + Texte_Chemin(etat.Chemin_Source) +
                                       std::string(" est un classeur, que ce programme ne sait pas lire : "
                                                   "enregistrez sa première feuille en .csv."sv));
  return Lecteur_Classeurs(etat.Chemin_Source, genre);
}

Ligne_De_Champs::Ligne_De_Champs(Etat& etat) : etat_(etat) {}

void Ligne_De_Champs::Ajoute(std::string_view texte) {
  auto& champs = etat_.Ligne_Source;
  ++n_;
  // Fields are numbered from 1, so n_ is both the count and the index of this field.
  if (n_ > champs.capacite()) champs.Agrandit();
  std::string& champ = champs[n_];
  champ.clear();
  const char* p = texte.data();
  const char* const fin = p + texte.size();
  while (p < fin) {
    const char* debut = p;
    while (p < fin && *p != '"' && *p != ',' && *p != '\n' && *p != '\r') ++p;
    champ.append(debut, static_cast<std::size_t>(p - debut));
    if (p == fin) break;
    // For example, a,"b" followed by a line break gives "a b ".
    if (*p++ != '"') champ += ' ';  // a comma or a line break; a quote is dropped
  }
  // Leading blanks go last, as in Decoupe_Ligne: a blank made from a comma too.
  const std::size_t blancs = champ.find_first_not_of(' ');
  champ.erase(0, blancs == std::string::npos ? champ.size() : blancs);
}

void Ligne_De_Champs::Termine() {
  // Without this, an empty line would report zero fields.
  if (n_ == 0) Ajoute({});  // an empty line is one empty field, as in a text line
  etat_.Nb_Champs_Ligne = n_;
  etat_.Ligne_Source.Termine(n_);
}

}  // namespace arbrelio
