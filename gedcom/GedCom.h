#pragma once

namespace arbrelio {

struct Etat;
class Plateforme;
class Ecrivain_Texte;

// Writes the whole GEDCOM 5.5 file for Chemin_Gedcom from both tables into
// `fichier`, complete and on disk, but not yet in the old file's place: the
// caller's fichier.Valide() does that once everything else of the import
// has succeeded.
void Ecrit_GedCom(Etat& etat, Plateforme& plateforme, Ecrivain_Texte& fichier);
// "Le fichier Gedcom : ... a été créé."
void Annonce_GedCom(const Etat& etat, Plateforme& plateforme);

// Ecrit_GedCom, the file put in place, then Annonce_GedCom.
void Ecriture_GedCom(Etat& etat, Plateforme& plateforme);

}  // namespace arbrelio
