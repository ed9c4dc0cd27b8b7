#include "core/Aide.h"

#include <string_view>

#include "core/Texte.h"

namespace arbrelio {

namespace {

struct Aide {
  std::string texte;
  void Ligne(std::string_view ligne) {
    texte.append(ligne);
    texte.append("\r\n");
  }
  void Vide() { Ligne({}); }
  void Souligne(std::string_view titre) {
    Ligne(titre);
    Ligne(std::string(Nb_Caracteres(titre), '-'));
  }
  // A heading: an empty line, the title, dashes as long as the title.
  void Titre(std::string_view titre) {
    Vide();
    Souligne(titre);
  }
};

// The help's sections, in order, each from its title.
void Introduction(Aide& a) {
  a.Titre("INTRODUCTION"sv);
  a.Ligne(
      "Ce logiciel permet de créer à partir d'un fichier texte ou d'un classeur décrivant votre généalogie un fichier au format \"GedCom\"."sv);
  a.Ligne(
      "Arbrelio permet d'associer chacun des champs présents en entrée dans le fichier Source, avec les données de référence qu'il connaît et de mémoriser cette relation. Le fichier GedCom en sortie inclut en tant qu'individus tous ceux présents dans le fichier Source ainsi que leurs parents. Les unions sont définies à partir de la description des parents présents."sv);
  a.Ligne("Le fichier GedCom obtenu peut être immédiatement visualisé avec Oculane."sv);
}

void Fichier_Source(Aide& a) {
  a.Titre("FICHIER SOURCE"sv);
  a.Ligne("En entrée, le fichier \"Source\" peut être :"sv);
  a.Ligne(" - un fichier .txt avec une tabulation comme séparateur des champs,"sv);
  a.Ligne(" - un fichier .csv avec le point-virgule comme séparateur,"sv);
  a.Ligne(" - un classeur OpenDocument .ods ou Excel .xlsx : sa première feuille est lue."sv);
  a.Ligne(
      "La première ligne doit mentionner le nom de chaque champ pour réaliser la correspondance avec les champs de référence."sv);
  a.Vide();
  a.Ligne("Chaque ligne va définir un individu, son père et sa mère."sv);
  a.Vide();
  a.Ligne(
      "Pour éviter, toute erreur ultérieure, les \"guillemets\" ne sont pas pris en compte et les \"virgules\" sont remplacées par des espaces."sv);
  a.Vide();
  a.Ligne(
      "Les dates sont exprimées sous la forme : \"AAAAMMJJ\" ou \"JJ/MM/AAAA\" ou \"JJ MMMM AAAA\" en utilisant les séparateurs espace, barre de fraction, tiret ou point. Elles peuvent être préfixées, pour les dates approximatives, par : \"CAL\", \"ABT\", \"BEF\", \"AFT\", \"EST\", \"~\", \"^\", \"#\", \"<\", \">\",.... Les dates républicaines sont exprimées sous la forme \"JJ/MMM/AA\" ou \"JJ MMMM AN AA\"."sv);
  a.Vide();
  a.Ligne("Les zones numériques doivent être à zéro si elles sont vides."sv);
}

void Liste_Des_Champs(Aide& a) {
  a.Titre("LISTE DES CHAMPS"sv);
  a.Ligne("Arbrelio va savoir prendre en compte pour chaque individu les informations suivantes :"sv);
  a.Ligne(
      "  - Numéro de l'individu (facultatif - permet d'établir le lien avec les parents) ou \"0\" si pas de postérité des parents,"sv);
  a.Ligne("  - Nom (obligatoire) (\"SP\" si les parents n'ont pas de postérité),"sv);
  a.Ligne("  - Prénom (obligatoire),"sv);
  a.Ligne("  - Autres prénoms,"sv);
  a.Ligne("  - Sexe (obligatoire commençant par \"M\" ou \"F\"),"sv);
  a.Ligne("  - Numéro SOSA (facultatif - permet d'établir le lien avec les parents),"sv);
  a.Ligne("  - Métier,"sv);
  a.Ligne("  - Religion,"sv);
  a.Ligne("  - Note générale,"sv);
  a.Ligne("  - Date de naissance (voir définition au-dessus),"sv);
  a.Ligne("  - Lieu de la naissance : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"sv);
  a.Ligne("  - Note sur la naissance,"sv);
  a.Ligne("  - Date de baptême (voir définition au-dessus),"sv);
  a.Ligne("  - Lieu du baptême : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"sv);
  a.Ligne("  - Note sur le baptême,"sv);
  a.Ligne("  - Date de décès (voir définition au-dessus),"sv);
  a.Ligne("  - Lieu de décès : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"sv);
  a.Ligne("  - Note sur le décès,"sv);
  a.Ligne("  - Date de sépulture (voir définition au-dessus),"sv);
  a.Ligne("  - Lieu de la sépulture : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"sv);
  a.Ligne("  - Note sur la sépulture,"sv);
  a.Ligne("  - Numéro du père (permet d'établir directement le lien avec l'homme de même numéro),"sv);
  a.Ligne("  - Numéro SOSA du père (permet d'établir directement le lien avec l'homme de même Sosa)"sv);
  a.Ligne("  - Nom du père (obligatoire si absence de l'un des numéros précédents),"sv);
  a.Ligne("  - Prénom du père (obligatoire si absence de l'un des numéros précédents),"sv);
  a.Ligne("  - Numéro de la mère (permet d'établir directement le lien avec la femme de même numéro),"sv);
  a.Ligne("  - Numéro SOSA de la mère (permet d'établir le lien avec la femme de même Sosa),"sv);
  a.Ligne("  - Nom de la mère (obligatoire si absence de l'un des numéros précédents),"sv);
  a.Ligne("  - Prénom de la mère (obligatoire si absence de l'un des numéros précédents),"sv);
  a.Ligne("  - Note sur le couple des parents,"sv);
  a.Ligne("  - Date de l'union des parents (voir définition au-dessus),"sv);
  a.Ligne("  - Lieu de l'union des parents : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"sv);
  a.Ligne("  - Date du divorce des parents (voir définition au-dessus),"sv);
}

void Gedcom_Et_Procedure(Aide& a) {
  a.Titre("FICHIER GEDCOM"sv);
  a.Ligne("En sortie, le fichier \"GedCom\" est un fichier texte .ged à la norme 5.5."sv);
  a.Ligne(
      "Son jeu de caractères se choisit avec le menu Outils - Préférences : ANSI, ANSEL, IBMPC, MACINTOSH ou UTF-8, ce dernier gardant toutes les lettres de toutes les langues."sv);
  a.Titre("PROCEDURE"sv);
  a.Ligne("Pour importer, le fichier \"Source\" : .txt, .csv, .ods ou .xlsx, la procédure est la suivante: "sv);
  a.Ligne("  - lancement,"sv);
  a.Ligne("  - affectation des champs,"sv);
  a.Ligne("  - importation."sv);
  a.Titre("LANCEMENT"sv);
  a.Ligne("Le lancement de l'importation se fait en utilisant le menu Fichier - Importer."sv);
  a.Ligne("Avant de faire l'importation, vérifiez vos choix avec le menu : Outils - Préférences."sv);
  a.Titre("AFFECTATION DES CHAMPS"sv);
  a.Ligne(
      "L'affectation des champs consiste à réaliser l'association entre les champs qui sont présents dans votre fichier \"Source\" et ceux qui sont connus de Arbrelio définis au-dessus."sv);
  a.Ligne(
      "En pratique, sélectionner chaque champ destinataire et double cliquer sur le champ source correspondant pour l'affecter ou glisser le champ source vers le champ destinataire."sv);
  a.Ligne(
      "Les boutons \"Précédent\" et \"Suivant\" permettent de se déplacer dans la liste des sources. Le bouton \"Effacer\" permet de recommencer l'opération d'affectation."sv);
}

void Importation(Aide& a) {
  a.Titre("IMPORTATION"sv);
  a.Ligne(
      "Après l'affectation des champs, le lancement proprement dit de l'importation se fait en cliquant sur le bouton \"Appliquer\"."sv);
  a.Ligne(
      "Arbrelio va chercher à retrouver les parents présents de chaque individu dans la liste des individus eux-mêmes. Les critères d'association sont dans l'ordre : le numéro d'individu (à l'exclusion des autres critères), le numéro Sosa (à l'exclusion des autres critères), le nom, le prénom, la date de naissance (si présente) et la date de décès (si présente). La présence des numéros d'individu voire des numéros Sosa va permettre d'assurer la correspondance directement. Ce numéro permet de différencier les individus ayant le même nom patronymique et le même prénom quand les dates sont absentes. Enfin, s'il y a ambiguïté, il vous sera demandé de préciser les liens."sv);
  a.Ligne(
      "A chaque question, répondez par le numéro de l'individu proposé, ou 0 s'il est inconnu. La case \"Répondre 0 (inconnu) aux questions suivantes de cet import\" donne la réponse tapée à la question posée et 0 à toutes les suivantes de cet import. Laisser la réponse vide, Echap ou la fermeture de la question proposent d'abandonner l'import."sv);
  a.Ligne(
      "A chaque importation, un fichier \"xxx_Liens_AR.txt\" est créé pour mémoriser les affectations que vous avez réalisées. Il sera utilisé lors d'une nouvelle importation du même fichier \"Source\" et cela vous évitera de refaire la correspondance entre les champs."sv);
  a.Ligne(
      "De même, un fichier \"xxx_Trace_AR.txt\" est créé qui reprend l'ensemble des options retenues et des choix réalisés en dehors des liens réalisés automatiquement."sv);
}

void Visualisation(Aide& a) {
  a.Titre("VISUALISATION"sv);
  a.Ligne(
      "Après l'importation, il est possible de visualiser le contenu du fichier GedCom. La fenêtre principale affiche l'ensemble des noms patronymiques dans la colonne de gauche. La colonne centrale affiche les individus portant le même nom et la colonne de droite affiche les informations connues pour l'individu sélectionné."sv);
  a.Vide();
  a.Ligne(
      "Le menu Outils - Fiche familiale, ou un double clic sur un individu, ouvre sa fiche familiale : l'individu, ses parents et grands-parents au-dessus, chaque union avec le conjoint et les enfants au-dessous. Un clic ou la touche Entrée sur une case centre la fiche sur cette personne, les flèches vont de case en case, Origine revient à l'individu. La liste de la fenêtre principale suit la fiche."sv);
  a.Ligne(
      "La zone \"Rechercher\" trouve un individu par le début de son nom suivi du début de ses prénoms (\"emer jean\", \"de la tour c\"), ou par un seul mot pris dans les noms comme dans les prénoms (\"marie\")."sv);
  a.Ligne(
      "Les boutons \"Précédent\" et \"Suivant\" (Alt+Gauche, Alt+Droite) reparcourent les individus montrés. Ctrl+plus, Ctrl+moins et Ctrl+0 agrandissent, réduisent et remettent la taille de la fiche. Le bouton \"Enregistrer l'image...\" l'enregistre en image PNG ou SVG."sv);
}

void Conseils(Aide& a) {
  a.Titre("CONSEILS"sv);
  a.Ligne("1. Description des parents"sv);
  a.Ligne(
      "Pour obtenir une description complète des parents avec date et lieu de naissance et de décès, il est nécessaire de les retrouver comme individu avec ces champs."sv);
  a.Vide();
  a.Ligne("2. Parents sans enfant"sv);
  a.Ligne(
      "L'union d'un couple sans postérité est définie avec un individu ayant comme nom \"SP\" et éventuellement avec un numéro d'individu à zéro si présent."sv);
  a.Vide();
  a.Ligne("3. Homonymies"sv);
  a.Ligne(
      "Si vous avez des individus qui apparaissent plusieurs fois avec le même nom patronymique et le même prénom sans autre information et qui sont décrits par ailleurs comme parents, il est important de les numéroter pour éviter des associations erronées."sv);
  a.Vide();
  a.Ligne("4. Aide"sv);
  a.Ligne(
      "En cas de difficulté, vous pouvez me solliciter avec le maximum d'informations : version de programme, circonstances précises."sv);
  a.Vide();  // the text ends with two line breaks
}

}  // namespace

std::string Texte_Aide(int majeure, int mineure, int revision) {
  Aide a;
  a.Souligne("Arbrelio - version : " + std::to_string(majeure) + "." + std::to_string(mineure) + "." +
             std::to_string(revision));
  Introduction(a);
  Fichier_Source(a);
  Liste_Des_Champs(a);
  Gedcom_Et_Procedure(a);
  Importation(a);
  Visualisation(a);
  Conseils(a);
  return std::move(a.texte);
}

}  // namespace arbrelio
