#include "bench/Generateur.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Fichiers.h"
#include "core/Texte.h"

namespace arbrelio::banc {

namespace {

std::vector<std::string> Noms() {
  const char* racines[] = {"MARTIN",   "BERNARD", "DUBOIS",    "THOMAS",   "ROBERT",  "RICHARD",  "PETIT",   "DURAND",
                           "LEROY",    "MOREAU",  "SIMON",     "LAURENT",  "LEFÈVRE", "MICHEL",   "GARCIA",  "DAVID",
                           "BERTRAND", "ROUX",    "VINCENT",   "FOURNIER", "MOREL",   "GIRARD",   "ANDRÉ",   "MERCIER",
                           "ÉTIENNE",  "BOYER",   "CHEVALIER", "FRANÇOIS", "LEGRAND", "GAUTHIER", "GARNIER", "FAURE"};
  std::vector<std::string> r;
  for (const char* a : racines)
    for (const char* b : racines)
      for (const char* c : racines) r.push_back(Utf8_Vers_Cp1252(std::string(a) + "-" + b + " DE " + c).texte);
  return r;
}

const char* Prenoms_H[] = {"Jean",    "Pierre", "Louis",   "François", "Jacques",   "Joseph",  "Antoine", "André",
                           "Étienne", "Michel", "Nicolas", "Claude",   "Guillaume", "Charles", "Paul",    "René"};
const char* Prenoms_F[] = {"Marie",    "Jeanne",    "Anne",      "Catherine", "Françoise", "Marguerite",
                           "Louise",   "Madeleine", "Élisabeth", "Geneviève", "Suzanne",   "Perrine",
                           "Julienne", "Rose",      "Agathe",    "Zoé"};
const char* Villes[] = {"Nantes", "Rennes", "Angers", "Vannes", "Quimper", "Brest", "Laval", "Saint-Malo"};
const char* Mois[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                      "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

std::string Date(long k, int annee) {
  const int jour = 1 + static_cast<int>(k % 28), mois = 1 + static_cast<int>((k / 7) % 12);
  char b[64];
  switch (k % 9) {
    case 0: std::snprintf(b, sizeof b, "%02d/%02d/%d", jour, mois, annee); break;
    case 1: std::snprintf(b, sizeof b, "%d", annee); break;
    case 2: std::snprintf(b, sizeof b, "ABT %d", annee); break;
    case 3: std::snprintf(b, sizeof b, "%d %s %d", jour, Mois[mois - 1], annee); break;
    case 4: std::snprintf(b, sizeof b, "%04d%02d%02d", annee, mois, jour); break;
    case 5: std::snprintf(b, sizeof b, "~%d", annee); break;
    case 6: std::snprintf(b, sizeof b, "%d-%02d-%d", jour, mois, annee); break;
    case 7: std::snprintf(b, sizeof b, k % 2 ? "vers %d" : "%d brumaire an XII", k % 2 ? annee : jour); break;
    default: std::snprintf(b, sizeof b, "<%d", annee); break;
  }
  return Utf8_Vers_Cp1252(b).texte;
}

// Individual k of n: even rows are men, odd rows women; rows past the first
// fifth are the children of the couple (2b+2, 2b+3), four to a couple.
struct Familles {
  explicit Familles(long total, bool composes = false)
      : n(total),
        prenoms_composes(composes),
        noms(Noms()),
        // The name space grows with the genealogy (one surname for about 30
        // people), so a ten times larger file is ten times more families,
        // not ten times more namesakes in each.
        nb_noms(std::max(static_cast<long>(noms.size()), total / 30)),
        decalage(std::max(50L, total / 5)) {}

  long n;
  bool prenoms_composes;
  std::vector<std::string> noms;
  long nb_noms;
  long decalage;

  int annee(long k) const { return 1500 + static_cast<int>(k * 100 / n); }
  std::string prenom(long k) const {
    // Rows sharing a surname get different first names, so most parents
    // named on a line are found without a question, as in a real family.
    // Found by name and dates alone, a parent must not share his names
    // with a brother, his father or a cousin of his age: neighbouring rows
    // get different compound first names, 240 of a sex.
    if (prenoms_composes) {
      const auto i = static_cast<std::size_t>((k / 2) % 240), premier = i % 16, second = (premier + 1 + i / 16) % 16;
      const char** prenoms = k % 2 == 0 ? Prenoms_H : Prenoms_F;
      return Utf8_Vers_Cp1252(std::string(prenoms[premier]) + "-" + prenoms[second]).texte;
    }
    const auto i = static_cast<std::size_t>((k / 2 / nb_noms) % 16);
    return Utf8_Vers_Cp1252(k % 2 == 0 ? Prenoms_H[i] : Prenoms_F[i]).texte;
  }
  std::string nom(long k) const {
    const long i = (k / 2) % nb_noms;
    const long taille = static_cast<long>(noms.size());
    std::string r = noms[static_cast<std::size_t>(i % taille)];
    if (i >= taille) r += " " + std::to_string(i / taille);
    return r;
  }
  // A child bears its father's surname, back to the first fifth of the rows.
  std::string nom_de(long k) const {
    while (k > decalage) k = ((k - decalage) / 4) * 2 + 2;
    return nom(k);
  }
  bool enfant(long k) const { return k > decalage; }
  long pere(long k) const { return (enfant(k) ? ((k - decalage) / 4) * 2 : 0) + 2; }
  long mere(long k) const { return pere(k) + 1; }
  // A birth year that follows the family: a child is born 22 to 37 years
  // after its father (whose own year follows his father's), so both its
  // parents pass the age test of a search by name. annee() follows the row
  // instead, and the first children would be as old as their parents.
  int annee_familiale(long k) const {
    if (!enfant(k)) return annee(k);
    return annee_familiale(pere(k)) + 22 + static_cast<int>((k - decalage) % 4) * 4 + static_cast<int>(k % 4);
  }
};

// The title line: the label of each field, in column order.
template <class Champs>
void Ecrit_Titres(Ecrivain_Texte& f, const Champs& colonnes) {
  std::string ligne;
  for (std::size_t i = 0; i < std::size(colonnes); ++i) {
    if (i) ligne += '\t';
    ligne += Libelle_Champ(colonnes[i]);
  }
  f.Ecrit_Ligne(ligne);
}

void Ecrit_Champs(Ecrivain_Texte& f, std::string& ligne, const std::string* champs, std::size_t nb) {
  ligne.clear();
  for (std::size_t i = 0; i < nb; ++i) {
    if (i) ligne += '\t';
    ligne += champs[i];
  }
  f.Ecrit_Ligne(ligne);
}

}  // namespace

void Genere(const std::filesystem::path& chemin, long n) {
  const Familles fam(n);
  Ecrivain_Texte f;
  f.Ouvre(chemin);
  Ecrit_Titres(f, Colonnes);
  std::string ligne;
  const std::string note(120, 'n');
  auto annee = [&](long k) { return fam.annee(k); };
  auto prenom = [&](long k) { return fam.prenom(k); };
  auto nom_de = [&](long k) { return fam.nom_de(k); };
  for (long k = 1; k <= n; ++k) {
    const bool enfant = fam.enfant(k);
    const long pere = fam.pere(k), mere = fam.mere(k);
    const int forme = static_cast<int>(k % 10);
    const bool sp = k % 200 == 7 && enfant;
    std::string champs[std::size(Colonnes)];
    champs[0] = std::to_string(k);
    champs[1] = sp ? "SP" : nom_de(k);
    champs[2] = prenom(k);
    champs[3] = k % 3 == 0 ? "Marie Joseph" : "";
    champs[4] = k % 2 == 0 ? "M" : "F";
    champs[5] = k % 5 == 0 ? std::to_string(k * 2) : "";
    champs[6] = k % 4 == 0 ? "laboureur" : "";
    champs[7] = k % 50 == 0 ? note : "";
    champs[8] = Date(k, annee(k));
    champs[9] = Villes[k % 8];
    champs[10] = k % 3 == 0 ? "Loire-Atlantique" : "";
    champs[11] = k % 20 == 0 ? "Registre paroissial" : "";
    champs[12] = k % 3 == 0 ? Date(k + 1, annee(k) + 60) : "";
    champs[13] = k % 3 == 0 ? Villes[(k + 3) % 8] : "";
    if (enfant) {
      if (forme < 6) {                                                             // by number
        champs[14] = k % 100 == 1 ? std::to_string(n + k) : std::to_string(pere);  // a few missing fathers
        champs[18] = std::to_string(mere);
      } else if (forme < 8) {  // by Sosa number, or name when the parent has none
        champs[17] = pere % 5 == 0 ? std::to_string(pere * 2) : "";
        champs[21] = mere % 5 == 0 ? std::to_string(mere * 2) : "";
      }
      champs[15] = nom_de(pere);
      champs[16] = prenom(pere);
      champs[19] = nom_de(mere);
      champs[20] = prenom(mere);
      champs[22] = Date(pere, annee(k) - 2);
      champs[23] = Villes[pere % 8];
      champs[24] = k % 40 == 0 ? note : "";
    }
    Ecrit_Champs(f, ligne, champs, std::size(Colonnes));
  }
  f.Ferme();
}
namespace {

const char* Lieux_Dits[] = {"La Haie", "Le Bourg", "La Croix", "Les Landes", "Le Moulin", "La Prée"};
const char* Departements[] = {"Loire-Atlantique", "Ille-et-Vilaine", "Maine-et-Loire", "Morbihan",
                              "Finistère",        "Mayenne",         "Côtes-d'Armor",  "Vendée"};
const char* Regions[] = {"Bretagne", "Pays de la Loire"};
const char* Professions[] = {"laboureur", "tisserand", "meunier", "journalier", "marchand", "notaire"};
const char* Religions[] = {"catholique", "protestante"};

// A date in one of the forms whose last four characters are its year:
// `forme` 0 to 8.
std::string Date_Lisible(int forme, int jour, int mois, int annee) {
  char b[64];
  switch (forme) {
    case 0: std::snprintf(b, sizeof b, "%02d/%02d/%d", jour, mois, annee); break;
    case 1: std::snprintf(b, sizeof b, "%d %s %d", jour, Mois[mois - 1], annee); break;
    case 2: std::snprintf(b, sizeof b, "ABT %d/%d/%d", jour, mois, annee); break;
    case 3: std::snprintf(b, sizeof b, "<%d-%02d-%d", jour, mois, annee); break;
    case 4: std::snprintf(b, sizeof b, "~%s %d", Mois[mois - 1], annee); break;
    case 5: std::snprintf(b, sizeof b, "%d.%d.%d", jour, mois, annee); break;
    case 6: std::snprintf(b, sizeof b, "%d", annee); break;
    case 7: std::snprintf(b, sizeof b, "1er %s %d", Mois[mois - 1], annee); break;
    default: std::snprintf(b, sizeof b, "vers la fin de %d", annee); break;
  }
  return Utf8_Vers_Cp1252(b).texte;
}

// Dates whose day, month and year all follow the row, so most of them are
// distinct; one in eleven cannot be read (a year with a question mark, a
// month past 12, a Republican date with a day in letters, a word).
std::string Date_Distincte(long k, int annee) {
  const int jour = 1 + static_cast<int>(k % 28), mois = 1 + static_cast<int>((k / 28) % 12);
  annee += static_cast<int>((k / 336) % 40) - 20;
  // The readable forms of Date_Lisible, by k % 11; -1: a form of this one.
  constexpr int Lisibles[11] = {0, 1, 2, -1, 3, -1, 4, 5, 6, -1, -1};
  if (const int forme = Lisibles[k % 11]; forme >= 0) return Date_Lisible(forme, jour, mois, annee);
  char b[64];
  switch (k % 11) {
    case 3: std::snprintf(b, sizeof b, "%04d%02d%02d", annee, mois, jour); break;
    case 5: std::snprintf(b, sizeof b, "%d brumaire an %d", jour, 1 + static_cast<int>(k % 14)); break;
    case 9: std::snprintf(b, sizeof b, "%d/%02d/%d", jour, mois + 12, annee); break;
    default:
      switch ((k / 11) % 4) {
        case 0: std::snprintf(b, sizeof b, "%d?", annee); break;
        case 1: return Date_Lisible(7, jour, mois, annee);
        case 2: std::snprintf(b, sizeof b, "%dème jour an %d", jour, annee - 1790); break;
        default: return Date_Lisible(8, jour, mois, annee);
      }
  }
  return Utf8_Vers_Cp1252(b).texte;
}

// A birth or death date whose last four characters are its year, as a
// search by name reads it, in the forms of Date_Lisible, the year as given;
// one in 250 is left empty, as a sheet has some. A date whose year cannot
// be read would refuse every parent of a child born on it, and a parent
// added then, without dates, would make a question of each of its brothers
// and sisters.
std::string Date_Annee_Lisible(long k, int annee) {
  if (k % 250 == 0) return {};
  const int jour = 1 + static_cast<int>(k % 28), mois = 1 + static_cast<int>((k / 28) % 12);
  return Date_Lisible(static_cast<int>(k % 9), jour, mois, annee);
}

std::string W(const char* utf8) { return Utf8_Vers_Cp1252(utf8).texte; }

// One event's columns: date, locality, town, place code, department,
// region, country, note, source.
void Evenement(std::string* c, long k, int annee, const std::string& note) {
  c[0] = Date_Distincte(k, annee);
  c[1] = k % 2 == 0 ? W(Lieux_Dits[k % 6]) : "";
  c[2] = W(Villes[(k / 3) % 8]);
  c[3] = std::to_string(44000 + k % 900);
  c[4] = W(Departements[(k / 3) % 8]);
  c[5] = k % 3 == 0 ? W(Regions[(k / 3) % 2]) : "";
  c[6] = k % 2 == 0 ? "France" : "";
  c[7] = k % 17 == 0 ? note : "";
  c[8] = k % 5 == 0 ? "Registre paroissial" : "";
}

}  // namespace

void Genere_Catalogue(const std::filesystem::path& chemin, long n, bool par_noms) {
  const Familles fam(n, par_noms);
  std::array<int, Nb_Champs> colonnes{};
  for (int c = 1; c <= Nb_Champs; ++c) colonnes[static_cast<std::size_t>(c - 1)] = c;
  Ecrivain_Texte f;
  f.Ouvre(chemin);
  Ecrit_Titres(f, colonnes);
  const std::string note = W("Acte retrouvé aux archives départementales, registre de la paroisse, folio 12.");
  std::string ligne;
  std::array<std::string, Nb_Champs + 1> c;  // c[champ]
  for (long k = 1; k <= n; ++k) {
    for (auto& v : c) v.clear();
    const bool enfant = fam.enfant(k);
    const long pere = fam.pere(k), mere = fam.mere(k);
    const int annee = fam.annee(k);
    c[champ::No_Individu] = std::to_string(k);
    c[champ::Nom] = k % 200 == 7 && enfant ? "SP" : fam.nom_de(k);
    c[champ::Prenom] = fam.prenom(k);
    c[champ::Autres_Prenoms] = k % 3 == 0 ? "Marie Joseph" : "";
    c[champ::Sexe] = k % 2 == 0 ? "M" : "F";
    c[champ::No_Sosa] = k % 5 == 0 && !par_noms ? std::to_string(k * 2) : "";
    c[champ::Profession] = Professions[k % 6];
    c[champ::Religion] = Religions[(k / 7) % 2];
    c[champ::Note_Individu] = k % 20 == 0 ? note : "";
    Evenement(&c[champ::Date_Naissance], k, annee, note);
    Evenement(&c[champ::Date_Bapteme], k + 1, annee, note);
    Evenement(&c[champ::Date_Deces], k + 2, annee + 60, note);
    if (par_noms) {
      // The dates a search by name reads follow the family: a parent is
      // born before and dies after each child's birth.
      const int naissance = fam.annee_familiale(k);
      c[champ::Date_Naissance] = Date_Annee_Lisible(k, naissance);
      if (!c[champ::Date_Deces].empty()) c[champ::Date_Deces] = Date_Annee_Lisible(k + 3, naissance + 55 + k % 30);
    }
    Evenement(&c[champ::Date_Sepulture], k + 3, annee + 60, note);
    if (enfant) {
      const int forme = par_noms ? 9 : static_cast<int>(k % 10);
      c[champ::No_Pere] = forme < 6 ? std::to_string(k % 100 == 1 ? n + k : pere) : "";
      c[champ::No_Mere] = forme < 6 ? std::to_string(mere) : "";
      c[champ::Nom_Pere] = fam.nom_de(pere);
      c[champ::Prenom_Pere] = fam.prenom(pere);
      c[champ::Autres_Prenoms_Pere] = pere % 3 == 0 ? "Marie Joseph" : "";
      c[champ::No_Sosa_Pere] = forme >= 6 && !par_noms && pere % 5 == 0 ? std::to_string(pere * 2) : "";
      c[champ::Nom_Mere] = fam.nom_de(mere);
      c[champ::Prenom_Mere] = fam.prenom(mere);
      c[champ::No_Sosa_Mere] = forme >= 6 && !par_noms && mere % 5 == 0 ? std::to_string(mere * 2) : "";
      // The union columns: the parents' marriage, written by their first child.
      Evenement(&c[champ::Date_Union], pere, annee - 2, note);
      c[champ::Date_Divorce] = k % 20 == 0 ? Date_Distincte(k + 5, annee + 10) : "";
    }
    Ecrit_Champs(f, ligne, &c[1], Nb_Champs);
  }
  f.Ferme();
}

void Genere_Homonymes(const std::filesystem::path& chemin, long n) {
  constexpr std::array<int, 9> colonnes = {champ::No_Individu,    champ::Nom,      champ::Prenom,      champ::Sexe,
                                           champ::Date_Naissance, champ::Nom_Pere, champ::Prenom_Pere, champ::Nom_Mere,
                                           champ::Prenom_Mere};
  Ecrivain_Texte f;
  f.Ouvre(chemin);
  Ecrit_Titres(f, colonnes);
  std::string ligne;
  const char* inconnues[] = {"?", "vers ?", "1850?", "an ?"};
  for (long k = 1; k <= n; ++k) {
    // A mother of its own makes each couple new: no union reaches 21
    // children, which would end the import.
    const std::string champs[] = {
        "0", "DUPONT", "Jean", "M", inconnues[k % 4], "DUPONT", "Jean", "MARTIN", "Marie " + std::to_string(k)};
    Ecrit_Champs(f, ligne, champs, std::size(champs));
  }
  f.Ferme();
}

void Genere_Ligne_Large(const std::filesystem::path& chemin, long n, long tabulations) {
  Ecrivain_Texte f;
  f.Ouvre(chemin);
  Ecrit_Titres(f, Colonnes);
  f.Ecrit_Ligne(std::string(static_cast<std::size_t>(tabulations), '\t'));
  std::string ligne;
  for (long k = 1; k <= n; ++k) {
    std::string champs[std::size(Colonnes)];
    champs[0] = std::to_string(k + 1);
    champs[1] = "MARTIN";
    champs[2] = "Jean";
    champs[4] = "M";
    Ecrit_Champs(f, ligne, champs, std::size(champs));
  }
  f.Ferme();
}

}  // namespace arbrelio::banc
