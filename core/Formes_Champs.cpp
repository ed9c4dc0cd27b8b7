// Which form each field is stored in, and that form for one text (the
// preview's). The rules themselves are in core/Formes_Champs.h.

#include "core/Formes_Champs.h"

#include <string>

#include "core/Catalogue.h"
#include "core/Etat.h"
#include "core/Lecture.h"

namespace arbrelio {

namespace lecture {

Forme Forme_De(const Regles_Lecture& regles, int champ) {
  switch (champ) {
    case champ::No_Individu:
    case champ::No_Pere:
    case champ::No_Mere: return {0, 1};
    case champ::Nom: return {1, 8, regles.nom_majuscules};
    case champ::Nom_Pere:
    case champ::Nom_Mere: return {0, 0, regles.nom_majuscules};
    case champ::Ville_Naissance:
    case champ::Ville_Bapteme:
    case champ::Ville_Deces:
    case champ::Ville_Sepulture:
    case champ::Ville_Union: return {0, 0, regles.ville_majuscules};
    case champ::Sexe: return {0, 0, true, true};
    default: return {};
  }
}

}  // namespace lecture

std::string Forme_Champ(const Etat& etat, int champ, std::string_view texte) {
  const lecture::Regles_Lecture regles{etat.Separateur, etat.Nom_Majuscules, etat.Ville_Majuscules, {}, {}};
  std::string octets(lecture::Vides);
  octets += texte;
  const auto [debut, fin] = lecture::Forme_Sur_Place(lecture::Forme_De(regles, champ), octets.data(),
                                                     lecture::Vides.size(), octets.size(), false);
  return octets.substr(debut, fin - debut);
}

}  // namespace arbrelio
