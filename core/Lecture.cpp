#include "core/Lecture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Passage.h"
#include "core/Plateforme.h"
#include "core/Source.h"
#include "core/Texte.h"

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

namespace {

// What a reading thread needs of the import: settings fixed while it runs.
struct Regles_Lecture {
  char separateur;
  bool nom_majuscules;
  bool ville_majuscules;
  std::vector<int> mappes;          // fields filled on every row, in catalogue order
  std::vector<std::int32_t> rangs;  // their ranks in the line
};

// The forms of empty fields, at the start of every lot's bytes.
constexpr std::string_view Vides = "0inconnu";

// How a field's text becomes its stored form.
struct Forme {
  std::uint32_t vide_debut = 0, vide_fin = 0;  // in Vides: stored for an empty field
  bool majuscules = false;                     // upper-cased
  bool premiere_lettre = false;                // only the first letter kept
};

Forme Forme_De(const Regles_Lecture& regles, int champ) {
  switch (champ) {
    case champ::No_Individu:
    case champ::No_Pere:
    case champ::No_Mere: return {0, 1};
    case champ::Nom: return {1, 8, regles.nom_majuscules};
    case champ::Nom_Pere:
    case champ::Nom_Mere: return {0, 0, regles.nom_majuscules};
    case champ::Ville_Naissance:
    case champ::Ville_Bapteme:
    case champ::Ville_Deces:
    case champ::Ville_Sepulture:
    case champ::Ville_Union: return {0, 0, regles.ville_majuscules};
    case champ::Sexe: return {0, 0, true, true};
    default: return {};
  }
}

// What a field's rules remove at its start: blanks, quotes (dropped) and
// commas (made blanks), since leading blanks go last.
constexpr std::array<bool, 256> En_Tete = [] {
  std::array<bool, 256> t{};
  t[' '] = t['"'] = t[','] = true;
  return t;
}();

// Makes the text of a field, at [debut, fin) of `octets`, its stored form,
// in place, under the rules Decoupe applies to a field; returns where the
// form lies. A field already split by those rules keeps its text.
// `speciaux` is false when the text holds neither a quote nor a comma.
inline std::array<std::uint32_t, 2> Forme_Sur_Place(const Forme& forme, char* octets, std::size_t debut,
                                                    std::size_t fin, bool speciaux) {
  char* p = octets + debut;
  char* f = octets + fin;
  while (p < f && En_Tete[static_cast<unsigned char>(*p)]) ++p;
  if (p == f) return {forme.vide_debut, forme.vide_fin};
  if (forme.premiere_lettre) {
    f = Premiere_Majuscule_Sur_Place(p, f);
  } else {
    if (speciaux) {
      char* e = p;
      for (const char* l = p; l < f; ++l) {
        const char c = *l;
        *e = c == ',' ? ' ' : c;
        e += c != '"';
      }
      f = e;
    }
    if (forme.majuscules) f = Majuscules_Sur_Place(p, f);
  }
  return {static_cast<std::uint32_t>(p - octets), static_cast<std::uint32_t>(f - octets)};
}

// Eight bytes of a line, the first in the low byte.
std::uint64_t Mot(const char* p) {
  std::uint64_t mot = 0;
  std::memcpy(&mot, p, 8);
  if constexpr (std::endian::native == std::endian::big) mot = __builtin_bswap64(mot);
  return mot;
}

constexpr std::uint64_t Repete(char c) { return 0x0101010101010101u * static_cast<unsigned char>(c); }

// 0x80 in each byte of `mot` equal to the same byte of `motif`, 0 elsewhere.
constexpr std::uint64_t Egaux(std::uint64_t mot, std::uint64_t motif) {
  constexpr std::uint64_t bas = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t x = mot ^ motif;
  return ~(((x & bas) + bas) | x | bas);
}

// The fields of a text line, found where they lie, only as far as the
// highest rank read: a wide line whose last fields are not mapped is not
// looked at past them.
class Champs_Bruts {
 public:
  struct Place {
    std::size_t debut = 0, fin = 0;
    bool speciaux = false;  // a quote or a comma in it
  };
  // The fields found, read without going back to the finder: the bytes
  // written between two reads could be, for the compiler, any of its own.
  class Vue {
   public:
    Vue(const std::size_t* debuts, const char* speciaux, std::size_t nb)
        : debuts_(debuts), speciaux_(speciaux), nb_(nb) {}
    // Where field `rang` lies in the line; empty past the last one.
    Place Champ(std::int32_t rang) const {
      // A rank of 0 or less wraps past every field.
      const std::size_t r = static_cast<std::size_t>(rang) - 1;
      if (r >= nb_) return {};
      return {debuts_[r], debuts_[r + 1] - 1, speciaux_[r + 1] != 0};
    }

