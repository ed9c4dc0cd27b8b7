#include "linking/Parents.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Dictionnaire.h"
#include "core/Etat.h"
#include "core/Plateforme.h"
#include "core/Tableau_Zero.h"
#include "core/Texte.h"
#include "linking/Homonymes.h"
#include "linking/Unions.h"

namespace arbrelio {

double Annee_Date(std::string_view date) {
  // The last four characters, blanks ignored, read as a decimal number.
  constexpr std::size_t Chiffres_Annee = 4;
  char fin[Chiffres_Annee];
  std::size_t n = 0;
  for (const char c : date.substr(date.size() > Chiffres_Annee ? date.size() - Chiffres_Annee : 0))
    if (c != ' ') fin[n++] = c;
  // Digits first: no sign, no "inf" or "nan".
  if (n == 0 || fin[0] < '0' || fin[0] > '9') return 0;
  // Digits only, most years: their value without from_chars, which costs
  // as much as all the rest of a candidate's test.
  int entier = 0;
  std::size_t i = 0;
  for (; i < n && fin[i] >= '0' && fin[i] <= '9'; ++i) entier = entier * 10 + (fin[i] - '0');
  if (i == n) return entier;
  double annee = 0;
  std::from_chars(fin, fin + n, annee, std::chars_format::fixed);
  return annee;
}

namespace {

// ---- What distinguishes the father search from the mother search ----------

struct Cote {
  int sexe_index;  // 0 men, 1 women
  std::string_view sexe;
  int numero, nom, prenom, autres_prenoms, sosa;
  std::string_view debut, question, personne, titre, relation, fin;
};

const Cote Pere{0,
                "M",
                champ::No_Pere,
                champ::Nom_Pere,
                champ::Prenom_Pere,
                champ::Autres_Prenoms_Pere,
                champ::No_Sosa_Pere,
                "Le père de "sv,
                " est-il : ",
                "0. inconnu",
                "Recherche du père"sv,
                " père de "sv,
                " est absent de la liste des individus."};

const Cote Mere{1,
                "F",
                champ::No_Mere,
                champ::Nom_Mere,
                champ::Prenom_Mere,
                champ::Autres_Prenoms_Mere,
                champ::No_Sosa_Mere,
                "La mère de "sv,
                " est-elle : ",
                "0. inconnue",
                "Recherche de la mère"sv,
                " mère de "sv,
                " est absente de la liste des individus."};

// Rows sharing a key, in row order, chained through a next-row array; the
// entry's own row is the first of them.
struct Liste {
  std::int32_t queue = 0;
  std::int32_t longueur = 0;
  std::int32_t longue = -1;  // its Homonymes once long, else -1
};

// The years of a row's birth and death (Annee_Date) as its search reads
// them: Sans when the date is empty (and a death of "0"), else the year when
// it is a whole number that fits, else Texte, to be read from the text.
struct Annees {
  static constexpr std::int16_t Sans = -1;
  static constexpr std::int16_t Texte = -2;
  std::int16_t naissance = Sans;
  std::int16_t deces = Sans;
  static std::int16_t Code(double annee) {
    if (annee >= 0 && annee <= std::numeric_limits<std::int16_t>::max() && annee == std::floor(annee))
      return static_cast<std::int16_t>(annee);
    return Texte;
  }
};

// A parent is born 15 to 70 years before the child.
constexpr double Age_Min_Parent = 15;
constexpr double Age_Max_Parent = 70;

// An individual or Sosa number made of digits only, without leading zero:
// two such texts are equal, case or not, exactly when their values are.
bool Entier_Canonique(std::string_view t, std::uint64_t& valeur) {
  constexpr std::size_t Chiffres_Max = 18;  // far from overflowing 64 bits
  if (t.empty() || t.size() > Chiffres_Max || t.front() == '0') return false;
  const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), valeur);
  return erreur == std::errc{} && fin == t.data() + t.size();
}

}  // namespace

