#include "gedcom/Dates.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Texte.h"

namespace arbrelio {

namespace {

struct Mois {
  std::string_view nom;
  int numero;
};

constexpr std::array<std::string_view, 13> Codes_Gregoriens = {"",    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// French and English names, with and without accents.
constexpr std::array<Mois, 30> Mois_Gregoriens = {{
    {"JAN", 1},      {"JANVIER", 1}, {"FEB", 2},       {"FEV", 2},  {"FEVRIER", 2},   {"Février"sv, 2},
    {"MAR", 3},      {"MARS", 3},    {"APR", 4},       {"AVR", 4},  {"AVRIL", 4},     {"MAY", 5},
    {"MAI", 5},      {"JUN", 6},     {"JUIN", 6},      {"JUL", 7},  {"JUILLET", 7},   {"AUG", 8},
    {"AOU", 8},      {"AOUT", 8},    {"Août"sv, 8},    {"SEP", 9},  {"SEPTEMBRE", 9}, {"OCT", 10},
    {"OCTOBRE", 10}, {"NOV", 11},    {"NOVEMBRE", 11}, {"DEC", 12}, {"DECEMBRE", 12}, {"Décembre"sv, 12},
}};

constexpr std::array<std::string_view, 14> Codes_Republicains = {
    "", "VEND", "BRUM", "FRIM", "NIVO", "PLUV", "VENT", "GERM", "FLOR", "PRAI", "MESS", "THER", "FRUC", "COMP"};

// VEN is Vendémiaire: Ventôse has no three-letter name.
// clang-format off
constexpr std::array<Mois, 45> Mois_Republicains = {{
    {"VEND", 1}, {"VEN", 1}, {"VENDEMIAIRE", 1}, {"Vendémiaire"sv, 1},
    {"BRUM", 2}, {"BRU", 2}, {"BRUMAIRE", 2},
    {"FRIM", 3}, {"FRI", 3}, {"FRIMAIRE", 3},
    {"NIVO", 4}, {"NIV", 4}, {"NIVOSE", 4}, {"Nivôse"sv, 4},
    {"PLUV", 5}, {"PLU", 5}, {"PLUVIOSE", 5}, {"Pluviôse"sv, 5},
    {"VENT", 6}, {"VENTOSE", 6}, {"Ventôse"sv, 6},
    {"GERM", 7}, {"GER", 7}, {"GERMINAL", 7},
    {"FLOR", 8}, {"FLO", 8}, {"FLOREAL", 8}, {"Floréal"sv, 8},
    {"PRAI", 9}, {"PRA", 9}, {"PRAIRIAL", 9},
    {"MESS", 10}, {"MES", 10}, {"MESSIDOR", 10},
    {"THER", 11}, {"THE", 11}, {"THERMIDOR", 11},
    {"FRUC", 12}, {"FRU", 12}, {"FRUCTIDOR", 12},
    {"COMP", 13}, {"COM", 13}, {"COMPLEMENTAIRE", 13}, {"Complémentaire"sv, 13},
}};
// clang-format on

constexpr std::array<std::string_view, 16> Romains = {"",     "I",  "II", "III", "IV",  "V",    "VI",  "VII",
                                                      "VIII", "IX", "X",  "XI",  "XII", "XIII", "XIV", "XV"};

constexpr int Annee_Republicaine_Max = 15;

bool Est_Separateur(char c) { return c == ' ' || c == '/' || c == '-' || c == '.'; }

// Value of a part that Est_Entier accepts. A long run of digits saturates
// instead of overflowing: every caller only compares it with small bounds.
int Valeur_Entiere(std::string_view texte) {
  constexpr int Plafond = 1000000;
  const std::string_view chiffres = Sans_Blancs(texte);
  int v = 0;
  const auto [fin, erreur] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), v);
  return erreur == std::errc{} && v <= Plafond ? v : Plafond;
}

// The day is written without leading zeros; working on the digits rather
// than on a number keeps a day of any length exact.
std::string Sans_Zeros_De_Tete(std::string_view texte) {
  std::string_view chiffres = Sans_Blancs(texte);
  while (chiffres.size() > 1 && chiffres.front() == '0') chiffres.remove_prefix(1);
  return std::string(chiffres);
}

// Month names and numerals match whatever the case, but an accent must be
// there, as Egal_Sans_Casse has it. Every date's words are looked for, so
// each table is hashed by the folded keyword: one fold and one lookup a word
// instead of a comparison with each keyword.
class Mots_Cles {
 public:
  template <std::size_t N>
  explicit Mots_Cles(const std::array<Mois, N>& table) {
    for (const Mois& m : table) Range(m.nom, m.numero);
  }
  template <std::size_t N>
  explicit Mots_Cles(const std::array<std::string_view, N>& noms) {
    for (std::size_t i = 1; i < N; ++i) Range(noms[i], static_cast<int>(i));
  }