   private:
    const std::size_t* debuts_;
    const char* speciaux_;
    std::size_t nb_;
  };

  // Finds fields 1 to `voulus` at most.
  Vue Trouve(std::string_view ligne, char separateur, std::size_t voulus) {
    for (const std::size_t r : marques_) speciaux_[r] = 0;
    marques_.clear();
    guillemets_virgules_.clear();
    const char* const d = ligne.data();
    const std::size_t n = ligne.size();
    // No more starts than bytes after a separator, and room for a block's
    // worth past the last one wanted: written without checks.
    const std::size_t maximum = std::min(voulus, n + 1);
    if (debuts_.size() < maximum + 17) {
      debuts_.resize(maximum + 17);
      speciaux_.resize(maximum + 17);
    }
    std::size_t* const debuts = debuts_.data();
    std::size_t nb = 1;
    debuts[0] = 0;
    // Quotes and commas are rare: where they are is noted, and only the
    // fields holding one go through the rules byte by byte.
    const auto note = [this](std::size_t i, auto masque, std::size_t pas) {
      for (; masque != 0; masque &= masque - 1)
        guillemets_virgules_.push_back(i + static_cast<std::size_t>(std::countr_zero(masque)) / pas);
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has it (every x86-64).
    const __m128i separateurs16 = _mm_set1_epi8(separateur), guillemets16 = _mm_set1_epi8('"'),
                  virgules16 = _mm_set1_epi8(',');
    for (; nb < maximum && i + 16 <= n; i += 16) {
      const __m128i bloc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      if (const auto s = static_cast<unsigned>(
              _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bloc, guillemets16), _mm_cmpeq_epi8(bloc, virgules16)))))
        note(i, s, 1);
      // Four starts written whatever the block holds, most hold fewer: a
      // loop on the count would be mispredicted at nearly every block.
      // (The count is kept as they are written: a population count is a
      // library call on the baseline x86-64.)
      auto s = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bloc, separateurs16)));
      std::size_t* o = debuts + nb;
      for (int k = 0; k < 4; ++k, s &= s - 1) {
        o[k] = i + static_cast<std::size_t>(std::countr_zero(s)) + 1;
        nb += s != 0;
      }
      for (o += 4; s != 0; s &= s - 1, ++nb) *o++ = i + static_cast<std::size_t>(std::countr_zero(s)) + 1;
    }
#endif
    const std::uint64_t separateurs = Repete(separateur), guillemets = Repete('"'), virgules = Repete(',');
    for (; nb < maximum && i + 8 <= n; i += 8) {
      const std::uint64_t mot = Mot(d + i);
      if (const std::uint64_t s = Egaux(mot, guillemets) | Egaux(mot, virgules)) note(i, s, 8);
      for (std::uint64_t s = Egaux(mot, separateurs); s != 0; s &= s - 1)
        debuts[nb++] = i + static_cast<std::size_t>(std::countr_zero(s)) / 8 + 1;
    }
    for (; nb < maximum && i < n; ++i) {
      const char c = d[i];
      if (c == '"' || c == ',') guillemets_virgules_.push_back(i);
      if (c == separateur) debuts[nb++] = i + 1;
    }
    // Starts found past the last one wanted are dropped; past the last
    // field kept, the end of the line is read as a start.
    nb = std::min(nb, maximum);
    debuts[nb] = n + 1;
    for (const std::size_t position : guillemets_virgules_) {
      const auto r = static_cast<std::size_t>(std::upper_bound(debuts, debuts + nb, position) - debuts);
      if (speciaux_[r] == 0) {
        speciaux_[r] = 1;
        marques_.push_back(r);
      }
    }
    return Vue(debuts, speciaux_.data(), nb);
  }

 private:
  std::vector<std::size_t> debuts_;  // of each field, from 0
  std::vector<std::size_t> guillemets_virgules_;
  std::vector<char> speciaux_;        // by rank: whether the field holds a quote or a comma
  std::vector<std::size_t> marques_;  // the ranks marked so
};