// The rows of one sex that a search can take, by individual number, by
// Sosa number and by surname and first name. Rows are only ever added at the
// end, so every list stays in row order and the first row of a key never
// changes. Individual numbers are most often 1..n: those go to a plain
// array, the others to a dictionary of texts.
class Index_Parents {
  // What a search reads of a row besides its names, beside the links of its
  // name lists: a search's candidates lie anywhere in tables of tens of
  // megabytes, and their dates' texts would cost four cache misses and two
  // conversions each.
  struct Rang {
    std::int32_t suivant = 0;   // next row with the same names
    std::int32_t suivant0 = 0;  // next row numbered "0" with the same names
    Annees annees;
  };

  // Key equality, read through a row that holds the key. A parent's names
  // are most often typed as on his own row: the same bytes are checked first.
  static bool Egal(std::string_view a, std::string_view b) { return a == b || Egal_Sans_Casse(a, b); }
  struct Egal_Champ {
    const Table_Individus& t;
    int champ;
    std::string_view valeur;
    bool operator()(std::int32_t l) const { return Egal(t.texte(l, champ), valeur); }
  };
  struct Egal_Noms {
    const Table_Individus& t;
    std::string_view nom, prenom;
    bool operator()(std::int32_t l) const {
      return Egal(t.texte(l, champ::Nom), nom) && Egal(t.texte(l, champ::Prenom), prenom);
    }
  };

  struct Par_Sexe {
    Dictionnaire<Rien> numeros;  // numbers other than "0" that are no small integers
    Dictionnaire<Rien> sosas;    // Sosa numbers other than "" and "0"
    Dictionnaire<Liste> noms;    // every row
    Dictionnaire<Liste> noms0;   // rows numbered "0", the only name candidates of a search by number
  };

 public:
  explicit Index_Parents(const Table_Individus& individus) : t_(individus) {}

  // The name lists made for rows 1..l, ahead of the search (while the
  // source is read): that of every row when `tous`, that of the rows
  // numbered "0" when `sans_numero`. A search finds the same lists as when
  // they are made at its first need.
  void Noms_Jusqua(std::int32_t l, bool tous, bool sans_numero) {
    if (noms_faits_ == 0) {
      noms_prets_ = noms_prets_ || tous;
      noms0_prets_ = noms0_prets_ || sans_numero;
    }
    // The cases of the rows a few ahead are asked of memory before they are
    // filled: they lie anywhere in tables of tens of megabytes.
    constexpr std::int32_t Avance = 4;
    static_assert(Avance < 8);  // annonces_
    for (std::int32_t r = noms_faits_ + 1; r <= l; ++r) {
      if (r + Avance <= l) Annonce_Ajout(r + Avance);
      Ajoute_Noms(r);
    }
  }

  // Rows 1..lignes taken in, the last rows read: numbers are kept in a
  // plain array up to twice as many.
  void Numerote(std::int32_t lignes) {
    limite_ = 2 * static_cast<std::uint64_t>(lignes) + 1024;
    for (std::int32_t l = 1; l <= lignes; ++l) {
      Ajoute_Numeros(l);
      if (l > noms_faits_) Ajoute_Noms(l);
    }
  }

  // Takes appended row l in.
  void Ajoute(std::int32_t l) {
    Ajoute_Numeros(l);
    Ajoute_Noms(l);
  }

  std::int32_t Premier_Numero(int s, std::string_view numero) const {
    if (std::uint64_t v = 0; Entier_Canonique(numero, v) && v < limite_)
      return v < dense_.size() ? Case_De(dense_[v], s) : 0;
    const auto* e = Case_De(sexes_, s).numeros.Trouve(Hache(numero), Egal_Champ{t_, champ::No_Individu, numero});
    return e == nullptr ? 0 : e->ligne;
  }

