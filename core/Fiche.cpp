#include "core/Fiche.h"

#include <algorithm>
#include <limits>
#include <span>
#include <tuple>
#include <unordered_map>

#include "core/Etat.h"
#include "core/Navigation.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {

// A row the chart may show: one of the table's, and no couple-only line.
bool Montrable(const Etat& etat, std::int32_t r) {
  return r >= 1 && r <= etat.NbIndividus && !Est_SP(etat.Individus.texte(r, champ::Nom));
}

std::int32_t Visible(const Etat& etat, std::int32_t r) { return Montrable(etat, r) ? r : 0; }

bool Union_Valide(const Etat& etat, std::int32_t u) { return u >= 1 && u <= etat.NbUnions; }

std::pair<std::int32_t, std::int32_t> Parents(const Etat& etat, std::int32_t r) {
  if (r == 0) return {0, 0};
  const std::int32_t u = etat.Individus.Union_Parents(r);
  if (!Union_Valide(etat, u)) return {0, 0};
  return {Visible(etat, etat.Unions.Mari(u)), Visible(etat, etat.Unions.Femme(u))};
}

}  // namespace

Fiche Fiche_Familiale(const Etat& etat, std::int32_t r) {
  Fiche f;
  if (!Montrable(etat, r)) return f;
  const auto& t = etat.Individus;
  const int nb_unions = std::clamp(t.Nb_Unions_Individu(r), 0, Emplacements_20::Nb);
  f.centre = r;
  f.colonnes = std::max(4, nb_unions);

  const auto ajoute = [&f](Place place, std::int32_t ligne, int x, int niveau) -> Case_Fiche& {
    Case_Fiche& c = f.cases.emplace_back();
    c.place = place;
    c.ligne = ligne;
    c.x = x;
    c.niveau = niveau;
    return c;
  };
  const auto [pere, mere] = Parents(etat, r);
  const auto [gpp, gmp] = Parents(etat, pere);
  const auto [gpm, gmm] = Parents(etat, mere);
  const int g = f.colonnes - 4;  // half columns left of the grandparents
  ajoute(Place::Grand_Pere_Paternel, gpp, g + 1, 0);
  ajoute(Place::Grand_Mere_Paternelle, gmp, g + 3, 0);
  ajoute(Place::Grand_Pere_Maternel, gpm, g + 5, 0);
  ajoute(Place::Grand_Mere_Maternelle, gmm, g + 7, 0);
  ajoute(Place::Pere, pere, g + 2, 1);
  ajoute(Place::Mere, mere, g + 6, 1);
  ajoute(Place::Individu, r, f.colonnes, 2);

  int dernier_niveau = 2;
  for (int k = 1; k <= nb_unions; ++k) {
    const std::int32_t u = t.Unions_Individu.lit(r, k);
    const int x = f.colonnes - nb_unions + 2 * (k - 1) + 1;
    std::int32_t conjoint = 0;
    if (Union_Valide(etat, u)) {
      const std::int32_t mari = etat.Unions.Mari(u);
      conjoint = Visible(etat, mari == r ? etat.Unions.Femme(u) : mari);
    }
    Case_Fiche& c = ajoute(Place::Conjoint, conjoint, x, 3);
    c.union_rang = k;
    c.union_numero = u;
    dernier_niveau = std::max(dernier_niveau, 3);
    if (!Union_Valide(etat, u)) continue;
    const int nb_enfants = std::clamp(etat.Unions.Nb_Enfants_Union(u), 0, Table_Unions::Max_Enfants);
    int niveau = 4;
    for (int s = 1; s <= nb_enfants; ++s) {
      const std::int32_t enfant = Case_De(etat.Unions.Enfants_Union(u), s - 1);
      if (!Montrable(etat, enfant)) continue;
      Case_Fiche& e = ajoute(Place::Enfant, enfant, x, niveau);
      e.union_rang = k;
      e.union_numero = u;
      e.enfant_rang = s;
      dernier_niveau = std::max(dernier_niveau, niveau++);
    }
  }
  f.niveaux = dernier_niveau + 1;
  return f;
}

