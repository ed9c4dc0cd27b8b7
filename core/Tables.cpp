#include "core/Tables.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <algorithm>
#include <new>
#include <utility>
#include <cstring>
#include <stdexcept>

#include "core/Passage.h"

namespace arbrelio {

// ---- Colonne_Texte ----------------------------------------------------------

namespace {

// The thread that makes pages present. Requests are cut in pieces of at
// most a huge page, so that a block given back waits for one piece at most.
class Peupleur {
 public:
  // Never destroyed: tables may outlive any static object.
  static Peupleur& Global() {
    static auto* const peupleur = new Peupleur;
    return *peupleur;
  }

  void Demande(char* debut, std::size_t taille) {
    constexpr std::size_t Morceau = std::size_t{1} << 21;
    std::lock_guard verrou(mutex_);
    if (!lance_) {
      try {
        Lance_Fil("pages", [this] { Travaille(); }).detach();
      } catch (const std::system_error&) {
        return;  // advice only: the pages are then faulted in by their writer, on its own thread
      }
      lance_ = true;
    }
    for (std::size_t fait = 0; fait < taille; fait += Morceau)
      file_.push_back({debut + fait, std::min(Morceau, taille - fait)});
    demande_.notify_one();
  }

  // Before [debut, debut + taille) is used by its owner or given back to
  // the system: nothing of it stays asked for, and the piece being made
  // present is finished. The lock taken here orders the thread's touches
  // before the owner's use.
  void Oublie(char* debut, std::size_t taille) {
    const auto dedans = [&](const Plage& p) {
      return p.taille > 0 && p.debut < debut + taille && debut < p.debut + p.taille;
    };
    std::unique_lock verrou(mutex_);
    std::erase_if(file_, dedans);
    fini_.wait(verrou, [&] { return !dedans(en_cours_); });
  }

 private:
  static bool Peuple_Page(char* page) {
#ifdef MADV_POPULATE_WRITE
    return ::madvise(page, 4096, MADV_POPULATE_WRITE) == 0 || errno != EINVAL;
#else
    (void)page;
    return false;
#endif
  }

  struct Plage {
    char* debut = nullptr;
    std::size_t taille = 0;
  };

