// The first visible sheet of a workbook, as rows. It streams through three
// threads: `archive` expands the part (Archive::Flux_Anticipe), `feuille`
// parses it with libxml2 and turns its elements into rows, in lots of 256 KB
// or 4,096 rows (Rangees: repeated cells and rows expanded, blanks held back
// until text follows, so a sheet's formatted blanks make nothing), and for a
// large .ods `feuille-2` parses spans of whole rows (Feuille_A_Deux). The
// reading thread takes the lots and hands rows one at a time to
// Source_Lignes::Lit_Ligne. A failure on any thread is thrown on the reading
// thread after the rows before it; the source's destructor stops them all.
//
// Cell texts are what a French spreadsheet shows, since the equivalent CSV is
// the one it saves: .ods gives the shown text (text:p) except dates
// (JJ/MM/AAAA from office:date-value) and covered cells (empty); .xlsx gives
// shared or inline strings (_xHHHH_ decoded), a formula's cached value,
// dates for the date formats, other numbers as their format shows them
// (Formats). The saving program (meta.xml, docProps/app.xml) decides the
// rest: LibreOffice counts days from 30/12/1899 and shows dates before
// 15/10/1582 in the Julian calendar; Excel has its day 60 (29/02/1900).
// A formula with no stored result becomes a trace line (Remarques).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "classeurs/Archive.h"
#include "classeurs/Classeurs.h"
#include "classeurs/Feuille_A_Deux.h"
#include "classeurs/Formats.h"
#include "classeurs/Xml.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Longueur.h"
#include "core/Passage.h"
#include "core/Texte.h"

namespace arbrelio {

namespace classeur {

namespace {

// A row holds at most the columns a spreadsheet has, and a sheet at most its
// rows: a repeated cell or row cannot make more.
constexpr std::uint64_t Colonnes_Max = 16384;
constexpr std::uint64_t Lignes_Max = std::uint64_t{1} << 24;

// A row holds at most this many bytes of text: a repeated long cell must
// not exhaust the memory.
constexpr std::size_t Octets_Max_Rangee = std::size_t{64} << 20;

// A sheet's rows, as they will be read (repeated rows as many times), cost
// their text and a few bytes for each cell and row; together they may cost
// at most this many times the bytes expanded from the archive so far, plus
// a margin. Shared strings used again and again, repeated rows and cells
// and runs of spaces can make far more text than the archive holds: it is
// refused before it is built. A real workbook makes less than it expands.
constexpr std::uint64_t Facteur_Rangees = 4;
constexpr std::uint64_t Marge_Rangees = std::uint64_t{128} << 20;
constexpr std::uint64_t Cout_Cellule = 8;

void Refuse_Demesure(const Archive& archive) {
  archive.Echec(
      "ferait de sa première feuille bien plus de texte qu'il n'en contient (textes partagés repris sans fin, "
      "cellules ou lignes répétées) : par prudence il n'est pas lu. Vérifiez cette feuille dans votre tableur, "
      "ou enregistrez-la au format .csv et importez ce fichier."sv);
}

// Rows handed over in lots from the thread that parses the sheet to the one
// that reads its lines: the cells' texts one after the other (UTF-8), where
// each cell ends, and the rows. A lot's memory serves again once read.
struct Lot {
  struct Rangee {
    std::size_t debut;          // where its text starts in octets
    std::size_t premiere, fin;  // its cells' ends in fins
    std::uint64_t fois;         // identical rows in a row
  };
  // A cell that shows nothing it should: a formula with no stored result.
  struct Remarque {
    std::size_t rangee;  // in rangees
    std::uint64_t colonne;
  };
  std::string octets;
  // Where each cell's text ends; a run of empty cells before a text is one
  // entry, its count with Vides set, so that a row costs its own cells.
  std::vector<std::uint32_t> fins;
  static constexpr std::uint32_t Vides = std::uint32_t{1} << 31;
  std::vector<Rangee> rangees;
  std::vector<Remarque> remarques;  // in the order of their rows
  std::size_t lue = 0;              // the front row
  std::size_t remarque = 0;         // the first of the front row's, or after

  void Vide() {
    octets.clear();
    fins.clear();
    rangees.clear();
    remarques.clear();
    lue = 0;
    remarque = 0;
  }
  bool lu() const { return lue == rangees.size(); }
  // The front row's cells, one by one, to `f`; each run of empty cells
  // before a text, as its count, to `vides`.
  template <typename F, typename V>
  void Pour_Chaque_Cellule(F&& f, V&& vides) const {
    const Rangee& r = rangees[lue];
    std::size_t debut = r.debut;
    for (std::size_t i = r.premiere; i < r.fin; ++i) {
      if (fins[i] & Vides) {
        vides(fins[i] & ~Vides);
        continue;
      }
      f(std::string_view(octets.data() + debut, fins[i] - debut));
      debut = fins[i];
    }
  }
  // The front row's remarks' columns, to `f`.
  template <typename F>
  void Pour_Chaque_Remarque(F&& f) const {
    for (std::size_t i = remarque; i < remarques.size() && remarques[i].rangee == lue; ++i) f(remarques[i].colonne);
  }
  // The front row is read once more.
  void Suivante() {
    if (--rangees[lue].fois > 0) return;
    ++lue;
    while (remarque < remarques.size() && remarques[remarque].rangee < lue) ++remarque;
  }
};

// The lots between the two threads: at most two wait besides the one read,
// so the sheet is never held whole. The parser's failure comes after the
// lots before it.
using Passage_Lots = Passage<Lot>;
constexpr std::size_t Lots_En_Attente = 3;

// What becomes of the rows a parser meets.
class Destination_Rangees {
 public:
  virtual ~Destination_Rangees() = default;
  // numero: 1-based row number, 0 for "the next one".
  virtual void Debut(std::uint64_t numero) = 0;
  // colonne: 1-based, 0 for "the next one".
  virtual void Cellule(std::uint64_t colonne, std::string_view texte, std::uint64_t fois) = 0;
  virtual void Fin(std::uint64_t fois) = 0;
};

// Rows as the parser meets them, put in lots. Empty cells and rows are held
// back until a cell or a row with text follows, so that the blank but
// formatted cells at the end of a row, and the rows at the end of a sheet,
// make no fields or lines, as in the text the spreadsheet would save.
class Rangees final : public Destination_Rangees {
 public:
  explicit Rangees(const Archive& archive) : archive_(archive) {}
  // Where the lots go: set on the parsing thread before it parses.
  void Vers(Passage_Lots::Envoi& envoi) { envoi_ = &envoi; }