Texte_Case Texte_De_Case(const Etat& etat, std::int32_t ligne) {
  Texte_Case c;
  if (ligne < 1 || ligne > etat.NbIndividus) return c;
  const auto& t = etat.Individus;
  c.nom = t.texte(ligne, champ::Nom);
  c.prenoms = t.texte(ligne, champ::Prenom);
  if (const auto autres = t.texte(ligne, champ::Autres_Prenoms); !autres.empty()) {
    c.prenoms += ' ';
    c.prenoms += autres;
  }
  // The browser's entry without its first names, and without the blank
  // that separates them there.
  const std::string entree = Texte_Individu(etat, ligne);
  const std::size_t debut = t.texte(ligne, champ::Prenom).size() + 1 + t.texte(ligne, champ::Autres_Prenoms).size();
  if (entree.size() > debut + 1) c.annees = entree.substr(debut + 1);
  const std::string_view sexe = t.texte(ligne, champ::Sexe);
  c.sexe = sexe == "M" ? 'M' : sexe == "F" ? 'F' : 0;
  c.ajoute = etat.Parent_Ajoute(ligne);
  return c;
}

std::string Libelle_Place(const Case_Fiche& c) {
  switch (c.place) {
    case Place::Grand_Pere_Paternel: return std::string("Grand-père paternel"sv);
    case Place::Grand_Mere_Paternelle: return std::string("Grand-mère paternelle"sv);
    case Place::Grand_Pere_Maternel: return std::string("Grand-père maternel"sv);
    case Place::Grand_Mere_Maternelle: return std::string("Grand-mère maternelle"sv);
    case Place::Pere: return std::string("Père"sv);
    case Place::Mere: return std::string("Mère"sv);
    case Place::Individu: return "Individu";
    case Place::Conjoint: return "Conjoint, union " + En_Texte(c.union_rang);
    case Place::Enfant: return "Enfant " + En_Texte(c.enfant_rang) + " de l'union " + En_Texte(c.union_rang);
  }
  return {};
}

std::string Libelle_Case_Vide(const Case_Fiche& c) {
  switch (c.place) {
    case Place::Grand_Pere_Paternel:
    case Place::Grand_Pere_Maternel:
    case Place::Pere: return Libelle_Place(c) + " inconnu";
    case Place::Grand_Mere_Paternelle:
    case Place::Grand_Mere_Maternelle:
    case Place::Mere: return Libelle_Place(c) + " inconnue";
    default: return "Conjoint inconnu";
  }
}

std::string Nom_Accessible(const Etat& etat, const Case_Fiche& c) {
  if (c.ligne == 0) return Libelle_Case_Vide(c);
  const auto& t = etat.Individus;
  const Texte_Case texte = Texte_De_Case(etat, c.ligne);
  std::string s = texte.nom;
  if (!texte.prenoms.empty()) s += ' ' + texte.prenoms;
  const std::string_view sexe = t.texte(c.ligne, champ::Sexe);
  const bool homme = sexe == "M", femme = sexe == "F";
  const auto annee = [&s](std::string_view date, std::string_view mot) {
    if (date.empty()) return;
    std::string a = Annee_Texte(date);
    a.erase(0, a.find_first_not_of(' '));
    s += ", ";
    s += mot;
    s += " en " + a;
  };
  annee(t.texte(c.ligne, champ::Date_Naissance), homme ? "né"sv : femme ? "née"sv : "naissance"sv);
  annee(t.texte(c.ligne, champ::Date_Deces), homme ? "mort"sv : femme ? "morte"sv : "décès"sv);
  if (const auto sosa = t.texte(c.ligne, champ::No_Sosa); !sosa.empty()) s += ", Sosa " + std::string(sosa);
  if (texte.ajoute) s += std::string(", parent ajouté"sv);
  return s;
}

