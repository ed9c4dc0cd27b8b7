// The reading phase: the source opened, its rows stored into Table_Individus
// as the `lecture` thread hands them over (core/Lecture_Avance.h), the
// trace told of what the reading met. Start at `Lecture_Source`.

#include "core/Lecture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Lecture_Avance.h"
#include "core/Plateforme.h"
#include "core/Source.h"
#include "core/Texte.h"

namespace arbrelio {

std::string Trace_Illisibles(std::int64_t numero_ligne, std::size_t nb) {
  return "- Ligne " + std::to_string(numero_ligne) + " : " + std::to_string(nb) +
         std::string(" caractère(s) illisible(s) remplacé(s) par \"?\"."sv);
}

void Lecture_Source(Etat& etat, Plateforme& plateforme, const Rangees_Stockees& stockees) {
  const auto lue = Ouvre_Source(etat);
  Source_Lignes& source = *lue;
  const double estimation =
      static_cast<double>(source.taille()) / static_cast<double>(std::max<std::int32_t>(etat.Nb_Champs_Ligne, 1)) / 3.0;
  const auto maximum = static_cast<std::int32_t>(std::min(estimation, 2147483647.0));
  // Three bytes a field at least: more rows than the source will give.
  etat.Individus.Prevoit(maximum);
  etat.Unions.Prevoit(maximum);
  plateforme.Sablier_Barre(0, maximum, 0);
  plateforme.Sablier_Titre("Import : " + Texte_Chemin(etat.Chemin_Source));
  plateforme.Sablier_Action("Importation des individus...");

  if (!source.Fin()) source.Lit_Ligne(etat);  // titles: not stored
  if (etat.Trace.ouvert()) {
    if (const std::string lu = source.Lu(); !lu.empty()) etat.Trace.Ecrit_Ligne(lu);
    for (const std::string& remarque : source.Remarques()) etat.Trace.Ecrit_Ligne(remarque);
  }
  etat.NbIndividus = 0;

  lecture::Regles_Lecture regles{etat.Separateur, etat.Nom_Majuscules, etat.Ville_Majuscules, {}, {}};
  for (int c = 1; c <= Nb_Champs; ++c)
    if (etat.Mappe(c) || c == champ::No_Individu || c == champ::No_Pere || c == champ::No_Mere) {
      regles.mappes.push_back(c);
      regles.rangs.push_back(etat.Rang(c));
    }
  const std::vector<int> mappes = regles.mappes;
  etat.Individus.Champs_Rangee(mappes);

  std::int32_t valeur = 0;
  std::int64_t numero_ligne = 1;
  const auto abandon = [&plateforme] {
    plateforme.Message("Abandon de l'import pendant la lecture de la source...", Icone::Information);
  };
  lecture::Lecture_En_Avance avance(source, std::move(regles), etat.Ligne_Source);
  for (bool fini = false; !fini;) {
    const auto& lot = avance.Suivant();
    const std::uint32_t* borne = lot.bornes.data();
    auto remarque = lot.remarques.begin();
    for (std::size_t i = 0; i < lot.lignes; ++i) {
      ++numero_ligne;
      for (; remarque != lot.remarques.end() && remarque->first == i; ++remarque)
        if (etat.Trace.ouvert()) etat.Trace.Ecrit_Ligne(remarque->second);
      if (lot.illisibles[i] > 0 && etat.Trace.ouvert())
        etat.Trace.Ecrit_Ligne(Trace_Illisibles(numero_ligne, lot.illisibles[i]));
      if (valeur < maximum) {
        ++valeur;
        plateforme.Sablier_Avance();
      }
      const std::int32_t ligne = etat.Nouvel_Individu();
      etat.Individus.Ecrit_Rangee(ligne, lot.octets.data(), borne);
      borne += 2 * mappes.size();
      plateforme.Evenements();
      if (etat.Abandon_Demande) return abandon();
    }
    if (stockees) stockees(etat.NbIndividus);
    if (lot.erreur) std::rethrow_exception(lot.erreur);
    fini = lot.dernier;
  }
  avance.Arrete();
  // A file appended to by two programs: say how each part was read.
  if (source.lignes_utf8() > 0 && source.lignes_cp1252() > 0 && etat.Trace.ouvert())
    etat.Trace.Ecrit_Ligne("- Lignes lues en UTF-8 : " + std::to_string(source.lignes_utf8()) +
                           " ; lues en Windows-1252 : " + std::to_string(source.lignes_cp1252()) + ".");
}

}  // namespace arbrelio
