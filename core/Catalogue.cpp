#include "core/Catalogue.h"

#include "core/Texte.h"

namespace arbrelio {

namespace {
// clang-format off
constexpr std::array<std::string_view, Nb_Champs + 1> Libelles = {
    ""sv,
    "No_Individu"sv, "Nom"sv, "Prénom"sv, "Autres prénoms"sv, "Sexe"sv, "No Sosa"sv,
    "Profession"sv, "Religion"sv, "Note Individu"sv,
    "Date naissance"sv, "Lieu-dit naissance"sv, "Ville naissance"sv, "Code lieu naissance"sv,
    "Département naissance"sv, "Région naissance"sv, "Pays naissance"sv, "Note naissance"sv,
    "Source naissance"sv,
    "Date baptême"sv, "Lieu-dit baptême"sv, "Ville baptême"sv, "Code lieu baptême"sv,
    "Département baptême"sv, "Région baptême"sv, "Pays baptême"sv, "Note baptême"sv,
    "Source baptême"sv,
    "Date décès"sv, "Lieu-dit décès"sv, "Ville décès"sv, "Code lieu décès"sv,
    "Departement décès"sv, "Région décès"sv, "Pays décès"sv, "Note décès"sv, "Source décès"sv,
    "Date sépulture"sv, "Lieu-dit sépulture"sv, "Ville sépulture"sv, "Code lieu sépulture"sv,
    "Departement sépulture"sv, "Région sépulture"sv, "Pays sépulture"sv, "Note sépulture"sv,
    "Source sépulture"sv,
    "No_Père"sv, "Nom Père"sv, "Prénom Père"sv, "Autres prénoms Père"sv, "No Sosa Père"sv,
    "No_Mère"sv, "Nom Mère"sv, "Prénom Mère"sv, "Autres prénoms Mère"sv, "No Sosa Mère"sv,
    "Date union"sv, "Lieu-dit union"sv, "Ville union"sv, "Code lieu union"sv,
    "Département union"sv, "Région union"sv, "Pays union"sv, "Note union"sv, "Source union"sv,
    "Date divorce"sv,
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