  std::int32_t Premier_Sosa(int s, std::string_view sosa) const {
    const auto* e = Case_De(sexes_, s).sosas.Trouve(Hache(sosa), Egal_Champ{t_, champ::No_Sosa, sosa});
    return e == nullptr ? 0 : e->ligne;
  }

  // A Parcourt_Noms to come: its list's case asked of memory ahead.
  // h: Hache_Noms of its names.
  void Annonce_Noms(int s, std::uint32_t h, bool sans_numero) const {
    if (sans_numero ? !noms0_prets_ : !noms_prets_) return;
    const Par_Sexe& index = Case_De(sexes_, s);
    (sans_numero ? index.noms0 : index.noms).Annonce(h);
  }

  static std::uint32_t Hache_Noms(std::string_view nom, std::string_view prenom) { return Hache(nom, prenom); }

  // Calls `visite` on the rows of sex s with these names (only rows
  // numbered "0" when sans_numero) below `sur`, in row order, until it
  // returns false. For a child born in year *annee, a long list skips the
  // namesakes whose dates refuse that year. h: Hache_Noms(nom, prenom).
  template <class Visite>
  void Parcourt_Noms(int s, std::string_view nom, std::string_view prenom, std::uint32_t h, bool sans_numero,
                     std::int32_t sur, const double* annee, Visite&& visite) {
    if (sans_numero ? !noms0_prets_ : !noms_prets_) Prepare_Noms(sans_numero);
    const Par_Sexe& index = Case_De(sexes_, s);
    const auto* e = (sans_numero ? index.noms0 : index.noms).Trouve(h, Egal_Noms{t_, nom, prenom});
    if (e == nullptr) return;
    if (annee != nullptr && e->charge.longue >= 0) {
      Case_De(longues_, e->charge.longue).Parcourt(*annee, sur, visite);
      return;
    }
    const auto suivant = sans_numero ? &Rang::suivant0 : &Rang::suivant;
    for (std::int32_t l = e->ligne; l != 0 && l < sur; l = Case_De(rangs_, l).*suivant)
      if (!visite(l)) return;
  }

  // Row l's years, once taken in (every row up to the last one added).
  Annees Annees_De(std::int32_t l) const { return Case_De(rangs_, l).annees; }
  double Naissance(std::int32_t l, Annees a) const {
    return a.naissance >= 0 ? a.naissance : Annee_Date(t_.texte(l, champ::Date_Naissance));
  }
  double Deces(std::int32_t l, Annees a) const {
    return a.deces >= 0 ? a.deces : Annee_Date(t_.texte(l, champ::Date_Deces));
  }

 private:
  Annees Annees_Du_Texte(std::int32_t l) const {
    const std::string_view naissance = t_.texte(l, champ::Date_Naissance);
    const std::string_view deces = t_.texte(l, champ::Date_Deces);
    Annees a;
    a.naissance = naissance.empty() ? Annees::Sans : Annees::Code(Annee_Date(naissance));
    a.deces = deces.empty() || deces == "0" ? Annees::Sans : Annees::Code(Annee_Date(deces));
    return a;
  }

  int Sexe(std::int32_t l) const {
    const std::string_view sexe = t_.texte(l, champ::Sexe);
    if (Egal(sexe, "M")) return 0;
    if (Egal(sexe, "F")) return 1;
    return -1;
  }

  void Ajoute_Numeros(std::int32_t l) {
    indexees_ = l;
    const int s = Sexe(l);
    if (s < 0) return;  // never a candidate parent
    Par_Sexe& index = Case_De(sexes_, s);
    bool nouvelle = false;
    const std::string_view numero = t_.texte(l, champ::No_Individu);
    if (numero == "0") {
      // among the names only
    } else if (std::uint64_t v = 0; Entier_Canonique(numero, v) && v < limite_) {
      if (dense_.size() <= v)
        dense_.resize(std::min<std::size_t>(std::max<std::size_t>(v + 1, dense_.size() * 2), limite_));
      auto& premier = Case_De(dense_[v], s);
      if (premier == 0) premier = l;
    } else {
      index.numeros.Place(Hache(numero), l, Egal_Champ{t_, champ::No_Individu, numero}, nouvelle);
    }
    const std::string_view sosa = t_.texte(l, champ::No_Sosa);
    if (!sosa.empty() && sosa != "0") index.sosas.Place(Hache(sosa), l, Egal_Champ{t_, champ::No_Sosa, sosa}, nouvelle);
  }

