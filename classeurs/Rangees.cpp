// The bounds' refusal and the replay of a span's rows (see Rangees.h).

#include "classeurs/Rangees.h"

#include <cstring>

namespace arbrelio::classeur {

void Refuse_Demesure(const Archive& archive) {
  archive.Echec(
      "ferait de sa première feuille bien plus de texte qu'il n'en contient (textes partagés repris sans fin, "
      "cellules ou lignes répétées) : par prudence il n'est pas lu. Vérifiez cette feuille dans votre tableur, "
      "ou enregistrez-la au format .csv et importez ce fichier."sv);
}

// Replays the string an Enregistreur_Rangees built, call by call: a letter, an 8-byte number, and
// for a cell a count and length-prefixed text. It expects exactly that layout.
void Rejoue(std::string_view evenements, Destination_Rangees& destination) {
  const char* p = evenements.data();
  const char* const fin = p + evenements.size();
  const auto nombre = [&p] {
    std::uint64_t n = 0;
    // memcpy reads the 8 bytes wherever they fall, unaligned, in the byte order the recorder
    // appended them.
    std::memcpy(&n, p, sizeof n);
    p += sizeof n;
    return n;
  };
  while (p < fin) {
    const char appel = *p++;
    const std::uint64_t a = nombre();
    if (appel == 'D') {
      destination.Debut(a);
    } else if (appel == 'F') {
      destination.Fin(a);
    } else {
      // Any letter other than D or F is a cell: its column, then its repeat count, then its text.
      const std::uint64_t fois = nombre();
      std::size_t taille = 0;
      p = Lit_Longueur(p, taille);
      destination.Cellule(a, std::string_view(p, taille), fois);
      // Steps past the text to the next call's letter.
      p += taille;
    }
  }
}

}  // namespace arbrelio::classeur