std::string Description_Case(const Etat& etat, const Case_Fiche& c) {
  std::string s = Libelle_Place(c);
  if (c.ligne == 0) return s;
  const char sexe = Texte_De_Case(etat, c.ligne).sexe;
  return s + (sexe == 'M' ? ", homme" : sexe == 'F' ? ", femme" : ", sexe inconnu");
}

std::size_t Case_Voisine(const Fiche& fiche, std::size_t i, Direction d) {
  if (i >= fiche.cases.size()) return i;
  const Case_Fiche& a = fiche.cases[i];
  if (i >= Case_Individu && d == Direction::Bas) return i + 1 < fiche.cases.size() ? i + 1 : i;
  if (i > Case_Individu && d == Direction::Haut) return a.place == Place::Conjoint ? Case_Individu : i - 1;
  std::size_t choisie = i;
  int meilleur = std::numeric_limits<int>::max();
  for (std::size_t j = 0; j < fiche.cases.size(); ++j) {
    const Case_Fiche& b = fiche.cases[j];
    const int dx = b.x - a.x;
    const int dy = b.niveau - a.niveau;
    int avance = 0;
    int ecart = 0;
    int score = 0;
    switch (d) {
      case Direction::Haut: avance = -dy, ecart = std::abs(dx); break;
      case Direction::Bas: avance = dy, ecart = std::abs(dx); break;
      case Direction::Gauche: avance = -dx, ecart = std::abs(dy); break;
      case Direction::Droite: avance = dx, ecart = std::abs(dy); break;
    }
    if (avance <= 0) continue;
    // Up and down: the nearest line first, then the nearest column; left
    // and right: the same line first.
    if (d == Direction::Haut || d == Direction::Bas) score = 4 * avance + ecart;
    else score = avance + 8 * ecart;
    if (score < meilleur) {
      meilleur = score;
      choisie = j;
    }
  }
  return choisie;
}

double Echelle_Fiche(double largeur, double hauteur, double place_l, double place_h, double barre, double zoom) {
  if (largeur <= 0 || hauteur <= 0) return 1;
  const double tout = std::min(place_l / largeur, place_h / hauteur);
  const double base = tout >= Echelle_Min ? std::min(tout, Echelle_Max)
                                          : std::clamp((place_l - barre) / largeur, Echelle_Min, Echelle_Max);
  return base * std::clamp(zoom, Zoom_Min, Zoom_Max);
}

Cadre Place_A_Cote(const Cadre& ecran, const Cadre& principale, int largeur, int hauteur, int largeur_min) {
  Cadre c;
  c.largeur = std::min(largeur, ecran.largeur);
  c.hauteur = std::min(hauteur, ecran.hauteur);
  const int gauche = principale.x - ecran.x;
  const int droite = ecran.x + ecran.largeur - (principale.x + principale.largeur);
  const int place = std::max(gauche, droite);
  if (place < c.largeur && place >= std::min(largeur_min, c.largeur)) c.largeur = place;
  if (droite >= gauche)
    c.x = std::max(ecran.x, std::min(principale.x + principale.largeur, ecran.x + ecran.largeur - c.largeur));
  else c.x = std::min(ecran.x + ecran.largeur - c.largeur, std::max(ecran.x, principale.x - c.largeur));
  c.y = std::clamp(principale.y, ecran.y, ecran.y + ecran.hauteur - c.hauteur);
  return c;
}

void Recherche_Noms::Construit(const Index_Navigation& index) {
  prenoms_.clear();
  prenoms_indexes_ = false;
  noms_.clear();
  noms_.reserve(index.Nb_Noms());
  index.Pour_Chaque_Nom([this](std::string_view nom, const std::vector<std::int32_t>& lignes) {
    noms_.emplace_back(Cle_Recherche(nom), &lignes);
  });
  // Spellings that differ only by accents share a key; their first rows
  // keep the order the same from one run to the next.
  std::sort(noms_.begin(), noms_.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return a.second->front() < b.second->front();
  });
}

