#include "cli/Convertisseur.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include <QString>

#include "classeurs/Classeurs.h"
#include "cli/PlateformeConsole.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Interruption.h"
#include "core/Jeux_Caracteres.h"
#include "core/Texte.h"
#include "import/Import.h"
#include "reglages/Reglages.h"

namespace arbrelio {

namespace {

// The usage text; @JEUX@ stands for the character sets' names.
constexpr std::string_view Usage =
    "Usage : arbrelio-convert SOURCE [options]\n"
    "\n"
    "Convertit le fichier généalogique SOURCE (classeur .ods ou .xlsx, dont la\n"
    "première feuille est lue ; .txt séparé par des tabulations ; .csv séparé par\n"
    "des points-virgules) en un fichier GEDCOM 5.5 (5.5.1 en UTF-8).\n"
    "Le fichier GEDCOM s'appelle comme la source, avec l'extension .ged, dans le\n"
    "dossier GEDCOM ; la trace (_Trace_AR.txt) et la correspondance des champs\n"
    "(_Liens_AR.txt) sont écrites à côté de la source.\n"
    "\n"
    "La correspondance des champs est celle enregistrée à côté de la source, sauf avec\n"
    "  --synchroniser              affecter chaque colonne dont le titre est exactement\n"
    "                              le nom d'un champ d'Arbrelio, et l'enregistrer\n"
    "\n"
    "Options (par défaut, les réglages d'Arbrelio) :\n"
    "  --dossier-gedcom DOSSIER    dossier du fichier GEDCOM\n"
    "  --codage @JEUX@\n"
    "                              jeu de caractères du fichier GEDCOM\n"
    "  --noms-majuscules oui|non   noms de famille en majuscules\n"
    "  --villes-majuscules oui|non noms des villes en majuscules\n"
    "  --horodatage \"JJ/MM/AAAA HH:MM:SS\"\n"
    "                              date et heure écrites dans les fichiers produits\n"
    "  --choix-parent demander|inconnu\n"
    "                              quand plusieurs individus peuvent être le parent :\n"
    "                              poser la question (réponse sur l'entrée standard),\n"
    "                              ou répondre 0 (inconnu). Par défaut : demander si\n"
    "                              l'entrée standard est un terminal, sinon inconnu.\n"
    "  --verifier                  tout vérifier sans rien écrire (ni GEDCOM, ni trace,\n"
    "                              ni correspondance) et afficher sur la sortie\n"
    "                              standard les problèmes trouvés, comptés par genre ;\n"
    "                              les parents ambigus sont comptés, non demandés\n"
    "  --help                      afficher cette aide\n"
    "  --                          la suite est la source, même si son nom commence\n"
    "                              par un tiret\n"
    "\n"
    "Code de sortie : 0 terminé, 1 échec signalé, 2 erreur d'utilisation,\n"
    "3 import abandonné, 128 + le numéro du signal (130 Ctrl-C, 143 SIGTERM,\n"
    "129 SIGHUP) import interrompu, fichiers temporaires supprimés ; avec --verifier,\n"
    "0 aucun problème trouvé, 4 problèmes trouvés.\n"sv;

std::string Une_Seule_Source(const std::string& en_plus) {
  return std::string("une seule source à la fois (« "sv) + en_plus + std::string(" » en plus)."sv);
}

bool Oui_Non(const std::string& v, bool& r) {
  if (v == "oui") {
    r = true;
    return true;
  }
  if (v == "non") {
    r = false;
    return true;
  }
  return false;
}

int Convertit_Sans_Verification(const std::vector<std::string>& arguments, std::FILE* entree, std::FILE* sortie,
                                std::FILE* erreurs);

// 0, or the system error number of a stream that lost some of what was
// written to it.
int Echec_Ecriture(std::FILE* flux) {
  errno = 0;
  if (std::fflush(flux) != 0) return errno ? errno : EIO;
  return std::ferror(flux) ? EIO : 0;
}

}  // namespace

int Convertit(const std::vector<std::string>& arguments, std::FILE* entree, std::FILE* sortie, std::FILE* erreurs) {
  int r = Convertit_Sans_Verification(arguments, entree, sortie, erreurs);
  if (const int e = Echec_Ecriture(sortie)) {
    Ecrit_Console(erreurs,
                  "arbrelio-convert : " + Erreur_Fichier(e, "d'écrire dans"sv, "/dev/stdout").description() + "\n");
    if (r == Sortie_Ok) r = Sortie_Echec;
  }
  if (Echec_Ecriture(erreurs) != 0 && r == Sortie_Ok) r = Sortie_Echec;
  return r;
}

namespace {

// Reads the options into `etat` and `options`; the exit code when they end
// the program there (help, a usage error), nothing when the import is to run.
std::optional<int> Lit_Arguments(const std::vector<std::string>& arguments, Etat& etat, Options_Console& options,
                                 bool& verifier, std::FILE* sortie, std::FILE* erreurs) {
  // Texts are Windows-1252 like every message of the program; an argument
  // is taken as the console typed it (UTF-8, or bytes kept as they are).
  auto usage_erreur = [&](std::string_view texte) {
    Ecrit_Console(erreurs, "arbrelio-convert : " + std::string(texte) +
                               std::string("\nEssayez « arbrelio-convert --help ».\n"sv));
    return Sortie_Usage;
  };
  auto texte = [](const std::string& argument) { return Utf8_Valide(argument); };

  bool options_finies = false;  // after "--", a name starting with '-' is the source
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (options_finies) {
      if (!options.source.empty()) return usage_erreur(Une_Seule_Source(texte(a)));
      options.source = a;
      continue;
    }
    auto valeur = [&](std::string& v) {
      if (i + 1 >= arguments.size()) return false;
      v = arguments[++i];
      return true;
    };
    std::string v;
    if (a == "--") {
      options_finies = true;
    } else if (a == "--help" || a == "-h") {
      std::string aide(Usage);
      const std::string jeux = Noms_Des_Jeux("|", "|");
      aide.replace(aide.find("@JEUX@"), 6, jeux);
      Ecrit_Console(sortie, aide);
      return Sortie_Ok;
    } else if (a == "--verifier") {
      verifier = true;
    } else if (a == "--synchroniser") {
      options.synchroniser = true;
    } else if (a == "--dossier-gedcom") {
      if (!valeur(v)) return usage_erreur("--dossier-gedcom attend un dossier.");
      etat.Dossier_Gedcom = v;
    } else if (a == "--codage") {
      const std::string attendus = "--codage attend " + Noms_Des_Jeux(", ", " ou ");
      if (!valeur(v)) return usage_erreur(attendus + ".");
      const Jeu_Caracteres* jeu = Jeu_Du_Nom(v);
      if (jeu == nullptr) return usage_erreur(attendus + std::string(", pas « "sv) + texte(v) + std::string(" »."sv));
      etat.Code_Caracteres = jeu->code;
    } else if (a == "--noms-majuscules") {
      if (!valeur(v) || !Oui_Non(v, etat.Nom_Majuscules)) return usage_erreur("--noms-majuscules attend oui ou non.");
    } else if (a == "--villes-majuscules") {
      if (!valeur(v) || !Oui_Non(v, etat.Ville_Majuscules))
        return usage_erreur("--villes-majuscules attend oui ou non.");
    } else if (a == "--horodatage") {
      Horodatage h;
      if (!valeur(v) || !Horodatage::Lit(v, h))
        return usage_erreur("--horodatage attend une date et une heure de la forme \"JJ/MM/AAAA HH:MM:SS\".");
      options.horodatage = h;
    } else if (a == "--choix-parent") {
      if (!valeur(v) || (v != "demander" && v != "inconnu"))
        return usage_erreur("--choix-parent attend demander ou inconnu.");
      options.demander = v == "demander";
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      return usage_erreur("option inconnue : " + texte(a));
    } else if (options.source.empty()) {
      options.source = a;
    } else {
      return usage_erreur(Une_Seule_Source(texte(a)));
    }
  }
  if (options.source.empty()) return usage_erreur("indiquez le fichier source à convertir."sv);
  return std::nullopt;
}

// Runs the import or the check the options ask for; its exit code.
int Lance_Conversion(Etat& etat, Options_Console& options, bool verifier, std::FILE* entree, std::FILE* sortie,
                     std::FILE* erreurs) {
  std::error_code ec;
  options.source = std::filesystem::absolute(options.source, ec);
  if (!std::filesystem::is_regular_file(options.source, ec)) {
    Ecrit_Console(erreurs, std::string("Erreur : le fichier source « "sv) + Texte_Chemin(options.source) +
                               std::string(" » n'existe pas ou n'est pas un fichier.\n"sv));
    return Sortie_Echec;
  }
  etat.Dossier_Gedcom = std::filesystem::absolute(etat.Dossier_Gedcom, ec);

  if (verifier) options.demander = false;  // ambiguous parents are counted, not asked
  PlateformeConsole plateforme(options, entree, sortie, erreurs);
  const Interruptions_Surveillees signaux;
  if (verifier) {
    Bilan_Verification bilan;
    switch (Lance_Verification(etat, plateforme, bilan)) {
      case Fin_Import::Terminee:
        Ecrit_Console(sortie, Texte_Bilan(bilan));
        return bilan.total() > 0 ? Sortie_Problemes : Sortie_Ok;
      case Fin_Import::Abandon: return Sortie_Abandon;
      case Fin_Import::Interrompu: return 128 + Signal_Recu();
      default: return Sortie_Echec;
    }
  }
  switch (Lance_Import(etat, plateforme)) {
    case Fin_Import::Terminee: return Sortie_Ok;
    case Fin_Import::Abandon: return Sortie_Abandon;
    case Fin_Import::Interrompu: return 128 + Signal_Recu();
    default: return Sortie_Echec;
  }
}

int Convertit_Sans_Verification(const std::vector<std::string>& arguments, std::FILE* entree, std::FILE* sortie,
                                std::FILE* erreurs) {
  Installe_Lecteur_Classeurs();
  Etat etat;
  Lit_Reglages(etat);
  Options_Console options;
  options.demander = ::isatty(::fileno(entree)) != 0;
  options.progression = ::isatty(::fileno(erreurs)) != 0;
  bool verifier = false;
  if (const auto fin = Lit_Arguments(arguments, etat, options, verifier, sortie, erreurs)) return *fin;
  return Lance_Conversion(etat, options, verifier, entree, sortie, erreurs);
}

}  // namespace

}  // namespace arbrelio
