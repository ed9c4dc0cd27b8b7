#pragma once

#include <cstdint>
#include <memory>

namespace arbrelio {

struct Etat;
class Plateforme;
class Ecrivain_Texte;
class Dates_En_Avance;

// The dates of the rows read, normalised on a second thread from now on:
// started before the parents are linked, which leaves that core idle, and
// given to Ecrit_GedCom. Linking only adds rows and rewrites parents'
// names, so the dates read are not written meanwhile. Null when there is
// no row.
std::unique_ptr<Dates_En_Avance> Prepare_Dates_Individus(const Etat& etat);

// Sections of this many records or more (individuals, families, sources)
// are written on two threads, the file being the same. Tests raise it to
// get what one thread writes.
inline std::int32_t Seuil_Ecriture_A_Deux = 512;

// Writes the whole GEDCOM 5.5 file for Chemin_Gedcom from both tables into
// `fichier`, complete and on disk, but not yet in the old file's place: the
// caller's fichier.Valide() does that once everything else of the import
// has succeeded. `dates` come from Prepare_Dates_Individus, or are
// normalised while writing when null.
void Ecrit_GedCom(Etat& etat, Plateforme& plateforme, Ecrivain_Texte& fichier, const Dates_En_Avance* dates = nullptr);
// "Le fichier Gedcom : ... a été créé."
void Annonce_GedCom(const Etat& etat, Plateforme& plateforme);

// Ecrit_GedCom, the file put in place, then Annonce_GedCom.
void Ecriture_GedCom(Etat& etat, Plateforme& plateforme);

}  // namespace arbrelio