  void Debut(std::uint64_t numero) override {
    if (numero > vues_ + 1) vides_ += numero - vues_ - 1;
    vues_ = numero > vues_ ? numero : vues_ + 1;
    // A lot is handed over between rows, once large enough.
    if (lot_.octets.size() >= Taille_Lot || lot_.rangees.size() >= Rangees_Lot) Livre();
    premiere_ = lot_.fins.size();
    debut_ = lot_.octets.size();
    placees_ = 0;
    cellules_vides_ = 0;
    sans_resultat_.clear();
  }
  void Cellule(std::uint64_t colonne, std::string_view texte, std::uint64_t fois) override {
    // Past the last column nothing counts; the bound keeps the sums below from wrapping.
    fois = std::min(fois, Colonnes_Max + 1);
    const std::uint64_t placees = placees_ + cellules_vides_;
    if (colonne > placees + 1) cellules_vides_ += colonne - placees - 1;
    if (texte.empty()) {
      cellules_vides_ = std::min(cellules_vides_ + fois, Colonnes_Max + 1);
      return;
    }
    const std::uint64_t avant = placees_ + cellules_vides_;
    if (avant >= Colonnes_Max) return;
    fois = std::min(fois, Colonnes_Max - avant);
    if (lot_.octets.size() - debut_ + texte.size() * fois > Octets_Max_Rangee)
      archive_.Echec(
          "a dans sa première feuille une ligne de plus de 64 Mo : vérifiez-la dans votre tableur, ou "
          "enregistrez cette feuille au format .csv et importez ce fichier."sv);
    if (cellules_vides_ > 0) {
      lot_.fins.push_back(Lot::Vides | static_cast<std::uint32_t>(cellules_vides_));
      placees_ += cellules_vides_;
      cellules_vides_ = 0;
    }
    placees_ += fois;
    for (std::uint64_t i = 0; i < fois; ++i) {
      lot_.octets.append(texte);
      lot_.fins.push_back(static_cast<std::uint32_t>(lot_.octets.size()));
    }
  }
  // The cell about to be given (colonne: as for Cellule) is a formula with
  // no stored result: its row is a line even when nothing else is in it.
  void Sans_Resultat(std::uint64_t colonne) {
    if (colonne == 0) colonne = placees_ + cellules_vides_ + 1;
    if (colonne <= Colonnes_Max && sans_resultat_.size() < Colonnes_Max) sans_resultat_.push_back(colonne);
  }
  void Fin(std::uint64_t fois) override {
    const bool vide = lot_.fins.size() == premiere_ && sans_resultat_.empty();
    if (vues_ > Lignes_Max) return;  // past the last row a sheet can have
    fois = std::clamp<std::uint64_t>(fois, 1, Lignes_Max - vues_ + 1);
    vues_ += fois - 1;
    if (vide) {
      vides_ += fois;
      return;
    }
    // Counted before the reader makes the row `fois` times.
    produits_ += Cout_Cellule * vides_ +
                 fois * (lot_.octets.size() - debut_ + Cout_Cellule * (lot_.fins.size() - premiere_ + 1));
    if (produits_ > Facteur_Rangees * archive_.lus() + Marge_Rangees) Refuse_Demesure(archive_);
    if (vides_ > 0) lot_.rangees.push_back({debut_, premiere_, premiere_, vides_});
    vides_ = 0;
    lot_.rangees.push_back({debut_, premiere_, lot_.fins.size(), fois});
    for (const std::uint64_t colonne : sans_resultat_) lot_.remarques.push_back({lot_.rangees.size() - 1, colonne});
    sans_resultat_.clear();
  }
  // The sheet is parsed: the last rows go.
  void Termine() {
    if (!lot_.rangees.empty()) Livre();
  }

 private:
  // Once the reader is gone, the lot is dropped.
  void Livre() {
    envoi_->Envoie(lot_);
    lot_.Vide();
  }

  static constexpr std::size_t Taille_Lot = std::size_t{1} << 18;
  static constexpr std::size_t Rangees_Lot = 4096;
  const Archive& archive_;
  Passage_Lots::Envoi* envoi_ = nullptr;
  Lot lot_;
  std::size_t premiere_ = 0, debut_ = 0;  // the current row's first cell and byte in lot_
  std::uint64_t placees_ = 0;             // cells of the current row placed, empty ones between included
  std::uint64_t cellules_vides_ = 0;
  std::uint64_t vides_ = 0;                   // empty rows held back
  std::uint64_t vues_ = 0;                    // rows met so far
  std::uint64_t produits_ = 0;                // what the rows handed over cost
  std::vector<std::uint64_t> sans_resultat_;  // the current row's formulas with no result
};

// The rows of a span parsed apart, kept to be put in lots in the span's
// place: the calls made, one letter each, then their numbers (8 bytes) and
// a cell's text after its length.
class Enregistreur_Rangees final : public Destination_Rangees {
 public:
  void Debut(std::uint64_t numero) override {
    evenements_ += 'D';
    Nombre(numero);
  }
  void Cellule(std::uint64_t colonne, std::string_view texte, std::uint64_t fois) override {
    evenements_ += 'C';
    Nombre(colonne);
    Nombre(fois);
    char longueur[10];
    evenements_.append(longueur, Ecrit_Longueur(longueur, texte.size()));
    evenements_.append(texte);
  }
  void Fin(std::uint64_t fois) override {
    evenements_ += 'F';
    Nombre(fois);
  }
  std::string& evenements() { return evenements_; }

