#include "import/Import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Chemins.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Interruption.h"
#include "core/Jeux_Caracteres.h"
#include "core/Lecture.h"
#include "core/Plateforme.h"
#include "core/Source.h"
#include "core/Tables.h"
#include "core/Texte.h"
#include "gedcom/Dates.h"
#include "gedcom/Dates_Avance.h"
#include "gedcom/Formes.h"
#include "gedcom/GedCom.h"
#include "linking/Parents.h"

namespace arbrelio {

namespace {

// The file holding the locks of the outputs being written: in the user's
// runtime folder (or /tmp), never beside the user's files. -1 when there is
// none of the user's own to be had.
int Fichier_Des_Verrous() {
  std::filesystem::path chemin;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    chemin = std::filesystem::path(runtime) / "arbrelio-verrous";
  else chemin = "/tmp/arbrelio-verrous-" + std::to_string(::geteuid());
  const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat etat {};
  if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A lock for one output, held until the import stops: outputs are named
// after the source's base name, so two sources (famille.txt, famille.csv)
// would write the same files. One byte of the lock file, at a place drawn
// from the output's folder (device and inode) and name, stands for it.
int Verrouille_Nom(const std::filesystem::path& sortie) {
  const std::filesystem::path dossier = sortie.has_parent_path() ? sortie.parent_path() : ".";
  struct stat etat {};
  if (::stat(dossier.c_str(), &etat) != 0) return -1;  // reported by the writers
  const int fd = Fichier_Des_Verrous();
  if (fd < 0) return -1;
  std::uint64_t empreinte = 14695981039346656037ULL;
  const auto melange = [&empreinte](unsigned char c) { empreinte = (empreinte ^ c) * 1099511628211ULL; };
  for (std::uint64_t v : {static_cast<std::uint64_t>(etat.st_dev), static_cast<std::uint64_t>(etat.st_ino)})
    for (int i = 0; i < 8; ++i) melange(static_cast<unsigned char>(v >> (8 * i)));
  const std::string nom = sortie.filename().native();
  for (const unsigned char c : nom) melange(c);
  struct flock verrou {};
  verrou.l_type = F_WRLCK;
  verrou.l_whence = SEEK_SET;
  verrou.l_start = static_cast<off_t>(empreinte >> 2);
  verrou.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &verrou) == 0) return fd;
  const int e = errno;
  ::close(fd);
  if (e != EAGAIN && e != EACCES) return -1;  // no locks on this file system
  throw Erreur(erreur::Import_En_Cours,
               std::string("Le fichier « "sv) + Texte_Chemin(sortie) +
                   std::string(" » est en cours d'écriture par un autre Arbrelio, qui importe une source de même "
                               "nom : attendez la fin de cet import, puis recommencez."sv));
}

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
    // A mapping applied by a run that did not end well never takes the old
    // one's place.
    etat_.Liens_Prepares.Abandonne();
    etat_.Liens_Differes = false;
    if (verrou_ >= 0) ::close(verrou_);
    for (const int fd : verrous_sorties_)
      if (fd >= 0) ::close(fd);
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
  void Differe_Liens() { etat_.Liens_Differes = true; }
  // The new mapping file takes the old one's place.
  void Place_Liens() { etat_.Liens_Prepares.Valide(); }
  // One import per set of outputs: the trace (which stands for the mapping
  // file, of the same base name) and the GEDCOM file.
  void Verrouille_Sorties() {
    verrous_sorties_[0] = Verrouille_Nom(etat_.Chemin_Trace);
    verrous_sorties_[1] = Verrouille_Nom(etat_.Chemin_Gedcom);
  }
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
                 std::string("Le fichier source « "sv) + Texte_Chemin(etat_.Chemin_Source) +
                     std::string(" » est en cours d'import par un autre Arbrelio : attendez la fin de cet import, "
                                 "puis recommencez."sv));
  }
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
  int verrou_ = -1;
  int verrous_sorties_[2] = {-1, -1};
};