namespace {

// Leading blanks dropped, runs of blanks made one.
std::string Normalise(std::string_view texte) {
  std::string s;
  for (const char c : Cle_Recherche(texte)) {
    if (c == ' ' && (s.empty() || s.back() == ' ')) continue;
    s += c;
  }
  return s;
}

bool Separateur(char c) { return c == ' ' || c == '-' || c == '\''; }
bool Debut_De_Mot(std::string_view cle, std::size_t i) {
  return i < cle.size() && !Separateur(cle[i]) && (i == 0 || Separateur(cle[i - 1]));
}

// Where the typed words begin words of `cle`, in order, each after the one
// before (a typed word may span several: "JEAN-BAPTISTE"): the place of the
// first, as early as it can be; npos when they do not. The earliest place
// of each word leaves the most room to the next, so one pass decides.
std::size_t Place_Des_Mots(std::string_view cle, std::span<const std::string> mots) {
  std::size_t debut = std::string_view::npos;
  std::size_t i = 0;
  for (const std::string& mot : mots) {
    while (i < cle.size() && !(Debut_De_Mot(cle, i) && cle.substr(i).starts_with(mot))) ++i;
    if (i >= cle.size()) return std::string_view::npos;
    if (debut == std::string_view::npos) debut = i;
    i += mot.size();
  }
  return debut;
}

std::string Cle_Prenoms(const Etat& etat, std::int32_t ligne) {
  std::string prenoms(etat.Individus.texte(ligne, champ::Prenom));
  prenoms += ' ';
  prenoms += etat.Individus.texte(ligne, champ::Autres_Prenoms);
  return Normalise(prenoms);
}

// The words typed, folded, in order.
std::vector<std::string> Mots_Tapes(std::string_view texte) {
  std::vector<std::string> mots;
  const std::string q = Normalise(texte);
  for (std::size_t debut = 0; debut < q.size();) {
    const std::size_t blanc = std::min(q.find(' ', debut), q.size());
    if (blanc > debut) mots.push_back(q.substr(debut, blanc - debut));
    debut = blanc + 1;
  }
  return mots;
}

// A person found, and the rank of the match that found them.
struct Personne {
  int rang;
  std::string nom;
  std::string prenoms;
  std::int32_t ligne;
};
// A surname whose people all match.
struct Groupe {
  int rang;
  std::size_t nom;  // in noms_: all its people match
};

}  // namespace

void Recherche_Noms::Indexe_Prenoms(const Etat& etat) {
  // Rows that share their first names share one entry, folded once.
  std::unordered_map<std::string, std::vector<std::int32_t>> par_texte;
  for (std::int32_t ligne = 1; ligne <= etat.NbIndividus; ++ligne) {
    if (Est_SP(etat.Individus.texte(ligne, champ::Nom))) continue;
    std::string texte(etat.Individus.texte(ligne, champ::Prenom));
    texte += ' ';
    texte += etat.Individus.texte(ligne, champ::Autres_Prenoms);
    par_texte[std::move(texte)].push_back(ligne);
  }
  prenoms_.clear();
  prenoms_.reserve(par_texte.size());
  for (auto& [texte, lignes] : par_texte) prenoms_.emplace_back(Normalise(texte), std::move(lignes));
  prenoms_indexes_ = true;
}

