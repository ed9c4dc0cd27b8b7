#pragma once

// Column-wise record tables, rows numbered from 1, grown 20 rows at a time.
// A text cell costs one 32-bit offset into its column's byte pool: a million
// rows of 65 columns make no heap allocation per cell.

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Catalogue.h"
#include "core/Longueur.h"
#include "core/Tableau_Zero.h"

namespace arbrelio {

// Memory straight from the system, zero-filled, whose pages are only used
// once written. A big block may be put on huge pages: a million rows of 65
// columns would otherwise cost hundreds of thousands of page faults.
class Memoire_Bloc {
 public:
  Memoire_Bloc() = default;
  Memoire_Bloc(std::size_t taille, bool pages_enormes);
  ~Memoire_Bloc();
  Memoire_Bloc(Memoire_Bloc&& autre) noexcept
      : octets_(autre.octets_), taille_(autre.taille_), demande_(autre.demande_) {
    autre.octets_ = nullptr;
    autre.taille_ = 0;
    autre.demande_ = false;
  }
  Memoire_Bloc& operator=(Memoire_Bloc&& autre) noexcept;
  char* get() const { return octets_; }
  std::size_t taille() const { return taille_; }
  // Bytes [de, a) made present ahead of their first write, on a thread of
  // its own: zero-filling fresh pages is a large part of what storing a
  // big source costs, and the writing thread need not pay it.
  void Peuple_En_Avance(std::size_t de, std::size_t a);
  // Before bytes [de, a) are written or read here: the thread leaves them
  // (what it has not made present yet is dropped, what it is making present
  // is finished), so that it never touches a byte this thread uses.
  void Reprend(std::size_t de, std::size_t a);

 private:
  char* octets_ = nullptr;
  std::size_t taille_ = 0;
  bool demande_ = false;  // a range was handed to the thread
  void Rend() noexcept;   // the memory back to the system
};

class Colonne_Texte {
 public:
  bool allouee() const { return allouee_; }
  void alloue(std::size_t lignes);
  void redimensionne(std::size_t lignes);  // keeps values; new cells ""
  void libere();

  std::string_view lit(std::int32_t ligne) const {
    const auto l = static_cast<std::size_t>(ligne);
    if (l >= lignes_) throw std::out_of_range("ligne hors de la table");
    const std::uint32_t p = Position(l);
    return p == 0 ? std::string_view() : Texte_En(blocs_[p >> Bits_Octet].get(), p);
  }
  void ecrit(std::int32_t ligne, std::string_view valeur);
  // Room for a cell of `taille` bytes (at least 1) at `ligne`, to be filled
  // by the caller before the cell is read.
  char* Place(std::int32_t ligne, std::size_t taille);
  // The bytes of a cell, to change in place; null for an empty cell.
  char* Modifiable(std::int32_t ligne) {
    const std::string_view v = lit(ligne);
    return v.empty() ? nullptr : const_cast<char*>(v.data());  // the column's own blocks
  }
  // A column of half a million cells or more: blocks made from now on go
  // on huge pages from the first one.
  void Grande(bool oui) { grande_ = oui; }

  // The column as it is now, readable from another thread while this one
  // grows the table: rows and texts written later are not seen, a cell
  // seen must not be rewritten meanwhile, and the column must not be freed
  // while the view is in use.
  class Vue {
   public:
    std::string_view lit(std::int32_t ligne) const {
      const auto l = static_cast<std::size_t>(ligne);
      if (l >= lignes_) throw std::out_of_range("ligne hors de la table");
      const std::uint32_t p = positions_[l >> Bits_Ligne][l & Masque_Ligne];
      return p == 0 ? std::string_view() : Texte_En(blocs_[p >> Bits_Octet], p);
    }

   private:
    friend class Colonne_Texte;
    std::vector<const std::uint32_t*> positions_;
    std::vector<const char*> blocs_;
    std::size_t lignes_ = 0;
  };
  Vue vue() const;

 private:
  static std::string_view Texte_En(const char* bloc, std::uint32_t p) {
    std::size_t taille = 0;
    const char* o = Lit_Longueur(bloc + (p & Masque_Octet), taille);
    return std::string_view(o, taille);
  }

  // Storage in fixed blocks that never move: growing a column of a million
  // rows copies nothing, so the event loop is never held by a big copy.
  static constexpr unsigned Bits_Ligne = 19;  // 524,288 cells (2 MiB) a block
  static constexpr std::size_t Masque_Ligne = (std::size_t{1} << Bits_Ligne) - 1;
  static constexpr std::size_t Bloc_Lignes = Masque_Ligne + 1;
  static constexpr unsigned Bits_Octet = 21;  // byte blocks of 2 MiB
  static constexpr std::uint32_t Masque_Octet = (std::uint32_t{1} << Bits_Octet) - 1;
  static constexpr std::size_t Max_Blocs = std::size_t{1} << (32 - Bits_Octet);