  // The keyword's number, or 0.
  int Cherche(std::string_view mot) const {
    // No keyword starts with a digit, and a numeric month is the most common.
    if (mot.empty() || (mot[0] >= '0' && mot[0] <= '9') || mot.size() > Octets_Max) return 0;
    std::string cle;  // within the short-string buffer for a keyword's length
    Plie(mot, cle);
    const auto trouve = numeros_.find(cle);
    return trouve == numeros_.end() ? 0 : trouve->second;
  }

 private:
  // Longer than any keyword, even with every letter in four bytes.
  static constexpr std::size_t Octets_Max = 64;

  static void Plie(std::string_view mot, std::string& cle) {
    cle.clear();
    for (std::size_t i = 0; i < mot.size();) {
      if (const auto o = static_cast<unsigned char>(mot[i]); o < 0x80) {
        cle += static_cast<char>(o >= 'a' && o <= 'z' ? o - 32 : o);
        ++i;
        continue;
      }
      char32_t p = 0;
      i += Lit_Caractere(mot, i, p);
      Ajoute_Utf8(cle, Pli(p));
    }
  }
  void Range(std::string_view nom, int numero) {
    std::string cle;
    Plie(nom, cle);
    numeros_.emplace(std::move(cle), numero);
  }

  std::unordered_map<std::string, int> numeros_;
};

const Mots_Cles& Noms_Gregoriens() {
  static const Mots_Cles m(Mois_Gregoriens);
  return m;
}
const Mots_Cles& Noms_Republicains() {
  static const Mots_Cles m(Mois_Republicains);
  return m;
}

// Like every keyword, a numeral is recognised in any case ("an xii").
bool Est_Romain(std::string_view texte) {
  static const Mots_Cles romains(Romains);
  return romains.Cherche(texte) != 0;
}

std::string Entre_Guillemets(std::string_view texte) {
  std::string r = "\"";
  r += texte;
  r += '"';
  return r;
}

}  // namespace

