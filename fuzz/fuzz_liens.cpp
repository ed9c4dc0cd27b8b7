// The mapping file reader, then the mapping dialog's model on a source and
// that mapping file, driven by a few commands.
//
// Input: one byte of options (bit 0: ';' separator, else tab), the mapping
// file, and optionally "\n#SOURCE#\n" followed by the source, itself
// optionally followed by "\n#COMMANDES#\n" and one byte per command (high 3
// bits the command, low 5 bits its row). Without a source, a fixed
// two-line source with ten columns is used.
// Checks: Lit_Liens throws only its own failure, warns once when it gives
// nothing, and gives ranks that are whole numbers of at most 9 digits; after
// the commands, Appliquer writes a mapping whose ranks name source columns,
// distinct ones unless the stored mapping repeated one, and that Lit_Liens
// reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Texte.h"
#include "fuzz/Commun.h"
#include "mapping/Liens.h"
#include "mapping/Modele_Champs.h"

using namespace arbrelio;

namespace {

std::string_view Coupe(std::string_view& reste, std::string_view marque) {
  const auto p = reste.find(marque);
  const std::string_view avant = reste.substr(0, p);
  reste = p == std::string_view::npos ? std::string_view() : reste.substr(p + marque.size());
  return avant;
}

void Commande(Modele_Champs& m, Etat& etat, fuzz::Plateforme_Fuzz& plateforme, std::uint8_t octet) {
  const int a = octet & 31;
  switch (octet >> 5) {
    case 0: m.Appui_Source(a + 1, 0); break;
    case 1: m.Appui_Destination(a * 2 + 1, 1); break;
    case 2: m.Depose(a * 2 + 1); break;
    case 3: m.Double_Clic_Source(a + 1, a & 1); break;
    case 4: m.Retire_Source(a + 1); break;
    case 5: m.Choisit_Destination(a * 2 + 1); break;
    case 6: m.Synchroniser(plateforme); break;
    default: m.Effacer(etat, plateforme); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille < 1) return 0;
  const std::uint8_t options = donnees[0];
  std::string_view reste(reinterpret_cast<const char*>(donnees + 1), taille - 1);
  const std::string_view liens = Coupe(reste, "\n#SOURCE#\n");
  const bool avec_source = reste.data() != nullptr;
  std::string_view source = Coupe(reste, "\n#COMMANDES#\n");
  const std::string_view commandes = reste;
  const char sep = (options & 1) ? ';' : '\t';
  std::string fixe;
  if (!avec_source) {
    for (const char* ligne : {"No_Individu|Nom|Prénom|Sexe|Date naissance|No_Père|No_Mère|A|B|C\r\n",
                              "1|Dupont|Pierre|M|1880|2|3|a|b|c\r\n"})
      fixe += std::string(ligne);
    for (char& c : fixe)
      if (c == '|') c = sep;
    source = fixe;
  }

  const auto& dossier = fuzz::Dossier_Travail();
  Etat etat;
  etat.Separateur = sep;
  etat.Chemin_Source = dossier / "source.txt";
  etat.Chemin_Liens = dossier / "source_Liens_AR.txt";
  fuzz::Ecrit_Fichier(etat.Chemin_Source, source);
  fuzz::Ecrit_Fichier(etat.Chemin_Liens, liens);
  fuzz::Plateforme_Fuzz plateforme;

  // A mapping file edited by hand may give one column to several fields;
  // the dialog itself never does.
  bool stocke_distinct = true;
  try {
    const auto rangs = Lit_Liens(etat, plateforme);
    if (rangs) {
      std::set<std::int32_t> stockes;
      for (int c = 1; c <= Nb_Champs; ++c) {
        const std::int32_t r = (*rangs)[static_cast<std::size_t>(c)];
        if (r != 0 && !stockes.insert(r).second) stocke_distinct = false;
      }
    }
    if (!rangs) {
      FUZZ_VERIFIE(plateforme.nb_messages == 1, std::to_string(plateforme.nb_messages) + " messages");
    } else {
      for (const auto r : *rangs) FUZZ_VERIFIE(r >= -999999999 && r <= 999999999, std::to_string(r));
    }
  } catch (const Erreur& e) {
    FUZZ_VERIFIE(e.numero() == erreur::Format_Liens || e.numero() == erreur::Fichier_Binaire,
                 std::to_string(e.numero()));
  }

  Modele_Champs m;
  try {
    plateforme.nb_messages = 0;
    if (!m.Charge(etat, plateforme)) return 0;
  } catch (const Erreur& e) {
    FUZZ_VERIFIE(e.numero() == erreur::Format_Liens || e.numero() == erreur::Rang_Inconnu ||
                     e.numero() == erreur::Source_Courte || e.numero() == erreur::Fichier_Binaire,
                 std::to_string(e.numero()) + " " + e.description());
    return 0;
  }
  FUZZ_VERIFIE(!m.sources().empty(), "liste des colonnes vide");
  for (const char c : commandes) Commande(m, etat, plateforme, static_cast<std::uint8_t>(c));

  m.Appliquer(etat);
  std::string affectations;
  for (int c = 1; c <= Nb_Champs; ++c)
    if (etat.Correspondance[static_cast<std::size_t>(c)] != 0)
      affectations += std::to_string(c) + "=" + std::to_string(etat.Correspondance[static_cast<std::size_t>(c)]) + " ";
  std::set<std::int32_t> vus;
  for (int c = 1; c <= Nb_Champs; ++c) {
    const std::int32_t r = etat.Correspondance[static_cast<std::size_t>(c)];
    if (r == 0) continue;
    FUZZ_VERIFIE(r >= 1 && r <= m.nb_titres(), "rang " + std::to_string(r) + " sur " + std::to_string(m.nb_titres()));
    FUZZ_VERIFIE(vus.insert(r).second || !stocke_distinct,
                 "colonne " + std::to_string(r) + " affectée deux fois : " + affectations);
  }
  const auto relus = Lit_Liens(etat, plateforme);
  FUZZ_VERIFIE(relus && *relus == etat.Correspondance, "correspondances relues différentes");
  return 0;
}
