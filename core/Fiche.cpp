#include "core/Fiche.h"

#include <algorithm>
#include <limits>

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

std::size_t Case_Voisine(const Fiche& fiche, std::size_t i, Direction d) {
  if (i >= fiche.cases.size()) return i;
  const Case_Fiche& a = fiche.cases[i];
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

void Recherche_Noms::Construit(const Index_Navigation& index) {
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

}  // namespace

Recherche_Noms::Resultat Recherche_Noms::Cherche(const Etat& etat, std::string_view texte, std::size_t maximum) const {
  Resultat r;
  const std::string q = Normalise(texte);
  if (q.empty()) return r;
  using Iterateur = decltype(noms_)::const_iterator;
  const auto par_cle = [](const auto& element, const std::string& cle) { return element.first < cle; };

  // One surname typed in full, then the beginning of first names; then every
  // surname that begins with the whole text. A surname may hold blanks, so
  // every blank of the text is a possible end of the surname.
  struct Groupe {
    Iterateur debut, fin;
    std::string prenoms;  // beginning of the first names; "" = all
  };
  std::vector<Groupe> groupes;
  for (std::size_t p = q.find(' '); p != std::string::npos; p = q.find(' ', p + 1)) {
    const std::string nom = q.substr(0, p);
    const Iterateur debut = std::lower_bound(noms_.begin(), noms_.end(), nom, par_cle);
    Iterateur fin = debut;
    while (fin != noms_.end() && fin->first == nom) ++fin;
    if (debut != fin) groupes.push_back({debut, fin, q.substr(p + 1)});
  }
  {
    const Iterateur debut = std::lower_bound(noms_.begin(), noms_.end(), q, par_cle);
    Iterateur fin = debut;
    while (fin != noms_.end() && fin->first.starts_with(q)) ++fin;
    // One group per key, so that each surname's people are sorted by first names.
    for (Iterateur i = debut; i != fin;) {
      Iterateur j = i;
      while (j != fin && j->first == i->first) ++j;
      groupes.push_back({i, j, {}});
      i = j;
    }
  }

  struct Personne {
    std::string prenoms;
    std::int32_t ligne;
  };
  std::vector<Personne> personnes;
  for (const Groupe& g : groupes) {
    const bool liste = r.lignes.size() < maximum;
    if (!liste && g.prenoms.empty()) {
      for (Iterateur i = g.debut; i != g.fin; ++i) r.total += i->second->size();
      continue;
    }
    personnes.clear();
    for (Iterateur i = g.debut; i != g.fin; ++i)
      for (const std::int32_t ligne : *i->second) {
        if (ligne > etat.NbIndividus) continue;
        std::string prenoms(etat.Individus.texte(ligne, champ::Prenom));
        prenoms += ' ';
        prenoms += etat.Individus.texte(ligne, champ::Autres_Prenoms);
        prenoms = Normalise(prenoms);
        if (!prenoms.starts_with(g.prenoms)) continue;
        personnes.push_back({std::move(prenoms), ligne});
      }
    r.total += personnes.size();
    if (!liste) continue;
    std::sort(personnes.begin(), personnes.end(), [](const Personne& a, const Personne& b) {
      return a.prenoms != b.prenoms ? a.prenoms < b.prenoms : a.ligne < b.ligne;
    });
    for (const Personne& p : personnes) {
      if (r.lignes.size() == maximum) break;
      r.lignes.push_back(p.ligne);
    }
  }
  return r;
}

}  // namespace arbrelio