// Lines read and split on a second thread, ahead of the one that stores
// them, in lots: reading and splitting cost about what storing costs, so
// both cores work. A text file's lots are read whole first, then split by
// whichever thread is free (Passage's Acheve step), so neither waits on the
// other while the other works. The stored forms of the mapped fields of
// each line arrive in the file's order, and a failure of the reading
// arrives after the lines read before it, where a reading in line would
// have met it. The thread gets the source and the rules, nothing else of
// the import.
class Lecture_En_Avance {
 public:
  struct Lot {
    std::string octets;                      // Vides, then the lines, where their fields' forms are made
    std::vector<std::size_t> lignes_brutes;  // a text line: its start and end in octets
    std::vector<std::uint32_t> bornes;       // start and end of each form in octets, mappes.size() a line
    std::vector<std::size_t> illisibles;     // per line
    std::vector<std::pair<std::size_t, std::string>> remarques;  // a line's index in the lot, a trace line
    std::size_t lignes = 0;
    bool dernier = false;       // no line after this lot
    std::exception_ptr erreur;  // met after its lines
  };

  // `tampon`, the line buffer of the import, is lent to the thread until it
  // stops: grown by the mapping dialog's reading, it need not grow again.
  Lecture_En_Avance(Source_Lignes& source, Regles_Lecture regles, Ligne_Decoupee& tampon)
      : source_(source), regles_(std::move(regles)), tampon_(tampon) {
    for (std::size_t k = 0; k < regles_.mappes.size(); ++k) {
      const std::int32_t rang = regles_.rangs[k];
      // Two fields read from one column: each form is made on a copy.
      const bool partage = rang > 0 && std::count(regles_.rangs.begin(), regles_.rangs.end(), rang) > 1;
      champs_lus_.push_back({Forme_De(regles_, regles_.mappes[k]), rang, partage});
      nb_partages_ += partage;
      voulus_ = std::max<std::size_t>(voulus_, static_cast<std::size_t>(std::max(rang, 0)) + 1);
    }
    source_.Champs_Voulus(static_cast<std::int32_t>(voulus_ - 1));
    // A text file's lines are split after reading, only as far as the
    // mapped fields; a workbook's rows come split.
    brutes_ = source_.Lignes_Brutes();
    lecture_.Separateur = regles_.separateur;
    lecture_.Ligne_Source = std::move(tampon_);
    try {
      passage_.emplace(
          "lecture", Nb_Lots,
          [this](Lot& lot) {
            if (fini_) return false;
            fini_ = Lit_Lot(lot, brutes_);
            return true;
          },
          brutes_ ? Passage<Lot>::Acheve([this](Lot& lot) { Decoupe_Lot(lot); }) : Passage<Lot>::Acheve());
    } catch (...) {
      tampon_ = std::move(lecture_.Ligne_Source);
      throw;
    }
  }
  ~Lecture_En_Avance() { Arrete(); }
  Lecture_En_Avance(const Lecture_En_Avance&) = delete;
  Lecture_En_Avance& operator=(const Lecture_En_Avance&) = delete;

  // The next lot; the previous one is handed back. The last one says so,
  // and nothing is asked after it.
  const Lot& Suivant() { return *passage_->Suivant(); }

  // Stops the thread and waits for it: on return, nothing reads the source.
  void Arrete() {
    passage_->Arrete();
    if (!rendu_) {
      tampon_ = std::move(lecture_.Ligne_Source);
      rendu_ = true;
    }
  }

 private:
  static constexpr std::size_t Nb_Lots = 6;
  static constexpr std::size_t Lignes_Par_Lot = 1024;
  // A lot of very wide lines ends sooner: its offsets are 32-bit.
  static constexpr std::size_t Octets_Par_Lot = std::size_t{1} << 30;