  std::uint32_t& Position(std::size_t l) const {
    return reinterpret_cast<std::uint32_t*>(positions_[l >> Bits_Ligne].get())[l & Masque_Ligne];
  }

  bool allouee_ = false;
  bool grande_ = false;
  std::size_t lignes_ = 0;  // rows 0..lignes_-1 exist
  // Blocks of cells, zero (empty) until written; the first ones on
  // ordinary pages, so that a small table stays small.
  std::vector<Memoire_Bloc> positions_;
  std::vector<Memoire_Bloc> blocs_;  // varint length, then the bytes
  std::size_t libre_ = 0;            // first free byte of the last block
  std::size_t taille_bloc_ = 0;      // size of the last block
  std::size_t ecrits_ = 0;           // bytes stored since the column was allocated
  // Pages are asked for ahead, many at a time, rather than faulted in one
  // by one as cells are written: rows of cells, and bytes of the last block
  // and of the block that will follow it.
  std::size_t lignes_demandees_ = 0;
  std::size_t seuil_lignes_ = 0;     // a write from this row on asks for more
  std::size_t octets_demandes_ = 0;  // of the last block
  Memoire_Bloc suivant_;             // the block that will follow it, once asked for
  std::size_t suivant_demandes_ = 0;
  std::size_t avance_ = 0;  // how far ahead the bytes are asked for
  void Demande_Octets(std::size_t jusqua);
  void Demande_Lignes(std::size_t ligne);
  void Reprend_Lignes(std::size_t de, std::size_t a);
  void Nouveau_Bloc_Positions();
  void Bloc_Suivant(std::size_t besoin);
};

// Slots 1..20 of a row: the first two kept inline (most people have at most
// two), the rest in a side table, so a row costs 8 bytes instead of 80.
class Emplacements_20 {
 public:
  static constexpr int Nb = 20;
  void redimensionne(std::size_t lignes);
  void libere();
  void efface(std::int32_t ligne);  // every slot of the row back to 0
  std::int32_t lit(std::int32_t ligne, int emplacement) const;
  void ecrit(std::int32_t ligne, int emplacement, std::int32_t valeur);

 private:
  Tableau_Zero<std::array<std::int32_t, 2>> premiers_;
  std::unordered_map<std::int32_t, std::array<std::int32_t, Nb - 2>> suite_;
};

using Correspondances = std::array<std::int32_t, Nb_Champs + 1>;  // index 1..65

[[noreturn]] void Colonne_Absente(int champ);

// A row's cell of a per-row array (a vector or a std::array): rows, field
// numbers and slots are int32 everywhere in the program.
template <class Tableau>
decltype(auto) Case_De(Tableau& v, std::int32_t ligne) {
  return v[static_cast<std::size_t>(ligne)];
}

class Table_Individus {
 public:
  static constexpr std::int32_t Pas = 20;

  std::int32_t capacite() const { return capacite_; }
  // Agrandit_Individus: capacity + 20; optional columns follow the mapping.
  void Agrandit(const Correspondances& correspondance);
  // Vide_Individus.
  void Vide();
  // How many rows the coming import may hold, at most: a large one puts
  // its columns on huge pages from their first block, since a fault for
  // each small page of a few hundred megabytes costs about a second.
  void Prevoit(std::int64_t lignes);
  // Row `ligne` made ready to fill: the table grown to hold it, every cell
  // empty and every count 0, even when an earlier import had used it.
  void Nouvelle_Ligne(std::int32_t ligne, const Correspondances& correspondance);

  // The fields whose cells Ecrit_Rangee stores, in its order. Another list
  // than the last one forgets the rows stored whole until then.
  void Champs_Rangee(const std::vector<int>& champs);
  // Row `ligne`, new and empty, filled at once: the cell of the k-th field
  // of Champs_Rangee is octets [bornes[2k], bornes[2k+1]). The fields that
  // passes over every row read (names, numbers, birth and death, sources)
  // go to their columns; the others are kept together, so that writing a
  // row out reads one stream of memory instead of one a column.
  void Ecrit_Rangee(std::int32_t ligne, const char* octets, const std::uint32_t* bornes);

  bool existe(int champ) const { return textes_[static_cast<std::size_t>(champ)].allouee(); }