void Choisit_Separateur(Etat& etat, Plateforme& plateforme) {
  if (Genre_De(etat.Chemin_Source) != Genre_Source::Texte) return;  // a workbook has its cells
  const std::string chemin = etat.Chemin_Source.string();
  const std::string suffixe = chemin.substr(chemin.size() - Octets_Des_Derniers(chemin, 3));
  const std::string texte = Utf8_Valide(suffixe);
  if (Egal_Sans_Casse(texte, "txt")) {
    etat.Separateur = '\t';
  } else if (Egal_Sans_Casse(texte, "csv")) {
    etat.Separateur = ';';
  } else {
    plateforme.Message("Le fichier " + Texte_Chemin(etat.Chemin_Source) + " a un suffixe : " + texte +
                           std::string(" non connu, il sera traité comme un fichier texte avec des tabulations."sv),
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
    std::string texte;  // in two steps: clang 14 crashes on a local initialised by a "…"sv literal
    texte += " que l'import devrait écrire est le fichier source "sv;
    throw Erreur(erreur::Source_En_Sortie,
                 std::string("Le fichier « "sv) + Texte_Chemin(*sortie) + std::string(" »"sv) + texte +
                     std::string("« "sv) + Texte_Chemin(etat.Chemin_Source) +
                     std::string(" » lui-même : rien n'a été écrit. Renommez la source ou choisissez un autre "
                                 "dossier GEDCOM."sv));
  }
}

// The report, also written at the end of the trace when it is open, so the
// trace says why it stops there.
void Rapport_Erreur(Etat& etat, Plateforme& plateforme, int numero, std::string_view description) {
  const std::string texte = "Erreur n°" + std::to_string(numero) + " <" + std::string(description) + "\n" +
                            std::string("Attention, ce traitement va être abandonné !"sv);
  if (etat.Trace.ouvert()) {
    try {
      std::size_t debut = 0;
      for (std::size_t fin; (fin = texte.find('\n', debut)) != std::string::npos; debut = fin + 1)
        etat.Trace.Ecrit_Ligne(std::string_view(texte).substr(debut, fin - debut));
      etat.Trace.Ecrit_Ligne(std::string_view(texte).substr(debut));
    } catch (...) {
    }
  }
  plateforme.Message(texte, Icone::Erreur);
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

// The source chosen and locked, the mapping dialog applied: what an import
// and a check share. The outputs are checked and locked only when they are
// to be written. Nothing when it ends otherwise.
std::optional<Fin_Import> Choisit_Et_Affecte(Etat& etat, Plateforme& plateforme, Fermeture_Import& fermeture,
                                             bool ecrira) {
  etat.Chemin_Source.clear();
  plateforme.Choix_Source(etat);
  if (etat.Chemin_Source.empty()) return Fin_Import::Sans_Source;

  Choisit_Separateur(etat, plateforme);
  Derive_Chemins(etat);
  if (ecrira) Verifie_Sorties(etat);
  fermeture.Verrouille_Source();
  if (ecrira) fermeture.Verrouille_Sorties();

  // The mapping is prepared; a check never puts it in place.
  fermeture.Differe_Liens();
  fermeture.Montre_Annuler();
  etat.Affectation_Appliquee = false;
  etat.Abandon_Demande = false;
  plateforme.Correspondance_Champs(etat);
  if (!etat.Affectation_Appliquee) return Fin_Import::Sans_Affectation;
  return std::nullopt;
}

Fin_Import Deroule(Etat& etat, Plateforme& plateforme, Fermeture_Import& fermeture) {
  if (const auto fin = Choisit_Et_Affecte(etat, plateforme, fermeture, true)) return *fin;

  Verifie_Interruption();
  fermeture.Montre_Sablier();
  Libere_Tables(etat, plateforme);
  etat.Trace.Ouvre(etat.Chemin_Trace);
  Ecrit_Entete_Trace(etat, etat.Trace, plateforme);

  etat.Trace.Titre_Trace("Lecture");
  etat.NbUnions = 0;
  Preparation_Parents preparation(etat);
  Lecture_Source(etat, plateforme, [&preparation](std::int32_t derniere) { preparation.Jusqua(derniere); });
  etat.Trace.Ecrit_Ligne("Nombre de lignes : " + std::to_string(etat.NbIndividus));
  if (etat.Abandon_Demande) {
    // A cancel is no failure: the mapping applied stays.
    etat.Trace.Termine();
    fermeture.Place_Liens();
    fermeture.Ferme();
    return Fin_Import::Abandon;
  }

  const auto dates = Prepare_Dates_Individus(etat);
  etat.Trace.Titre_Trace("Liens des parents");
  Recherche_Parents(etat, plateforme, &preparation);

  // The new files take the old ones' place only once the trace is written
  // out: a failed run never leaves a new GEDCOM or mapping file behind. The
  // trace goes last, so a failed rename still ends it with its cause.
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
  etat.Trace.Termine();
  if (ecrit) gedcom.Valide();
  fermeture.Place_Liens();
  fermeture.Ferme();
  if (ecrit) Annonce_GedCom(etat, plateforme);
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
    if (!nom.empty()) lettre = nom.substr(0, Debut_En_Caracteres(nom, 1));
  }
  plateforme.Remplit_Navigateur(etat, lettre);
  return abandon ? Fin_Import::Abandon : Fin_Import::Terminee;
}

// Where a trace line of the reading or the linking goes in the summary;
// null for lines that are no problem (continuations, counts).
const char* Genre_De_Ligne(std::string_view ligne) {
  if (ligne.find("caractère(s) illisible(s)"sv) != std::string_view::npos)
    return "Caractères illisibles remplacés par « ? »";
  if (ligne.ends_with("de la liste des individus.")) return "Parents introuvables, ajoutés à la liste";
  if (ligne.find("sans question, parmi :") != std::string_view::npos) return "Parents ambigus (comptés, non demandés)";
  if (ligne.starts_with("Le nombre d'enfants de")) return "Plus de 20 enfants pour un couple (vérification arrêtée)";
  if (ligne.starts_with("- ")) return "Autres remarques";
  return nullptr;
}

// The source line a trace line names: "- Ligne N : ..." of the reader
// (a line of the file), "(ligne J)" of the parent search (a row of the
// table, the file's line J + 1); 0 when it names none.
std::int64_t Numero_De_Ligne(std::string_view ligne) {
  const auto nombre = [&](std::size_t debut) -> std::int64_t {
    std::int64_t n = 0;
    std::size_t i = debut;
    for (; i < ligne.size() && ligne[i] >= '0' && ligne[i] <= '9' && n < 1'000'000'000'000; ++i)
      n = n * 10 + (ligne[i] - '0');
    return i > debut ? n : 0;
  };
  if (ligne.starts_with("- Ligne ")) return nombre(8);
  const std::size_t p = ligne.find(" (ligne ");
  if (p != std::string_view::npos) {
    const std::int64_t j = nombre(p + 8);
    return j > 0 ? j + 1 : 0;
  }
  return 0;
}

// One more problem of a kind; `exemple()` makes its text, only for the
// first ones kept.
template <class Exemple>
void Compte(Bilan_Verification& bilan, std::string_view genre, std::int64_t numero, int champ, Exemple&& exemple) {
  auto g = std::find_if(bilan.genres.begin(), bilan.genres.end(), [&](const auto& x) { return x.nom == genre; });
  if (g == bilan.genres.end()) g = bilan.genres.insert(bilan.genres.end(), {std::string(genre), 0, {}, {}, champ});
  ++g->nombre;
  if (g->premiers.size() < Bilan_Verification::Premiers_Max) {
    g->premiers.push_back(exemple());
    g->numeros.push_back(numero);
  }
}

Fin_Import Verifie_Lignes(Etat& etat, Plateforme& plateforme, Fermeture_Import& fermeture, Bilan_Verification& bilan);

// An individual lists 20 of his unions; a further one is still written as
// a family, but not among his own, and no trace says so. Unions are
// numbered as they are made, so a union beyond the 20th listed is one he
// lost.
void Compte_Unions_De_Trop(const Etat& etat, Bilan_Verification& bilan) {
  const Table_Individus& individus = etat.Individus;
  std::vector<std::int32_t> de_trop;  // one spouse's row per union not listed
  for (std::int32_t u = 1; u <= etat.NbUnions; ++u)
    for (const std::int32_t e : {etat.Unions.Mari(u), etat.Unions.Femme(u)})
      if (e != 0 && individus.Nb_Unions_Individu(e) == Emplacements_20::Nb &&
          u > individus.Unions_Individu.lit(e, Emplacements_20::Nb))
        de_trop.push_back(e);
  std::sort(de_trop.begin(), de_trop.end());
  for (auto i = de_trop.begin(); i != de_trop.end();) {
    const auto fin = std::upper_bound(i, de_trop.end(), *i);
    const std::int32_t e = *i;
    const auto n = fin - i;
    // A row added for a parent not found is no line of the source.
    Compte(bilan, "Plus de 20 unions pour un individu", e <= bilan.lignes ? e + 1 : 0, 0, [&] {
      std::string texte = "ligne " + std::to_string(e + 1) + " : ";
      texte += individus.texte(e, champ::Prenom);
      texte += ' ';
      texte += individus.texte(e, champ::Nom);
      texte += ", " + std::to_string(Emplacements_20::Nb + n) + " unions, les " + std::to_string(n) +
               " dernière(s) absente(s) de sa fiche";
      return texte;
    });
    i = fin;
  }
}

Fin_Import Deroule_Verification(Etat& etat, Plateforme& plateforme, Fermeture_Import& fermeture,
                                Bilan_Verification& bilan) {
  const auto fin = Choisit_Et_Affecte(etat, plateforme, fermeture, false);
  if (!etat.Chemin_Source.empty()) bilan.source = Texte_Chemin(etat.Chemin_Source.filename());
  if (fin) return *fin;
  return Verifie_Lignes(etat, plateforme, fermeture, bilan);
}

// The kind of an unreadable date, by field.
const std::string& Genre_Date(int champ) {
  static const auto genres = [] {
    std::array<std::string, Nb_Champs + 1> g;
    for (int c = 1; c <= Nb_Champs; ++c) Case_De(g, c) = "Dates illisibles (" + std::string(Libelle_Champ(c)) + ")";
    return g;
  }();
  return Case_De(genres, champ);
}

// Whether a date normalised ahead would leave a line in the trace.
bool Illisible(const Date_Rangee& date) {
  bool illisible = false;
  date.Pour_Chaque_Trace([&illisible](std::string_view) { illisible = true; });
  return illisible;
}

// The rows' unreadable dates and empty names, found on a thread of its own
// while linking runs, as the rows' dates come out of `dates` lot by lot.
// Linking only adds rows and writes parents' names: the rows read, their
// dates and their names stay as they are, and are read through views.
class Releve_Lignes {
 public:
  Releve_Lignes(const Etat& etat, const Dates_En_Avance& dates, std::int32_t lignes) {
    struct Date_Lue {
      int champ;
      int k;  // its place among the dates normalised ahead
      Table_Individus::Vue vue;
    };
    std::vector<Date_Lue> lues;
    for (std::size_t k = 0; k < Evenements_Individu.size(); ++k)
      if (const int c = Evenements_Individu[k].date; etat.Mappe(c))
        lues.push_back({c, static_cast<int>(k), etat.Individus.vue(c)});
    std::optional<Table_Individus::Vue> noms;
    if (etat.Mappe(champ::Nom)) noms = etat.Individus.vue(champ::Nom);
    releve_ = [this, &dates, lignes, lues = std::move(lues), noms](std::stop_token arret) {
      try {
        for (std::int32_t j = 1; j <= lignes && !arret.stop_requested(); ++j) {
          const auto ou = [j] { return "ligne " + std::to_string(j + 1); };
          for (const Date_Lue& d : lues)
            if (Illisible(dates.Date(j, d.k)))
              Compte(trouve_, Genre_Date(d.champ), j + 1, d.champ,
                     [&] { return ou() + " : \"" + std::string(d.vue.lit(j)) + "\""; });
          if (noms && noms->lit(j) == "inconnu") Compte(trouve_, "Noms vides", j + 1, champ::Nom, ou);
        }
      } catch (...) {
        erreur_ = std::current_exception();
      }
    };
    // A thread that cannot start leaves the work to the thread that wanted
    // it, as every helper of the import does: done then in Ajoute_A.
    try {
      fil_ = std::jthread([this](std::stop_token arret) {
        Fil_Auxiliaire("verification");
        releve_(arret);
      });
    } catch (const std::system_error&) {
    }
  }
  // What it found, in the order found, added to `bilan`; its failure thrown.
  void Ajoute_A(Bilan_Verification& bilan) {
    if (fil_.joinable()) fil_.join();
    else releve_(std::stop_token());
    if (erreur_) std::rethrow_exception(erreur_);
    for (auto& g : trouve_.genres) bilan.genres.push_back(std::move(g));
  }

 private:
  Bilan_Verification trouve_;
  std::exception_ptr erreur_;
  std::function<void(std::stop_token)> releve_;
  std::jthread fil_;  // last: stopped and joined first
};

// The characters the GEDCOM would lose, as its writer says them: it writes
// in memory the records that may hold one. `a_ecrire` has those among the
// rows read; rows added by linking and unions are looked at here.
void Compte_Caracteres_Perdus(Etat& etat, std::vector<std::int32_t> a_ecrire, Bilan_Verification& bilan) {
  const Perte_Possible perte(etat);
  // The fields each table holds, found once rather than for each row.
  const auto perd = [&](const auto& table, int premier, int dernier) {
    std::vector<int> champs;
    for (int c = premier; c <= dernier; ++c)
      if (table.existe(c)) champs.push_back(c);
    return [&table, &perte, champs = std::move(champs)](std::int32_t n) {
      return std::any_of(champs.begin(), champs.end(), [&](int c) { return perte(table.texte(n, c)); });
    };
  };
  const auto individu_perd = perd(etat.Individus, 1, Nb_Champs);
  for (std::int32_t j = bilan.lignes + 1; j <= etat.NbIndividus; ++j)
    if (individu_perd(j)) a_ecrire.push_back(j);
  const auto union_perd = perd(etat.Unions, champ::Date_Union, Nb_Champs);
  std::vector<std::int32_t> unions;
  for (std::int32_t u = 1; u <= etat.NbUnions; ++u)
    if (union_perd(u)) unions.push_back(u);
  Caracteres_Perdus(etat, a_ecrire, unions, [&](char genre, std::int32_t n, bool omis, std::string_view ligne) {
    Compte(bilan,
           omis ? "Caractères de contrôle bidirectionnel omis"
                : "Caractères sans équivalent dans le code du fichier GEDCOM",
           genre == 'I' && n <= bilan.lignes ? n + 1 : 0, 0, [&] { return std::string(ligne); });
  });
}

// The check proper, on a source chosen and an assignment in force.
Fin_Import Verifie_Lignes(Etat& etat, Plateforme& plateforme, Fermeture_Import& fermeture, Bilan_Verification& bilan) {
  Verifie_Interruption();
  fermeture.Montre_Sablier();
  Libere_Tables(etat, plateforme);
  etat.Trace.Ouvre_Memoire();
  // The GEDCOM's code, which decides the characters it would lose.
  const Jeu_Caracteres* jeu = Jeu_Du_Code(etat.Code_Caracteres);
  etat.Codage_Gedcom = (jeu != nullptr ? *jeu : Jeu_Par_Defaut).nom;
  etat.NbUnions = 0;
  Preparation_Parents preparation(etat);
  // The rows that may lose a character in the GEDCOM, looked at as each lot
  // is stored, while its bytes are still in the cache. Linking writes the
  // parents' names a row gives when it adds them: no record of that row
  // holds them.
  std::vector<int> champs;
  for (int c = 1; c <= Nb_Champs; ++c)
    if (c < champ::No_Pere || c > champ::No_Sosa_Mere) champs.push_back(c);
  const Perte_Possible perte(etat);
  std::vector<std::int32_t> a_ecrire;
  std::int32_t vues = 0;
  Lecture_Source(etat, plateforme, [&](std::int32_t derniere) {
    preparation.Jusqua(derniere);
    const Table_Individus::Vue_Cellules cellules = etat.Individus.vue_cellules(champs);
    while (vues < derniere)
      if (cellules.Une(++vues, perte)) a_ecrire.push_back(vues);
  });
  bilan.lignes = etat.NbIndividus;
  if (etat.Abandon_Demande) {
    fermeture.Ferme();
    return Fin_Import::Abandon;
  }
  // As in an import, the rows' dates are normalised on the core that
  // linking leaves idle, and looked at there as they come; the unions'
  // dates, known only once linked, are normalised on a second thread
  // while the trace is gone through.
  const auto dates = Prepare_Dates_Individus(etat);
  std::optional<Releve_Lignes> releve;
  if (dates) releve.emplace(etat, *dates, bilan.lignes);
  Recherche_Parents(etat, plateforme, &preparation);
  bilan.complet = !etat.Abandon_Demande;
  static constexpr int Dates_Union[] = {champ::Date_Union, champ::Date_Divorce};
  std::optional<Dates_En_Avance> dates_unions;
  if (etat.NbUnions > 0) {
    const bool mappees[] = {etat.Mappe(Dates_Union[0]), etat.Mappe(Dates_Union[1])};
    dates_unions.emplace(etat.NbUnions, 2, [&etat, mappees](std::int32_t u, int k) {
      return mappees[k] ? etat.Unions.texte(u, Dates_Union[k]) : std::string_view();
    });
  }
  fermeture.Ferme();
  for (const std::string& ligne : etat.Trace.lignes())
    if (const char* genre = Genre_De_Ligne(ligne))
      Compte(bilan, genre, Numero_De_Ligne(ligne), 0, [&ligne] { return ligne; });
  Compte_Unions_De_Trop(etat, bilan);
  plateforme.Sablier_Action("Vérification des dates...");
  if (releve) releve->Ajoute_A(bilan);
  Compte_Caracteres_Perdus(etat, std::move(a_ecrire), bilan);
  for (std::int32_t u = 1; u <= etat.NbUnions; ++u)
    for (int k = 0; k < 2; ++k)
      if (etat.Mappe(Dates_Union[k]) && Illisible(dates_unions->Date(u, k)))
        Compte(bilan, Genre_Date(Dates_Union[k]), 0, Dates_Union[k], [&] {
          return "union n°" + std::to_string(u) + " : \"" + std::string(etat.Unions.texte(u, Dates_Union[k])) + "\"";
        });
  return Fin_Import::Terminee;
}

}  // namespace

