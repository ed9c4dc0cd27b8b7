/*
 * Builds the text the main window's browser shows for an individual (list entry, detail block,
 * status-bar name) from the state's tables, and the index behind the letter buttons and surname
 * lists. Construit walks rows 1..NbIndividus once and skips "SP" rows. It files each surname in a
 * dictionary keyed by a case-blind hash, and a key is compared against the first row that bore it.
 * Patronymes and Lignes then answer by lookup. The index keeps a pointer to the state rather than
 * copies of names, so it must be rebuilt or emptied when the state changes.
 */
#include "core/Navigation.h"

#include "core/Etat.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {

// Returned by reference when a lookup finds nothing, so callers always get a valid empty vector.
const std::vector<std::string> Aucun_Patronyme;
const std::vector<std::int32_t> Aucune_Ligne;

void Ajoute(std::string& texte, std::string_view a) { texte.append(a); }

// Surname, first name and other first names, as the detail and the status
// bar show a person.
std::string Nom_Complet(const Etat& etat, std::int32_t ligne) {
  const auto& t = etat.Individus;
  std::string s(t.texte(ligne, champ::Nom));
  s += ' ';
  Ajoute(s, t.texte(ligne, champ::Prenom));
  s += ' ';
  Ajoute(s, t.texte(ligne, champ::Autres_Prenoms));
  return s;
}

// A field that may not exist: its text when it is mapped, else "".
std::string_view Optionnel(const Etat& etat, std::int32_t ligne, int c) {
  // Both checks are needed: a field may exist in the table without being mapped by this import.
  if (!etat.Mappe(c) || !etat.Individus.existe(c)) return {};
  return etat.Individus.texte(ligne, c);
}

std::string_view Texte_Union(const Etat& etat, std::int32_t u, int c) {
  if (!etat.Unions.existe(c)) return {};
  return etat.Unions.texte(u, c);
}

// Birth or death block: the word, date, town, (code), department, region,
// country, locality; the last five only when their field is mapped.
void Ajoute_Evenement(const Etat& etat, std::int32_t r, std::string& s, std::string_view type, int date, int ville,
                      int code, int departement, int region, int pays, int lieu_dit) {
  const auto& t = etat.Individus;
  const std::string_view d = t.texte(r, date);
  const std::string_view v = t.texte(r, ville);
  // The block is left out only when both date and town are empty; a town alone still prints the
  // word.
  if (d.empty() && v.empty()) return;
  s += "\n\n";
  Ajoute(s, Libelle_Evenement(type, t.texte(r, champ::Sexe)));
  // Prefix and suffix go out only with a non-empty value, so the code's parentheses never appear
  // around nothing.
  const auto partie = [&s](std::string_view avant, std::string_view valeur, std::string_view apres = {}) {
    if (valeur.empty()) return;
    Ajoute(s, avant);
    Ajoute(s, valeur);
    Ajoute(s, apres);
  };
  partie(" ", d);
  partie(" ", v);
  partie(" (", Optionnel(etat, r, code), ")");
  partie(" ", Optionnel(etat, r, departement));
  partie(" ", Optionnel(etat, r, region));
  partie(" ", Optionnel(etat, r, pays));
  partie(" ", Optionnel(etat, r, lieu_dit));
}

}  // namespace

// Only the first character is decoded; Lettre_Latine's 0 means no letter. For example, "Émery"
// gives base 'E', so button 5.
int Bouton_Initiale(std::string_view nom) {
  if (nom.empty()) return 0;
  char32_t p = 0;
  Lit_Caractere(nom, 0, p);
  const char base = Lettre_Latine(p);
  return base == 0 ? 0 : base - 'A' + 1;
}

bool Est_SP(std::string_view nom) { return Egal_Sans_Casse(nom, "SP"); }

std::string Cle_Recherche(std::string_view nom) { return Sans_Casse_Ni_Accents(nom); }

// "18800512" takes its first four characters, "1880". "12/05/1880" is not numeric and takes its
// last four, "1880". "45" is padded in front to "  45".
std::string Annee_Texte(std::string_view date) {
  if (Est_Numerique(date)) return std::string(date.substr(0, 4));
  if (date.size() < 4) return std::string(4 - date.size(), ' ') + std::string(date);
  return std::string(date.substr(date.size() - 4));
}

std::string_view Libelle_Evenement(std::string_view type, std::string_view sexe) {
  const bool homme = sexe == "M";
  const bool femme = sexe == "F";
  // Any type other than "N" is read as a death.
  if (type == "N") return homme ? "né"sv : femme ? "née"sv : "né(e)"sv;
  return homme ? "décédé"sv : femme ? "décédée"sv : "décédé(e)"sv;
}

std::string Texte_Individu(const Etat& etat, std::int32_t ligne) {
  const auto& t = etat.Individus;
  std::string s(t.texte(ligne, champ::Prenom));
  s += ' ';
  Ajoute(s, t.texte(ligne, champ::Autres_Prenoms));
  if (const auto d = t.texte(ligne, champ::Date_Naissance); !d.empty()) s += " °" + Annee_Texte(d);
  if (const auto d = t.texte(ligne, champ::Date_Deces); !d.empty()) s += " +" + Annee_Texte(d);
  if (const auto sosa = t.texte(ligne, champ::No_Sosa); !sosa.empty()) {
    s += " [";
    Ajoute(s, sosa);
    s += ']';
  }
  return s;
}

