#pragma once

// How the values of a row make the GEDCOM lines of an individual or a union:
// shared by the file's writer and the mapping dialog's preview, so that the
// preview cannot show what the file would not hold.

#include <array>
#include <cstddef>
#include <string_view>

#include "core/Catalogue.h"
#include "core/Etat.h"

namespace arbrelio {

// The five events written by one rule. The place fields follow the order of
// the jurisdictions after the town: place code, department, region, country,
// locality.
struct Evenement {
  std::string_view etiquette;
  std::string_view type;
  int date;
  int ville;
  std::array<int, 5> lieux;
  int note;
  int source;
  char lettre;
};

inline constexpr std::size_t Nb_Juridictions = 5;

// clang-format off
inline const std::array<Evenement, 4> Evenements_Individu = {{
    {"1 BIRT ", "2 TYPE Naissance", champ::Date_Naissance, champ::Ville_Naissance,
     {champ::Code_Lieu_Naissance, champ::Departement_Naissance, champ::Region_Naissance, champ::Pays_Naissance,
      champ::Lieu_Dit_Naissance},
     champ::Note_Naissance, champ::Source_Naissance, 'N'},
    {"1 CHR ", "2 TYPE Baptême", champ::Date_Bapteme, champ::Ville_Bapteme,
     {champ::Code_Lieu_Bapteme, champ::Departement_Bapteme, champ::Region_Bapteme, champ::Pays_Bapteme,
      champ::Lieu_Dit_Bapteme},
     champ::Note_Bapteme, champ::Source_Bapteme, 'B'},
    {"1 DEAT ", "2 TYPE Décès", champ::Date_Deces, champ::Ville_Deces,
     {champ::Code_Lieu_Deces, champ::Departement_Deces, champ::Region_Deces, champ::Pays_Deces,
      champ::Lieu_Dit_Deces},
     champ::Note_Deces, champ::Source_Deces, 'D'},
    {"1 BURI ", "2 TYPE Sépulture", champ::Date_Sepulture, champ::Ville_Sepulture,
     {champ::Code_Lieu_Sepulture, champ::Departement_Sepulture, champ::Region_Sepulture, champ::Pays_Sepulture,
      champ::Lieu_Dit_Sepulture},
     champ::Note_Sepulture, champ::Source_Sepulture, 'S'},
}};
// clang-format on

inline const Evenement Mariage = {
    "1 MARR ",
    "2 TYPE Mariage",
    champ::Date_Union,
    champ::Ville_Union,
    {champ::Code_Lieu_Union, champ::Departement_Union, champ::Region_Union, champ::Pays_Union, champ::Lieu_Dit_Union},
    champ::Note_Union,
    champ::Source_Union,
    'U'};

// The jurisdictions that some event of the mapping fills: each gets its
// place in every PLAC line of the file.
inline std::array<bool, Nb_Juridictions> Juridictions_Presentes(const Etat& etat) {
  std::array<bool, Nb_Juridictions> presentes{};
  for (std::size_t j = 0; j < Nb_Juridictions; ++j) {
    bool presente = etat.Mappe(Mariage.lieux[j]);
    for (const auto& e : Evenements_Individu) presente = presente || etat.Mappe(e.lieux[j]);
    presentes[j] = presente;
  }
  return presentes;
}

// The value of a PLAC line: the town, then one comma per jurisdiction
// present in the file, so a reader can tell the columns apart, each followed
// by the event's own value when its field is mapped. `valeur(champ)` reads
// a field of the row; `texte(v, champ)` writes a value of the source,
// `syntaxe(c)` a character of the form itself.
template <class Valeur, class Texte, class Syntaxe>
void Forme_Lieu(const Etat& etat, const Evenement& e, const std::array<bool, Nb_Juridictions>& presentes,
                Valeur&& valeur, Texte&& texte, Syntaxe&& syntaxe) {
  texte(valeur(e.ville), 0);
  for (std::size_t j = 0; j < Nb_Juridictions; ++j) {
    if (!presentes[j]) continue;
    syntaxe(',');
    if (etat.Mappe(e.lieux[j])) texte(valeur(e.lieux[j]), e.lieux[j]);
  }
}

// The value of a NAME line: first names, a blank, other first names, then
// the surname between slashes.
template <class Texte, class Syntaxe>
void Forme_Nom(std::string_view prenom, std::string_view autres, std::string_view nom, Texte&& texte,
               Syntaxe&& syntaxe) {
  texte(prenom, champ::Prenom);
  syntaxe(' ');
  texte(autres, champ::Autres_Prenoms);
  syntaxe('/');
  texte(nom, champ::Nom);
  syntaxe('/');
}

}  // namespace arbrelio