std::int64_t Bilan_Verification::total() const {
  std::int64_t n = 0;
  for (const Genre& g : genres) n += g.nombre;
  return n;
}

std::string Texte_Bilan(const Bilan_Verification& bilan) {
  std::string t = "Vérification de « " + bilan.source + " » : " + std::to_string(bilan.lignes) +
                  " ligne(s) lue(s), aucun fichier écrit.\n";
  if (!bilan.complet) t += "La vérification s'est arrêtée avant la fin (voir ci-dessous).\n";
  if (bilan.total() == 0) return t + "Aucun problème trouvé.\n";
  t += std::to_string(bilan.total()) + " problème(s) trouvé(s) :\n";
  for (const auto& g : bilan.genres) {
    t += "  " + g.nom + " : " + std::to_string(g.nombre) + "\n";
    for (const std::string& p : g.premiers) t += "      " + std::string(Sans_Blancs(p)) + "\n";
    if (g.nombre > static_cast<std::int64_t>(g.premiers.size()))
      t += "      (et " + std::to_string(g.nombre - static_cast<std::int64_t>(g.premiers.size())) + " autre(s))\n";
  }
  return t;
}

namespace {

template <typename Etape>
Fin_Import Verification_Gardee(Etat& etat, Plateforme& plateforme, Bilan_Verification& bilan, Etape etape) {
  Fermeture_Import fermeture(etat, plateforme);
  try {
    return etape(etat, plateforme, fermeture, bilan);
  } catch (const Interruption& i) {
    plateforme.Message(std::string("Vérification interrompue par le signal "sv) + Nom_Signal(i.signal()) + ".",
                       Icone::Erreur);
    return Fin_Import::Interrompu;
  } catch (const Erreur& e) {
    plateforme.Message(e.description(), Icone::Erreur);
  } catch (const std::bad_alloc&) {
    plateforme.Message("Mémoire insuffisante pour ce fichier source."sv, Icone::Erreur);
  } catch (const std::exception& e) {
    plateforme.Message(Utf8_Valide(e.what()), Icone::Erreur);
  }
  return Fin_Import::Erreur;
}

}  // namespace