  void Travaille() {
    std::unique_lock verrou(mutex_);
    for (;;) {
      demande_.wait(verrou, [this] { return !file_.empty(); });
      en_cours_ = file_.front();
      file_.pop_front();
      verrou.unlock();
      // Each page made present by the kernel (MADV_POPULATE_WRITE), one page
      // a call: no byte is touched here, so nothing the owner or a reader
      // does meanwhile races with it, and the process's memory map lock is
      // held for one page at a time, not for a whole range (a range's call
      // made the storing thread's mmap and munmap wait up to a tenth of a
      // second). A kernel without it (before 5.14) leaves the pages to their
      // writer.
      constexpr std::size_t Page = 4096;
      for (std::size_t o = 0; o < en_cours_.taille && Peuple_Page(en_cours_.debut + o); o += Page) {
      }
      verrou.lock();
      en_cours_ = {};
      fini_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable demande_, fini_;
  std::deque<Plage> file_;
  Plage en_cours_;
  bool lance_ = false;
};

}  // namespace

Memoire_Bloc::Memoire_Bloc(std::size_t taille, bool pages_enormes) {
  constexpr std::size_t Page_Enorme = std::size_t{1} << 21;
  // A huge page needs an aligned range: taken from a larger mapping whose
  // ends are given back.
  const std::size_t demande = pages_enormes ? taille + Page_Enorme : taille;
  void* p = ::mmap(nullptr, demande, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto* debut = static_cast<char*>(p);
  if (pages_enormes) {
    const auto adresse = reinterpret_cast<std::uintptr_t>(debut);
    const std::size_t avant = (Page_Enorme - adresse % Page_Enorme) % Page_Enorme;
    if (avant > 0) ::munmap(debut, avant);
    const std::size_t apres = demande - avant - taille;
    if (apres > 0) ::munmap(debut + avant + taille, apres);
    debut += avant;
    ::madvise(debut, taille, MADV_HUGEPAGE);  // advice only: ordinary pages otherwise
  }
  octets_ = debut;
  taille_ = taille;
}

Memoire_Bloc::~Memoire_Bloc() { Rend(); }

void Memoire_Bloc::Rend() noexcept {
  if (octets_ == nullptr) return;
  if (demande_) Peupleur::Global().Oublie(octets_, taille_);
  ::munmap(octets_, taille_);
}

Memoire_Bloc& Memoire_Bloc::operator=(Memoire_Bloc&& autre) noexcept {
  if (this != &autre) {
    Rend();
    octets_ = std::exchange(autre.octets_, nullptr);
    taille_ = std::exchange(autre.taille_, 0);
    demande_ = std::exchange(autre.demande_, false);
  }
  return *this;
}

void Memoire_Bloc::Peuple_En_Avance(std::size_t de, std::size_t a) {
  constexpr std::size_t Page = 4096;
  // The page holding `de` is partly its owner's already: only whole pages ahead are touched.
  de = (de + Page - 1) / Page * Page;
  a = std::min((a + Page - 1) / Page * Page, taille_);
  if (a <= de) return;
  demande_ = true;
  Peupleur::Global().Demande(octets_ + de, a - de);
}

void Memoire_Bloc::Reprend(std::size_t de, std::size_t a) {
  a = std::min(a, taille_);
  if (demande_ && de < a) Peupleur::Global().Oublie(octets_ + de, a - de);
}

namespace {
// Which blocks go on huge pages: those of a column that already holds a
// block's worth (half a million rows, or 4 MiB of text), so that a huge
// page partly used stays small beside what the column holds.
constexpr std::size_t Premier_Bloc_Positions_Enorme = 1;
constexpr std::size_t Premier_Bloc_Octets_Enorme = 2;

// How far ahead of the writes pages are asked for: as far as the column
// already reaches, so that a small table stays small, between these two.
// The thread then has a few hundred milliseconds for each page.
constexpr std::size_t Avance_Min = std::size_t{64} << 10;
constexpr std::size_t Avance_Max = std::size_t{512} << 10;
}  // namespace

void Colonne_Texte::alloue(std::size_t lignes) {
  libere();
  allouee_ = true;
  redimensionne(lignes);
}

void Colonne_Texte::redimensionne(std::size_t lignes) {
  allouee_ = true;
  while (positions_.size() * Bloc_Lignes < lignes + 1) Nouveau_Bloc_Positions();
  lignes_ = std::max(lignes_, lignes + 1);
}

void Colonne_Texte::Nouveau_Bloc_Positions() {
  positions_.emplace_back(Bloc_Lignes * sizeof(std::uint32_t),
                          grande_ || positions_.size() >= Premier_Bloc_Positions_Enorme);
}

// Cells' pages are asked for from the rows written on, not from the rows the
// table holds: a column left empty in the rows linking adds (most of them)
// costs no memory there.
void Colonne_Texte::Demande_Lignes(std::size_t ligne) {
  constexpr std::size_t Taille = sizeof(std::uint32_t);
  const std::size_t avance = std::clamp(ligne, Avance_Min / Taille, Avance_Max / Taille);
  // Asked for in steps of half the distance, the next block included. The
  // rows written before the next step are taken back from the thread first;
  // what it is asked for starts past them.
  const std::size_t but = ligne + avance;
  seuil_lignes_ = but - avance / 2;
  Reprend_Lignes(ligne, seuil_lignes_);
  lignes_demandees_ = std::max(lignes_demandees_, seuil_lignes_);
  while (lignes_demandees_ < but) {
    const std::size_t bloc = lignes_demandees_ / Bloc_Lignes;
    if (bloc >= positions_.size()) Nouveau_Bloc_Positions();
    const std::size_t de = lignes_demandees_ % Bloc_Lignes;
    const std::size_t a = std::min(de + (but - lignes_demandees_), Bloc_Lignes);
    positions_[bloc].Peuple_En_Avance(de * Taille, a * Taille);
    lignes_demandees_ += a - de;
  }
}

void Colonne_Texte::Reprend_Lignes(std::size_t de, std::size_t a) {
  constexpr std::size_t Taille = sizeof(std::uint32_t);
  for (std::size_t bloc = de / Bloc_Lignes; bloc < positions_.size() && bloc * Bloc_Lignes < a; ++bloc) {
    const std::size_t debut = std::max(de, bloc * Bloc_Lignes) - bloc * Bloc_Lignes;
    const std::size_t fin = std::min(a, (bloc + 1) * Bloc_Lignes) - bloc * Bloc_Lignes;
    positions_[bloc].Reprend(debut * Taille, fin * Taille);
  }
}

void Colonne_Texte::libere() {
  allouee_ = false;
  lignes_ = 0;
  std::vector<Memoire_Bloc>().swap(positions_);
  std::vector<Memoire_Bloc>().swap(blocs_);
  suivant_ = Memoire_Bloc();
  libre_ = taille_bloc_ = ecrits_ = avance_ = 0;
  lignes_demandees_ = seuil_lignes_ = octets_demandes_ = suivant_demandes_ = 0;
}

void Colonne_Absente(int champ) { throw std::logic_error("colonne non allouée : champ " + std::to_string(champ)); }

void Colonne_Texte::ecrit(std::int32_t ligne, std::string_view valeur) {
  if (valeur.empty()) {
    const auto l = static_cast<std::size_t>(ligne);
    if (l >= lignes_) throw std::out_of_range("ligne hors de la table");
    if (l >= seuil_lignes_) Demande_Lignes(l);
    if (std::uint32_t& p = Position(l); p != 0) p = 0;  // a page never written stays unallocated
    return;
  }
  std::memcpy(Place(ligne, valeur.size()), valeur.data(), valeur.size());
}

char* Colonne_Texte::Place(std::int32_t ligne, std::size_t taille) {
  const auto l = static_cast<std::size_t>(ligne);
  if (l >= lignes_) throw std::out_of_range("ligne hors de la table");
  std::uint32_t& p = Position(l);
  if (l >= seuil_lignes_) Demande_Lignes(l);
  const std::size_t besoin = taille + 5;  // varint of at most 5 bytes
  if (blocs_.empty() || libre_ + besoin > taille_bloc_) Bloc_Suivant(besoin);
  if (libre_ + besoin + avance_ / 2 > octets_demandes_ + suivant_demandes_) Demande_Octets(libre_ + besoin);
  ecrits_ += taille;
  // A rewritten cell leaves its old bytes behind; rewrites are rare (parent
  // names completed by the linking pass), so blocks are never compacted.
  p = static_cast<std::uint32_t>(((blocs_.size() - 1) << Bits_Octet) | libre_);
  char* o = Ecrit_Longueur(blocs_.back().get() + libre_, taille);
  libre_ = static_cast<std::size_t>(o - blocs_.back().get()) + taille;
  return o;
}

Colonne_Texte::Vue Colonne_Texte::vue() const {
  Vue v;
  for (const auto& b : positions_) v.positions_.push_back(reinterpret_cast<const std::uint32_t*>(b.get()));
  for (const auto& b : blocs_) v.blocs_.push_back(b.get());
  v.lignes_ = lignes_;
  return v;
}

void Colonne_Texte::Bloc_Suivant(std::size_t besoin) {
  if (blocs_.size() >= Max_Blocs) throw std::length_error("colonne de texte pleine");
  // Offset 0 of block 0 would read as "empty": one byte is skipped there.
  libre_ = blocs_.empty() ? 1 : 0;
  if (suivant_.get() != nullptr && libre_ + besoin <= suivant_.taille()) {
    blocs_.push_back(std::move(suivant_));
    octets_demandes_ = std::exchange(suivant_demandes_, 0);
  } else {
    // A text longer than a block gets a block of its own, still addressed
    // from its start; the block asked for ahead waits for the next text.
    const std::size_t taille = std::max<std::size_t>(Masque_Octet + 1, libre_ + besoin);
    blocs_.emplace_back(taille, (grande_ || blocs_.size() >= Premier_Bloc_Octets_Enorme) && taille == Masque_Octet + 1);
    octets_demandes_ = 0;
  }
  taille_bloc_ = blocs_.back().taille();
  // The new block's first bytes may still be the thread's.
  Demande_Octets(libre_ + besoin);
}

void Colonne_Texte::Demande_Octets(std::size_t jusqua) {
  avance_ = std::clamp(ecrits_, Avance_Min, Avance_Max);
  const std::size_t but = jusqua + avance_;
  // The bytes written before the next step are taken back from the thread
  // first; what it is asked for starts past them.
  const std::size_t ecrits_avant = but - avance_ / 2;
  blocs_.back().Reprend(libre_, ecrits_avant);
  octets_demandes_ = std::max(octets_demandes_, std::min(ecrits_avant, taille_bloc_));
  if (octets_demandes_ < std::min(but, taille_bloc_)) {
    blocs_.back().Peuple_En_Avance(octets_demandes_, std::min(but, taille_bloc_));
    octets_demandes_ = std::min(but, taille_bloc_);
  }
  if (but <= taille_bloc_ || blocs_.size() + 1 >= Max_Blocs) return;
  if (suivant_.get() == nullptr) {
    suivant_ = Memoire_Bloc(Masque_Octet + 1, grande_ || blocs_.size() >= Premier_Bloc_Octets_Enorme);
    suivant_demandes_ = 0;
  }
  const std::size_t a = std::min(but - taille_bloc_, suivant_.taille());
  if (a > suivant_demandes_) {
    suivant_.Peuple_En_Avance(suivant_demandes_, a);
    suivant_demandes_ = a;
  }
}

namespace {
// From there on a table is large: every column then fills a block or more,
// or stays empty and takes no page.
constexpr std::int64_t Lignes_Grande_Table = std::int64_t{1} << 20;
}  // namespace

// ---- Emplacements_20 --------------------------------------------------------

void Emplacements_20::redimensionne(std::size_t lignes) { premiers_.resize(lignes + 1); }

void Emplacements_20::efface(std::int32_t ligne) {
  premiers_.at(static_cast<std::size_t>(ligne)) = {0, 0};
  suite_.erase(ligne);
}

void Emplacements_20::libere() {
  premiers_.libere();
  suite_.clear();
}

std::int32_t Emplacements_20::lit(std::int32_t ligne, int emplacement) const {
  if (emplacement < 1 || emplacement > Nb) throw std::out_of_range("emplacement");
  if (emplacement <= 2) return premiers_.at(static_cast<std::size_t>(ligne))[emplacement - 1];
  const auto it = suite_.find(ligne);
  return it == suite_.end() ? 0 : it->second[static_cast<std::size_t>(emplacement - 3)];
}

void Emplacements_20::ecrit(std::int32_t ligne, int emplacement, std::int32_t valeur) {
  if (emplacement < 1 || emplacement > Nb) throw std::out_of_range("emplacement");
  if (emplacement <= 2) {
    premiers_.at(static_cast<std::size_t>(ligne))[emplacement - 1] = valeur;
    return;
  }
  static_cast<void>(premiers_.at(static_cast<std::size_t>(ligne)));
  auto [it, nouveau] = suite_.try_emplace(ligne);
  if (nouveau) it->second.fill(0);
  it->second[static_cast<std::size_t>(emplacement - 3)] = valeur;
}

// ---- Table_Individus --------------------------------------------------------

void Table_Individus::Agrandit(const Correspondances& correspondance) {
  capacite_ += Pas;
  const auto n = static_cast<std::size_t>(capacite_);
  for (int c = 1; c <= Nb_Champs; ++c)
    if (Colonne_Toujours_Presente(c) || correspondance[static_cast<std::size_t>(c)] > 0)
      textes_[static_cast<std::size_t>(c)].redimensionne(n);
  if (rangees_.allouee()) rangees_.redimensionne(n);
  union_parents_.resize(n + 1);
  nb_unions_.resize(n + 1);
  Unions_Individu.redimensionne(n);
  nb_enfants_.resize(n + 1);
}

void Table_Individus::Nouvelle_Ligne(std::int32_t ligne, const Correspondances& correspondance) {
  while (ligne > capacite_) Agrandit(correspondance);
  // Rows past every row handed out are as Agrandit left them: empty.
  if (ligne <= utilisees_) {
    for (auto& colonne : textes_)
      if (colonne.allouee()) colonne.ecrit(ligne, {});
    if (rangees_.allouee()) rangees_.ecrit(ligne, {});
    Unions_Individu.efface(ligne);
  }
  utilisees_ = std::max(utilisees_, ligne);
  Union_Parents(ligne) = 0;
  Nb_Unions_Individu(ligne) = 0;
  Nb_Enfants(ligne) = 0;
}

void Table_Individus::Vide() {
  if (capacite_ == 0) return;
  capacite_ = utilisees_ = 0;
  for (auto& colonne : textes_) colonne.libere();
  rangees_.libere();
  cases_ = Sans_Cases();
  champs_rangee_.clear();
  nb_cases_ = 0;
  union_parents_.libere();
  nb_unions_.libere();
  Unions_Individu.libere();
  nb_enfants_.libere();
}

void Table_Individus::Prevoit(std::int64_t lignes) {
  for (auto& colonne : textes_) colonne.Grande(lignes >= Lignes_Grande_Table);
  rangees_.Grande(lignes >= Lignes_Grande_Table);
}

namespace {
// Fields that passes over every row read one or two at a time: the parents'
// search, the browser, the source records. In their columns such a pass
// reads only them.
bool Lu_En_Colonne(int champ) {
  switch (champ) {
    case champ::No_Individu:
    case champ::Nom:
    case champ::Prenom:
    case champ::Autres_Prenoms:
    case champ::Sexe:
    case champ::No_Sosa:
    case champ::Date_Naissance:
    case champ::Date_Deces:
    case champ::Source_Naissance:
    case champ::Source_Bapteme:
    case champ::Source_Deces:
    case champ::Source_Sepulture: return true;
    default: return false;
  }
}
}  // namespace

void Table_Individus::Champs_Rangee(const std::vector<int>& champs) {
  if (champs == champs_rangee_) return;
  std::array<bool, Nb_Champs + 1> vus{};
  for (const int c : champs) {
    if (c < 1 || c > Nb_Champs || vus[static_cast<std::size_t>(c)])
      throw std::invalid_argument("champ de rangée : " + std::to_string(c));
    vus[static_cast<std::size_t>(c)] = true;
  }
  rangees_.libere();
  cases_ = Sans_Cases();
  en_rangee_.clear();
  en_colonne_.clear();
  nb_cases_ = 0;
  for (std::size_t i = 0; i < champs.size(); ++i) {
    const int c = champs[i];
    if (Lu_En_Colonne(c)) {
      en_colonne_.push_back(static_cast<int>(i));
    } else {
      cases_[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(nb_cases_++);
      en_rangee_.push_back(static_cast<int>(i));
    }
  }
  champs_rangee_ = champs;
  if (nb_cases_ > 0) rangees_.alloue(static_cast<std::size_t>(capacite_));
}

void Table_Individus::Ecrit_Rangee(std::int32_t ligne, const char* octets, const std::uint32_t* bornes) {
  const auto cellule = [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    return std::string_view(octets + bornes[2 * k], bornes[2 * k + 1] - bornes[2 * k]);
  };
  const auto colonne = [&](int i) -> Colonne_Texte& {
    const int c = champs_rangee_[static_cast<std::size_t>(i)];
    auto& col = textes_[static_cast<std::size_t>(c)];
    if (!col.allouee()) Colonne_Absente(c);
    return col;
  };
  for (const int i : en_colonne_)
    if (const auto v = cellule(i); !v.empty()) colonne(i).ecrit(ligne, v);
  std::size_t total = 0;
  for (const int i : en_rangee_) total += cellule(i).size();
  if (total == 0) return;  // a new row is empty already
  if (total > Max_Octets_Rangee) {
    // Too long for its ends to be told: each cell in its column.
    for (const int i : en_rangee_)
      if (const auto v = cellule(i); !v.empty()) colonne(i).ecrit(ligne, v);
    return;
  }
  for (const int i : en_rangee_) static_cast<void>(colonne(i));
  const auto entete = 2 * static_cast<std::size_t>(nb_cases_);
  auto* o = reinterpret_cast<unsigned char*>(rangees_.Place(ligne, entete + total));
  unsigned char* suite = o + entete;
  std::size_t fin = 0;
  for (int k = 0; k < nb_cases_; ++k) {
    const auto v = cellule(en_rangee_[static_cast<std::size_t>(k)]);
    std::memcpy(suite, v.data(), v.size());
    suite += v.size();
    fin += v.size();
    o[2 * k] = static_cast<unsigned char>(fin & 0xFFu);
    o[2 * k + 1] = static_cast<unsigned char>(fin >> 8);
  }
}

Table_Individus::Vue Table_Individus::vue(int champ) const {
  const auto c = static_cast<std::size_t>(champ);
  const auto& colonne = textes_.at(c);
  if (!colonne.allouee()) Colonne_Absente(champ);
  Vue v;
  v.colonne_ = colonne.vue();
  if (cases_[c] >= 0) {
    v.rangees_ = rangees_.vue();
    v.case_ = cases_[c];
    v.nb_cases_ = nb_cases_;
  }
  return v;
}

Table_Individus::Vue_Cellules Table_Individus::vue_cellules(const std::vector<int>& champs) const {
  Vue_Cellules v;
  if (nb_cases_ > 0) {
    v.rangees_ = rangees_.vue();
    v.nb_cases_ = nb_cases_;
  }
  for (const int champ : champs) {
    const auto c = static_cast<std::size_t>(champ);
    if (!textes_.at(c).allouee()) continue;
    if (cases_[c] >= 0) v.en_rangee_.emplace_back(cases_[c], textes_[c].vue());
    else v.a_part_.push_back(textes_[c].vue());
  }
  return v;
}

void Table_Individus::ecrit(std::int32_t ligne, int champ, std::string_view valeur) {
  const auto c = static_cast<std::size_t>(champ);
  auto& colonne = textes_.at(c);
  if (!colonne.allouee()) Colonne_Absente(champ);
  if (const int k = cases_[c]; k >= 0)
    if (auto* rangee = reinterpret_cast<unsigned char*>(rangees_.Modifiable(ligne)); rangee != nullptr) {
      // Other threads may be reading the row's other cells: the high byte
      // of this end is all that changes, and atomically.
      std::atomic_ref haut(rangee[2 * k + 1]);
      haut.store(static_cast<unsigned char>(haut.load(std::memory_order_relaxed) | Deplacee),
                 std::memory_order_relaxed);
    }
  colonne.ecrit(ligne, valeur);
}

// ---- Table_Unions -----------------------------------------------------------

namespace {
bool Union_Toujours(int champ) { return champ == champ::Date_Union || champ == champ::Ville_Union; }
}  // namespace

void Table_Unions::Agrandit(const Correspondances& correspondance) {
  capacite_ += Pas;
  const auto n = static_cast<std::size_t>(capacite_);
  for (int c = champ::Date_Union; c <= champ::Date_Divorce; ++c)
    if (Union_Toujours(c) || correspondance[static_cast<std::size_t>(c)] > 0)
      textes_[static_cast<std::size_t>(c - champ::Date_Union)].redimensionne(n);
  mari_.resize(n + 1);
  femme_.resize(n + 1);
  nb_enfants_.resize(n + 1);
  enfants_.resize(n + 1);
}

void Table_Unions::Nouvelle_Ligne(std::int32_t u, const Correspondances& correspondance) {
  while (u > capacite_) Agrandit(correspondance);
  if (u <= utilisees_)
    for (auto& colonne : textes_)
      if (colonne.allouee()) colonne.ecrit(u, {});
  utilisees_ = std::max(utilisees_, u);
  Mari(u) = Femme(u) = Nb_Enfants_Union(u) = 0;
  Enfants_Union(u).fill(0);
}

void Table_Unions::Vide() {
  if (capacite_ == 0) return;
  capacite_ = utilisees_ = 0;
  for (auto& colonne : textes_) colonne.libere();
  mari_.libere();
  femme_.libere();
  nb_enfants_.libere();
  enfants_.libere();
}

void Table_Unions::Prevoit(std::int64_t lignes) {
  for (auto& colonne : textes_) colonne.Grande(lignes >= Lignes_Grande_Table);
}

bool Table_Unions::existe(int champ) const {
  if (champ < champ::Date_Union || champ > champ::Date_Divorce) return false;
  return textes_[static_cast<std::size_t>(champ - champ::Date_Union)].allouee();
}

std::string_view Table_Unions::texte(std::int32_t u, int champ) const {
  if (!existe(champ)) throw std::logic_error("colonne d'union non allouée : champ " + std::to_string(champ));
  return textes_[static_cast<std::size_t>(champ - champ::Date_Union)].lit(u);
}

void Table_Unions::ecrit(std::int32_t u, int champ, std::string_view valeur) {
  if (!existe(champ)) throw std::logic_error("colonne d'union non allouée : champ " + std::to_string(champ));
  textes_[static_cast<std::size_t>(champ - champ::Date_Union)].ecrit(u, valeur);
}

}  // namespace arbrelio