namespace {

// What a date reads as before its pieces are checked.
struct Parties_Date {
  std::string_view qualificatif;
  std::string_view travail;  // the date without its qualifier
  std::string_view jour, mois, annee;
  bool republicain = false;
};

// "~", "#", "^", "<", ">" or a leading word ABT, BEF, AFT, EST, CAL. A
// symbol stands alone: a blank after it stays with the first part.
std::string_view Qualificatif(std::string_view& travail) {
  std::string_view q;
  if (!travail.empty()) {
    switch (travail.front()) {
      case '~':
      case '#':
      case '^': q = "ABT"; break;
      case '<': q = "BEF"; break;
      case '>': q = "AFT"; break;
      default: break;
    }
  }
  if (!q.empty()) {
    travail.remove_prefix(1);
    return q;
  }
  if (const std::size_t blanc = travail.find(' '); blanc != std::string_view::npos) {
    const std::string_view mot = travail.substr(0, blanc);
    for (const std::string_view mot_cle : {"ABT", "BEF", "AFT", "EST", "CAL"}) {
      if (Egal_Sans_Casse(mot, mot_cle)) {
        travail.remove_prefix(blanc + 1);
        return mot_cle;
      }
    }
  }
  return {};
}

// The parts of the working text, or nothing (and the trace line) when it
// cannot be a date. The first character opens part 1 whatever it is; every
// later separator opens the next part, so two separators in a row leave an
// empty part.
bool Parties(std::string_view date, Parties_Date& d, std::vector<std::string>& trace) {
  constexpr std::size_t Max_Parties = 4;
  std::array<std::string_view, Max_Parties> parties;
  std::size_t nb = 0;
  const std::string_view travail = d.travail;
  for (std::size_t i = 0, debut = 0; i <= travail.size(); ++i) {
    if (i == travail.size() || (i > 0 && Est_Separateur(travail[i]))) {
      if (i == 0) break;  // empty working text: no part at all
      if (nb == Max_Parties) {
        trace.push_back("- Date non reconnue : " + Entre_Guillemets(date));
        return false;
      }
      parties[nb++] = travail.substr(debut, i - debut);
      debut = i + 1;
    }
  }
  if (nb > 0 && parties[nb - 1].empty()) --nb;

  const auto est_an = [](std::string_view p) { return p.size() == 2 && (p[0] | 0x20) == 'a' && (p[1] | 0x20) == 'n'; };
  switch (nb) {
    case 0: trace.push_back("- Format de date non reconnue : " + Entre_Guillemets(date)); return false;
    case 1:
      if (parties[0].size() == 8) {  // YYYYMMDD
        d.annee = parties[0].substr(0, 4);
        d.mois = parties[0].substr(4, 2);
        d.jour = parties[0].substr(6, 2);
      } else {
        d.annee = parties[0];
      }
      return true;
    case 2:
      d.republicain = est_an(parties[0]);
      if (!d.republicain) d.mois = parties[0];
      d.annee = parties[1];
      return true;
    case 3:
      if (est_an(parties[1])) {
        d.republicain = true;
        d.mois = parties[0];
      } else {
        d.jour = parties[0];
        d.mois = parties[1];
        d.republicain = Noms_Republicains().Cherche(d.mois) != 0;
      }
      d.annee = parties[2];
      return true;
    default:
      if (!est_an(parties[2])) {
        trace.push_back("- Date non reconnue : " + Entre_Guillemets(date));
        return false;
      }
      d.republicain = true;
      d.jour = parties[0];
      d.mois = parties[1];
      d.annee = parties[3];
      return true;
  }
}

// Each step below gives the written piece, or nothing (and its trace line
// when the fault is worth one) when the piece cannot be read.

std::optional<std::string> Annee(const Parties_Date& d, std::vector<std::string>& trace) {
  if (Est_Entier(d.annee)) {
    const int valeur = Valeur_Entiere(d.annee);
    if (!d.republicain) return std::string(d.annee);
    if (valeur >= 1 && valeur <= Annee_Republicaine_Max)
      return "AN " + std::string(Romains[static_cast<std::size_t>(valeur)]);
    // The Republican calendar starts with year I: a year 0 is as unknown
    // as a year past XV.
    trace.push_back(std::string("- Année républicaine "sv) + std::string(d.annee) +
                    " non reconnue dans : " + Entre_Guillemets(d.travail));
    return std::nullopt;
  }
  if (Est_Romain(d.annee)) return "AN " + std::string(d.annee);
  trace.push_back(std::string("- Année "sv) + std::string(d.annee) +
                  " non reconnue dans : " + Entre_Guillemets(d.travail));
  return std::nullopt;
}

std::optional<std::string_view> Mois_Date(std::string_view date, const Parties_Date& d,
                                          std::vector<std::string>& trace) {
  if (d.mois.empty()) return std::string_view();
  if (!d.republicain) {
    if (Est_Entier(d.mois)) {
      // A month past 12 is most likely day and month swapped: left as
      // typed, but not worth a line of its own.
      const int valeur = Valeur_Entiere(d.mois);
      if (valeur < 13) return Codes_Gregoriens[static_cast<std::size_t>(valeur)];
      return std::nullopt;
    }
    if (const int numero = Noms_Gregoriens().Cherche(d.mois); numero != 0)
      return Codes_Gregoriens[static_cast<std::size_t>(numero)];
    trace.push_back("- Mois inconnu : " + Entre_Guillemets(d.mois) + " dans la date : " + std::string(date));
    return std::nullopt;
  }
  int numero = 0;
  if (Est_Entier(d.mois)) {
    const int valeur = Valeur_Entiere(d.mois);
    if (valeur >= 1 && valeur < static_cast<int>(Codes_Republicains.size())) numero = valeur;
  } else {
    numero = Noms_Republicains().Cherche(d.mois);
  }
  if (numero != 0) return Codes_Republicains[static_cast<std::size_t>(numero)];
  trace.push_back(std::string("- Mois républicain inconnu : "sv) + Entre_Guillemets(d.mois) +
                  " dans la date : " + std::string(date));
  return std::nullopt;
}

std::optional<std::string> Jour(std::string_view date, const Parties_Date& d, std::vector<std::string>& trace) {
  if (d.jour.empty()) return std::string();
  if (Est_Entier(d.jour)) return Sans_Zeros_De_Tete(d.jour);
  trace.push_back(std::string("- Jour républicain inconnu : "sv) + Entre_Guillemets(d.jour) +
                  " dans la date : " + std::string(date));
  return std::nullopt;
}

}  // namespace

Date_Normalisee Normalise_Date(std::string_view date) {
  Date_Normalisee r;
  if (date.empty()) return r;
  const auto telle_quelle = [&r, date] {
    r.texte = date;
    return std::move(r);
  };

  Parties_Date d;
  d.travail = Sans_Blancs(date);
  d.qualificatif = Qualificatif(d.travail);
  if (!Parties(date, d, r.trace)) return telle_quelle();

  // Year, month and day are all checked, so that one pass over the trace
  // shows every fault of a date.
  const auto annee = Annee(d, r.trace);
  const auto mois = Mois_Date(date, d, r.trace);
  const auto jour = Jour(date, d, r.trace);
  // Either the whole date is normalised or it goes out exactly as typed.
  if (!annee || !mois || !jour) return telle_quelle();

  r.texte = d.republicain ? "@#DFRENCH R@" : "";
  for (const std::string_view morceau : {d.qualificatif, std::string_view(*jour), *mois, std::string_view(*annee)}) {
    if (morceau.empty()) continue;
    if (!r.texte.empty()) r.texte += ' ';
    r.texte += morceau;
  }
  return r;
}

}  // namespace arbrelio
