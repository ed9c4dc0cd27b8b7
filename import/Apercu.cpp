/*
 * Lit reads the first data rows through the import's reader and keeps the start of each field.
 * Calcule then builds a row-major grid of cells from those rows. There is one column per assigned
 * field, and a parent column follows each parent's Sosa field when any of that parent's fields is
 * assigned. Each cell holds the field's stored form, reshaped as the writer would for names, dates
 * and places. Date trace lines and unreadable-character notes go into the cell's problem text. Lit
 * must come first; Calcule can run again on each change of assignment without rereading the
 * source.
 */
#include "import/Apercu.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "core/Catalogue.h"
#include "core/Etat.h"
#include "core/Lecture.h"
#include "core/Source.h"
#include "core/Texte.h"
#include "gedcom/Dates.h"
#include "gedcom/Formes.h"

namespace arbrelio {

namespace {

// Counted in characters, not bytes: Debut_En_Caracteres turns this count into the byte length that
// substr keeps.
constexpr std::size_t Caracteres_Lus = 1000;

// The fields whose values go through Normalise_Date in Calcule.
bool Est_Date(int c) {
  return c == champ::Date_Naissance || c == champ::Date_Bapteme || c == champ::Date_Deces ||
         c == champ::Date_Sepulture || c == champ::Date_Union || c == champ::Date_Divorce;
}

// Individual events are searched before the marriage; null for any field that is no town, which
// then shows its stored form.
const Evenement* Evenement_De_Ville(int c) {
  for (const Evenement& e : Evenements_Individu)
    if (e.ville == c) return &e;
  return c == Mariage.ville ? &Mariage : nullptr;
}

struct Parent {
  int numero, nom, prenom, autres, sosa;
};
constexpr Parent Pere{champ::No_Pere, champ::Nom_Pere, champ::Prenom_Pere, champ::Autres_Prenoms_Pere,
                      champ::No_Sosa_Pere};
constexpr Parent Mere{champ::No_Mere, champ::Nom_Mere, champ::Prenom_Mere, champ::Autres_Prenoms_Mere,
                      champ::No_Sosa_Mere};

// Decides whether the parent's identification column appears: one assigned field of the five is
// enough.
bool Mappe_Un(const Etat& regles, const Parent& p) {
  return regles.Mappe(p.numero) || regles.Mappe(p.nom) || regles.Mappe(p.prenom) || regles.Mappe(p.autres) ||
         regles.Mappe(p.sosa);
}

}  // namespace

void Apercu::Lit(const Etat& etat, int nb) {
  lignes_.clear();
  const auto source = Ouvre_Source(etat);
  Etat lecture;
  lecture.Separateur = etat.Separateur;
  if (!source->Fin()) source->Lit_Ligne(lecture);  // titles
  while (static_cast<int>(lignes_.size()) < nb && !source->Fin()) {
    source->Lit_Ligne(lecture);
    Ligne_Lue l;
    // One more than the field count, because index 0 stays empty so that field i sits at
    // champs[i], matching the ranks of the assignment.
    l.champs.reserve(static_cast<std::size_t>(lecture.Nb_Champs_Ligne) + 1);
    l.champs.emplace_back();
    for (std::int32_t i = 1; i <= lecture.Nb_Champs_Ligne; ++i) {
      // A huge cell is kept by its start: the preview shows no more, and
      // each change redraws every cell.
      const std::string& champ = lecture.Ligne_Source[i];
      l.champs.push_back(champ.substr(0, Debut_En_Caracteres(champ, Caracteres_Lus)));
    }
    l.illisibles = source->illisibles();
    lignes_.push_back(std::move(l));
  }
}

std::string Apercu::titre(int colonne) const {
  const int c = champ(colonne);
  if (c == Colonne_Pere) return "Père";
  if (c == Colonne_Mere) return "Mère";
  return std::string(Libelle_Champ(c));
}

void Apercu::Calcule(const Etat& etat, const Correspondances& rangs) {
  // A fresh Etat with only the separator, the upper-case preferences and the assignment: what the
  // form functions read here.
  Etat regles;
  regles.Separateur = etat.Separateur;
  regles.Nom_Majuscules = etat.Nom_Majuscules;
  regles.Ville_Majuscules = etat.Ville_Majuscules;
  regles.Correspondance = rangs;

  colonnes_.clear();
  const bool pere = Mappe_Un(regles, Pere), mere = Mappe_Un(regles, Mere);
  // For example, with only Nom_Pere assigned, pere is true and Colonne_Pere is pushed when c
  // reaches Pere.sosa, even though that field itself gets no column.
  for (int c = 1; c <= Nb_Champs; ++c) {
    if (regles.Mappe(c)) colonnes_.push_back(c);
    // Each parent's identification follows the parent's own fields.
    if (c == Pere.sosa && pere) colonnes_.push_back(Colonne_Pere);
    if (c == Mere.sosa && mere) colonnes_.push_back(Colonne_Mere);
  }

  const auto presentes = Juridictions_Presentes(regles);
  cellules_.assign(lignes_.size() * colonnes_.size(), {});
  for (std::size_t l = 0; l < lignes_.size(); ++l) {
    const Ligne_Lue& lue = lignes_[l];
    // The stored form of a field, as the reader makes it; a field not
    // assigned is stored empty, a number "0".
    const auto forme = [&](int c) {
      const std::int32_t rang = regles.Rang(c);
      // A rank past this row's last field, as on a short line, reads as an empty value.
      const bool lu = rang > 0 && static_cast<std::size_t>(rang) < lue.champs.size();
      // The three number fields pass even when unassigned, so the identification still gets their
      // stored form.
      if (!regles.Mappe(c) && c != champ::No_Individu && c != champ::No_Pere && c != champ::No_Mere)
        return std::string();
      return Forme_Champ(regles, c, lu ? std::string_view(lue.champs[static_cast<std::size_t>(rang)]) : "");
    };
    const auto identifie = [&](const Parent& p) {
      // What the parent search looks for: the number, the Sosa number,
      // the name; in that order of sureness.
      std::string texte;
      const auto ajoute = [&texte](std::string_view morceau) {
        if (!texte.empty()) texte += " ; ";
        texte += morceau;
      };
      // Example: number "12", Sosa empty, name "Martin", first name "Jean" gives "n° 12 ; Martin
      // Jean"; "0" counts as no number.
      if (const std::string n = forme(p.numero); n != "0") ajoute("n° " + n);
      if (const std::string s = forme(p.sosa); !s.empty() && s != "0") ajoute("Sosa " + s);
      if (const std::string nom = forme(p.nom); !nom.empty()) {
        std::string complet = nom;
        for (const int c : {p.prenom, p.autres})
          if (const std::string v = forme(c); !v.empty()) complet += " " + v;
        ajoute(complet);
      }
      return texte;
    };
    for (std::size_t k = 0; k < colonnes_.size(); ++k) {
      const int c = colonnes_[k];
      Cellule_Apercu& cellule = cellules_[l * colonnes_.size() + k];
      if (c == Colonne_Pere || c == Colonne_Mere) {
        cellule.texte = identifie(c == Colonne_Pere ? Pere : Mere);
        continue;
      }
      std::string valeur = forme(c);
      if (c == champ::Nom) {
        std::string nom;
        const auto texte = [&nom](std::string_view v, int) { nom += v; };
        // The writer's name form, fed with the first and other given names; the field argument of
        // the text callback is unused here.
        Forme_Nom(forme(champ::Prenom), forme(champ::Autres_Prenoms), valeur, texte, [&nom](char s) { nom += s; });
        cellule.texte = std::move(nom);
      } else if (Est_Date(c) && !valeur.empty()) {
        Date_Normalisee d = Normalise_Date(valeur);
        cellule.texte = std::move(d.texte);
        // Each trace line of the date becomes one line of the problem text, joined by newlines.
        for (const std::string& ligne : d.trace) {
          if (!cellule.probleme.empty()) cellule.probleme += '\n';
          cellule.probleme += ligne;
        }
      } else if (const Evenement* e = Evenement_De_Ville(c); e != nullptr && !valeur.empty()) {
        std::string lieu;
        Forme_Lieu(
            regles, *e, presentes, forme, [&lieu](std::string_view v, int) { lieu += v; },
            [&lieu](char s) { lieu += s; });
        cellule.texte = std::move(lieu);
      } else {
        cellule.texte = std::move(valeur);
      }
      // The reader cannot say which field held the unreadable characters:
      // each field showing a '?' of that line carries its trace line.
      if (lue.illisibles > 0 && cellule.probleme.empty() && cellule.texte.find('?') != std::string::npos)
        cellule.probleme = Trace_Illisibles(numero_ligne(static_cast<int>(l)), lue.illisibles);
    }
  }
}

}  // namespace arbrelio
