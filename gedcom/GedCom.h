#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace arbrelio {

struct Etat;
class Plateforme;
class Ecrivain_Texte;
class Dates_En_Avance;

// The dates of the rows read, normalised on a second thread from now on:
// started before the parents are linked, which leaves that core idle, and
// given to Ecrit_GedCom. Linking only adds rows and rewrites parents'
// names, so the dates read are not written meanwhile. Null when there is
// no row.
std::unique_ptr<Dates_En_Avance> Prepare_Dates_Individus(const Etat& etat);

// Sections of this many records or more (individuals, families, sources)
// are written on two threads, the file being the same. Tests raise it to
// get what one thread writes.
inline std::int32_t Seuil_Ecriture_A_Deux = 512;

// Writes the whole GEDCOM 5.5 file for Chemin_Gedcom from both tables into
// `fichier`, complete and on disk, but not yet in the old file's place: the
// caller's fichier.Valide() does that once everything else of the import
// has succeeded. `dates` come from Prepare_Dates_Individus, or are
// normalised while writing when null.
void Ecrit_GedCom(Etat& etat, Plateforme& plateforme, Ecrivain_Texte& fichier, const Dates_En_Avance* dates = nullptr);
// "Le fichier Gedcom : ... a été créé."
void Annonce_GedCom(const Etat& etat, Plateforme& plateforme);

// Ecrit_GedCom, the file put in place, then Annonce_GedCom.
void Ecriture_GedCom(Etat& etat, Plateforme& plateforme);

// For the check, which writes no file but says what its trace would: whether
// a value, written in the GEDCOM of `etat`, would lose a character (one the
// file's code lacks, replaced by "?", or a bidirectional control left out).
class Perte_Possible {
 public:
  explicit Perte_Possible(const Etat& etat);
  // Most values hold no byte from `seuil_` on (ASCII, and Latin-1 letters
  // in Windows-1252 or UTF-8): those are told here, at a compare a byte.
  bool operator()(std::string_view valeur) const {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a row's cells kept together make a long run.
    const __m128i seuil = _mm_set1_epi8(static_cast<char>(seuil_));
    for (; i + 16 <= valeur.size(); i += 16) {
      const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(valeur.data() + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(o, seuil), o)) != 0) return Lent(valeur);
    }
#endif
    for (; i < valeur.size(); ++i)
      if (static_cast<unsigned char>(valeur[i]) >= seuil_) return Lent(valeur);
    return false;
  }

 private:
  bool Lent(std::string_view valeur) const;
  int forme_;
  unsigned char seuil_;  // the first byte that may start a character lost
};

// The trace lines about lost characters that the GEDCOM of `etat` would
// hold, from the header and from the records of the rows `individus` and
// unions `unions` (in increasing order; those whose values cannot lose one
// may be left out), in the file's order: the records are written in memory,
// by the writer itself. `ligne` gets 'H', 'I' or 'F', the row or union,
// whether the character is a bidirectional control left out, and the line.
void Caracteres_Perdus(
    Etat& etat, const std::vector<std::int32_t>& individus, const std::vector<std::int32_t>& unions,
    const std::function<void(char genre, std::int32_t numero, bool omis, std::string_view ligne)>& ligne);

}  // namespace arbrelio
