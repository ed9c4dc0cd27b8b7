/*
 * Applies the field mapping for the converter without showing a dialog. It loads the model, then
 * requires a stored mapping file unless synchronising, and synchronises when asked. It then checks
 * that at least one field has a column and applies the mapping. Each refusal is a French error
 * message around the source path.
 */
#include "mapping/Affectation_Auto.h"

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Plateforme.h"
#include "core/Texte.h"
#include "mapping/Modele_Champs.h"

namespace arbrelio {

namespace {
// The message is avant, then the source path, then apres.
void Refuse(Plateforme& plateforme, const Etat& etat, std::string_view avant, std::string_view apres) {
  plateforme.Message(std::string(avant) + Texte_Chemin(etat.Chemin_Source) + std::string(apres), Icone::Erreur);
}
}  // namespace

void Affectation_Sans_Dialogue(Etat& etat, Plateforme& plateforme, bool synchroniser) {
  Modele_Champs modele;
  // A failed load returns here without a message of its own.
  if (!modele.Charge(etat, plateforme)) return;
  std::error_code ec;
  // The error_code overload makes a filesystem failure count as an absent file instead of
  // throwing.
  if (!synchroniser && !std::filesystem::exists(etat.Chemin_Liens, ec)) {
    Refuse(plateforme, etat, "Aucune correspondance des champs n'est enregistrée pour "sv,
           " : faites l'affectation dans Arbrelio, ou relancez avec --synchroniser."sv);
    return;
  }
  if (synchroniser) modele.Synchroniser(plateforme);
  bool affecte = false;
  // Stops at the first field whose rank is nonzero.
  for (int c = 1; c <= Nb_Champs && !affecte; ++c) affecte = modele.destination(c).rang != 0;
  if (!affecte && synchroniser) {
    // An empty mapping would import nameless individuals and pass for a success.
    Refuse(plateforme, etat, "Aucune colonne de "sv,
           " ne porte le nom d'un champ d'Arbrelio : rien n'est affecté et la correspondance enregistrée reste "
           "inchangée. Donnez aux titres des colonnes les noms des champs, ou faites l'affectation dans Arbrelio."sv);
    return;
  }
  // Not synchronising, so the stored file existed but gave no field a column.
  if (!affecte) {
    Refuse(plateforme, etat, "La correspondance enregistrée pour "sv,
           " n'a pas pu être reprise : faites l'affectation dans Arbrelio, ou relancez avec --synchroniser."sv);
    return;
  }
  // A mapping read from its file as it stands: nothing to write back.
  modele.Appliquer(etat, synchroniser);
}

}  // namespace arbrelio