 private:
  void Nombre(std::uint64_t n) { evenements_.append(reinterpret_cast<const char*>(&n), sizeof n); }
  std::string evenements_;
};

void Rejoue(std::string_view evenements, Destination_Rangees& destination) {
  const char* p = evenements.data();
  const char* const fin = p + evenements.size();
  const auto nombre = [&p] {
    std::uint64_t n = 0;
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
      const std::uint64_t fois = nombre();
      std::size_t taille = 0;
      p = Lit_Longueur(p, taille);
      destination.Cellule(a, std::string_view(p, taille), fois);
      p += taille;
    }
  }
}

std::uint64_t Nombre(std::optional<std::string_view> texte, std::uint64_t defaut) {
  if (!texte) return defaut;
  std::uint64_t n = 0;
  const std::string_view t = *texte;
  const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), n);
  return erreur == std::errc() && fin == t.data() + t.size() ? n : defaut;
}

// A column's letters, as the spreadsheet names it: 1 is A, 28 is AB.
std::string Nom_Colonne(std::uint64_t n) {
  std::string r;
  for (; n > 0; n = (n - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (n - 1) % 26));
  return r;
}

std::string Deux(unsigned n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

std::string Date_Courte(long long annee, unsigned mois, unsigned jour) {
  std::string a = std::to_string(annee < 0 ? -annee : annee);
  if (a.size() < 4) a.insert(0, 4 - a.size(), '0');
  return Deux(jour) + '/' + Deux(mois) + '/' + (annee < 0 ? "-" : "") + a;
}

// Floor division, for the days and years before the epochs.
long long Division(long long a, long long b) { return (a >= 0 ? a : a - b + 1) / b; }

// A civil date (proleptic Gregorian calendar) to days since 1970-01-01.
long long Jours_Civils(long long annee, unsigned mois, unsigned jour) {
  annee -= mois <= 2;
  const long long ere = Division(annee, 400);
  const auto ade = static_cast<unsigned>(annee - ere * 400);
  const unsigned jda = (153 * (mois > 2 ? mois - 3 : mois + 9) + 2) / 5 + jour - 1;
  const unsigned jde = ade * 365 + ade / 4 - ade / 100 + jda;
  return ere * 146097 + static_cast<long long>(jde) - 719468;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void Date_Civile(long long jours, long long& annee, unsigned& mois, unsigned& jour) {
  jours += 719468;
  const long long ere = Division(jours, 146097);
  const auto jde = static_cast<unsigned>(jours - ere * 146097);
  const unsigned ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const unsigned jda = jde - (365 * ade + ade / 4 - ade / 100);
  const unsigned mp = (5 * jda + 2) / 153;
  jour = jda - (153 * mp + 2) / 5 + 1;
  mois = mp < 10 ? mp + 3 : mp - 9;
  annee = static_cast<long long>(ade) + ere * 400 + (mois <= 2);
}

// LibreOffice counts its days in the proleptic Gregorian calendar but shows
// the days before 15/10/1582 in the Julian calendar, as they were written.
constexpr long long Jour_Gregorien = -141427;  // 15/10/1582

// Days since 1970-01-01 as the program that saved the workbook shows them.
std::string Date_Affichee(long long jours, bool libreoffice) {
  long long annee = 0;
  unsigned mois = 0, jour = 0;
  if (libreoffice && jours < Jour_Gregorien) {
    // The Julian calendar, from its Julian day number.
    const long long c = jours + 2440588 + 32082;
    const long long d = Division(4 * c + 3, 1461);
    const long long e = c - Division(1461 * d, 4);
    const long long m = Division(5 * e + 2, 153);
    jour = static_cast<unsigned>(e - Division(153 * m + 2, 5) + 1);
    mois = static_cast<unsigned>(m + 3 - 12 * Division(m, 10));
    annee = d - 4800 + Division(m, 10);
  } else {
    Date_Civile(jours, annee, mois, jour);
  }
  return Date_Courte(annee, mois, jour);
}

// "AAAA-MM-JJ" with anything after it (a time): JJ/MM/AAAA, or nothing.
// `libreoffice`: the date is LibreOffice's, shown in the Julian calendar
// before the Gregorian one.
std::optional<std::string> Date_Iso(std::string_view iso, bool libreoffice = false) {
  const bool negative = !iso.empty() && iso[0] == '-';
  if (negative) iso.remove_prefix(1);
  long long annee = 0;
  unsigned mois = 0, jour = 0;
  auto [p, e] = std::from_chars(iso.data(), iso.data() + iso.size(), annee);
  const char* fin = iso.data() + iso.size();
  if (e != std::errc() || p == fin || *p != '-') return std::nullopt;
  auto [q, e2] = std::from_chars(p + 1, fin, mois);
  if (e2 != std::errc() || q == fin || *q != '-') return std::nullopt;
  auto [r, e3] = std::from_chars(q + 1, fin, jour);
  if (e3 != std::errc() || mois < 1 || mois > 12 || jour < 1 || jour > 31 || r - (q + 1) != 2) return std::nullopt;
  if (negative) annee = -annee;
  if (libreoffice && annee <= 1582 && annee > -1000000) {
    const long long jours = Jours_Civils(annee, mois, jour);
    if (jours < Jour_Gregorien) return Date_Affichee(jours, true);
  }
  return Date_Courte(annee, mois, jour);
}

// A spreadsheet's day number as JJ/MM/AAAA. Excel's day 1 is 01/01/1900
// and its day 60 the 29/02/1900 it counts for compatibility; from day 61
// on, and for the days before 1900 some programs write as negative numbers,
// the count runs from 30/12/1899. LibreOffice's count runs from 30/12/1899
// throughout, day 1 being 31/12/1899.
std::string Date_Serie(double valeur, bool depuis_1904, bool libreoffice) {
  const auto jours = static_cast<long long>(std::floor(valeur));
  constexpr long long Jour_1899_12_30 = -25569;
  constexpr long long Jour_1904_01_01 = -24107;
  if (!depuis_1904 && !libreoffice && jours == 60) return "29/02/1900";
  long long depuis_1970 = depuis_1904 ? Jour_1904_01_01 + jours : Jour_1899_12_30 + jours;
  if (!depuis_1904 && !libreoffice && jours >= 1 && jours < 60) ++depuis_1970;
  return Date_Affichee(depuis_1970, libreoffice);
}

// Digits alone, without a leading zero: the number shows as written.
bool Entier_Simple(std::string_view t) {
  if (t.empty() || t.size() > 15 || (t.size() > 1 && t[0] == '0')) return false;
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The sheet read: its name and its place among the workbook's sheets (0
// until known). Written by the parsing thread before it hands over any row.
struct Feuille_Lue {
  std::string nom;  // UTF-8
  std::size_t rang = 0;
};

// ---- Source over a sheet being parsed ---------------------------------------

// The sheet is parsed on a thread of its own (its part expanded on another)
// while the lines are read from the lots it hands over.
class Source_Classeur : public Source_Lignes {
 public:
  // The parsing thread stops before what it uses goes.
  ~Source_Classeur() override { passage_.reset(); }

  bool Fin() override {
    while (!fini_ && (lot_ == nullptr || lot_->lu())) {
      lot_ = passage_->Suivant();
      fini_ = lot_ == nullptr;
    }
    return fini_;
  }

  void Lit_Ligne(Etat& etat) override {
    illisibles_ = 0;
    remarques_.clear();
    Ligne_De_Champs ligne(etat);
    if (Fin()) {
      ligne.Termine();
      return;
    }
    ++numero_;
    lot_->Pour_Chaque_Remarque([&](std::uint64_t colonne) {
      remarques_.push_back("- Ligne " + std::to_string(numero_) + ", colonne " + Nom_Colonne(colonne) +
                           std::string(" : formule sans résultat enregistré, lue comme une cellule vide. Ouvrez le "
                                       "classeur dans votre tableur et enregistrez-le : le tableur calcule ses "
                                       "formules et en enregistre les résultats."sv));
    });
    // Fields past those wanted are counted, not made.
    std::size_t n = 0;
    lot_->Pour_Chaque_Cellule(
        [&](std::string_view cellule) {
          const bool fait = ++n <= voulus_;
          // Cells are Unicode: made NFC as a text line is.
          if (fait) ligne.Ajoute(Nfc_Dans(nfc_, cellule));
        },
        [&](std::size_t vides) {
          for (std::size_t i = 0; i < vides && n + i < voulus_; ++i) ligne.Ajoute({});
          n += vides;
        });
    ligne.Termine();
    // A row keeps an empty field for each title after its last cell: the
    // entries past its own cells are empty already, so a wide title row
    // costs the other rows nothing.
    if (largeur_ == 0) largeur_ = std::max<std::size_t>(n, 1);
    const std::size_t champs = std::max(n, largeur_);
    if (champs > static_cast<std::size_t>(etat.Nb_Champs_Ligne)) {
      while (static_cast<std::size_t>(etat.Ligne_Source.capacite()) < std::min(champs, voulus_))
        etat.Ligne_Source.Agrandit();
      etat.Nb_Champs_Ligne = static_cast<std::int32_t>(champs);
    }
    lot_->Suivante();
  }

  std::uint64_t taille() const override { return taille_; }
  std::size_t illisibles() const override { return illisibles_; }
  const std::vector<std::string>& Remarques() const override { return remarques_; }
  void Champs_Voulus(std::int32_t n) override { voulus_ = static_cast<std::size_t>(std::max(n, 0)); }
  std::string Lu() const override {
    if (feuille_.rang == 0) return {};
    std::string r = "- Feuille lue : « " + Utf8_Valide(feuille_.nom) + " »";
    if (feuille_.rang == 1) return r + std::string(", la première du classeur."sv);
    return r + ", la " + std::to_string(feuille_.rang) +
           std::string("e du classeur, la première qui n'est pas masquée."sv);
  }

 protected:
  Source_Classeur(const std::filesystem::path& chemin, std::string_view genre)
      : archive_(chemin, genre), rangees_(archive_) {}

  // Starts parsing `partie` with `lecteur`, then checks there is a row.
  // The archive is not used any more on this thread. With `a_part`, spans
  // of rows starting with `balise` are parsed apart (see Feuille_A_Deux),
  // and `lecteur` takes them from a_deux_.
  void Commence(const std::string& partie, std::unique_ptr<Lecteur_Xml> lecteur, std::uint64_t taille_partie,
                Feuille_A_Deux::Analyse a_part = {}, std::string balise = {}) {
    partie_ = partie;
    lecteur_ = std::move(lecteur);
    flux_ = std::make_unique<Archive::Flux_Anticipe>(archive_, partie_);
    a_part_ = std::move(a_part);
    balise_ = std::move(balise);
    // An XML cell takes some five times the bytes of a text field.
    taille_ = taille_partie / 5;
    passage_ = std::make_unique<Passage_Lots>("feuille", Lots_En_Attente,
                                              [this](Passage_Lots::Envoi& envoi) { Analyse_Feuille(envoi); });
    if (Fin())
      archive_.Echec(
          "n'a aucune ligne dans sa première feuille : la ligne des titres puis une ligne par individu y sont "
          "attendues."sv);
    // Leading blank rows are lines (held back, then given before the row
    // after them): the first line is then not the titles.
    const Lot::Rangee& premiere = lot_->rangees[lot_->lue];
    if (premiere.premiere == premiere.fin)
      archive_.Echec(std::string("a une première ligne vide dans sa feuille « "sv) + Utf8_Valide(feuille_.nom) +
                     std::string(" » : c'est la ligne qui doit porter les titres des colonnes. Supprimez dans "
                                 "votre tableur les lignes vides au-dessus des titres, enregistrez le classeur, "
                                 "puis recommencez."sv));
  }

  Archive archive_;
  Rangees rangees_;
  std::unique_ptr<Feuille_A_Deux> a_deux_;  // used by the parsing thread alone

 private:
  // On the parsing thread; a failure goes to the reader after the lots
  // before it.
  void Analyse_Feuille(Passage_Lots::Envoi& envoi) {
    rangees_.Vers(envoi);
    struct Fin_A_Deux {  // its thread too, on every way out
      std::unique_ptr<Feuille_A_Deux>& a_deux;
      ~Fin_A_Deux() { a_deux.reset(); }
    } fin{a_deux_};
    if (a_part_)
      a_deux_ = std::make_unique<Feuille_A_Deux>(
          // The reader gone, the part ends here.
          [this, &envoi] { return envoi.arrete() ? std::string_view() : flux_->Suivant(); }, std::move(balise_),
          std::move(a_part_));
    std::string_view reste;
    const Lecteur_Xml::Lecture a_deux = [this](char* tampon, std::size_t n) { return a_deux_->Lit(tampon, n); };
    const Lecteur_Xml::Lecture seul = [&](char* tampon, std::size_t n) -> std::size_t {
      // The reader gone, the part ends here.
      if (envoi.arrete()) return 0;
      while (reste.empty()) {
        reste = flux_->Suivant();
        if (reste.empty()) return 0;
      }
      return Donne(reste, tampon, n);
    };
    lecteur_->Analyse(a_deux_ ? a_deux : seul, archive_, partie_);
    rangees_.Termine();
  }

  std::string partie_;
  std::unique_ptr<Lecteur_Xml> lecteur_;
  std::unique_ptr<Archive::Flux_Anticipe> flux_;
  Feuille_A_Deux::Analyse a_part_;
  std::string balise_;
  std::unique_ptr<Passage_Lots> passage_;  // its thread parses the sheet
  Lot* lot_ = nullptr;                     // the one being read
  bool fini_ = false;
  std::size_t largeur_ = 0;
  std::uint64_t taille_ = 0;
  std::size_t illisibles_ = 0;
  std::string nfc_;                // a cell made NFC
  std::uint64_t numero_ = 0;       // of the last line read
  std::size_t voulus_ = SIZE_MAX;  // fields of a line made
  std::vector<std::string> remarques_;

 protected:
  Feuille_Lue feuille_;
};

// The text of the first element named `nom` in a small part.
class Lecteur_Element final : public Lecteur_Xml {
 public:
  explicit Lecteur_Element(std::string_view nom) : nom_(nom) {}
  std::string texte;
  void Debut(std::string_view nom, const Attributs&) override { dedans_ = nom == nom_; }
  void Fin(std::string_view nom) override {
    if (dedans_ && nom == nom_) Arrete();
  }
  void Texte(std::string_view t) override {
    if (dedans_ && texte.size() < 4096) texte.append(t);
  }

 private:
  std::string_view nom_;
  bool dedans_ = false;
};

// Whether the program that saved the workbook, named by the element `nom`
// of its part `partie`, is LibreOffice or one of its kin: its dates and
// numbers are shown its way.
bool Par_LibreOffice(Archive& archive, std::string_view partie, std::string_view nom) {
  if (!archive.Contient(partie)) return false;
  Lecteur_Element programme(nom);
  Analyse_Partie(archive, partie, programme);
  for (const std::string_view famille : {"LibreOffice", "OpenOffice", "StarOffice", "NeoOffice", "Collabora"})
    if (programme.texte.find(famille) != std::string::npos) return true;
  return false;
}

// ---- OpenDocument ------------------------------------------------------------

// content.xml: the first table that is not hidden; each cell's text as
// shown (its paragraphs), a date as JJ/MM/AAAA, repeated cells and rows
// expanded, notes and the text hidden under merged cells left out.
class Lecteur_Ods : public Lecteur_Xml {
 public:
  // `a_part` gives the rows of each span parsed apart, at its instruction.
  // `libreoffice`: the workbook was saved by LibreOffice, whose dates are
  // shown in the Julian calendar before the Gregorian one.
  Lecteur_Ods(Destination_Rangees& rangees, const Archive& archive, bool libreoffice,
              std::function<std::string()> a_part = {}, Feuille_Lue* feuille = nullptr)
      : Lecteur_Xml(Espaces::Ignores),
        rangees_(rangees),
        archive_(archive),
        libreoffice_(libreoffice),
        a_part_(std::move(a_part)),
        feuille_(feuille) {}

  void Instruction(std::string_view cible, std::string_view) override {
    if (!a_part_ || cible != Feuille_A_Deux::Marque) return;
    const std::string evenements = a_part_();
    // Rows of another table are left out, as they would be read here.
    if (tables_ != 1 || passee_) return;
    // Rows are cut out where a row starts; inside a cell, one that does
    // would be read differently in line.
    if (dans_cellule_)
      archive_.Echec(
          "a dans sa première feuille une ligne placée dans une cellule : enregistrez cette feuille au format "
          ".csv et importez ce fichier."sv);
    Rejoue(evenements, rangees_);
  }

  void Debut(std::string_view nom, const Attributs& a) override {
    if (nom == "table") {
      if (tables_++ == 0) {
        // A sheet: the first one shown is read, the others are passed.
        ++feuilles_;
        const auto style = a("style-name");
        passee_ = lue_ || (style && masquees_.count(std::string(*style)) > 0);
        if (!passee_) {
          lue_ = true;
          if (feuille_ != nullptr) *feuille_ = {std::string(a("name").value_or("")), feuilles_};
        }
      }
      return;
    }
    if (tables_ == 0) {
      // The automatic styles come before the sheets: which ones hide a sheet.
      if (nom == "style") {
        style_.clear();
        if (a("family") == "table") style_ = a("name").value_or("");
      } else if (nom == "table-properties" && !style_.empty() && a("display") == "false") {
        masquees_.insert(style_);
      }
      return;
    }
    if (tables_ != 1 || passee_) return;
    if (nom == "table-row") {
      fois_rangee_ = std::max<std::uint64_t>(1, Nombre(a("number-rows-repeated"), 1));
      rangees_.Debut(0);
    } else if (nom == "table-cell" || nom == "covered-table-cell") {
      dans_cellule_ = true;
      texte_.clear();
      paragraphes_ = 0;
      date_ = false;
      // One pass over the attributes: this runs for every cell of the sheet.
      std::optional<std::string_view> fois, type, valeur;
      a.Pour_Chaque([&](std::string_view n, std::string_view v) {
        if (n == "number-columns-repeated") fois = v;
        if (n == "value-type") type = v;
        if (n == "date-value") valeur = v;
      });
      fois_cellule_ = std::max<std::uint64_t>(1, Nombre(fois, 1));
      if (nom == "covered-table-cell") {
        // Under a merged cell: the spreadsheet shows none of its text.
        date_ = true;
      } else if (type == "date" && valeur) {
        if (auto d = Date_Iso(*valeur, libreoffice_)) {
          texte_ = std::move(*d);
          date_ = true;
        }
      }
    } else if (!dans_cellule_) {
      return;
    } else if (nom == "annotation") {
      ++annotation_;
    } else if (annotation_ > 0 || date_) {
      return;
    } else if (nom == "p" || nom == "h") {
      if (paragraphes_++ > 0) texte_ += '\n';
      ++p_;
    } else if (p_ == 0) {
      return;
    } else if (nom == "s") {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(Nombre(a("c"), 1), 1024));
      Borne_Cellule(n);
      texte_.append(n, ' ');
    } else if (nom == "tab") {
      texte_ += '\t';
    } else if (nom == "line-break") {
      texte_ += '\n';
    }
  }

  void Fin(std::string_view nom) override {
    if (nom == "table") {
      if (--tables_ == 0 && !passee_) Arrete();  // the sheet is read
      return;
    }
    if (tables_ != 1 || passee_) return;
    if (nom == "table-row") {
      rangees_.Fin(fois_rangee_);
    } else if (nom == "table-cell" || nom == "covered-table-cell") {
      rangees_.Cellule(0, texte_, fois_cellule_);
      texte_.clear();
      dans_cellule_ = false;
    } else if (nom == "annotation") {
      --annotation_;
    } else if ((nom == "p" || nom == "h") && p_ > 0 && annotation_ == 0 && !date_) {
      --p_;
    }
  }

  void Texte(std::string_view t) override {
    if (dans_cellule_ && p_ > 0 && annotation_ == 0 && !date_) {
      Borne_Cellule(t.size());
      texte_.append(t);
    }
  }

 protected:
  int tables_ = 0;

 private:
  // A cell's text is bounded as it is built: runs of spaces make far more
  // than their tags.
  void Borne_Cellule(std::size_t ajout) const {
    if (texte_.size() + ajout > Octets_Max_Rangee)
      archive_.Echec(
          "a dans sa première feuille une cellule de plus de 64 Mo : vérifiez-la dans votre tableur, ou "
          "enregistrez cette feuille au format .csv et importez ce fichier."sv);
  }

  Destination_Rangees& rangees_;
  const Archive& archive_;
  const bool libreoffice_;
  std::function<std::string()> a_part_;
  Feuille_Lue* feuille_;                      // told which sheet is read
  std::unordered_set<std::string> masquees_;  // the styles of hidden sheets
  std::string style_;                         // the table style being read
  std::size_t feuilles_ = 0;                  // sheets met
  bool lue_ = false;                          // a sheet is being read, or was
  bool passee_ = false;                       // the current sheet is not read
  bool dans_cellule_ = false;
  bool date_ = false;
  int annotation_ = 0;
  int p_ = 0;
  int paragraphes_ = 0;
  std::uint64_t fois_rangee_ = 1, fois_cellule_ = 1;
  std::string texte_;
};

// A span of content.xml parsed apart: rows of the first table alone, between
// the tags that wrap it. Anything else (the table's end, a group of rows,
// text) and the span is read in line instead.
class Lecteur_Ods_Rangees final : public Lecteur_Ods {
 public:
  Lecteur_Ods_Rangees(Destination_Rangees& rangees, const Archive& archive, bool libreoffice)
      : Lecteur_Ods(rangees, archive, libreoffice) {
    tables_ = 1;
  }
  struct Pas_Rangees {};

  void Debut(std::string_view nom, const Attributs& attributs) override {
    if (++profondeur_ == 2 && nom != "table-row") throw Pas_Rangees{};
    Lecteur_Ods::Debut(nom, attributs);
  }
  void Fin(std::string_view nom) override {
    --profondeur_;
    Lecteur_Ods::Fin(nom);
  }
  void Texte(std::string_view t) override {
    if (profondeur_ == 1 && t.find_first_not_of(" \t\r\n") != std::string_view::npos) throw Pas_Rangees{};
    Lecteur_Ods::Texte(t);
  }
  void Instruction(std::string_view, std::string_view) override { throw Pas_Rangees{}; }

 private:
  int profondeur_ = 0;
};

class Source_Ods final : public Source_Classeur {
 public:
  explicit Source_Ods(const std::filesystem::path& chemin) : Source_Classeur(chemin, ".ods") {
    const bool chiffre = archive_.Contient("encrypted-package") ||
                         (archive_.Contient("META-INF/manifest.xml") &&
                          archive_.Lit_Tout("META-INF/manifest.xml").find("encryption-data") != std::string::npos);
    if (chiffre)
      archive_.Echec(
          "est protégé par un mot de passe : ouvrez-le dans votre tableur, enregistrez-le sans mot de "
          "passe, puis recommencez."sv);
    const std::string type = archive_.Contient("mimetype") ? archive_.Lit_Tout("mimetype") : std::string();
    if (type.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) != 0 || !archive_.Contient("content.xml"))
      Refuse_Pas_Classeur(chemin, ".ods");
    libreoffice_ = Par_LibreOffice(archive_, "meta.xml", "generator");
    Commence(
        "content.xml",
        std::make_unique<Lecteur_Ods>(
            rangees_, archive_, libreoffice_, [this] { return a_deux_->Prend(); }, &feuille_),
        archive_.Taille("content.xml"), [this](std::string_view document) { return Rangees_A_Part(document); },
        "<table:table-row");
  }

 private:
  // On the second parsing thread: the archive is only named in messages.
  std::optional<std::string> Rangees_A_Part(std::string_view document) const {
    Enregistreur_Rangees enregistreur;
    Lecteur_Ods_Rangees lecteur(enregistreur, archive_, libreoffice_);
    lecteur.Analyse([&document](char* tampon, std::size_t n) { return Donne(document, tampon, n); }, archive_,
                    "content.xml");
    if (lecteur.arrete()) return std::nullopt;
    return std::move(enregistreur.evenements());
  }

  bool libreoffice_ = false;
};

// ---- Office Open XML -----------------------------------------------------------

// workbook.xml: the first sheet that is not hidden (or the first sheet,
// when all are), and the date system.
class Lecteur_Classeur_Xlsx final : public Lecteur_Xml {
 public:
  std::string relation;  // of the sheet read
  std::string nom;       // its name
  std::size_t rang = 0;  // its place among the sheets, from 1
  bool depuis_1904 = false;
  void Debut(std::string_view element, const Attributs& a) override {
    if (element == "workbookPr") {
      const auto d = a("date1904");
      depuis_1904 = d == "1" || d == "true";
    } else if (element == "sheet") {
      ++feuilles_;
      const auto etat = a("state");
      const bool masquee = etat == "hidden" || etat == "veryHidden";
      if (rang == 0 || (masquee_ && !masquee)) {
        relation = a("id").value_or("");
        nom = a("name").value_or("");
        rang = feuilles_;
        masquee_ = masquee;
      }
    }
  }
  void Fin(std::string_view) override {}
  void Texte(std::string_view) override {}

 private:
  std::size_t feuilles_ = 0;
  bool masquee_ = false;  // the sheet chosen is hidden
};

class Lecteur_Relations final : public Lecteur_Xml {
 public:
  explicit Lecteur_Relations(std::string id) : id_(std::move(id)) {}
  std::string cible;
  void Debut(std::string_view nom, const Attributs& a) override {
    const auto id = a("Id");
    const auto c = a("Target");
    if (nom == "Relationship" && id && c && id_ == *id) cible = *c;
  }
  void Fin(std::string_view) override {}
  void Texte(std::string_view) override {}

 private:
  std::string id_;
};

// styles.xml: how each cell format shows a number.
class Lecteur_Styles final : public Lecteur_Xml {
 public:
  explicit Lecteur_Styles(bool libreoffice) : libreoffice_(libreoffice) {}
  std::vector<Format_Nombre> formats;  // by cell format index
  void Debut(std::string_view nom, const Attributs& a) override {
    if (nom == "numFmt") {
      ecrits_[Nombre(a("numFmtId"), 0)] = Format_De_Code(a("formatCode").value_or(""));
    } else if (nom == "cellXfs") {
      dans_xfs_ = true;
    } else if (nom == "xf" && dans_xfs_ && formats.size() < Formats_Max) {
      const std::uint64_t id = Nombre(a("numFmtId"), 0);
      const auto it = ecrits_.find(id);
      formats.push_back(it != ecrits_.end() ? it->second : Format_Integre(id, libreoffice_));
    }
  }
  void Fin(std::string_view nom) override {
    if (nom == "cellXfs") dans_xfs_ = false;
  }
  void Texte(std::string_view) override {}

 private:
  // A spreadsheet keeps at most some 64,000 cell formats; past them, a
  // cell shows its number in the General form.
  static constexpr std::size_t Formats_Max = 65536;
  const bool libreoffice_;
  std::unordered_map<std::uint64_t, Format_Nombre> ecrits_;
  bool dans_xfs_ = false;
};

// sharedStrings.xml: each string's plain text, its runs joined, phonetic
// readings left out.
class Lecteur_Chaines final : public Lecteur_Xml {
 public:
  std::vector<std::string> chaines;
  void Debut(std::string_view nom, const Attributs&) override {
    if (nom == "si") {
      texte_.clear();
    } else if (nom == "t" && rph_ == 0) {
      dans_t_ = true;
    } else if (nom == "rPh") {
      ++rph_;
    }
  }
  void Fin(std::string_view nom) override {
    if (nom == "si") {
      chaines.push_back(Sans_Echappements(std::move(texte_)));
      texte_.clear();
    } else if (nom == "t") {
      dans_t_ = false;
    } else if (nom == "rPh") {
      --rph_;
    }
  }
  void Texte(std::string_view t) override {
    if (dans_t_) texte_.append(t);
  }

 private:
  std::string texte_;
  bool dans_t_ = false;
  int rph_ = 0;
};

std::uint64_t Colonne_De(std::optional<std::string_view> reference) {
  if (!reference) return 0;
  std::uint64_t n = 0;
  for (const char c : *reference) {
    if (c < 'A' || c > 'Z') break;
    n = n * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    if (n > Colonnes_Max) return Colonnes_Max + 1;
  }
  return n;
}

// The sheet: rows and cells by their references, each cell's text from its
// type and format.
class Lecteur_Feuille final : public Lecteur_Xml {
 public:
  Lecteur_Feuille(Rangees& rangees, std::vector<std::string> chaines, std::vector<Format_Nombre> formats,
                  bool depuis_1904, bool libreoffice)
      : rangees_(rangees),
        chaines_(std::move(chaines)),
        formats_(std::move(formats)),
        depuis_1904_(depuis_1904),
        libreoffice_(libreoffice) {}

  void Debut(std::string_view nom, const Attributs& a) override {
    if (nom == "row") {
      rangees_.Debut(Nombre(a("r"), 0));
    } else if (nom == "c") {
      colonne_ = Colonne_De(a("r"));
      type_.assign(a("t").value_or("n"));
      style_ = Nombre(a("s"), 0);
      valeur_.clear();
      en_ligne_.clear();
      formule_ = resultat_ = false;
    } else if (nom == "v") {
      dans_v_ = true;
      resultat_ = true;
    } else if (nom == "f") {
      formule_ = true;
    } else if (nom == "is") {
      dans_is_ = true;
    } else if (nom == "t" && dans_is_ && rph_ == 0) {
      dans_t_ = true;
    } else if (nom == "rPh") {
      ++rph_;
    }
  }

  void Fin(std::string_view nom) override {
    if (nom == "v") {
      dans_v_ = false;
    } else if (nom == "t") {
      dans_t_ = false;
    } else if (nom == "is") {
      dans_is_ = false;
    } else if (nom == "rPh") {
      --rph_;
    } else if (nom == "c") {
      // Written by a program that computes no formula: nothing to show.
      if (formule_ && !resultat_ && type_ != "inlineStr") rangees_.Sans_Resultat(colonne_);
      rangees_.Cellule(colonne_, Texte_Cellule(), 1);
      valeur_.clear();
      en_ligne_.clear();
    } else if (nom == "row") {
      rangees_.Fin(1);
    } else if (nom == "sheetData") {
      Arrete();
    }
  }

  void Texte(std::string_view t) override {
    if (dans_v_) valeur_.append(t);
    if (dans_t_) en_ligne_.append(t);
  }

 private:
  // A view of the shared string, or of sortie_.
  std::string_view Texte_Cellule() {
    if (type_ == "s") {
      const std::uint64_t i = Nombre(valeur_, chaines_.size());
      return i < chaines_.size() ? std::string_view(chaines_[i]) : std::string_view();
    }
    if (type_ == "inlineStr") return sortie_ = Sans_Echappements(std::move(en_ligne_));
    if (type_ == "str" || type_ == "e") return sortie_ = Sans_Echappements(std::move(valeur_));
    if (type_ == "b") return valeur_.empty() ? "" : valeur_ == "1" ? "VRAI" : "FAUX";
    if (type_ == "d") return sortie_ = Date_Iso(valeur_).value_or(valeur_);
    if (valeur_.empty()) return {};
    if (style_ < formats_.size() && (formats_[style_].date || !formats_[style_].code.empty())) {
      double v = 0;
      const auto [fin, e] = std::from_chars(valeur_.data(), valeur_.data() + valeur_.size(), v);
      if (e == std::errc() && fin == valeur_.data() + valeur_.size()) {
        if (!formats_[style_].date) return sortie_ = Nombre_Formate(v, formats_[style_].code, libreoffice_);
        if (std::fabs(v) < 3e6) return sortie_ = Date_Serie(v, depuis_1904_, libreoffice_);
      }
    }
    if (Entier_Simple(valeur_)) return valeur_;
    if (libreoffice_) {
      double v = 0;
      const auto [fin, e] = std::from_chars(valeur_.data(), valeur_.data() + valeur_.size(), v);
      if (e == std::errc() && fin == valeur_.data() + valeur_.size()) return sortie_ = Nombre_General_LibreOffice(v);
    }
    return sortie_ = Nombre_General(valeur_);
  }

  Rangees& rangees_;
  const std::vector<std::string> chaines_;
  const std::vector<Format_Nombre> formats_;
  bool depuis_1904_;
  bool libreoffice_;
  std::uint64_t colonne_ = 0;
  std::uint64_t style_ = 0;
  std::string type_;
  std::string valeur_;
  std::string en_ligne_;
  std::string sortie_;
  bool dans_v_ = false, dans_is_ = false, dans_t_ = false;
  bool formule_ = false, resultat_ = false;  // the cell has <f>, <v>
  int rph_ = 0;
};

class Source_Xlsx final : public Source_Classeur {
 public:
  explicit Source_Xlsx(const std::filesystem::path& chemin) : Source_Classeur(chemin, ".xlsx") {
    if (!archive_.Contient("xl/workbook.xml")) Refuse_Pas_Classeur(chemin, ".xlsx");
    Lecteur_Classeur_Xlsx classeur;
    Analyse_Partie(archive_, "xl/workbook.xml", classeur);
    std::string feuille = "xl/worksheets/sheet1.xml";
    if (!classeur.relation.empty() && archive_.Contient("xl/_rels/workbook.xml.rels")) {
      Lecteur_Relations relations(classeur.relation);
      Analyse_Partie(archive_, "xl/_rels/workbook.xml.rels", relations);
      if (!relations.cible.empty())
        feuille = relations.cible[0] == '/' ? relations.cible.substr(1) : "xl/" + relations.cible;
    }
    const bool libreoffice = Par_LibreOffice(archive_, "docProps/app.xml", "Application");
    std::vector<Format_Nombre> formats;
    std::vector<std::string> partagees;
    if (archive_.Contient("xl/styles.xml")) {
      Lecteur_Styles styles(libreoffice);
      Analyse_Partie(archive_, "xl/styles.xml", styles);
      formats = std::move(styles.formats);
    }
    if (archive_.Contient("xl/sharedStrings.xml")) {
      Lecteur_Chaines chaines;
      Analyse_Partie(archive_, "xl/sharedStrings.xml", chaines);
      partagees = std::move(chaines.chaines);
    }
    feuille_ = {classeur.nom, classeur.rang};
    Commence(feuille,
             std::make_unique<Lecteur_Feuille>(rangees_, std::move(partagees), std::move(formats), classeur.depuis_1904,
                                               libreoffice),
             archive_.Taille(feuille));
  }
};

}  // namespace

}  // namespace classeur

std::unique_ptr<Source_Lignes> Ouvre_Classeur(const std::filesystem::path& chemin, Genre_Source genre) {
  switch (genre) {
    case Genre_Source::Ods: return std::make_unique<classeur::Source_Ods>(chemin);
    case Genre_Source::Xlsx: return std::make_unique<classeur::Source_Xlsx>(chemin);
    case Genre_Source::Xls:
    case Genre_Source::Texte: break;
  }
  classeur::Refuse_Xls(chemin);
}

}  // namespace arbrelio
