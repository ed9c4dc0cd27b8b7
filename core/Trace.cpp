#include "core/Trace.h"

#include "Version.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Jeux_Caracteres.h"
#include "core/Plateforme.h"
#include "core/Texte.h"

namespace arbrelio {

void Fichier_Trace::Ferme() {
  memoire_ = false;
  fichier_.Valide();
}

void Fichier_Trace::Ecrit_Ligne(std::string_view ligne) {
  if (memoire_) {
    lignes_.emplace_back(ligne);
    return;
  }
  fichier_.Ecrit_Ligne(ligne);
}

void Fichier_Trace::Titre_Trace(std::string_view titre) {
  const std::string tirets(titre.size(), '-');
  Ecrit_Ligne(tirets);
  Ecrit_Ligne(titre);
  Ecrit_Ligne(tirets);
}

std::string Ligne_Correspondance(const Etat& etat, int champ) {
  std::string ligne(5, ' ');
  std::string libelle(Libelle_Champ(champ).substr(0, 25));
  libelle.resize(25, ' ');
  ligne += libelle;
  ligne += '\t';
  const std::int32_t rang = etat.Rang(champ);
  if (rang == 0) {
    ligne += "[non défini]"_t;
    return ligne;
  }
  std::string titre = Case_De(etat.Titre_Source, champ).substr(0, 25);
  titre.resize(25, '.');
  ligne += titre;
  const std::string nombre = "....." + std::to_string(rang);
  ligne += nombre.substr(nombre.size() - 5);
  return ligne;
}

void Ecrit_Entete_Trace(Etat& etat, Fichier_Trace& trace, Plateforme& plateforme) {
  const std::string titre = "Arbrelio " + std::to_string(VersionMajeure) + "." + std::to_string(VersionMineure) + "." +
                            std::to_string(VersionRevision) + std::string(" - Création d'un fichier GedCom"_t);
  trace.Ecrit_Ligne(titre);
  trace.Ecrit_Ligne(std::string(titre.size(), '-'));
  trace.Ecrit_Ligne("Date");
  trace.Ecrit_Ligne("----");
  const Horodatage h = plateforme.Maintenant();
  trace.Ecrit_Ligne(h.Date_Courte() + " " + h.Heure());

  trace.Titre_Trace("Fichiers");
  trace.Ecrit_Ligne("- Source :  " + Texte_Chemin(etat.Chemin_Source));
  trace.Ecrit_Ligne("- GedCom :  " + Texte_Chemin(etat.Chemin_Gedcom));
  trace.Ecrit_Ligne("- Liens :   " + Texte_Chemin(etat.Chemin_Liens));

  trace.Titre_Trace("Préférences"_t);
  const Jeu_Caracteres* jeu = Jeu_Du_Code(etat.Code_Caracteres);
  if (jeu == nullptr) {
    plateforme.Message("Choix du codage des caractères non proposé."_t, Icone::Avertissement);
    jeu = &Jeu_Par_Defaut;
  }
  etat.Codage_Gedcom = jeu->nom;
  trace.Ecrit_Ligne(std::string("- Sélection code :                 "_t) + etat.Codage_Gedcom);
  trace.Ecrit_Ligne(std::string("- Nom patronymique en majuscules : ") + (etat.Nom_Majuscules ? "Oui" : "Non"));
  trace.Ecrit_Ligne(std::string("- Nom des villes en majuscules :   ") + (etat.Ville_Majuscules ? "Oui" : "Non"));

  trace.Titre_Trace("Correspondances");
  trace.Ecrit_Ligne(std::string(5, ' ') + "Champs \"Arbrelio\"" + std::string(8, ' ') + '\t' + "Champs \"Source\"" +
                    std::string(10, ' ') + "Rang \"Source\"");
  for (int c = 1; c <= Nb_Champs; ++c) trace.Ecrit_Ligne(Ligne_Correspondance(etat, c));
}

}  // namespace arbrelio
