#include "import/Import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <new>
#include <optional>

#include "core/Chemins.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Interruption.h"
#include "core/Lecture.h"
#include "core/Plateforme.h"
#include "core/Source.h"
#include "core/Texte.h"
#include "gedcom/Dates_Avance.h"
#include "gedcom/GedCom.h"
#include "linking/Parents.h"

namespace arbrelio {

namespace {

// The mapping file as it was before the dialog, put back when the import
// fails after Appliquer replaced it: a failed run leaves the user's files
// as they were. Only a plain file of a mapping file's size is kept.
class Liens_Precedents {
 public:
  explicit Liens_Precedents(const std::filesystem::path& chemin) : chemin_(chemin) {
    struct stat etat {};
    if (::lstat(chemin.c_str(), &etat) != 0) {
      connus_ = errno == ENOENT;
      return;
    }
    if (!S_ISREG(etat.st_mode) || etat.st_size > 64 * 1024) return;
    std::ifstream f(chemin, std::ios::binary);
    contenu_.emplace((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    connus_ = !f.bad();
  }
  void Remet() const {
    if (!connus_) return;
    struct stat etat {};
    const bool present = ::lstat(chemin_.c_str(), &etat) == 0 && S_ISREG(etat.st_mode);
    if (!contenu_) {
      if (present) ::unlink(chemin_.c_str());
      return;
    }
    std::ifstream f(chemin_, std::ios::binary);
    if (present && std::string((std::istreambuf_iterator<char>(f)), {}) == *contenu_) return;
    Ecrivain_Texte fichier;
    fichier.Ouvre_Remplacement(chemin_);
    fichier.Ecrit(*contenu_);
    fichier.Valide();
  }

 private:
  std::filesystem::path chemin_;
  std::optional<std::string> contenu_;  // none: there was no file
  bool connus_ = false;
};

// What an import opens on the screen and on disk, closed on every way out:
// the normal end, a cancel, the mapping dialog closed, a failure. Each is
// closed only when it was opened, in one order: Annuler, progress, trace.
class Fermeture_Import {
 public:
  Fermeture_Import(Etat& etat, Plateforme& plateforme) : etat_(etat), plateforme_(plateforme) {}
  ~Fermeture_Import() {
    // A stop on a failure: the failure has been reported, and a trace that
    // cannot be written out, or a mapping file that cannot be put back,
    // must not hide it.
    try {
      Ferme();
    } catch (...) {
    }
    try {
      if (liens_ && !reussi_ && etat_.Affectation_Appliquee) liens_->Remet();
    } catch (...) {
    }
    if (verrou_ >= 0) ::close(verrou_);
  }
  Fermeture_Import(const Fermeture_Import&) = delete;
  Fermeture_Import& operator=(const Fermeture_Import&) = delete;

  void Montre_Annuler() {
    annuler_ = true;
    plateforme_.Bouton_Annuler(true);
  }
  void Montre_Sablier() {
    sablier_ = true;
    plateforme_.Sablier_Affiche();
  }
  void Retient_Liens() { liens_.emplace(etat_.Chemin_Liens); }
  // One import of a source at a time, across processes: a lock on the
  // source itself (which is only read), held until the import stops.
  void Verrouille_Source() {
    verrou_ = ::open(etat_.Chemin_Source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (verrou_ < 0 || ::flock(verrou_, LOCK_EX | LOCK_NB) == 0)
      return;  // an unreadable source is reported by its reader
    const int e = errno;
    ::close(verrou_);
    verrou_ = -1;
    if (e != EWOULDBLOCK) return;
    throw Erreur(erreur::Import_En_Cours,
                 std::string("Le fichier source « "_t) + Texte_Chemin(etat_.Chemin_Source) +
                     std::string(" » est en cours d'import par un autre Arbrelio : attendez la fin de cet import, "
                                 "puis recommencez."_t));
  }
  // The import ran to its end or was cancelled: the mapping applied stays.
  void Reussi() { reussi_ = true; }
  // Throws when the trace cannot be written out: on the normal end that is
  // a failure of the import.
  void Ferme() {
    if (annuler_) {
      annuler_ = false;
      plateforme_.Bouton_Annuler(false);
    }
    if (sablier_) {
      sablier_ = false;
      plateforme_.Sablier_Ferme();
    }
    if (etat_.Trace.ouvert()) etat_.Trace.Ferme();
  }

 private:
  Etat& etat_;
  Plateforme& plateforme_;
  bool annuler_ = false;
  bool sablier_ = false;
  bool reussi_ = false;
  std::optional<Liens_Precedents> liens_;
  int verrou_ = -1;
};

void Choisit_Separateur(Etat& etat, Plateforme& plateforme) {
  if (Genre_De(etat.Chemin_Source) != Genre_Source::Texte) return;  // a workbook has its cells
  const std::string chemin = etat.Chemin_Source.string();
  const std::string suffixe = chemin.substr(chemin.size() - Octets_Des_Derniers(chemin, 3));
  const std::string texte = Utf8_Vers_Cp1252(suffixe).texte;
  if (Egal_Sans_Casse(texte, "txt")) {
    etat.Separateur = '\t';
  } else if (Egal_Sans_Casse(texte, "csv")) {
    etat.Separateur = ';';
  } else {
    plateforme.Message("Le fichier " + Texte_Chemin(etat.Chemin_Source) + " a un suffixe : " + texte +
                           std::string(" non connu, il sera traité comme un fichier texte avec des tabulations."_t),
                       Icone::Avertissement);
    etat.Separateur = '\t';
  }
}

void Derive_Chemins(Etat& etat) {
  etat.Chemin_Liens = Chemin_Derive(etat.Chemin_Source, "_Liens_AR.txt");
  etat.Chemin_Trace = Chemin_Derive(etat.Chemin_Source, "_Trace_AR.txt");
  std::string dossier;
  std::string fichier;
  Decoupe_Chemin(etat.Chemin_Source.string(), dossier, fichier);
  etat.Chemin_Gedcom = (etat.Dossier_Gedcom / Chemin_Derive(fichier, ".ged")).lexically_normal();
}

// Before anything is written: an output that is the source itself (the
// same file, also through a link or a second name) would destroy it.
void Verifie_Sorties(const Etat& etat) {
  for (const std::filesystem::path* sortie : {&etat.Chemin_Gedcom, &etat.Chemin_Trace, &etat.Chemin_Liens}) {
    std::error_code ec;
    if (!std::filesystem::equivalent(etat.Chemin_Source, *sortie, ec) || ec) continue;
    std::string texte;  // in two steps: clang 14 crashes on a local initialised by a "…"_t literal
    texte += " que l'import devrait écrire est le fichier source "_t;
    throw Erreur(erreur::Source_En_Sortie,
                 std::string("Le fichier « "_t) + Texte_Chemin(*sortie) + std::string(" »"_t) + texte +
                     std::string("« "_t) + Texte_Chemin(etat.Chemin_Source) +
                     std::string(" » lui-même : rien n'a été écrit. Renommez la source ou choisissez un autre "
                                 "dossier GEDCOM."_t));
  }
}

void Rapport_Erreur(Plateforme& plateforme, int numero, std::string_view description) {
  plateforme.Message("Erreur n\xB0" + std::to_string(numero) + " <" + std::string(description) + "\n" +
                         std::string("Attention, ce traitement va être abandonné !"_t),
                     Icone::Erreur);
  plateforme.Pointeur_Normal();
}

// The previous import stays on screen, browser and chart included, until
// this one starts reading its source: a cancelled chooser or a source that
// cannot be opened leaves it there.
void Libere_Tables(Etat& etat, Plateforme& plateforme) {
  plateforme.Navigateur_Visible(false);
  for (const char* cle : {"Numero", "Nom", "nbIndividu", "nbUnion"}) plateforme.Panneau(cle, "");
  plateforme.Sablier_Action("Initialisations");
  plateforme.Sablier_Rafraichit();
  etat.Vide_Individus();
  etat.Vide_Unions();
}

Fin_Import Deroule(Etat& etat, Plateforme& plateforme, Fermeture_Import& fermeture) {
  etat.Chemin_Source.clear();
  plateforme.Choix_Source(etat);
  if (etat.Chemin_Source.empty()) return Fin_Import::Sans_Source;

  Choisit_Separateur(etat, plateforme);
  Derive_Chemins(etat);
  Verifie_Sorties(etat);
  fermeture.Verrouille_Source();

  fermeture.Retient_Liens();
  fermeture.Montre_Annuler();
  etat.Affectation_Appliquee = false;
  etat.Abandon_Demande = false;
  plateforme.Correspondance_Champs(etat);
  if (!etat.Affectation_Appliquee) return Fin_Import::Sans_Affectation;

  Verifie_Interruption();
  fermeture.Montre_Sablier();
  Libere_Tables(etat, plateforme);
  etat.Trace.Ouvre(etat.Chemin_Trace);
  Ecrit_Entete_Trace(etat, etat.Trace, plateforme);

  etat.Trace.Titre_Trace("Lecture");
  etat.NbUnions = 0;
  Preparation_Parents preparation(etat, plateforme);
  Lecture_Source(etat, plateforme, [&preparation](std::int32_t derniere) { preparation.Jusqua(derniere); });
  etat.Trace.Ecrit_Ligne("Nombre de lignes : " + std::to_string(etat.NbIndividus));
  if (etat.Abandon_Demande) {
    fermeture.Ferme();
    fermeture.Reussi();
    return Fin_Import::Abandon;
  }

  const auto dates = Prepare_Dates_Individus(etat);
  etat.Trace.Titre_Trace("Liens des parents");
  Recherche_Parents(etat, plateforme, &preparation);

  // The new GEDCOM file takes the old one's place only once the trace is
  // written out: a failed run never leaves a new GEDCOM file behind.
  Ecrivain_Texte gedcom;
  const bool ecrit = !etat.Abandon_Demande;
  if (ecrit) {
    etat.Trace.Titre_Trace("Erreurs");
    Ecrit_GedCom(etat, plateforme, gedcom, dates.get());
    etat.Trace.Titre_Trace("Ecriture GedCom");
    etat.Trace.Ecrit_Ligne("Nombre d'individus : " + std::to_string(etat.NbIndividus));
    etat.Trace.Ecrit_Ligne("Nombre d'unions : " + std::to_string(etat.NbUnions));
    plateforme.Panneau("nbIndividu", std::to_string(etat.NbIndividus) + " individus");
    plateforme.Panneau("nbUnion", std::to_string(etat.NbUnions) + " unions");
  }
  const bool abandon = etat.Abandon_Demande;
  Verifie_Interruption();
  fermeture.Ferme();
  if (ecrit) {
    gedcom.Valide();
    Annonce_GedCom(etat, plateforme);
  }
  fermeture.Reussi();
  // Closing the files takes tens of milliseconds on a million rows: the
  // window gets a turn before what follows.
  plateforme.Evenements();

  Visualise_Fichier(plateforme, etat.Chemin_Trace, "Log");

  plateforme.Navigateur_Visible(true);
  // A source without any data line has no row 1: the browser then opens
  // on no initial and lists nothing until a letter is chosen.
  std::string lettre;
  if (etat.NbIndividus >= 1) {
    const std::string_view nom = etat.Individus.texte(1, champ::Nom);
    if (!nom.empty()) lettre = nom.substr(0, 1);
  }
  plateforme.Remplit_Navigateur(etat, lettre);
  return abandon ? Fin_Import::Abandon : Fin_Import::Terminee;
}

}  // namespace

Fin_Import Lance_Import(Etat& etat, Plateforme& plateforme) {
  // Declared before the report so that the report is shown with the
  // progress window still up, as every failure is, and closed after it.
  Fermeture_Import fermeture(etat, plateforme);
  try {
    return Deroule(etat, plateforme, fermeture);
  } catch (const Interruption& i) {
    // The temporaries went with the writers that held them; the trace says
    // why it ends here, and the previous GEDCOM file stays.
    if (etat.Trace.ouvert()) {
      try {
        etat.Trace.Ecrit_Ligne(std::string("Import interrompu par le signal "_t) + Nom_Signal(i.signal()) +
                               std::string(" : le fichier GEDCOM précédent est conservé."_t));
      } catch (const Erreur&) {
      }
    }
    plateforme.Message(std::string("Import interrompu par le signal "_t) + Nom_Signal(i.signal()) + ".", Icone::Erreur);
    return Fin_Import::Interrompu;
  } catch (const Erreur& e) {
    Rapport_Erreur(plateforme, e.numero(), e.description());
  } catch (const std::bad_alloc&) {
    Rapport_Erreur(plateforme, 7, "Mémoire insuffisante pour ce fichier source."_t);
  } catch (const std::exception& e) {
    Rapport_Erreur(plateforme, erreur::Interne, Utf8_Vers_Cp1252(e.what()).texte);
  }
  return Fin_Import::Erreur;
}

}  // namespace arbrelio
