#pragma once

#include <cstdint>

#include "core/Dictionnaire.h"

namespace arbrelio {

struct Etat;
class Plateforme;

// The unions of Table_Unions by couple (father row, mother row), so that a
// couple's union is found without scanning the table. It follows the table
// on its own: unions created since its last use are taken in at the next
// look-up, and a table that shrank (a new import) is indexed afresh.
class Index_Couples {
 public:
  // The first union of the couple among 1..NbUnions, 0 when none.
  std::int32_t Cherche(const Etat& etat, std::int32_t F, std::int32_t M);

 private:
  Dictionnaire<Rien> couples_;  // keyed by (Mari, Femme) of the entry's union
  std::int32_t indexees_ = 0;
};

// The union step for child row j with father row F and mother row M (0 = none),
// finding the couple through an index kept over a whole pass.
void Creation_Unions(Etat& etat, Plateforme& plateforme, Index_Couples& couples, std::int32_t j, std::int32_t F,
                     std::int32_t M);

}  // namespace arbrelio
