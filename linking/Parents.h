#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace arbrelio {

struct Etat;
class Plateforme;

class Index_Parents;

// The name lists of the parents' search, made while the source is read:
// the reading waits on its own thread most of the time, and the linking
// pass then starts with them made. For one import, after its mapping.
class Preparation_Parents {
 public:
  explicit Preparation_Parents(const Etat& etat);
  ~Preparation_Parents();
  Preparation_Parents(const Preparation_Parents&) = delete;
  Preparation_Parents& operator=(const Preparation_Parents&) = delete;
  // Rows 1..ligne are stored, and stay as they are until the linking pass.
  void Jusqua(std::int32_t ligne);

 private:
  friend void Recherche_Parents(Etat& etat, Plateforme& plateforme, Preparation_Parents* preparation);
  std::unique_ptr<Index_Parents> index_;  // handed to the linking pass
  bool par_noms_;
  bool par_numeros_;
};

// The linking pass: father, mother and union step for every row read,
// with the lists `preparation` made ahead, if any.
void Recherche_Parents(Etat& etat, Plateforme& plateforme, Preparation_Parents* preparation = nullptr);

// The year of a date text as typed (last four characters), 0 when none.
double Annee_Date(std::string_view date);

}  // namespace arbrelio