  // Reads the lines of a lot: a text line is copied into it whole, with
  // room after it for the copies of columns read twice; a workbook's row
  // has its forms made at once. True when the source has no more lines.
  bool Lit_Lot(Lot& lot, bool brutes) {
    lot.illisibles.clear();
    lot.remarques.clear();
    lot.lignes_brutes.clear();
    lot.lignes = 0;
    lot.erreur = nullptr;
    bool fini = false;
    // Each line is copied into the lot and its fields made their forms
    // there: no field is copied on its own. octets is only ever grown.
    if (lot.octets.size() < Vides.size()) lot.octets.assign(Vides);
    std::size_t ecrit = Vides.size();
    const auto place = [&lot, &ecrit](std::size_t n) {
      if (lot.octets.size() - ecrit < n) lot.octets.resize(std::max(lot.octets.size() * 2, ecrit + n));
      return lot.octets.data();
    };
    // Sized once: the places of a line's forms are written without checks.
    if (lot.bornes.size() < Lignes_Par_Lot * 2 * champs_lus_.size())
      lot.bornes.resize(Lignes_Par_Lot * 2 * champs_lus_.size());
    std::uint32_t* borne = lot.bornes.data();
    try {
      while (lot.lignes < Lignes_Par_Lot && ecrit < Octets_Par_Lot && !(fini = source_.Fin())) {
        if (brutes) {
          const std::string_view ligne = source_.Lit_Ligne_Brute();
          const std::size_t n = ligne.size();
          char* const octets = place(n * (1 + nb_partages_));
          std::memcpy(octets + ecrit, ligne.data(), n);
          lot.lignes_brutes.push_back(ecrit);
          lot.lignes_brutes.push_back(ecrit + n);
          ecrit += n * (1 + nb_partages_);
        } else {
          source_.Lit_Ligne(lecture_);
          const auto& champs = lecture_.Ligne_Source;
          for (const Champ_Lu& lu : champs_lus_) {
            // A rank beyond the buffer cannot come from the mapping
            // dialog; read it as an empty field rather than outside it.
            const std::string& texte = lu.rang <= champs.capacite() ? champs[lu.rang] : champs[0];
            char* const octets = place(texte.size());
            std::memcpy(octets + ecrit, texte.data(), texte.size());
            // Split by the field rules already: no quote or comma is left.
            const auto forme = Forme_Sur_Place(lu.forme, octets, ecrit, ecrit + texte.size(), false);
            ecrit += texte.size();
            *borne++ = forme[0];
            *borne++ = forme[1];
          }
        }
        lot.illisibles.push_back(source_.illisibles());
        if (!brutes)
          for (const std::string& remarque : source_.Remarques()) lot.remarques.emplace_back(lot.lignes, remarque);
        ++lot.lignes;
      }
    } catch (...) {
      lot.erreur = std::current_exception();
      fini = true;
    }
    lot.dernier = fini;
    return fini;
  }

  // Finds the mapped fields of each text line of a lot and makes their
  // forms in place, on either thread. Reads nothing shared but the lot:
  // each thread has its own finder.
  void Decoupe_Lot(Lot& lot) const {
    thread_local Champs_Bruts champs;
    char* const octets = lot.octets.data();
    std::uint32_t* borne = lot.bornes.data();
    std::size_t i = 0;
    try {
      for (; i < lot.lignes; ++i) {
        const std::size_t debut = lot.lignes_brutes[2 * i];
        const std::string_view ligne(octets + debut, lot.lignes_brutes[2 * i + 1] - debut);
        std::size_t copies = debut + ligne.size();  // room for the columns read twice
        const auto trouves = champs.Trouve(ligne, regles_.separateur, voulus_);
        for (const Champ_Lu& lu : champs_lus_) {
          auto [d, f, speciaux] = trouves.Champ(lu.rang);
          if (lu.partage) {
            // Such a column is never changed in place: its text is the line's.
            std::memcpy(octets + copies, ligne.data() + d, f - d);
            f = copies + f - d;
            d = copies;
            copies = f;
          } else {
            d += debut;
            f += debut;
          }
          const auto forme = Forme_Sur_Place(lu.forme, octets, d, f, speciaux);
          *borne++ = forme[0];
          *borne++ = forme[1];
        }
      }
    } catch (...) {
      // The lines split so far are stored, then the failure is met.
      lot.lignes = i;
      lot.erreur = std::current_exception();
      lot.dernier = true;
    }
  }

  Source_Lignes& source_;
  Etat lecture_;  // what the source reads into: the line and its fields
  const Regles_Lecture regles_;
  struct Champ_Lu {
    Forme forme;
    std::int32_t rang;
    bool partage;  // its column read by another field too
  };
  std::vector<Champ_Lu> champs_lus_;  // the mapped fields, in catalogue order
  std::size_t nb_partages_ = 0;
  std::size_t voulus_ = 1;  // fields of a line to find: up to the highest rank
  bool brutes_ = false;     // text lines, split after reading
  bool fini_ = false;       // the source read to its end (on the reading thread)
  Ligne_Decoupee& tampon_;
  bool rendu_ = false;                   // tampon_ given back
  std::optional<Passage<Lot>> passage_;  // started once the rest is built
};

}  // namespace

