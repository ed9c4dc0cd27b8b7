// The plain splitter (see core/Decoupe.h): one pass over the line, runs of
// ordinary bytes appended at once.

#include "core/Decoupe.h"

#include <string>

#include "core/Etat.h"

namespace arbrelio {

namespace {
void Sans_Blancs_En_Tete(std::string& champ) {
  std::size_t n = 0;
  while (n < champ.size() && champ[n] == ' ') ++n;
  champ.erase(0, n);
}
}  // namespace

std::int32_t Decoupe(std::string_view ligne, char separateur, Ligne_Decoupee& champs) {
  // Characters that are not simply copied: the separator, the quote and the
  // comma. Runs of ordinary characters are appended at once.
  bool special[256] = {};
  special[static_cast<unsigned char>(separateur)] = true;
  special[static_cast<unsigned char>('"')] = true;
  special[static_cast<unsigned char>(',')] = true;

  std::int32_t n = 1;
  std::string* courant = &champs[1];
  courant->clear();
  const char* p = ligne.data();
  const char* const fin = p + ligne.size();
  while (p < fin) {
    const char* debut = p;
    while (p < fin && !special[static_cast<unsigned char>(*p)]) ++p;
    courant->append(debut, static_cast<std::size_t>(p - debut));
    if (p == fin) break;
    const char c = *p++;
    if (c == separateur) {
      Sans_Blancs_En_Tete(*courant);
      ++n;
      if (n > champs.capacite()) champs.Agrandit();
      courant = &champs[n];
      courant->clear();
    } else if (c == ',') {
      *courant += ' ';
    }  // a quote is dropped
  }
  Sans_Blancs_En_Tete(*courant);
  champs.Termine(n);
  return n;
}

void Decoupe_Ligne(Etat& etat) {
  etat.Nb_Champs_Ligne = Decoupe(etat.Ligne_Courante, etat.Separateur, etat.Ligne_Source);
}

}  // namespace arbrelio
