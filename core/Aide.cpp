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
    Ligne(std::string(titre.size(), '-'));
  }
  // A heading: an empty line, the title, dashes as long as the title.
  void Titre(std::string_view titre) {
    Vide();
    Souligne(titre);
  }
};

}  // namespace

std::string Texte_Aide(int majeure, int mineure, int revision) {
  Aide a;
  a.Souligne("Arbrelio - version : " + std::to_string(majeure) + "." + std::to_string(mineure) + "." +
             std::to_string(revision));
  a.Titre("INTRODUCTION"_t);
  a.Ligne(
      "Ce logiciel permet de créer à partir d'un fichier texte ou d'un classeur décrivant votre généalogie un fichier au format \"GedCom\"."_t);
  a.Ligne(
      "Arbrelio permet d'associer chacun des champs présents en entrée dans le fichier Source, avec les données de référence qu'il connaît et de mémoriser cette relation. Le fichier GedCom en sortie inclut en tant qu'individus tous ceux présents dans le fichier Source ainsi que leurs parents. Les unions sont définies à partir de la description des parents présents."_t);
  a.Ligne("Le fichier GedCom obtenu peut être immédiatement visualisé avec Oculane."_t);
  a.Titre("FICHIER SOURCE"_t);
  a.Ligne("En entrée, le fichier \"Source\" peut être :"_t);
  a.Ligne(" - un fichier .txt avec une tabulation comme séparateur des champs,"_t);
  a.Ligne(" - un fichier .csv avec le point-virgule comme séparateur,"_t);
  a.Ligne(" - un classeur OpenDocument .ods ou Excel .xlsx : sa première feuille est lue."_t);
  a.Ligne(
      "La première ligne doit mentionner le nom de chaque champ pour réaliser la correspondance avec les champs de référence."_t);
  a.Vide();
  a.Ligne("Chaque ligne va définir un individu, son père et sa mère."_t);
  a.Vide();
  a.Ligne(
      "Pour éviter, toute erreur ultérieure, les \"guillemets\" ne sont pas pris en compte et les \"virgules\" sont remplacées par des espaces."_t);
  a.Vide();
  a.Ligne(
      "Les dates sont exprimées sous la forme : \"AAAAMMJJ\" ou \"JJ/MM/AAAA\" ou \"JJ MMMM AAAA\" en utilisant les séparateurs espace, barre de fraction, tiret ou point. Elles peuvent être préfixées, pour les dates approximatives, par : \"CAL\", \"ABT\", \"BEF\", \"AFT\", \"EST\", \"~\", \"^\", \"#\", \"<\", \">\",.... Les dates républicaines sont exprimées sous la forme \"JJ/MMM/AA\" ou \"JJ MMMM AN AA\"."_t);
  a.Vide();
  a.Ligne("Les zones numériques doivent être à zéro si elles sont vides."_t);
  a.Titre("LISTE DES CHAMPS"_t);
  a.Ligne("Arbrelio va savoir prendre en compte pour chaque individu les informations suivantes :"_t);
  a.Ligne(
      "  - Numéro de l'individu (facultatif - permet d'établir le lien avec les parents) ou \"0\" si pas de postérité des parents,"_t);
  a.Ligne("  - Nom (obligatoire) (\"SP\" si les parents n'ont pas de postérité),"_t);
  a.Ligne("  - Prénom (obligatoire),"_t);
  a.Ligne("  - Autres prénoms,"_t);
  a.Ligne("  - Sexe (obligatoire commençant par \"M\" ou \"F\"),"_t);
  a.Ligne("  - Numéro SOSA (facultatif - permet d'établir le lien avec les parents),"_t);
  a.Ligne("  - Métier,"_t);
  a.Ligne("  - Religion,"_t);
  a.Ligne("  - Note générale,"_t);
  a.Ligne("  - Date de naissance (voir définition au-dessus),"_t);
  a.Ligne("  - Lieu de la naissance : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"_t);
  a.Ligne("  - Note sur la naissance,"_t);
  a.Ligne("  - Date de baptême (voir définition au-dessus),"_t);
  a.Ligne("  - Lieu du baptême : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"_t);
  a.Ligne("  - Note sur le baptême,"_t);
  a.Ligne("  - Date de décès (voir définition au-dessus),"_t);
  a.Ligne("  - Lieu de décès : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"_t);
  a.Ligne("  - Note sur le décès,"_t);
  a.Ligne("  - Date de sépulture (voir définition au-dessus),"_t);
  a.Ligne("  - Lieu de la sépulture : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"_t);
  a.Ligne("  - Note sur la sépulture,"_t);
  a.Ligne("  - Numéro du père (permet d'établir directement le lien avec l'homme de même numéro),"_t);
  a.Ligne("  - Numéro SOSA du père (permet d'établir directement le lien avec l'homme de même Sosa)"_t);
  a.Ligne("  - Nom du père (obligatoire si absence de l'un des numéros précédents),"_t);
  a.Ligne("  - Prénom du père (obligatoire si absence de l'un des numéros précédents),"_t);
  a.Ligne("  - Numéro de la mère (permet d'établir directement le lien avec la femme de même numéro),"_t);
  a.Ligne("  - Numéro SOSA de la mère (permet d'établir le lien avec la femme de même Sosa),"_t);
  a.Ligne("  - Nom de la mère (obligatoire si absence de l'un des numéros précédents),"_t);
  a.Ligne("  - Prénom de la mère (obligatoire si absence de l'un des numéros précédents),"_t);
  a.Ligne("  - Note sur le couple des parents,"_t);
  a.Ligne("  - Date de l'union des parents (voir définition au-dessus),"_t);
  a.Ligne("  - Lieu de l'union des parents : Ville, Lieu-dit ou subdivision, Code lieu, Département, Région, Pays,"_t);
  a.Ligne("  - Date du divorce des parents (voir définition au-dessus),"_t);
  a.Titre("FICHIER GEDCOM"_t);
  a.Ligne("En sortie, le fichier \"GedCom\" est un fichier texte .ged à la norme 5.5."_t);
  a.Ligne(
      "Son jeu de caractères se choisit avec le menu Outils - Préférences : ANSI, ANSEL, IBMPC, MACINTOSH ou UTF-8, ce dernier gardant toutes les lettres de toutes les langues."_t);
  a.Titre("PROCEDURE"_t);
  a.Ligne("Pour importer, le fichier \"Source\" : .txt, .csv, .ods ou .xlsx, la procédure est la suivante: "_t);
  a.Ligne("  - lancement,"_t);
  a.Ligne("  - affectation des champs,"_t);
  a.Ligne("  - importation."_t);
  a.Titre("LANCEMENT"_t);
  a.Ligne("Le lancement de l'importation se fait en utilisant le menu Fichier - Importer."_t);
  a.Ligne("Avant de faire l'importation, vérifiez vos choix avec le menu : Outils - Préférences."_t);
  a.Titre("AFFECTATION DES CHAMPS"_t);
  a.Ligne(
      "L'affectation des champs consiste à réaliser l'association entre les champs qui sont présents dans votre fichier \"Source\" et ceux qui sont connus de Arbrelio définis au-dessus."_t);
  a.Ligne(
      "En pratique, sélectionner chaque champ destinataire et double cliquer sur le champ source correspondant pour l'affecter ou glisser le champ source vers le champ destinataire."_t);
  a.Ligne(
      "Les boutons \"Précédent\" et \"Suivant\" permettent de se déplacer dans la liste des sources. Le bouton \"Effacer\" permet de recommencer l'opération d'affectation."_t);
  a.Titre("IMPORTATION"_t);
  a.Ligne(
      "Après l'affectation des champs, le lancement proprement dit de l'importation se fait en cliquant sur le bouton \"Appliquer\"."_t);
  a.Ligne(
      "Arbrelio va chercher à retrouver les parents présents de chaque individu dans la liste des individus eux-mêmes. Les critères d'association sont dans l'ordre : le numéro d'individu (à l'exclusion des autres critères), le numéro Sosa (à l'exclusion des autres critères), le nom, le prénom, la date de naissance (si présente) et la date de décès (si présente). La présence des numéros d'individu voire des numéros Sosa va permettre d'assurer la correspondance directement. Ce numéro permet de différencier les individus ayant le même nom patronymique et le même prénom quand les dates sont absentes. Enfin, s'il y a ambiguïté, il vous sera demandé de préciser les liens."_t);
  a.Ligne(
      "A chaque question, répondez par le numéro de l'individu proposé, ou 0 s'il est inconnu. La case \"Répondre 0 (inconnu) aux questions suivantes de cet import\" donne la réponse tapée à la question posée et 0 à toutes les suivantes de cet import. Laisser la réponse vide, Echap ou la fermeture de la question proposent d'abandonner l'import."_t);
  a.Ligne(
      "A chaque importation, un fichier \"xxx_Liens_AR.txt\" est créé pour mémoriser les affectations que vous avez réalisées. Il sera utilisé lors d'une nouvelle importation du même fichier \"Source\" et cela vous évitera de refaire la correspondance entre les champs."_t);
  a.Ligne(
      "De même, un fichier \"xxx_Trace_AR.txt\" est créé qui reprend l'ensemble des options retenues et des choix réalisés en dehors des liens réalisés automatiquement."_t);
  a.Titre("VISUALISATION"_t);
  a.Ligne(
      "Après l'importation, il est possible de visualiser le contenu du fichier GedCom. La fenêtre principale affiche l'ensemble des noms patronymiques dans la colonne de gauche. La colonne centrale affiche les individus portant le même nom et la colonne de droite affiche les informations connues pour l'individu sélectionné."_t);
  a.Vide();
  a.Ligne(
      "Le menu Outils - Fiche familiale, ou un double clic sur un individu, ouvre sa fiche familiale : l'individu, ses parents et grands-parents au-dessus, chaque union avec le conjoint et les enfants au-dessous. Un clic ou la touche Entrée sur une case centre la fiche sur cette personne, les flèches vont de case en case, Origine revient à l'individu. La liste de la fenêtre principale suit la fiche."_t);
  a.Ligne(
      "La zone \"Rechercher\" trouve un individu par le début de son nom suivi du début de ses prénoms (\"emer jean\", \"de la tour c\"), ou par un seul mot pris dans les noms comme dans les prénoms (\"marie\")."_t);
  a.Ligne(
      "Les boutons \"Précédent\" et \"Suivant\" (Alt+Gauche, Alt+Droite) reparcourent les individus montrés. Ctrl+plus, Ctrl+moins et Ctrl+0 agrandissent, réduisent et remettent la taille de la fiche. Le bouton \"Enregistrer l'image...\" l'enregistre en image PNG ou SVG."_t);
  a.Titre("CONSEILS"_t);
  a.Ligne("1. Description des parents"_t);
  a.Ligne(
      "Pour obtenir une description complète des parents avec date et lieu de naissance et de décès, il est nécessaire de les retrouver comme individu avec ces champs."_t);
  a.Vide();
  a.Ligne("2. Parents sans enfant"_t);
  a.Ligne(
      "L'union d'un couple sans postérité est définie avec un individu ayant comme nom \"SP\" et éventuellement avec un numéro d'individu à zéro si présent."_t);
  a.Vide();
  a.Ligne("3. Homonymies"_t);
  a.Ligne(
      "Si vous avez des individus qui apparaissent plusieurs fois avec le même nom patronymique et le même prénom sans autre information et qui sont décrits par ailleurs comme parents, il est important de les numéroter pour éviter des associations erronées."_t);
  a.Vide();
  a.Ligne("4. Aide"_t);
  a.Ligne(
      "En cas de difficulté, vous pouvez me solliciter avec le maximum d'informations : version de programme, circonstances précises."_t);
  a.Vide();  // the text ends with two line breaks
  return std::move(a.texte);
}

}  // namespace arbrelio