  // An Ajoute_Noms(l) to come: its cases asked of memory ahead.
  // Its sex and hash are kept for it.
  void Annonce_Ajout(std::int32_t l) {
    const int s = Sexe(l);
    if (s < 0) return;
    const Par_Sexe& index = Case_De(sexes_, s);
    const std::uint32_t h = Hache(t_.texte(l, champ::Nom), t_.texte(l, champ::Prenom));
    Case_De(annonces_, l & 7) = {l, h, s};
    if (noms0_prets_ && t_.texte(l, champ::No_Individu) == "0") index.noms0.Annonce(h);
    if (noms_prets_) index.noms.Annonce(h);
  }

  void Ajoute_Noms(std::int32_t l) {
    const auto n = static_cast<std::size_t>(l) + 1;
    if (rangs_.size() < n) rangs_.resize(std::max(n, rangs_.size() * 2));
    noms_faits_ = l;
    Case_De(rangs_, l).annees = Annees_Du_Texte(l);
    if (!noms_prets_ && !noms0_prets_) return;
    const Annonce& annonce = Case_De(annonces_, l & 7);
    const bool annoncee = annonce.ligne == l;
    const int s = annoncee ? annonce.sexe : Sexe(l);
    if (s < 0) return;
    Par_Sexe& index = Case_De(sexes_, s);
    const std::string_view nom = t_.texte(l, champ::Nom);
    const std::string_view prenom = t_.texte(l, champ::Prenom);
    const std::uint32_t h = annoncee ? annonce.h : Hache(nom, prenom);
    if (noms0_prets_ && t_.texte(l, champ::No_Individu) == "0")
      Ajoute_Nom(index.noms0, &Rang::suivant0, l, nom, prenom, h);
    if (noms_prets_) Ajoute_Nom(index.noms, &Rang::suivant, l, nom, prenom, h);
  }

  // Each kind of name list serves one kind of search (with or without the
  // parent's number), and many sources use only one: built at first need.
  void Prepare_Noms(bool sans_numero) {
    (sans_numero ? noms0_prets_ : noms_prets_) = true;
    for (std::int32_t l = 1; l <= noms_faits_; ++l) {
      const int s = Sexe(l);
      if (s < 0 || (sans_numero && t_.texte(l, champ::No_Individu) != "0")) continue;
      Par_Sexe& index = Case_De(sexes_, s);
      const std::string_view nom = t_.texte(l, champ::Nom), prenom = t_.texte(l, champ::Prenom);
      if (sans_numero) Ajoute_Nom(index.noms0, &Rang::suivant0, l, nom, prenom, Hache(nom, prenom));
      else Ajoute_Nom(index.noms, &Rang::suivant, l, nom, prenom, Hache(nom, prenom));
    }
  }

  void Ajoute_Nom(Dictionnaire<Liste>& noms, std::int32_t Rang::*suivant, std::int32_t l, std::string_view nom,
                  std::string_view prenom, std::uint32_t h) {
    bool nouvelle = false;
    auto& e = noms.Place(h, l, Egal_Noms{t_, nom, prenom}, nouvelle);
    Liste& liste = e.charge;
    Chaine(liste, suivant, l);
    if (liste.longue >= 0) {
      Case_De(longues_, liste.longue).Ajoute(l, Bornes_De(l));
    } else if (++liste.longueur == Longueur_Arbre) {
      liste.longue = static_cast<std::int32_t>(longues_.size());
      auto& longue = longues_.emplace_back();
      for (std::int32_t r = e.ligne; r != 0; r = Case_De(rangs_, r).*suivant) longue.Ajoute(r, Bornes_De(r));
    }
  }

