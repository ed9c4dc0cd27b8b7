#include "core/Jeux_Caracteres.h"

namespace arbrelio {

std::string Noms_Des_Jeux(std::string_view entre, std::string_view dernier) {
  std::string noms;
  for (std::size_t i = 0; i < Jeux_Caracteres.size(); ++i) {
    if (i > 0) noms += i + 1 == Jeux_Caracteres.size() ? dernier : entre;
    noms += Jeux_Caracteres[i].nom;
  }
  return noms;
}

}  // namespace arbrelio
