#pragma once

// The family chart around one individual, without any widget: who stands
// where, what each box says, where an arrow key leads, and which people a
// search by name finds. It only reads Table_Individus and Table_Unions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arbrelio {

struct Etat;
class Index_Navigation;

enum class Place : std::uint8_t {
  Grand_Pere_Paternel,
  Grand_Mere_Paternelle,
  Grand_Pere_Maternel,
  Grand_Mere_Maternelle,
  Pere,
  Mere,
  Individu,
  Conjoint,
  Enfant,
};

struct Case_Fiche {
  Place place = Place::Individu;
  std::int32_t ligne = 0;  // row of Table_Individus; 0 = nobody known, an empty box
  int x = 0;               // centre of the box, in half columns from the left edge
  int niveau = 0;          // 0 grandparents, 1 parents, 2 the individual, 3 spouses, 4... children
  int union_rang = 0;      // spouse and children: slot of the union among the individual's, from 1
  std::int32_t union_numero = 0;
  int enfant_rang = 0;  // children: slot in the union, from 1
};

// Boxes in reading order: the four grandparents (father's father, father's
// mother, mother's father, mother's mother), father, mother, the individual,
// then for each union in slot order its spouse and its children in slot order.
// The chart is two generations up and one down whatever the links say, so a
// loop in the source (someone their own grandparent) still gives a finite chart.
struct Fiche {
  std::int32_t centre = 0;  // 0: nothing to show (no such row, or an "SP" row)
  int colonnes = 0;         // width, in box columns
  int niveaux = 0;          // height, in levels
  std::vector<Case_Fiche> cases;
};

Fiche Fiche_Familiale(const Etat& etat, std::int32_t r);
// Index of the individual's own box in a chart that shows someone.
inline constexpr std::size_t Case_Individu = 6;

// What a box says: the surname, the first names, and the years and Sosa
// number as the browser's entries show them ("°1880 +1945 [12]").
struct Texte_Case {
  std::string nom;
  std::string prenoms;
  std::string annees;
  char sexe = 0;        // 'M', 'F', 0 for any other
  bool ajoute = false;  // a parent that linking added for a missing one
};
Texte_Case Texte_De_Case(const Etat& etat, std::int32_t ligne);

// What a screen reader says of a box: the name, then the years in words,
// since "°1850 +1920" is read as "degré... plus...": "ÉMERY Jean-Baptiste,
// né en 1850, mort en 1920, Sosa 12". `Description_Case` tells its place and
// the sex, unknown included: "Père, homme", "Individu, sexe inconnu".
std::string Nom_Accessible(const Etat& etat, const Case_Fiche& c);
std::string Description_Case(const Etat& etat, const Case_Fiche& c);

// "Père", "Grand-mère maternelle", "Conjoint, union 2", "Enfant 3 de l'union 2"...
std::string Libelle_Place(const Case_Fiche& c);
// An empty box: "Père inconnu", "Mère inconnue", "Conjoint inconnu"...
std::string Libelle_Case_Vide(const Case_Fiche& c);

enum class Direction { Haut, Bas, Gauche, Droite };
// The box an arrow key leads to from box i; i when there is none. Below the
// individual, Bas and Haut follow the drawing: the individual, then each
// union's spouse and its children, the next union's spouse after the last
// child (Haut from a spouse goes back to the individual). Elsewhere the
// nearest box that way, the boxes of the same line first for Gauche and
// Droite.
std::size_t Case_Voisine(const Fiche& fiche, std::size_t i, Direction d);

// The scale the chart is drawn at, for a drawing of `largeur` x `hauteur`
// at scale 1 in a room of `place_l` x `place_h` pixels: the whole drawing
// when it can be read so, else the room's width (less the scroll bar
// `barre`), the drawing scrolling down; then times the user's zoom.
inline constexpr double Echelle_Min = 0.75;  // below it the chart scrolls instead of shrinking
inline constexpr double Echelle_Max = 1.6;
inline constexpr double Zoom_Min = 0.25;
inline constexpr double Zoom_Max = 4;
inline constexpr double Pas_Zoom = 1.25;  // Ctrl+plus, Ctrl+minus, one notch of Ctrl+wheel
double Echelle_Fiche(double largeur, double hauteur, double place_l, double place_h, double barre, double zoom);

// A window's frame on the screen, in pixels.
struct Cadre {
  int x = 0, y = 0, largeur = 0, hauteur = 0;
  bool operator==(const Cadre&) const = default;
};
// Where a window of `largeur` x `hauteur` (frame included) opens beside the
// main window `principale`, in the screen's available area `ecran`: never
// larger than the area; beside the main window on the side with more room,
// narrowed down to `largeur_min` to stay beside it; when even that does not
// fit, against that side's edge of the screen, over as little of the main
// window as can be. Its top is the main window's, within the area.
Cadre Place_A_Cote(const Cadre& ecran, const Cadre& principale, int largeur, int hauteur, int largeur_min);

// Finding individuals by a typed text: the beginnings of a surname's words,
// then optionally of first names; or a single word, which may also begin a
// word inside a compound surname or any first name. Letter case and accents
// are ignored.
// Built on the browser's index of the same import, which must outlive it.
class Recherche_Noms {
 public:
  void Construit(const Index_Navigation& index);

  struct Resultat {
    std::vector<std::int32_t> lignes;  // by surname, then first names, at most `maximum`
    std::size_t total = 0;             // every individual that matches
  };
  Resultat Cherche(const Etat& etat, std::string_view texte, std::size_t maximum);

 private:
  void Indexe_Prenoms(const Etat& etat);

  // Surnames under their search key, sorted by key.
  std::vector<std::pair<std::string, const std::vector<std::int32_t>*>> noms_;
  // Each distinct text of first names under its search key, with its rows:
  // made at the first search of a single word.
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> prenoms_;
  bool prenoms_indexes_ = false;
};

}  // namespace arbrelio