  // A short list is walked row by row: a tree would cost more than it saves.
  static constexpr std::int32_t Longueur_Arbre = 16;

  // The birth years of a child that row l's dates allow (see Cherche_Parent).
  Bornes Bornes_De(std::int32_t l) const {
    const Annees a = Annees_De(l);
    constexpr double Infini = std::numeric_limits<double>::infinity();
    double bas = -Infini, haut = Infini;
    if (a.naissance != Annees::Sans) {
      const double p = Naissance(l, a);
      bas = p + Age_Min_Parent;
      haut = p + Age_Max_Parent;
    }
    if (a.deces != Annees::Sans) haut = std::min(haut, Deces(l, a));
    return Bornes::De(bas, haut);
  }

  static std::uint32_t Hache(std::string_view a) { return Hache_Sans_Casse(a); }
  static std::uint32_t Hache(std::string_view a, std::string_view b) { return Hache_Sans_Casse(a, b); }
  void Chaine(Liste& liste, std::int32_t Rang::*suivant, std::int32_t l) {
    if (liste.queue != 0) Case_De(rangs_, liste.queue).*suivant = l;
    liste.queue = l;
  }

  // The rows announced ahead of their Ajoute_Noms, by row modulo 8: the
  // table does not change between the two.
  struct Annonce {
    std::int32_t ligne = 0;
    std::uint32_t h = 0;
    int sexe = -1;
  };
  std::array<Annonce, 8> annonces_{};

  const Table_Individus& t_;
  std::uint64_t limite_ = 1024;
  std::array<Par_Sexe, 2> sexes_;
  // Grown without a copy (see Tableau_Zero): a million rows, and as many
  // parents added one by one, must not hold the window.
  Tableau_Zero<std::array<std::int32_t, 2>> dense_;  // number -> first man, first woman
  Tableau_Zero<Rang> rangs_;                         // by row
  std::vector<Homonymes> longues_;                   // the long name lists, in both kinds
  std::int32_t indexees_ = 0;                        // rows whose numbers are taken in
  std::int32_t noms_faits_ = 0;                      // rows the name lists were kept up to
  bool noms_prets_ = false;
  bool noms0_prets_ = false;
};

namespace {

// ---- The pass ---------------------------------------------------------------

struct Passe {
  Passe(Etat& e, Plateforme& p, std::unique_ptr<Index_Parents> prepare)
      : etat(e),
        plateforme(p),
        index_(prepare != nullptr ? std::move(prepare) : std::make_unique<Index_Parents>(e.Individus)),
        index(*index_) {
    index.Numerote(e.NbIndividus);
  }

