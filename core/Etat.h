#pragma once

// The shared state of the program: one instance, owned by the main window
// (or the converter), passed by reference to every phase.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Catalogue.h"
#include "core/Tables.h"
#include "core/Trace.h"

namespace arbrelio {

// Fields of the current source line, index 1..capacity. Capacity 10 at
// start, grown 5 at a time, never shrunk. Entries past the last field of the
// last line are empty; only those the line before filled need emptying, so
// one very wide line does not make every later line pay for its width.
class Ligne_Decoupee {
 public:
  static constexpr std::int32_t Capacite_Initiale = 10;
  static constexpr std::int32_t Pas = 5;

  Ligne_Decoupee() : champs_(Capacite_Initiale + 1) {}
  std::int32_t capacite() const { return static_cast<std::int32_t>(champs_.size()) - 1; }
  void Agrandit() { champs_.resize(champs_.size() + Pas); }
  std::string& operator[](std::int32_t i) { return champs_.at(static_cast<std::size_t>(i)); }
  const std::string& operator[](std::int32_t i) const { return champs_.at(static_cast<std::size_t>(i)); }

  // Field n becomes the last: every entry after it is emptied.
  void Termine(std::int32_t n) {
    for (std::int32_t i = n + 1; i <= remplis_; ++i) champs_[static_cast<std::size_t>(i)].clear();
    remplis_ = n;
  }

 private:
  std::vector<std::string> champs_;
  std::int32_t remplis_ = 0;  // entries past it are empty
};

struct Etat {
  Etat();

  // Mapping: field number -> source rank (0 = not mapped), and the title of
  // the assigned column. Filled only when the user applies a mapping.
  Correspondances Correspondance{};
  std::array<std::string, Nb_Champs + 1> Titre_Source;
  std::int32_t Rang(int champ) const { return Case_De(Correspondance, champ); }
  bool Mappe(int champ) const { return Rang(champ) > 0; }

  // Line buffer.
  std::string Ligne_Courante;
  Ligne_Decoupee Ligne_Source;
  std::int32_t Nb_Champs_Ligne = 1;

  Table_Individus Individus;  // Table_Individus
  std::int32_t NbIndividus = 0;
  // First row that parent linking appended for a missing parent; every row
  // from it on is such a parent. 0 while linking has added none.
  std::int32_t Premier_Parent_Ajoute = 0;
  bool Parent_Ajoute(std::int32_t ligne) const { return Premier_Parent_Ajoute > 0 && ligne >= Premier_Parent_Ajoute; }
  Table_Unions Unions;  // Table_Unions
  std::int32_t NbUnions = 0;

  // Values of the current import.
  std::filesystem::path Chemin_Source;
  char Separateur = '\t';
  std::filesystem::path Chemin_Liens;  // Fichier_Liens
  std::filesystem::path Chemin_Trace;  // Fichier_Trace
  std::filesystem::path Chemin_Gedcom;
  std::string Codage_Gedcom = "ANSI";
  Fichier_Trace Trace;  // open from the trace header to the import's stop
  // Raised by the import driver while it runs: the mapping file Appliquer
  // writes is kept in Liens_Prepares, complete but not in place, and takes
  // the old one's place only when the import ends well.
  bool Liens_Differes = false;
  Ecrivain_Texte Liens_Prepares;
  bool Affectation_Appliquee = false;
  bool Abandon_Demande = false;

  // Settings held in memory.
  std::int16_t Code_Caracteres = 1;  // a code of Jeux_Caracteres, or the stored value outside it
  bool Nom_Majuscules = true;
  bool Ville_Majuscules = true;
  std::filesystem::path Dossier_Source;
  std::filesystem::path Dossier_Gedcom;

  // Initialise_Catalogue: no mapping, empty titles, a 10-entry line buffer.
  void Initialise_Catalogue();
  void Agrandit_Individus() { Individus.Agrandit(Correspondance); }
  // The next row of each table, grown when full, empty and ready to fill.
  std::int32_t Nouvel_Individu() {
    Individus.Nouvelle_Ligne(++NbIndividus, Correspondance);
    return NbIndividus;
  }
  std::int32_t Nouvelle_Union() {
    Unions.Nouvelle_Ligne(++NbUnions, Correspondance);
    return NbUnions;
  }
  void Vide_Individus() {
    Individus.Vide();
    Premier_Parent_Ajoute = 0;
  }
  void Agrandit_Unions() { Unions.Agrandit(Correspondance); }
  void Vide_Unions() { Unions.Vide(); }
};

}  // namespace arbrelio
