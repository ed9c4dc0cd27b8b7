#pragma once

// Rows of Table_Individus written directly, as the reader would leave them,
// for the linking tests.

#include <string>

#include "core/Etat.h"

namespace arbrelio::test {

struct Ligne {
  std::string no = "0", nom{}, prenom{}, sexe{}, sosa{}, naissance{}, deces{};
  std::string no_pere = "0", nom_pere{}, prenom_pere{}, autres_pere{}, sosa_pere{};
  std::string no_mere = "0", nom_mere{}, prenom_mere{}, autres_mere{}, sosa_mere{};
  std::string date_union{}, ville_union{};
};

inline std::int32_t Ajoute_Ligne(Etat& etat, const Ligne& l) {
  const std::int32_t r = etat.Nouvel_Individu();
  auto& t = etat.Individus;
  t.ecrit(r, champ::No_Individu, l.no);
  t.ecrit(r, champ::Nom, l.nom);
  t.ecrit(r, champ::Prenom, l.prenom);
  t.ecrit(r, champ::Sexe, l.sexe);
  t.ecrit(r, champ::No_Sosa, l.sosa);
  t.ecrit(r, champ::Date_Naissance, l.naissance);
  t.ecrit(r, champ::Date_Deces, l.deces);
  t.ecrit(r, champ::No_Pere, l.no_pere);
  t.ecrit(r, champ::Nom_Pere, l.nom_pere);
  t.ecrit(r, champ::Prenom_Pere, l.prenom_pere);
  t.ecrit(r, champ::Autres_Prenoms_Pere, l.autres_pere);
  t.ecrit(r, champ::No_Sosa_Pere, l.sosa_pere);
  t.ecrit(r, champ::No_Mere, l.no_mere);
  t.ecrit(r, champ::Nom_Mere, l.nom_mere);
  t.ecrit(r, champ::Prenom_Mere, l.prenom_mere);
  t.ecrit(r, champ::Autres_Prenoms_Mere, l.autres_mere);
  t.ecrit(r, champ::No_Sosa_Mere, l.sosa_mere);
  t.ecrit(r, champ::Date_Union, l.date_union);
  t.ecrit(r, champ::Ville_Union, l.ville_union);
  return r;
}

inline std::string Texte(const Etat& etat, std::int32_t r, int champ) {
  return std::string(etat.Individus.texte(r, champ));
}

// The father or mother row that linking gave to row j, 0 when none.
inline std::int32_t Pere_De(const Etat& etat, std::int32_t j) {
  const std::int32_t u = etat.Individus.Union_Parents(j);
  return u == 0 ? 0 : etat.Unions.Mari(u);
}
inline std::int32_t Mere_De(const Etat& etat, std::int32_t j) {
  const std::int32_t u = etat.Individus.Union_Parents(j);
  return u == 0 ? 0 : etat.Unions.Femme(u);
}

}  // namespace arbrelio::test