Fin_Import Lance_Verification(Etat& etat, Plateforme& plateforme, Bilan_Verification& bilan) {
  return Verification_Gardee(etat, plateforme, bilan, Deroule_Verification);
}

Fin_Import Verifie_Affectation(Etat& etat, Plateforme& plateforme, Bilan_Verification& bilan) {
  bilan.source = Texte_Chemin(etat.Chemin_Source.filename());
  // The GEDCOM's name, which its header holds (the chooser's path does it otherwise).
  Derive_Chemins(etat);
  return Verification_Gardee(etat, plateforme, bilan, Verifie_Lignes);
}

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
        etat.Trace.Ecrit_Ligne(std::string("Import interrompu par le signal "sv) + Nom_Signal(i.signal()) +
                               std::string(" : le fichier GEDCOM précédent est conservé."sv));
      } catch (const Erreur&) {
      }
    }
    plateforme.Message(std::string("Import interrompu par le signal "sv) + Nom_Signal(i.signal()) + ".", Icone::Erreur);
    return Fin_Import::Interrompu;
  } catch (const Erreur& e) {
    Rapport_Erreur(etat, plateforme, e.numero(), e.description());
  } catch (const std::bad_alloc&) {
    Rapport_Erreur(etat, plateforme, 7, "Mémoire insuffisante pour ce fichier source."sv);
  } catch (const std::exception& e) {
    Rapport_Erreur(etat, plateforme, erreur::Interne, Utf8_Valide(e.what()));
  }
  return Fin_Import::Erreur;
}

}  // namespace arbrelio
