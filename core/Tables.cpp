#include "core/Tables.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>
#include <cstring>
#include <stdexcept>

namespace arbrelio {

// ---- Colonne_Texte ----------------------------------------------------------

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

Memoire_Bloc::~Memoire_Bloc() {
  if (octets_ != nullptr) ::munmap(octets_, taille_);
}

Memoire_Bloc& Memoire_Bloc::operator=(Memoire_Bloc&& autre) noexcept {
  if (this != &autre) {
    if (octets_ != nullptr) ::munmap(octets_, taille_);
    octets_ = std::exchange(autre.octets_, nullptr);
    taille_ = std::exchange(autre.taille_, 0);
  }
  return *this;
}

namespace {
// Which blocks go on huge pages: those of a column that already holds a
// block's worth (half a million rows, or 4 MiB of text), so that a huge
// page partly used stays small beside what the column holds.
constexpr std::size_t Premier_Bloc_Positions_Enorme = 1;
constexpr std::size_t Premier_Bloc_Octets_Enorme = 2;

// Bytes [de, a) of a block made present at once, a step ahead: one call
// costs much less than the page faults it saves. Advice only: an older
// system simply faults them in.
constexpr std::size_t Pas_Peuple = std::size_t{64} << 10;
constexpr std::size_t Page = 4096;

void Peuple(char* bloc, std::size_t de, std::size_t a) {
  de = de / Page * Page;
  a = (a + Page - 1) / Page * Page;
  if (a > de) ::madvise(bloc + de, a - de, MADV_POPULATE_WRITE);
}
}  // namespace

void Colonne_Texte::alloue(std::size_t lignes) {
  libere();
  allouee_ = true;
  redimensionne(lignes);
}

void Colonne_Texte::redimensionne(std::size_t lignes) {
  allouee_ = true;
  const std::size_t voulues = lignes + 1;
  constexpr std::size_t Bloc = Masque_Ligne + 1;
  while (positions_.size() * Bloc < voulues)
    positions_.emplace_back(Bloc * sizeof(std::uint32_t), positions_.size() >= Premier_Bloc_Positions_Enorme);
  lignes_ = std::max(lignes_, voulues);
  while (lignes_peuplees_ < lignes_) {
    const std::size_t bloc = lignes_peuplees_ >> Bits_Ligne;
    const std::size_t de = (lignes_peuplees_ & Masque_Ligne) * sizeof(std::uint32_t);
    const std::size_t a = std::min(de + Pas_Peuple, Bloc * sizeof(std::uint32_t));
    Peuple(positions_[bloc].get(), de, a);
    lignes_peuplees_ += (a - de) / sizeof(std::uint32_t);
  }
}

void Colonne_Texte::libere() {
  allouee_ = false;
  lignes_ = 0;
  std::vector<Memoire_Bloc>().swap(positions_);
  std::vector<Memoire_Bloc>().swap(blocs_);
  libre_ = taille_bloc_ = 0;
  lignes_peuplees_ = octets_peuples_ = 0;
}

void Colonne_Absente(int champ) { throw std::logic_error("colonne non allouée : champ " + std::to_string(champ)); }

void Colonne_Texte::ecrit(std::int32_t ligne, std::string_view valeur) {
  const auto l = static_cast<std::size_t>(ligne);
  if (l >= lignes_) throw std::out_of_range("ligne hors de la table");
  std::uint32_t& p = Position(l);
  if (valeur.empty()) {
    p = 0;
    return;
  }
  const std::size_t besoin = valeur.size() + 5;  // varint of at most 5 bytes
  if (blocs_.empty() || libre_ + besoin > taille_bloc_) {
    if (blocs_.size() >= Max_Blocs) throw std::length_error("colonne de texte pleine");
    // A text longer than a block gets a block of its own, still addressed
    // from its start; offset 0 of block 0 would read as "empty": one byte
    // is skipped there.
    libre_ = blocs_.empty() ? 1 : 0;
    taille_bloc_ = std::max<std::size_t>(Masque_Octet + 1, libre_ + besoin);
    blocs_.emplace_back(taille_bloc_, blocs_.size() >= Premier_Bloc_Octets_Enorme && taille_bloc_ == Masque_Octet + 1);
    octets_peuples_ = 0;
  }
  if (libre_ + besoin > octets_peuples_) {
    const std::size_t a = std::min(libre_ + besoin + Pas_Peuple, taille_bloc_);
    Peuple(blocs_.back().get(), octets_peuples_, a);
    octets_peuples_ = a;
  }
  // A rewritten cell leaves its old bytes behind; rewrites are rare (parent
  // names completed by the linking pass), so blocks are never compacted.
  p = static_cast<std::uint32_t>(((blocs_.size() - 1) << Bits_Octet) | libre_);
  char* o = blocs_.back().get() + libre_;
  std::size_t n = valeur.size();
  do {
    unsigned char c = n & 0x7F;
    n >>= 7;
    if (n != 0) c |= 0x80;
    *o++ = static_cast<char>(c);
  } while (n != 0);
  std::memcpy(o, valeur.data(), valeur.size());
  libre_ = static_cast<std::size_t>(o - blocs_.back().get()) + valeur.size();
}

// ---- Emplacements_20 --------------------------------------------------------

void Emplacements_20::redimensionne(std::size_t lignes) { premiers_.resize(lignes + 1, {0, 0}); }

void Emplacements_20::efface(std::int32_t ligne) {
  premiers_.at(static_cast<std::size_t>(ligne)) = {0, 0};
  suite_.erase(ligne);
}

void Emplacements_20::libere() {
  std::vector<std::array<std::int32_t, 2>>().swap(premiers_);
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
  union_parents_.resize(n + 1, 0);
  nb_unions_.resize(n + 1, 0);
  Unions_Individu.redimensionne(n);
  nb_enfants_.resize(n + 1, 0);
}

void Table_Individus::Nouvelle_Ligne(std::int32_t ligne, const Correspondances& correspondance) {
  while (ligne > capacite_) Agrandit(correspondance);
  // Rows past every row handed out are as Agrandit left them: empty.
  if (ligne <= utilisees_) {
    for (auto& colonne : textes_)
      if (colonne.allouee()) colonne.ecrit(ligne, {});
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
  std::vector<std::int32_t>().swap(union_parents_);
  std::vector<std::int32_t>().swap(nb_unions_);
  Unions_Individu.libere();
  std::vector<std::int32_t>().swap(nb_enfants_);
}

void Table_Individus::ecrit(std::int32_t ligne, int champ, std::string_view valeur) {
  auto& colonne = textes_.at(static_cast<std::size_t>(champ));
  if (!colonne.allouee()) Colonne_Absente(champ);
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
  mari_.resize(n + 1, 0);
  femme_.resize(n + 1, 0);
  nb_enfants_.resize(n + 1, 0);
  enfants_.resize(n + 1, Enfants{});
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
  std::vector<std::int32_t>().swap(mari_);
  std::vector<std::int32_t>().swap(femme_);
  std::vector<std::int32_t>().swap(nb_enfants_);
  std::vector<Enfants>().swap(enfants_);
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