std::string Forme_Champ(const Etat& etat, int champ, std::string_view texte) {
  const Regles_Lecture regles{etat.Separateur, etat.Nom_Majuscules, etat.Ville_Majuscules, {}, {}};
  std::string octets(Vides);
  octets += texte;
  const auto [debut, fin] = Forme_Sur_Place(Forme_De(regles, champ), octets.data(), Vides.size(), octets.size(), false);
  return octets.substr(debut, fin - debut);
}

std::string Trace_Illisibles(std::int64_t numero_ligne, std::size_t nb) {
  return "- Ligne " + std::to_string(numero_ligne) + " : " + std::to_string(nb) +
         std::string(" caractère(s) illisible(s) remplacé(s) par \"?\"."sv);
}

void Lecture_Source(Etat& etat, Plateforme& plateforme, const Rangees_Stockees& stockees) {
  const auto lue = Ouvre_Source(etat);
  Source_Lignes& source = *lue;
  const double estimation =
      static_cast<double>(source.taille()) / static_cast<double>(std::max<std::int32_t>(etat.Nb_Champs_Ligne, 1)) / 3.0;
  const auto maximum = static_cast<std::int32_t>(std::min(estimation, 2147483647.0));
  // Three bytes a field at least: more rows than the source will give.
  etat.Individus.Prevoit(maximum);
  etat.Unions.Prevoit(maximum);
  plateforme.Sablier_Barre(0, maximum, 0);
  plateforme.Sablier_Titre("Import : " + Texte_Chemin(etat.Chemin_Source));
  plateforme.Sablier_Action("Importation des individus...");

  if (!source.Fin()) source.Lit_Ligne(etat);  // titles: not stored
  if (etat.Trace.ouvert()) {
    if (const std::string lu = source.Lu(); !lu.empty()) etat.Trace.Ecrit_Ligne(lu);
    for (const std::string& remarque : source.Remarques()) etat.Trace.Ecrit_Ligne(remarque);
  }
  etat.NbIndividus = 0;

  Regles_Lecture regles{etat.Separateur, etat.Nom_Majuscules, etat.Ville_Majuscules, {}, {}};
  for (int c = 1; c <= Nb_Champs; ++c)
    if (etat.Mappe(c) || c == champ::No_Individu || c == champ::No_Pere || c == champ::No_Mere) {
      regles.mappes.push_back(c);
      regles.rangs.push_back(etat.Rang(c));
    }
  const std::vector<int> mappes = regles.mappes;
  etat.Individus.Champs_Rangee(mappes);

  std::int32_t valeur = 0;
  std::int64_t numero_ligne = 1;
  const auto abandon = [&plateforme] {
    plateforme.Message("Abandon de l'import pendant la lecture de la source...", Icone::Information);
  };
  Lecture_En_Avance avance(source, std::move(regles), etat.Ligne_Source);
  for (bool fini = false; !fini;) {
    const auto& lot = avance.Suivant();
    const std::uint32_t* borne = lot.bornes.data();
    auto remarque = lot.remarques.begin();
    for (std::size_t i = 0; i < lot.lignes; ++i) {
      ++numero_ligne;
      for (; remarque != lot.remarques.end() && remarque->first == i; ++remarque)
        if (etat.Trace.ouvert()) etat.Trace.Ecrit_Ligne(remarque->second);
      if (lot.illisibles[i] > 0 && etat.Trace.ouvert())
        etat.Trace.Ecrit_Ligne(Trace_Illisibles(numero_ligne, lot.illisibles[i]));
      if (valeur < maximum) {
        ++valeur;
        plateforme.Sablier_Avance();
      }
      const std::int32_t ligne = etat.Nouvel_Individu();
      etat.Individus.Ecrit_Rangee(ligne, lot.octets.data(), borne);
      borne += 2 * mappes.size();
      plateforme.Evenements();
      if (etat.Abandon_Demande) return abandon();
    }
    if (stockees) stockees(etat.NbIndividus);
    if (lot.erreur) std::rethrow_exception(lot.erreur);
    fini = lot.dernier;
  }
  avance.Arrete();
  // A file appended to by two programs: say how each part was read.
  if (source.lignes_utf8() > 0 && source.lignes_cp1252() > 0 && etat.Trace.ouvert())
    etat.Trace.Ecrit_Ligne("- Lignes lues en UTF-8 : " + std::to_string(source.lignes_utf8()) +
                           " ; lues en Windows-1252 : " + std::to_string(source.lignes_cp1252()) + ".");
}

}  // namespace arbrelio