  Etat& etat;
  Plateforme& plateforme;
  std::unique_ptr<Index_Parents> index_;
  Index_Parents& index;
  Index_Couples couples;
  std::vector<std::int32_t> Candidats;
  // The hash of each side's names of the rows announced (Avance rows ahead),
  // by row modulo 8: its search needs it again a few rows later.
  struct Annonce {
    std::int32_t ligne = 0;
    std::uint32_t h = 0;
  };
  std::array<std::array<Annonce, 2>, 8> Annonces{};
  std::vector<std::string> Descriptions;  // of the candidates of a question, kept for its trace lines
  // Wider than 16 bits: an import may name more than 32767 unknown mothers.
  std::int32_t Compteur_Inconnues = 0;
};

constexpr std::size_t Max_Candidats = 10;

// Surname, first name, [Sosa], o birth, +death: how a person is shown.
void Decrit(std::string& r, const Table_Individus& t, std::int32_t l) {
  r += t.texte(l, champ::Nom);
  r += ' ';
  r += t.texte(l, champ::Prenom);
  if (const auto sosa = t.texte(l, champ::No_Sosa); !sosa.empty()) {
    r += " [";
    r += sosa;
    r += ']';
  }
  if (const auto naissance = t.texte(l, champ::Date_Naissance); !naissance.empty()) {
    r += " o";
    r += naissance;
  }
  if (const auto deces = t.texte(l, champ::Date_Deces); !deces.empty()) {
    r += " +";
    r += deces;
  }
}

// "- PN PP père de NOM Prénom": the start of both trace lines of a search.
std::string Debut_Ligne(const Table_Individus& t, std::int32_t j, const Cote& cote) {
  std::string r = "- ";
  r += t.texte(j, cote.nom);
  r += ' ';
  r += t.texte(j, cote.prenom);
  r += cote.relation;
  r += t.texte(j, champ::Nom);
  r += ' ';
  r += t.texte(j, champ::Prenom);
  return r;
}

std::int32_t Demande_Choix(Passe& passe, std::int32_t j, const Cote& cote, const std::vector<std::int32_t>& candidats) {
  const Table_Individus& t = passe.etat.Individus;
  std::string invite(cote.debut);
  Decrit(invite, t, j);
  invite += cote.question;
  invite += "\n\t";
  invite += cote.personne;
  auto& descriptions = passe.Descriptions;
  if (descriptions.size() < candidats.size()) descriptions.resize(candidats.size());
  for (std::size_t n = 0; n < candidats.size(); ++n) {
    descriptions[n].clear();
    Decrit(descriptions[n], t, candidats[n]);
    invite += "\n\t";
    invite += En_Texte(static_cast<long long>(n + 1));
    invite += ". ";
    invite += descriptions[n];
  }

  const auto k = static_cast<double>(candidats.size());
  for (;;) {
    const std::string reponse = passe.plateforme.Saisie(invite, cote.titre, "0");
    passe.plateforme.Sablier_Rafraichit();
    if (reponse == "0") {
      // Nobody chose: the trace keeps the question, so that the user can
      // come back to it.
      if (passe.plateforme.Saisie_Sans_Question()) {
        std::string ligne = Debut_Ligne(t, j, cote);
        ligne += " (ligne " + std::to_string(j) + ") reste ";
        ligne += cote.personne.substr(3);
        ligne += " sans question, parmi :";
        passe.etat.Trace.Ecrit_Ligne(ligne);
        for (std::size_t n = 0; n < candidats.size(); ++n) {
          ligne = "\t" + En_Texte(static_cast<long long>(n + 1)) + ". ";
          ligne += descriptions[n];
          passe.etat.Trace.Ecrit_Ligne(ligne);
        }
      }
      return 0;
    }
    if (reponse.empty()) {
      passe.etat.Abandon_Demande = true;
      return 0;
    }
    if (Est_Numerique(reponse)) {
      const double v = Valeur_Numerique(reponse);
      if (v >= 1 && v <= k) {
        const auto n = static_cast<std::size_t>(std::nearbyint(v)) - 1;
        std::string ligne = Debut_Ligne(t, j, cote);
        ligne += " est : ";
        ligne += descriptions[n];
        passe.etat.Trace.Ecrit_Ligne(ligne);
        return candidats[n];
      }
      std::string avertissement = "Ce choix : " + reponse;
      avertissement += " n'est pas proposé."sv;
      passe.plateforme.Message(avertissement, Icone::Avertissement, Boutons::Ok);
    } else {
      // Built in two steps: clang 14 crashes on a local initialised from a "…"sv literal.
      std::string avertissement;
      avertissement += "Cette réponse : "sv;
      avertissement += reponse + " n'est pas correcte.";
      passe.plateforme.Message(avertissement, Icone::Avertissement, Boutons::Ok);
    }
  }
}

std::int32_t Ajoute_Parent_Absent(Passe& passe, std::int32_t j, const Cote& cote) {
  Etat& etat = passe.etat;
  Table_Individus& t = etat.Individus;
  etat.Trace.Ecrit_Ligne(Debut_Ligne(t, j, cote) + std::string(cote.fin));

  // Copies: writing a cell may move the texts of its column.
  const std::string numero(t.texte(j, cote.numero));
  const std::string autres(t.texte(j, cote.autres_prenoms));
  if (t.texte(j, cote.nom).empty()) {
    if (cote.sexe_index == 0) {
      const std::string nom_enfant(t.texte(j, champ::Nom));
      t.ecrit(j, cote.nom, nom_enfant);
    } else {
      ++passe.Compteur_Inconnues;
      t.ecrit(j, cote.nom, "?inconnue" + En_Texte(passe.Compteur_Inconnues));
    }
  }
  if (t.texte(j, cote.prenom).empty()) t.ecrit(j, cote.prenom, "?");
  const std::string nom(t.texte(j, cote.nom));
  const std::string prenom(t.texte(j, cote.prenom));

  const std::int32_t r = etat.Nouvel_Individu();
  if (etat.Premier_Parent_Ajoute == 0) etat.Premier_Parent_Ajoute = r;
  t.ecrit(r, champ::No_Individu, numero);
  t.ecrit(r, champ::Nom, nom);
  t.ecrit(r, champ::Prenom, prenom);
  t.ecrit(r, champ::Autres_Prenoms, autres);
  t.ecrit(r, champ::Sexe, cote.sexe);
  t.ecrit(r, champ::No_Pere, "0");
  t.ecrit(r, champ::No_Mere, "0");

  passe.index.Ajoute(r);
  return r;
}

// The result of the ordered scan of all rows, found through the index: the
// first sure row (by number or Sosa number) wins unless ten name candidates
// stand before it and an eleventh comes before it too, which ends the scan.
std::int32_t Cherche_Parent(Passe& passe, std::int32_t j, const Cote& cote) {
  const Table_Individus& t = passe.etat.Individus;
  // The row's shared cell found once for its four fields.
  const auto rangee = t.rangee(j);
  const std::string_view numero = rangee.texte(cote.numero);
  const std::string_view nom = rangee.texte(cote.nom);
  const std::string_view prenom = rangee.texte(cote.prenom);
  const std::string_view sosa = rangee.texte(cote.sosa);
  const bool par_numero = numero != "0";
  const bool par_sosa = !sosa.empty() && sosa != "0";
  if (nom.empty() && !par_numero && !par_sosa) return 0;

  std::int32_t sur = std::numeric_limits<std::int32_t>::max();
  if (par_numero)
    if (const auto l = passe.index.Premier_Numero(cote.sexe_index, numero); l != 0) sur = l;
  if (par_sosa)
    if (const auto l = passe.index.Premier_Sosa(cote.sexe_index, sosa); l != 0) sur = std::min(sur, l);

  auto& candidats = passe.Candidats;
  candidats.clear();
  bool plein = false;
  Index_Parents& index = passe.index;
  const Annees annees_enfant = index.Annees_De(j);
  const bool ne = annees_enfant.naissance != Annees::Sans;
  const double c = ne ? index.Naissance(j, annees_enfant) : 0;
  // A search by number takes no row that has a number of its own.
  const auto& annonce = Case_De(passe.Annonces[static_cast<std::size_t>(j & 7)], cote.sexe_index);
  const std::uint32_t h = annonce.ligne == j ? annonce.h : Index_Parents::Hache_Noms(nom, prenom);
  index.Parcourt_Noms(cote.sexe_index, nom, prenom, h, par_numero, sur, ne ? &c : nullptr, [&](std::int32_t l) {
    const Annees a = index.Annees_De(l);
    if (ne && a.naissance != Annees::Sans) {
      const double p = index.Naissance(l, a);
      if (!(p + Age_Min_Parent <= c && c <= p + Age_Max_Parent)) return true;
    }
    if (a.deces != Annees::Sans && index.Deces(l, a) < c) return true;
    if (candidats.size() == Max_Candidats) {
      plein = true;
      return false;
    }
    candidats.push_back(l);
    return true;
  });
  if (!plein && sur != std::numeric_limits<std::int32_t>::max()) return sur;
  if (candidats.size() == 1) return candidats.front();
  if (candidats.size() >= 2) return Demande_Choix(passe, j, cote, candidats);
  return Ajoute_Parent_Absent(passe, j, cote);
}

}  // namespace

