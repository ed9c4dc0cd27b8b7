#include "core/Catalogue.h"

#include "core/Texte.h"

namespace arbrelio {

namespace {
// clang-format off
constexpr std::array<std::string_view, Nb_Champs + 1> Libelles = {
    ""_t,
    "No_Individu"_t, "Nom"_t, "Prénom"_t, "Autres prénoms"_t, "Sexe"_t, "No Sosa"_t,
    "Profession"_t, "Religion"_t, "Note Individu"_t,
    "Date naissance"_t, "Lieu-dit naissance"_t, "Ville naissance"_t, "Code lieu naissance"_t,
    "Département naissance"_t, "Région naissance"_t, "Pays naissance"_t, "Note naissance"_t,
    "Source naissance"_t,
    "Date baptême"_t, "Lieu-dit baptême"_t, "Ville baptême"_t, "Code lieu baptême"_t,
    "Département baptême"_t, "Région baptême"_t, "Pays baptême"_t, "Note baptême"_t,
    "Source baptême"_t,
    "Date décès"_t, "Lieu-dit décès"_t, "Ville décès"_t, "Code lieu décès"_t,
    "Departement décès"_t, "Région décès"_t, "Pays décès"_t, "Note décès"_t, "Source décès"_t,
    "Date sépulture"_t, "Lieu-dit sépulture"_t, "Ville sépulture"_t, "Code lieu sépulture"_t,
    "Departement sépulture"_t, "Région sépulture"_t, "Pays sépulture"_t, "Note sépulture"_t,
    "Source sépulture"_t,
    "No_Père"_t, "Nom Père"_t, "Prénom Père"_t, "Autres prénoms Père"_t, "No Sosa Père"_t,
    "No_Mère"_t, "Nom Mère"_t, "Prénom Mère"_t, "Autres prénoms Mère"_t, "No Sosa Mère"_t,
    "Date union"_t, "Lieu-dit union"_t, "Ville union"_t, "Code lieu union"_t,
    "Département union"_t, "Région union"_t, "Pays union"_t, "Note union"_t, "Source union"_t,
    "Date divorce"_t,
};
// clang-format on

constexpr std::array<bool, Nb_Champs + 1> Toujours = [] {
  std::array<bool, Nb_Champs + 1> t{};
  for (int c : {1, 2, 3, 4, 5, 6, 10, 12, 19, 21, 28, 30, 37, 39, 58}) t[c] = true;
  for (int c = 46; c <= 56; ++c) t[c] = true;
  return t;
}();
}  // namespace

std::string_view Libelle_Champ(int champ) { return Libelles.at(static_cast<std::size_t>(champ)); }

const std::array<std::string_view, Nb_Champs + 1>& Catalogue_Champs() { return Libelles; }

bool Colonne_Toujours_Presente(int champ) {
  return champ >= 1 && champ <= Nb_Champs && Toujours[static_cast<std::size_t>(champ)];
}

}  // namespace arbrelio