Recherche_Noms::Resultat Recherche_Noms::Cherche(const Etat& etat, std::string_view texte, std::size_t maximum) {
  Resultat r;
  const std::vector<std::string> mots = Mots_Tapes(texte);
  if (mots.empty()) return r;
  const std::size_t n = mots.size();

  // The first words begin words of the surname, the others (if any) words
  // of the first names; every split of the text between the two is tried.
  // A surname found from its first word comes before one found by a word
  // inside it ("TOUR" in "DE LA TOUR"), which comes before a first name.
  // Only the people listed have their first names read, save where typed
  // first names must be checked one by one.
  std::vector<Personne> candidats;
  std::vector<Groupe> groupes;
  std::vector<bool> trouve;  // a single word: the rows found by their surname
  if (n == 1) trouve.resize(static_cast<std::size_t>(etat.NbIndividus) + 1);
  std::vector<int> rang_nom(n + 1);  // for k words in the surname: its rank, -1 when they do not match
  for (std::size_t i = 0; i < noms_.size(); ++i) {
    const auto& [cle, lignes] = noms_[i];
    for (std::size_t k = 1; k <= n; ++k) {
      const std::size_t place = Place_Des_Mots(cle, std::span(mots).first(k));
      rang_nom[k] = place == std::string_view::npos ? -1 : place == 0 ? 0 : 1;
    }
    // Typed first names to check, when they may give a better rank.
    bool un_par_un = false;
    for (std::size_t k = 1; k < n; ++k)
      if (rang_nom[k] >= 0 && (rang_nom[n] < 0 || rang_nom[k] < rang_nom[n])) un_par_un = true;
    if (!un_par_un) {
      if (rang_nom[n] < 0) continue;
      groupes.push_back({rang_nom[n], i});
      r.total += lignes->size();
      for (const std::int32_t ligne : *lignes)
        if (ligne <= etat.NbIndividus && n == 1) trouve[static_cast<std::size_t>(ligne)] = true;
      continue;
    }
    for (const std::int32_t ligne : *lignes) {
      if (ligne > etat.NbIndividus) continue;
      std::string prenoms = Cle_Prenoms(etat, ligne);
      int rang = rang_nom[n];
      for (std::size_t k = 1; k < n; ++k)
        if (rang_nom[k] >= 0 && (rang < 0 || rang_nom[k] < rang) &&
            Place_Des_Mots(prenoms, std::span(mots).subspan(k)) != std::string_view::npos)
          rang = rang_nom[k];
      if (rang >= 0) candidats.push_back({rang, cle, std::move(prenoms), ligne});
    }
  }
  r.total += candidats.size();

  // The surnames whose people all match are read in order only as far as
  // the list goes: the others are after them all.
  std::sort(groupes.begin(), groupes.end(), [this](const Groupe& a, const Groupe& b) {
    return std::tie(a.rang, noms_[a.nom].first, noms_[a.nom].second->front()) <
           std::tie(b.rang, noms_[b.nom].first, noms_[b.nom].second->front());
  });
  std::size_t lus = 0;
  for (std::size_t g = 0; g < groupes.size(); ++g) {
    const auto& [cle, lignes] = noms_[groupes[g].nom];
    if (lus >= maximum && (groupes[g].rang != groupes[g - 1].rang || cle != noms_[groupes[g - 1].nom].first)) break;
    for (const std::int32_t ligne : *lignes)
      if (ligne <= etat.NbIndividus) candidats.push_back({groupes[g].rang, cle, Cle_Prenoms(etat, ligne), ligne});
    lus += lignes->size();
  }

  // A single word is also a first name, wherever it stands among them;
  // those people come after every surname found.
  if (n == 1) {
    if (!prenoms_indexes_) Indexe_Prenoms(etat);
    const bool liste = r.total < maximum;
    for (const auto& [prenoms, lignes] : prenoms_) {
      if (Place_Des_Mots(prenoms, mots) == std::string_view::npos) continue;
      for (const std::int32_t ligne : lignes) {
        if (ligne > etat.NbIndividus || trouve[static_cast<std::size_t>(ligne)]) continue;
        ++r.total;
        if (liste) candidats.push_back({2, Cle_Recherche(etat.Individus.texte(ligne, champ::Nom)), prenoms, ligne});
      }
    }
  }

  const auto avant = [](const Personne& a, const Personne& b) {
    return std::tie(a.rang, a.nom, a.prenoms, a.ligne) < std::tie(b.rang, b.nom, b.prenoms, b.ligne);
  };
  const auto fin = candidats.begin() + static_cast<std::ptrdiff_t>(std::min(maximum, candidats.size()));
  std::partial_sort(candidats.begin(), fin, candidats.end(), avant);
  for (auto i = candidats.begin(); i != fin; ++i) r.lignes.push_back(i->ligne);
  return r;
}

}  // namespace arbrelio