Preparation_Parents::Preparation_Parents(const Etat& etat)
    : index_(std::make_unique<Index_Parents>(etat.Individus)),
      // Each list serves one kind of search, and is made ahead only when
      // the mapping calls for that kind: by name alone when the parents'
      // names are mapped, by name among the rows numbered "0" when their
      // numbers are (a parent number that is not mapped reads "0").
      par_noms_(etat.Mappe(champ::Nom_Pere) || etat.Mappe(champ::Nom_Mere)),
      par_numeros_(etat.Mappe(champ::No_Pere) || etat.Mappe(champ::No_Mere)) {}

Preparation_Parents::~Preparation_Parents() = default;

void Preparation_Parents::Jusqua(std::int32_t ligne) {
  if (index_ != nullptr) index_->Noms_Jusqua(ligne, par_noms_, par_numeros_);
}

void Recherche_Parents(Etat& etat, Plateforme& plateforme, Preparation_Parents* preparation) {
  const std::int32_t Nb_Individus_Lus = etat.NbIndividus;
  etat.Premier_Parent_Ajoute = 0;
  plateforme.Sablier_Action("Recherche des parents...");
  plateforme.Sablier_Barre(0, Nb_Individus_Lus, 0);
  if (Nb_Individus_Lus <= 0) return;
  Passe passe(etat, plateforme, preparation != nullptr ? std::move(preparation->index_) : nullptr);

  // The name lists a few rows ahead are asked of memory before they are
  // searched: their cases lie anywhere in tables of tens of megabytes.
  constexpr std::int32_t Avance = 4;
  // Nothing writes a row's names between its announce and its search.
  static_assert(Avance < 8);
  const auto annonce = [&passe](const Table_Individus::Rangee& rangee, std::int32_t l, const Cote& cote) {
    const std::string_view nom = rangee.texte(cote.nom);
    if (nom.empty()) return;
    const std::uint32_t h = Index_Parents::Hache_Noms(nom, rangee.texte(cote.prenom));
    Case_De(passe.Annonces[static_cast<std::size_t>(l & 7)], cote.sexe_index) = {l, h};
    passe.index.Annonce_Noms(cote.sexe_index, h, rangee.texte(cote.numero) != "0");
  };
  for (std::int32_t j = 1; j <= Nb_Individus_Lus; ++j) {
    if (j + Avance <= Nb_Individus_Lus) {
      const auto rangee = etat.Individus.rangee(j + Avance);
      annonce(rangee, j + Avance, Pere);
      annonce(rangee, j + Avance, Mere);
    }
    plateforme.Sablier_Avance();
    const std::int32_t F = Cherche_Parent(passe, j, Pere);
    if (etat.Abandon_Demande) break;
    const std::int32_t M = Cherche_Parent(passe, j, Mere);
    Creation_Unions(etat, plateforme, passe.couples, j, F, M);
    plateforme.Evenements();
    if (etat.Abandon_Demande) break;
  }
  if (etat.Abandon_Demande) {
    const std::string_view message = "Abandon de l'import pendant le traitement des unions...";
    plateforme.Message(message, Icone::Information, Boutons::Ok);
    etat.Trace.Ecrit_Ligne(message);
  }
}

}  // namespace arbrelio