  // One field as it is now, readable from another thread while this one
  // grows the table, as a column's Vue.
  class Vue {
   public:
    std::string_view lit(std::int32_t ligne) const {
      std::string_view v;
      if (case_ >= 0 && Dans_Rangee(rangees_.lit(ligne), nb_cases_, case_, v)) return v;
      return colonne_.lit(ligne);
    }

   private:
    friend class Table_Individus;
    Colonne_Texte::Vue colonne_, rangees_;
    int case_ = -1;
    int nb_cases_ = 0;
  };
  Vue vue(int champ) const;

  // The cells of some fields of a row, for a look at their bytes alone,
  // readable from another thread as a Vue. The cells a row keeps together
  // are given as one run of bytes, which may also hold other fields' cells
  // (or their text before it was written again): a look for bytes that
  // finds none there finds none in any of them.
  class Vue_Cellules {
   public:
    // `f(octets)` for each run; stops at the first true, and returns it.
    template <class F>
    bool Une(std::int32_t ligne, F&& f) const {
      const std::string_view rangee = nb_cases_ > 0 ? rangees_.lit(ligne) : std::string_view();
      if (!rangee.empty()) {
        if (f(rangee.substr(2 * static_cast<std::size_t>(nb_cases_)))) return true;
        const auto* fins = reinterpret_cast<const unsigned char*>(rangee.data());
        for (const auto& [k, colonne] : en_rangee_)
          if (((Fin_Case(fins, k) >> 8) & Deplacee) != 0 && f(colonne.lit(ligne))) return true;
      } else {
        for (const auto& [k, colonne] : en_rangee_)
          if (f(colonne.lit(ligne))) return true;
      }
      for (const auto& colonne : a_part_)
        if (f(colonne.lit(ligne))) return true;
      return false;
    }

   private:
    friend class Table_Individus;
    Colonne_Texte::Vue rangees_;
    int nb_cases_ = 0;
    std::vector<std::pair<int, Colonne_Texte::Vue>> en_rangee_;  // place in the row, column
    std::vector<Colonne_Texte::Vue> a_part_;
  };
  // Of the fields `champs` that exist.
  Vue_Cellules vue_cellules(const std::vector<int>& champs) const;

  std::string_view texte(std::int32_t ligne, int champ) const {
    const auto c = static_cast<std::size_t>(champ);
    const auto& colonne = textes_.at(c);
    if (!colonne.allouee()) Colonne_Absente(champ);
    std::string_view v;
    if (const int k = cases_[c]; k >= 0 && Dans_Rangee(rangees_.lit(ligne), nb_cases_, k, v)) return v;
    return colonne.lit(ligne);
  }
  void ecrit(std::int32_t ligne, int champ, std::string_view valeur);

  // The cells of one row read one after another, as texte(): the row's
  // shared cell is found once instead of for each field. Valid until the
  // row is written again.
  class Rangee {
   public:
    std::string_view texte(int champ) const {
      const auto c = static_cast<std::size_t>(champ);
      const auto& colonne = table_->textes_.at(c);
      if (!colonne.allouee()) Colonne_Absente(champ);
      std::string_view v;
      if (const int k = table_->cases_[c]; k >= 0 && Dans_Rangee(rangee_, table_->nb_cases_, k, v)) return v;
      return colonne.lit(ligne_);
    }

   private:
    friend class Table_Individus;
    Rangee(const Table_Individus& table, std::int32_t ligne, std::string_view rangee)
        : table_(&table), ligne_(ligne), rangee_(rangee) {}
    const Table_Individus* table_;
    std::int32_t ligne_;
    std::string_view rangee_;
  };
  Rangee rangee(std::int32_t ligne) const {
    return Rangee(*this, ligne, nb_cases_ > 0 ? rangees_.lit(ligne) : std::string_view());
  }

  // The union of the row's parents, 0 when none.
  std::int32_t& Union_Parents(std::int32_t l) { return Case_De(union_parents_, l); }
  std::int32_t Union_Parents(std::int32_t l) const { return Case_De(union_parents_, l); }
  // 0..20: how many of the row's own unions Unions_Individu lists.
  std::int32_t& Nb_Unions_Individu(std::int32_t l) { return Case_De(nb_unions_, l); }
  std::int32_t Nb_Unions_Individu(std::int32_t l) const { return Case_De(nb_unions_, l); }
  std::int32_t& Nb_Enfants(std::int32_t l) { return Case_De(nb_enfants_, l); }
  std::int32_t Nb_Enfants(std::int32_t l) const { return Case_De(nb_enfants_, l); }
  Emplacements_20 Unions_Individu;

