#include "core/Lecture.h"

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Plateforme.h"
#include "core/Source.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {
void Sans_Blancs_En_Tete(std::string& champ) {
  std::size_t n = 0;
  while (n < champ.size() && champ[n] == ' ') ++n;
  champ.erase(0, n);
}
}  // namespace

std::int32_t Decoupe(std::string_view ligne, char separateur, Ligne_Decoupee& champs) {
  // Characters that are not simply copied: the separator, the quote and the
  // comma. Runs of ordinary characters are appended at once.
  bool special[256] = {};
  special[static_cast<unsigned char>(separateur)] = true;
  special[static_cast<unsigned char>('"')] = true;
  special[static_cast<unsigned char>(',')] = true;

  std::int32_t n = 1;
  std::string* courant = &champs[1];
  courant->clear();
  const char* p = ligne.data();
  const char* const fin = p + ligne.size();
  while (p < fin) {
    const char* debut = p;
    while (p < fin && !special[static_cast<unsigned char>(*p)]) ++p;
    courant->append(debut, static_cast<std::size_t>(p - debut));
    if (p == fin) break;
    const char c = *p++;
    if (c == separateur) {
      Sans_Blancs_En_Tete(*courant);
      ++n;
      if (n > champs.capacite()) champs.Agrandit();
      courant = &champs[n];
      courant->clear();
    } else if (c == ',') {
      *courant += ' ';
    }  // a quote is dropped
  }
  Sans_Blancs_En_Tete(*courant);
  champs.Termine(n);
  return n;
}

void Decoupe_Ligne(Etat& etat) {
  etat.Nb_Champs_Ligne = Decoupe(etat.Ligne_Courante, etat.Separateur, etat.Ligne_Source);
}

namespace {

// Stored form of one mapped field of the line just split.
void Range_Champ(Etat& etat, std::int32_t ligne, int champ, std::string& tampon) {
  const std::int32_t rang = etat.Rang(champ);
  // A rank beyond the buffer cannot come from the mapping dialog; read it
  // as an empty field rather than outside the buffer.
  const std::string& lu = rang <= etat.Ligne_Source.capacite() ? etat.Ligne_Source[rang] : etat.Ligne_Source[0];
  auto& table = etat.Individus;
  switch (champ) {
    case champ::No_Individu:
    case champ::No_Pere:
    case champ::No_Mere: table.ecrit(ligne, champ, lu.empty() ? std::string_view("0") : std::string_view(lu)); return;
    case champ::Nom:
      if (lu.empty()) table.ecrit(ligne, champ, "inconnu");
      else table.ecrit(ligne, champ, etat.Nom_Majuscules ? Majuscules_Dans(tampon, lu) : std::string_view(lu));
      return;
    case champ::Nom_Pere:
    case champ::Nom_Mere:
      table.ecrit(ligne, champ, etat.Nom_Majuscules ? Majuscules_Dans(tampon, lu) : std::string_view(lu));
      return;
    case champ::Ville_Naissance:
    case champ::Ville_Bapteme:
    case champ::Ville_Deces:
    case champ::Ville_Sepulture:
    case champ::Ville_Union:
      table.ecrit(ligne, champ, etat.Ville_Majuscules ? Majuscules_Dans(tampon, lu) : std::string_view(lu));
      return;
    case champ::Sexe:
      if (!lu.empty()) {
        const char sexe = static_cast<char>(Majuscule(static_cast<unsigned char>(lu[0])));
        table.ecrit(ligne, champ, std::string_view(&sexe, 1));
      }
      return;
    default: table.ecrit(ligne, champ, lu);
  }
}

}  // namespace

void Lecture_Source(Etat& etat, Plateforme& plateforme) {
  const auto lue = Ouvre_Source(etat);
  Source_Lignes& source = *lue;
  const double estimation =
      static_cast<double>(source.taille()) / static_cast<double>(std::max<std::int32_t>(etat.Nb_Champs_Ligne, 1)) / 3.0;
  const auto maximum = static_cast<std::int32_t>(std::min(estimation, 2147483647.0));
  plateforme.Sablier_Barre(0, maximum, 0);
  plateforme.Sablier_Titre("Import : " + Texte_Chemin(etat.Chemin_Source));
  plateforme.Sablier_Action("Importation des individus...");

  if (!source.Fin()) source.Lit_Ligne(etat);  // titles: not stored
  etat.NbIndividus = 0;

  // Fields to fill on every row, in catalogue order.
  std::vector<int> mappes;
  for (int c = 1; c <= Nb_Champs; ++c)
    if (etat.Mappe(c) || c == champ::No_Individu || c == champ::No_Pere || c == champ::No_Mere) mappes.push_back(c);

  std::string tampon;  // upper-cased names, reused for every field
  std::int32_t valeur = 0;
  std::int64_t numero_ligne = 1;
  while (!source.Fin()) {
    source.Lit_Ligne(etat);
    ++numero_ligne;
    if (source.sans_equivalent() > 0 && etat.Trace.ouvert())
      etat.Trace.Ecrit_Ligne("- Ligne " + std::to_string(numero_ligne) + " : " +
                             std::to_string(source.sans_equivalent()) +
                             std::string(" caractère(s) sans équivalent Windows-1252 remplacé(s) par \"?\"."_t));
    if (valeur < maximum) {
      ++valeur;
      plateforme.Sablier_Avance();
    }
    const std::int32_t ligne = etat.Nouvel_Individu();
    for (const int c : mappes) Range_Champ(etat, ligne, c, tampon);
    plateforme.Evenements();
    if (etat.Abandon_Demande) {
      plateforme.Message("Abandon de l'import pendant la lecture de la source...", Icone::Information);
      return;
    }
  }
  // A file appended to by two programs: say how each part was read.
  if (source.lignes_utf8() > 0 && source.lignes_cp1252() > 0 && etat.Trace.ouvert())
    etat.Trace.Ecrit_Ligne("- Lignes lues en UTF-8 : " + std::to_string(source.lignes_utf8()) +
                           " ; lues en Windows-1252 : " + std::to_string(source.lignes_cp1252()) + ".");
}

}  // namespace arbrelio