Detail Affiche_Detail(const Etat& etat, std::int32_t r) {
  const auto& t = etat.Individus;
  const auto& u_t = etat.Unions;
  const std::string_view sexe = t.texte(r, champ::Sexe);
  std::string s(t.texte(r, champ::Nom));
  s += '\n';
  Ajoute(s, t.texte(r, champ::Prenom));
  s += ' ';
  Ajoute(s, t.texte(r, champ::Autres_Prenoms));
  if (const auto sosa = t.texte(r, champ::No_Sosa); !sosa.empty()) {
    s += " [";
    Ajoute(s, sosa);
    s += ']';
  }
  if (const auto metier = Optionnel(etat, r, champ::Profession); !metier.empty()) {
    s += '\n';
    Ajoute(s, metier);
  }
  Ajoute_Evenement(etat, r, s, "N", champ::Date_Naissance, champ::Ville_Naissance, champ::Code_Lieu_Naissance,
                   champ::Departement_Naissance, champ::Region_Naissance, champ::Pays_Naissance,
                   champ::Lieu_Dit_Naissance);
  Ajoute_Evenement(etat, r, s, "D", champ::Date_Deces, champ::Ville_Deces, champ::Code_Lieu_Deces,
                   champ::Departement_Deces, champ::Region_Deces, champ::Pays_Deces, champ::Lieu_Dit_Deces);

  // A parents' union of 0 or less means none is known, and the same holds for each spouse row.
  if (const std::int32_t u = t.Union_Parents(r); u > 0) {
    s += "\n\n";
    s += sexe == "M" ? "fils de " : sexe == "F" ? "fille de " : "enfant de ";
    if (const auto pere = u_t.Mari(u); pere > 0) s += Nom_Complet(etat, pere);
    if (const auto mere = u_t.Femme(u); mere > 0) s += "\net de " + Nom_Complet(etat, mere);
  }

  if (const std::int32_t n = t.Nb_Unions_Individu(r); n > 0) {
    s += "\n\n";
    Ajoute(s, sexe == "M" ? "marié"sv : "mariée"sv);
    // Unions are read 1..n from the person's list. The spouse named is the partner of the other
    // role, and only when both partners are known.
    for (int k = 1; k <= n; ++k) {
      const std::int32_t u = t.Unions_Individu.lit(r, k);
      if (k > 1) s += "\net";
      if (const auto d = Texte_Union(etat, u, champ::Date_Union); !d.empty()) {
        s += " le ";
        Ajoute(s, d);
      }
      if (const auto v = Texte_Union(etat, u, champ::Ville_Union); !v.empty()) {
        s += ' ';
        Ajoute(s, v);
      }
      const auto mari = u_t.Mari(u);
      const auto femme = u_t.Femme(u);
      if (mari > 0 && femme > 0) s += " avec " + Nom_Complet(etat, sexe == "M" ? femme : mari);
    }
  }
  return {std::move(s), En_Texte(r), Nom_Complet(etat, r)};
}

void Index_Navigation::Vide() {
  // Swapping with an empty vector releases the memory, which a clear would keep for the next
  // import.
  for (auto& p : patronymes_) std::vector<std::string>().swap(p);
  surnoms_.Vide();
  std::vector<std::vector<std::int32_t>>().swap(lignes_);
  etat_ = nullptr;
}

void Index_Navigation::Construit(const Etat& etat) {
  Vide();
  etat_ = &etat;
  for (std::int32_t i = 1; i <= etat.NbIndividus; ++i) {
    const std::string_view nom = etat.Individus.texte(i, champ::Nom);
    // Couple-only rows never reach any letter or surname list.
    if (Est_SP(nom)) continue;
    bool nouveau = false;
    // The hash picks candidates, and Nom_De compares each against its stored row. The first row
    // with a new surname becomes that surname's key and sets nouveau.
    auto& e = surnoms_.Place(
        Hache_Sans_Casse(nom), i, [&](std::int32_t l) { return Nom_De(l, nom); }, nouveau);
    if (nouveau) {
      // charge indexes lignes_, and the surname's spelling is that of its first row.
      e.charge = static_cast<std::int32_t>(lignes_.size());
      lignes_.emplace_back();
      Case_De(patronymes_, Bouton_Initiale(nom)).emplace_back(nom);
    }
    Case_De(lignes_, e.charge).push_back(i);
  }
}

void Index_Navigation::Pour_Chaque_Nom(
    const std::function<void(std::string_view, const std::vector<std::int32_t>&)>& f) const {
  // Every entry got its first row right after creation, so front() never meets an empty vector.
  for (const auto& lignes : lignes_) f(etat_->Individus.texte(lignes.front(), champ::Nom), lignes);
}

bool Index_Navigation::Nom_De(std::int32_t ligne, std::string_view nom) const {
  // The table may have been emptied since: an index never reads past it.
  return ligne <= etat_->NbIndividus && ligne <= etat_->Individus.capacite() &&
         Egal_Sans_Casse(etat_->Individus.texte(ligne, champ::Nom), nom);
}

const std::vector<std::string>& Index_Navigation::Patronymes(int bouton) const {
  // A button outside 0..26 lists nothing rather than reading out of the array.
  if (bouton < 0 || bouton >= Nb_Boutons_Lettres) return Aucun_Patronyme;
  return Case_De(patronymes_, bouton);
}

const std::vector<std::int32_t>& Index_Navigation::Lignes(std::string_view nom) const {
  // Before Construit or after Vide there is no state to compare names against.
  if (etat_ == nullptr) return Aucune_Ligne;
  const auto* e = surnoms_.Trouve(Hache_Sans_Casse(nom), [&](std::int32_t l) { return Nom_De(l, nom); });
  return e == nullptr ? Aucune_Ligne : Case_De(lignes_, e->charge);
}

}  // namespace arbrelio