 private:
  std::int32_t capacite_ = 0;
  std::int32_t utilisees_ = 0;  // rows handed out by Nouvelle_Ligne since the last Vide
  std::array<Colonne_Texte, Nb_Champs + 1> textes_;
  // Rows stored whole: for each of the nb_cases_ fields, the end of its
  // cell (16 bits, low byte first, from the end of this list), then the
  // cells. The high bit of an end says the cell was written again since,
  // and lives in the field's column; it is set while other threads may
  // read the row's other cells.
  Colonne_Texte rangees_;
  std::array<std::int8_t, Nb_Champs + 1> cases_ = Sans_Cases();  // field -> its place, or -1
  std::vector<int> champs_rangee_;
  std::vector<int> en_rangee_;   // of champs_rangee_, by place in the row
  std::vector<int> en_colonne_;  // of champs_rangee_, the others
  int nb_cases_ = 0;
  static constexpr unsigned Deplacee = 0x80u;               // in the high byte of an end
  static constexpr std::size_t Max_Octets_Rangee = 0x7FFF;  // what an end can say
  static std::array<std::int8_t, Nb_Champs + 1> Sans_Cases() {
    std::array<std::int8_t, Nb_Champs + 1> cases{};
    cases.fill(-1);
    return cases;
  }
  static unsigned Fin_Case(const unsigned char* fins, int k) {
    return fins[2 * k] |
           (static_cast<unsigned>(
                std::atomic_ref(const_cast<unsigned char&>(fins[2 * k + 1])).load(std::memory_order_relaxed))
            << 8);
  }
  // Cell k of a row stored whole, unless the row is not (empty `rangee`)
  // or the cell was written again since.
  static bool Dans_Rangee(std::string_view rangee, int nb_cases, int k, std::string_view& v) {
    if (rangee.empty()) return false;
    const auto* fins = reinterpret_cast<const unsigned char*>(rangee.data());
    const unsigned fin = Fin_Case(fins, k);
    if ((fin >> 8) & Deplacee) return false;
    const unsigned debut = k == 0 ? 0 : Fin_Case(fins, k - 1) & Max_Octets_Rangee;
    v = rangee.substr(2 * static_cast<std::size_t>(nb_cases) + debut, fin - debut);
    return true;
  }
  // Per-row counts, grown without a copy: see Tableau_Zero.
  Tableau_Zero<std::int32_t> union_parents_;  // index 1..capacity
  Tableau_Zero<std::int32_t> nb_unions_;
  Tableau_Zero<std::int32_t> nb_enfants_;
};

// Text columns of a union: the union fields 56..65 of the row that created it.
class Table_Unions {
 public:
  static constexpr std::int32_t Pas = 20;
  static constexpr int Max_Enfants = 20;
  using Enfants = std::array<std::int32_t, Max_Enfants>;  // slot 1 at [0]

  std::int32_t capacite() const { return capacite_; }
  void Agrandit(const Correspondances& correspondance);  // Agrandit_Unions
  void Vide();                                           // Vide_Unions
  void Prevoit(std::int64_t lignes);                     // as Table_Individus::Prevoit
  // Union `u` made ready to fill, as Table_Individus::Nouvelle_Ligne.
  void Nouvelle_Ligne(std::int32_t u, const Correspondances& correspondance);

  // Field 56..65 of the union: Date_Union (56), Lieu_Dit_Union (57), ...
  bool existe(int champ) const;
  std::string_view texte(std::int32_t u, int champ) const;
  void ecrit(std::int32_t u, int champ, std::string_view valeur);

  std::int32_t& Mari(std::int32_t u) { return Case_De(mari_, u); }  // row of the husband, 0 = none
  std::int32_t Mari(std::int32_t u) const { return Case_De(mari_, u); }
  std::int32_t& Femme(std::int32_t u) { return Case_De(femme_, u); }  // row of the wife, 0 = none
  std::int32_t Femme(std::int32_t u) const { return Case_De(femme_, u); }
  std::int32_t& Nb_Enfants_Union(std::int32_t u) { return Case_De(nb_enfants_, u); }
  std::int32_t Nb_Enfants_Union(std::int32_t u) const { return Case_De(nb_enfants_, u); }
  Enfants& Enfants_Union(std::int32_t u) { return Case_De(enfants_, u); }
  const Enfants& Enfants_Union(std::int32_t u) const { return Case_De(enfants_, u); }

 private:
  std::int32_t capacite_ = 0;
  std::int32_t utilisees_ = 0;
  std::array<Colonne_Texte, 10> textes_;  // fields 56..65
  Tableau_Zero<std::int32_t> mari_;
  Tableau_Zero<std::int32_t> femme_;
  Tableau_Zero<std::int32_t> nb_enfants_;
  Tableau_Zero<Enfants> enfants_;
};

}  // namespace arbrelio
