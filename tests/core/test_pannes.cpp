// The disk failing under an import. Tests run as root in CI, which permission
// bits do not stop, so the faults are real where the system gives them to
// root (a missing folder, a file where a folder is expected, a folder where
// a file is expected, a name too long, /dev/full) and injected through
// Panne_Disque otherwise (read-only folder, full disk on a given file).
// Every case must give the error report naming the file, close every file,
// leave the earlier GEDCOM and mapping files as they were (never replaced,
// so nothing has to be put back), end the trace with the report and leave
// no temporary file behind; a new import must work right after.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>

#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Interruption.h"
#include "core/Texte.h"
#include "import/Import.h"
#include "mapping/Modele_Champs.h"
#include "tests/core/Dossier_Temporaire.h"
#include "tests/core/Fichiers_Test.h"
#include "tests/core/Plateforme_Fictive.h"
#include "tests/core/Verif_Gedcom.h"

using arbrelio::test::Ecrit_Fichier;
using arbrelio::test::Lit_Fichier;

namespace arbrelio {
namespace {

namespace fs = std::filesystem;

// One injected fault: `operation` on the file named `nom` fails with
// `numero` from its `rang`-th occurrence on.
struct Regle {
  Operation_Disque operation;
  std::string nom;
  int numero;
  int rang = 1;
  int vus = 0;
};
Regle* regle_active = nullptr;

int Simule(Operation_Disque operation, const fs::path& chemin) {
  Regle* r = regle_active;
  if (r == nullptr || operation != r->operation || chemin.filename() != r->nom) return 0;
  return ++r->vus >= r->rang ? r->numero : 0;
}

class Panne_Active {
 public:
  explicit Panne_Active(Regle& r) {
    regle_active = &r;
    Panne_Disque = &Simule;
  }
  ~Panne_Active() {
    Panne_Disque = nullptr;
    regle_active = nullptr;
  }
  Panne_Active(const Panne_Active&) = delete;
  Panne_Active& operator=(const Panne_Active&) = delete;
};

ino_t Inode(const fs::path& chemin) {
  struct stat etat {};
  return ::lstat(chemin.c_str(), &etat) == 0 ? etat.st_ino : 0;
}

// Replacements through named temporaries, as on a file system without
// unnamed files, while it lives.
class Temporaires_Nommes {
 public:
  explicit Temporaires_Nommes(bool actif = true) { Sans_Fichier_Anonyme = actif; }
  ~Temporaires_Nommes() { Sans_Fichier_Anonyme = false; }
  Temporaires_Nommes(const Temporaires_Nommes&) = delete;
  Temporaires_Nommes& operator=(const Temporaires_Nommes&) = delete;
};

std::size_t Descripteurs_Ouverts() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

const char* Famille =
    "No_Individu;Nom;Prénom;Sexe;Date naissance;No_Père;No_Mère\r\n"
    "1;Dupont;Pierre;M;1880;2;3\r\n"
    "2;Dupont;Louis;M;1850;0;0\r\n"
    "3;Martin;Marie;F;1855;0;0\r\n";

class Pannes : public ::testing::Test {
 protected:
  test::Dossier_Temporaire dossier;
  Etat etat;
  test::Plateforme_Fictive plateforme{&etat};
  fs::path source, ged, liens, trace;
  std::string ancien_ged, anciens_liens, ancienne_trace;
  ino_t inode_liens = 0;
  std::size_t descripteurs = 0;
  std::int32_t individus_avant = 0;

  void SetUp() override {
    etat.Dossier_Gedcom = dossier.chemin() / "ged";
    fs::create_directories(etat.Dossier_Gedcom);
    source = dossier.chemin() / "famille.csv";
    ged = etat.Dossier_Gedcom / "famille.ged";
    liens = dossier.chemin() / "famille_Liens_AR.txt";
    trace = dossier.chemin() / "famille_Trace_AR.txt";
    Ecrit_Fichier(source, Utf8_Vers_Cp1252(Famille).texte);
    plateforme.choix_source = [this](Etat& e) { e.Chemin_Source = source; };
    Dialogue_Synchronise();
    // A first import leaves the earlier GEDCOM and mapping files; the
    // GEDCOM file is marked so that a replacement would show.
    plateforme.reponses = {Reponse::Non};
    ASSERT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
    Ecrit_Fichier(ged, Lit_Fichier(ged) + "0 @ANCIEN@ NOTE\r\n");
    ancien_ged = Lit_Fichier(ged);
    anciens_liens = Lit_Fichier(liens);
    ASSERT_FALSE(anciens_liens.empty());
    ancienne_trace = Lit_Fichier(trace);
    inode_liens = Inode(liens);
    individus_avant = etat.NbIndividus;
    plateforme.messages.clear();
    descripteurs = Descripteurs_Ouverts();
  }

  // The mapping dialog assigns by identical names and applies.
  void Dialogue_Synchronise() {
    plateforme.correspondance = [this](Etat& e) {
      Modele_Champs m;
      if (!m.Charge(e, plateforme)) return;
      m.Synchroniser(plateforme);
      m.Appliquer(e);
    };
  }
  // The mapping dialog clears every assignment and applies: the mapping
  // file it would write differs from the earlier one.
  void Dialogue_Efface() {
    plateforme.correspondance = [this](Etat& e) {
      Modele_Champs m;
      if (!m.Charge(e, plateforme)) return;
      m.Effacer(e, plateforme);
      m.Appliquer(e);
    };
  }

  // The import failed with the error report naming `fichier` and giving `cause`.
  void Verifie_Rapport(const fs::path& fichier, const std::string& cause) {
    ASSERT_FALSE(plateforme.messages.empty());
    const test::Message_Vu& m = plateforme.messages.back();
    const std::string texte = std::string(m.texte);
    EXPECT_EQ(m.icone, Icone::Erreur);
    EXPECT_TRUE(texte.starts_with("Erreur n°")) << texte;
    EXPECT_NE(texte.find("« " + fichier.string() + " » : " + cause + "."), std::string::npos) << texte;
    EXPECT_TRUE(texte.ends_with("\nAttention, ce traitement va être abandonné !")) << texte;
    EXPECT_FALSE(plateforme.sablier_ouvert);
    EXPECT_FALSE(plateforme.annuler_visible);
    // A failure before the source is read leaves the previous import on
    // screen, whole; after, the browser is gone with the tables.
    if (plateforme.navigateur_visible) {
      EXPECT_EQ(etat.NbIndividus, individus_avant);
      EXPECT_GT(etat.Individus.capacite(), 0);
    }
    EXPECT_FALSE(etat.Trace.ouvert());
  }

  // The trace in place is the new one, ending with the report shown.
  void Verifie_Trace_Finit_Par_Le_Rapport() {
    ASSERT_FALSE(plateforme.messages.empty());
    std::string rapport = plateforme.messages.back().texte;
    rapport.replace(rapport.find('\n'), 1, "\r\n");
    const std::string t = Cp1252_Vers_Utf8(Lit_Fichier(trace));
    EXPECT_TRUE(t.ends_with("\r\n" + rapport + "\r\n")) << t;
    EXPECT_TRUE(t.starts_with("Arbrelio ")) << t;
  }

  // Every file closed, no temporary file left anywhere.
  void Verifie_Rien_Ne_Traine() {
    EXPECT_EQ(Descripteurs_Ouverts(), descripteurs) << [] {
      std::string r;
      for (const auto& e : fs::directory_iterator("/proc/self/fd")) r += fs::read_symlink(e.path()).string() + "\n";
      return r;
    }();
    for (const auto& e : fs::recursive_directory_iterator(dossier.chemin()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }

  void Verifie_Anciens_Intacts() {
    EXPECT_EQ(Lit_Fichier(ged), ancien_ged);
    EXPECT_EQ(Lit_Fichier(liens), anciens_liens);
    // Not written back either: the very same file.
    if (!anciens_liens.empty() && fs::exists(liens)) {
      EXPECT_EQ(Inode(liens), inode_liens);
    }
  }

  // Once the fault is gone, the same import goes through.
  void Verifie_Nouvel_Import() {
    plateforme.messages.clear();
    plateforme.reponses = {Reponse::Non};
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee) << ::testing::PrintToString(plateforme.textes());
    EXPECT_TRUE(test::Verifie_Gedcom(Lit_Fichier(etat.Chemin_Gedcom)).empty());
    EXPECT_EQ(Descripteurs_Ouverts(), descripteurs);
  }
};

// ---- The GEDCOM file ---------------------------------------------------------

TEST_F(Pannes, DossierGedcomAbsentOuQuiEstUnFichier) {
  etat.Dossier_Gedcom = dossier.chemin() / "absent";
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  Verifie_Rapport(etat.Dossier_Gedcom / "famille.ged", "fichier ou dossier introuvable");
  Verifie_Rien_Ne_Traine();

  // A regular file where the folder should be (ENOTDIR).
  Ecrit_Fichier(dossier.chemin() / "pas-un-dossier", "x");
  etat.Dossier_Gedcom = dossier.chemin() / "pas-un-dossier";
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  Verifie_Rapport(etat.Dossier_Gedcom / "famille.ged", "un élément du chemin n'est pas un dossier");
  Verifie_Rien_Ne_Traine();
  EXPECT_EQ(Lit_Fichier(dossier.chemin() / "pas-un-dossier"), "x");
  Verifie_Anciens_Intacts();

  etat.Dossier_Gedcom = dossier.chemin() / "ged";
  Verifie_Nouvel_Import();
}

TEST_F(Pannes, GedcomQuiEstUnDossier) {
  // The temporary file is written, the rename onto a folder fails (EISDIR).
  etat.Dossier_Gedcom = dossier.chemin() / "autre";
  fs::create_directories(etat.Dossier_Gedcom / "famille.ged" / "dedans");
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  Verifie_Rapport(etat.Dossier_Gedcom / "famille.ged", "c'est un dossier");
  Verifie_Rien_Ne_Traine();
  EXPECT_TRUE(fs::is_directory(etat.Dossier_Gedcom / "famille.ged" / "dedans"));
  Verifie_Anciens_Intacts();
}

// Faults root never meets through permissions, injected on the GEDCOM file.
TEST_F(Pannes, GedcomRefuseParLeDisque) {
  struct Cas {
    Regle regle;
    const char* cause;
  };
  const Cas cas[] = {
      {{Operation_Disque::Ouverture, "famille.ged", EACCES}, "accès refusé"},  // read-only folder
      {{Operation_Disque::Ouverture, "famille.ged", EROFS}, "le disque est protégé en écriture"},
      {{Operation_Disque::Ecriture, "famille.ged", ENOSPC}, "le disque est plein"},
      {{Operation_Disque::Ecriture, "famille.ged", EDQUOT}, "le quota du disque est dépassé"},
      {{Operation_Disque::Remplacement, "famille.ged", EIO}, "erreur d'entrée-sortie du disque"},
  };
  // Through an unnamed temporary, and a named one.
  for (const bool nomme : {false, true})
    for (Cas c : cas) {
      SCOPED_TRACE(std::string(c.cause) + (nomme ? ", temporaire nommé" : ""));
      const Temporaires_Nommes mode(nomme);
      plateforme.messages.clear();
      {
        Panne_Active panne(c.regle);
        EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
        EXPECT_GE(c.regle.vus, 1);
      }
      Verifie_Rapport(ged, c.cause);
      Verifie_Trace_Finit_Par_Le_Rapport();
      Verifie_Rien_Ne_Traine();
      Verifie_Anciens_Intacts();
    }
  Verifie_Nouvel_Import();
}

// A GEDCOM file larger than the writer's buffer: the disk fills up in the
// middle of the individuals, while the writer still holds its file.
TEST_F(Pannes, DisquePleinAuMilieuDuGedcom) {
  std::string s = "No_Individu;Nom;Prénom;Sexe;Date naissance;No_Père;No_Mère\r\n";
  for (int i = 1; i <= 30000; ++i) s += std::to_string(i) + ";Durand;Jean-Baptiste;M;12 mars 1850;0;0\r\n";
  Ecrit_Fichier(source, Utf8_Vers_Cp1252(s).texte);
  Regle regle{Operation_Disque::Ecriture, "famille.ged", ENOSPC, 2};
  {
    Panne_Active panne(regle);
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  }
  EXPECT_EQ(regle.vus, 2);
  Verifie_Rapport(ged, "le disque est plein");
  Verifie_Rien_Ne_Traine();
  EXPECT_EQ(Lit_Fichier(ged), ancien_ged);
  // The trace was closed on the report and says how far the import went.
  EXPECT_NE(Lit_Fichier(trace).find("Nombre de lignes : 30000\r\n"), std::string::npos);
  Verifie_Trace_Finit_Par_Le_Rapport();
  Verifie_Nouvel_Import();
  EXPECT_EQ(etat.NbIndividus, 30000);
}

// ---- The trace -----------------------------------------------------------------

TEST_F(Pannes, TraceImpossibleACreer) {
  fs::remove(trace);
  fs::create_directory(trace);
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  Verifie_Rapport(trace, "c'est un dossier");
  Verifie_Rien_Ne_Traine();
  Verifie_Anciens_Intacts();
  fs::remove(trace);
  Verifie_Nouvel_Import();
}

// The trace on a full disk. The trace is small, so the failure comes when
// it is written out, after the GEDCOM file was complete: the run failed, so
// neither the new GEDCOM file nor the new mapping file applied in the dialog
// takes the old one's place. A trace that could not be completed does not
// replace the earlier one, and does not stay open either.
TEST_F(Pannes, TraceSurDisquePlein) {
  Dialogue_Efface();
  Regle regle{Operation_Disque::Ecriture, "famille_Trace_AR.txt", ENOSPC};
  {
    Panne_Active panne(regle);
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  }
  Verifie_Rapport(trace, "le disque est plein");
  for (const std::string& t : plateforme.textes()) EXPECT_EQ(t.find("a été créé"), std::string::npos) << t;
  Verifie_Rien_Ne_Traine();
  Verifie_Anciens_Intacts();
  EXPECT_EQ(Lit_Fichier(trace), ancienne_trace);
  Dialogue_Synchronise();
  Verifie_Nouvel_Import();
}

// The mapping applied in the dialog takes the earlier file's place only when
// the import ends well: after any failure the earlier file is the very same
// (nothing was put back, so nothing could fail to be), and a run that had
// none leaves none.
TEST_F(Pannes, EchecApresAppliquerLaisseLesCorrespondances) {
  for (const bool nomme : {false, true}) {
    SCOPED_TRACE(nomme ? "temporaire nommé" : "temporaire anonyme");
    const Temporaires_Nommes mode(nomme);
    Dialogue_Efface();
    Regle regle{Operation_Disque::Ecriture, "famille.ged", ENOSPC};
    {
      Panne_Active panne(regle);
      EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
    }
    Verifie_Rapport(ged, "le disque est plein");
    Verifie_Anciens_Intacts();
    Verifie_Rien_Ne_Traine();
    fs::remove(liens);
    {
      Panne_Active panne(regle);
      EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
    }
    EXPECT_FALSE(fs::exists(liens));
    Verifie_Rien_Ne_Traine();
    Ecrit_Fichier(liens, anciens_liens);
    inode_liens = Inode(liens);
  }

  Verifie_Rien_Ne_Traine();
}

// ---- Outputs that must not be written ------------------------------------------

// An output that is the source itself, by its name, a second name or a
// link: the import stops before anything is written, naming both paths.
TEST_F(Pannes, SortieQuiEstLaSource) {
  const fs::path source_ged = dossier.chemin() / "famille.ged";
  struct Cas {
    const char* nom;
    std::function<fs::path()> prepare;  // the source to import
    fs::path sortie;
  };
  const Cas cas[] = {
      {"source .ged dans le dossier GEDCOM",
       [&] {
         Ecrit_Fichier(source_ged, Utf8_Vers_Cp1252(Famille).texte);
         etat.Dossier_Gedcom = dossier.chemin();
         return source_ged;
       },
       source_ged},
      {"trace second nom de la source",
       [&] {
         fs::remove(trace);
         fs::create_hard_link(source, trace);
         return source;
       },
       trace},
      {"correspondances lien vers la source",
       [&] {
         fs::remove(liens);
         fs::create_symlink(source, liens);
         return source;
       },
       liens},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    plateforme.messages.clear();
    plateforme.journal.clear();
    const fs::path importee = c.prepare();
    const std::string avant = Lit_Fichier(importee);
    plateforme.choix_source = [importee](Etat& e) { e.Chemin_Source = importee; };
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
    ASSERT_FALSE(plateforme.messages.empty());
    const std::string texte = std::string(plateforme.messages.back().texte);
    EXPECT_NE(texte.find("« " + c.sortie.string() + " » que l'import devrait écrire est le fichier source « " +
                         importee.string() + " » lui-même"),
              std::string::npos)
        << texte;
    EXPECT_EQ(Lit_Fichier(importee), avant);
    EXPECT_EQ(std::count(plateforme.journal.begin(), plateforme.journal.end(), "correspondance"), 0);
    EXPECT_FALSE(plateforme.annuler_visible);
    Verifie_Rien_Ne_Traine();
    // Put things back for the next case.
    etat.Dossier_Gedcom = dossier.chemin() / "ged";
    fs::remove(c.sortie);
    if (!fs::exists(liens)) Ecrit_Fichier(liens, anciens_liens);
    inode_liens = Inode(liens);
  }
  EXPECT_EQ(Lit_Fichier(ged), ancien_ged);
  plateforme.choix_source = [this](Etat& e) { e.Chemin_Source = source; };
  Verifie_Nouvel_Import();
}

// No output is written through a symbolic link or into a pipe; no mapping
// file is read from a pipe or a device (which would never end).
TEST_F(Pannes, SortiesEtCorrespondancesQuiNeSontPasDesFichiers) {
  const fs::path autre = dossier.chemin() / "autre.txt";
  const char* lien =
      "c'est un lien symbolique, à travers lequel Arbrelio n'écrit pas ; supprimez le lien ou "
      "choisissez un autre dossier";
  const char* special =
      "ce n'est pas un fichier ordinaire (tube, périphérique ou socket) ; choisissez un vrai "
      "fichier ou un autre dossier";
  struct Cas {
    const char* nom;
    fs::path fichier;
    std::function<void()> prepare;
    const char* cause;
  };
  const auto vers = [](const fs::path& cible, const fs::path& chemin) {
    return [cible, chemin] {
      fs::remove(chemin);
      fs::create_symlink(cible, chemin);
    };
  };
  const auto tube = [](const fs::path& chemin) {
    return [chemin] {
      fs::remove(chemin);
      ASSERT_EQ(::mkfifo(chemin.c_str(), 0644), 0);
    };
  };
  const Cas cas[] = {
      {"trace lien vers un autre fichier", trace, vers(autre, trace), lien},
      {"trace lien vers /dev/full", trace, vers("/dev/full", trace), lien},
      {"trace tube", trace, tube(trace), special},
      {"GEDCOM lien vers un autre fichier", ged, vers(autre, ged), lien},
      {"GEDCOM tube", ged, tube(ged), special},
      {"correspondances tube", liens, tube(liens), special},
      {"correspondances lien vers /dev/zero", liens, vers("/dev/zero", liens), special},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Ecrit_Fichier(autre, "à garder");
    plateforme.messages.clear();
    c.prepare();
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
    Verifie_Rapport(c.fichier, c.cause);
    EXPECT_EQ(Lit_Fichier(autre), "à garder");
    Verifie_Rien_Ne_Traine();
    fs::remove(c.fichier);
    if (c.fichier == ged) Ecrit_Fichier(ged, ancien_ged);
    if (c.fichier == liens) Ecrit_Fichier(liens, anciens_liens);
    inode_liens = Inode(liens);
    Verifie_Anciens_Intacts();
  }
  Verifie_Nouvel_Import();
}

// A trace that is a second name of another file is replaced, not written
// through: the other file keeps its bytes.
TEST_F(Pannes, TraceSecondNomDUnAutreFichier) {
  const fs::path autre = dossier.chemin() / "autre.txt";
  Ecrit_Fichier(autre, "à garder");
  fs::remove(trace);
  fs::create_hard_link(autre, trace);
  Verifie_Nouvel_Import();
  EXPECT_EQ(Lit_Fichier(autre), "à garder");
  EXPECT_NE(Lit_Fichier(trace).find("Nombre de lignes : 3"), std::string::npos);
}

// ---- The source ----------------------------------------------------------------

TEST_F(Pannes, SourceDisparueApresLeDialogue) {
  struct Cas {
    const char* nom;
    std::function<void()> change;
    const char* cause;
  };
  const Cas cas[] = {
      {"supprimee", [this] { fs::remove(source); }, "fichier ou dossier introuvable"},
      {"remplacee par un dossier",
       [this] {
         fs::remove(source);
         fs::create_directory(source);
       },
       "c'est un dossier"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    plateforme.messages.clear();
    plateforme.correspondance = [this, &c](Etat& e) {
      Modele_Champs m;
      ASSERT_TRUE(m.Charge(e, plateforme));
      m.Synchroniser(plateforme);
      m.Appliquer(e);
      c.change();
    };
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
    Verifie_Rapport(source, c.cause);
    Verifie_Rien_Ne_Traine();
    Verifie_Anciens_Intacts();
    fs::remove(source);
    Ecrit_Fichier(source, Utf8_Vers_Cp1252(Famille).texte);
  }
  Dialogue_Synchronise();
  Verifie_Nouvel_Import();
}

TEST_F(Pannes, SourceIlliblePendantLaLecture) {
  // The dialog reads the source's one block; the import reads it again,
  // then the disk fails on the next read.
  Regle regle{Operation_Disque::Lecture, "famille.csv", EIO, 3};
  {
    Panne_Active panne(regle);
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  }
  Verifie_Rapport(source, "erreur d'entrée-sortie du disque");
  Verifie_Rien_Ne_Traine();
  Verifie_Anciens_Intacts();
  Verifie_Nouvel_Import();
}

// ---- The mapping file ------------------------------------------------------------

TEST_F(Pannes, FichierDeLiensEnLectureSeule) {
  // Root may rename over a read-only file: the permission bits are what
  // protects it.
  fs::permissions(liens, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Dialogue_Efface();
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  Verifie_Rapport(liens, "accès refusé");
  Verifie_Rien_Ne_Traine();
  Verifie_Anciens_Intacts();
  EXPECT_EQ(fs::status(liens).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Made writable again, it is replaced and keeps its permissions.
  fs::permissions(liens, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Verifie_Nouvel_Import();
  EXPECT_NE(Lit_Fichier(liens), anciens_liens);
  EXPECT_EQ(fs::status(liens).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Pannes, FichierDeLiensRefuseParLeDisque) {
  struct Cas {
    Regle regle;
    const char* cause;
  };
  const Cas cas[] = {
      {{Operation_Disque::Ouverture, "famille_Liens_AR.txt", EACCES}, "accès refusé"},  // read-only folder
      {{Operation_Disque::Ecriture, "famille_Liens_AR.txt", ENOSPC}, "le disque est plein"},
      {{Operation_Disque::Remplacement, "famille_Liens_AR.txt", EROFS}, "le disque est protégé en écriture"},
  };
  Dialogue_Efface();
  for (Cas c : cas) {
    SCOPED_TRACE(c.cause);
    plateforme.messages.clear();
    {
      Panne_Active panne(c.regle);
      EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
      EXPECT_EQ(c.regle.vus, 1);
    }
    Verifie_Rapport(liens, c.cause);
    Verifie_Rien_Ne_Traine();
    EXPECT_EQ(Lit_Fichier(liens), anciens_liens);
    EXPECT_EQ(Inode(liens), inode_liens);
    if (c.regle.operation == Operation_Disque::Remplacement) {
      // Refused at its rename, after the GEDCOM file took its place: the
      // one case where a failed run leaves a new file; the report says so.
      EXPECT_NE(Lit_Fichier(ged), ancien_ged);
      Verifie_Trace_Finit_Par_Le_Rapport();
      Ecrit_Fichier(ged, ancien_ged);
    } else {
      EXPECT_EQ(Lit_Fichier(ged), ancien_ged);
      // The mapping in force is the earlier one.
      EXPECT_NE(etat.Correspondance[champ::Nom], 0);
    }
  }
  Verifie_Nouvel_Import();
}

TEST_F(Pannes, FichierDeLiensQuiEstUnDossier) {
  fs::remove(liens);
  fs::create_directory(liens);
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  Verifie_Rapport(liens, "c'est un dossier");
  Verifie_Rien_Ne_Traine();
  EXPECT_EQ(Lit_Fichier(ged), ancien_ged);
  fs::remove(liens);
  Verifie_Nouvel_Import();
}

// A source name at the file system's limit: the derived mapping file's name
// is too long (ENAMETOOLONG).
TEST_F(Pannes, NomDeFichierTropLong) {
  const fs::path longue = dossier.chemin() / (std::string(250, 'n') + ".txt");
  Ecrit_Fichier(longue, "Nom\tPrénom\r\nDupont\tPierre\r\n");
  plateforme.choix_source = [longue](Etat& e) { e.Chemin_Source = longue; };
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  Verifie_Rapport(dossier.chemin() / (std::string(250, 'n') + "_Liens_AR.txt"), "le nom est trop long");
  EXPECT_TRUE(plateforme.navigateur_visible);  // stopped before reading
  Verifie_Rien_Ne_Traine();
  Verifie_Anciens_Intacts();
  plateforme.choix_source = [this](Etat& e) { e.Chemin_Source = source; };
  Verifie_Nouvel_Import();
}

// ---- One import at a time, interruptions, leftovers -------------------------------

// Another import of the same source holds it: this one stops at once, before
// the dialog, and touches nothing.
TEST_F(Pannes, UnSeulImportDUneSourceALaFois) {
  const int autre = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(autre, 0);
  ASSERT_EQ(::flock(autre, LOCK_EX | LOCK_NB), 0);
  plateforme.journal.clear();
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Erreur);
  ASSERT_FALSE(plateforme.messages.empty());
  const std::string texte = std::string(plateforme.messages.back().texte);
  EXPECT_NE(texte.find("Le fichier source « " + source.string() +
                       " » est en cours d'import par un autre Arbrelio : attendez la fin de cet import, puis "
                       "recommencez."),
            std::string::npos)
      << texte;
  EXPECT_EQ(std::count(plateforme.journal.begin(), plateforme.journal.end(), "correspondance"), 0);
  EXPECT_EQ(Lit_Fichier(trace), ancienne_trace);
  Verifie_Anciens_Intacts();
  ::close(autre);
  Verifie_Nouvel_Import();
}

// A signal while the GEDCOM file is written: the import stops, its
// temporary file goes, the trace says why, the earlier files stay.
TEST_F(Pannes, InterruptionPendantLEcriture) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Dialogue_Efface();
    plateforme.messages.clear();
    static int a_lever;
    a_lever = signal;
    Panne_Disque = [](Operation_Disque operation, const fs::path& chemin) {
      if (operation == Operation_Disque::Ecriture && chemin.extension() == ".ged") std::raise(a_lever);
      return 0;
    };
    {
      const Interruptions_Surveillees signaux;
      EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Interrompu);
      EXPECT_EQ(Signal_Recu(), signal);
    }
    Panne_Disque = nullptr;
    EXPECT_EQ(Signal_Recu(), 0);
    const std::string fin = std::string("Import interrompu par le signal ") + Nom_Signal(signal) +
                            " : le fichier GEDCOM précédent est conservé.\r\n";
    EXPECT_TRUE(Cp1252_Vers_Utf8(Lit_Fichier(trace)).ends_with(fin)) << Cp1252_Vers_Utf8(Lit_Fichier(trace));
    EXPECT_FALSE(etat.Trace.ouvert());
    EXPECT_FALSE(plateforme.sablier_ouvert);
    EXPECT_FALSE(plateforme.annuler_visible);
    Verifie_Rien_Ne_Traine();
    Verifie_Anciens_Intacts();
  }
  Dialogue_Synchronise();
  Verifie_Nouvel_Import();
}

// Named temporaries left by runs that died before their rename are removed
// by a later import writing into the same folder; nothing else is: not a
// file of the user's whose name looks like one, not one whose writer still
// holds it (here, in another container or on another computer), not one
// written within the day (a network file system may not show the lock).
TEST_F(Pannes, SeulsLesTemporairesAbandonnesSontSupprimes) {
  const pid_t enfant = ::fork();
  if (enfant == 0) ::_exit(0);
  ASSERT_GT(enfant, 0);
  ASSERT_EQ(::waitpid(enfant, nullptr, 0), enfant);
  const std::string mort = std::to_string(enfant);
  const fs::path g = etat.Dossier_Gedcom;
  struct Cas {
    fs::path chemin;
    bool supprime;
    bool recent = false;
  };
  const Cas cas[] = {
      {g / ".arbrelio-a1B2c3.tmp", true},
      {dossier.chemin() / ".arbrelio-zzzzzz.tmp", true},
      {g / ".arbrelio-Verrou.tmp", false},  // locked by its writer
      {g / ".arbrelio-r3cent.tmp", false, true},
      {g / ("famille.ged.tmp-arbrelio-" + mort + "-backup"), false},
      {g / ("famille.ged.tmp-arbrelio-" + mort + "-a1B2c3"), false},
      {g / ".arbrelio-abc.tmp", false},
      {g / ".arbrelio-a1B2c3.tmp.bak", false},
      {g / ".arbrelio-a-B2c3.tmp", false},
  };
  const auto vieux = fs::file_time_type::clock::now() - std::chrono::hours(49);
  for (const Cas& c : cas) {
    Ecrit_Fichier(c.chemin, "reste");
    if (!c.recent) fs::last_write_time(c.chemin, vieux);
  }
  const int verrou = ::open((g / ".arbrelio-Verrou.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(verrou, 0);
  ASSERT_EQ(::flock(verrou, LOCK_EX | LOCK_NB), 0);
  // A second name of a user's file, and a folder.
  Ecrit_Fichier(g / "garde.txt", "à garder");
  fs::create_hard_link(g / "garde.txt", g / ".arbrelio-Deux2n.tmp");
  fs::last_write_time(g / ".arbrelio-Deux2n.tmp", vieux);
  fs::create_directory(g / ".arbrelio-dossie.tmp");
  fs::last_write_time(g / ".arbrelio-dossie.tmp", vieux);

  Dialogue_Efface();
  plateforme.reponses = {Reponse::Non};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
  for (const Cas& c : cas) EXPECT_EQ(fs::exists(c.chemin), !c.supprime) << c.chemin;
  EXPECT_TRUE(fs::exists(g / ".arbrelio-Deux2n.tmp"));
  EXPECT_TRUE(fs::is_directory(g / ".arbrelio-dossie.tmp"));
  ::close(verrou);
}

// A named temporary being written is locked: the clean-up of another run,
// even a day later by its date, leaves it alone and the import ends well.
TEST_F(Pannes, TemporaireVivantJamaisSupprime) {
  const Temporaires_Nommes mode;
  static int vus;
  static fs::path dossier_ged;
  vus = 0;
  dossier_ged = etat.Dossier_Gedcom;
  Panne_Disque = [](Operation_Disque operation, const fs::path& chemin) {
    if (operation != Operation_Disque::Ecriture || chemin.extension() != ".ged") return 0;
    for (const auto& e : fs::directory_iterator(dossier_ged))
      if (e.path().filename().string().starts_with(".arbrelio-")) {
        ++vus;
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(49));
      }
    Supprime_Temporaires_Abandonnes(dossier_ged / "autre.ged");
    return 0;
  };
  plateforme.reponses = {Reponse::Non};
  EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
  Panne_Disque = nullptr;
  EXPECT_GE(vus, 1);
  EXPECT_TRUE(test::Verifie_Gedcom(Lit_Fichier(ged)).empty());
  EXPECT_NE(Lit_Fichier(ged), ancien_ged);
  Verifie_Rien_Ne_Traine();
}

// Legal names close to the limit: a temporary's name never makes them too
// long, whichever kind of temporary is used.
TEST_F(Pannes, NomsLongsMaisLegaux) {
  for (const bool nomme : {false, true})
    for (const std::size_t longueur : {217, 230, 241}) {
      SCOPED_TRACE(std::to_string(longueur) + (nomme ? ", temporaire nommé" : ""));
      const Temporaires_Nommes mode(nomme);
      const std::string base(longueur, 'n');
      const fs::path longue = dossier.chemin() / (base + ".txt");
      Ecrit_Fichier(longue, "Nom\tPrénom\r\nDupont\tPierre\r\n");
      plateforme.choix_source = [longue](Etat& e) { e.Chemin_Source = longue; };
      Dialogue_Synchronise();
      Verifie_Nouvel_Import();
      EXPECT_TRUE(fs::exists(dossier.chemin() / (base + "_Liens_AR.txt")));
      EXPECT_TRUE(fs::exists(dossier.chemin() / (base + "_Trace_AR.txt")));
      EXPECT_TRUE(fs::exists(etat.Dossier_Gedcom / (base + ".ged")));
      Verifie_Rien_Ne_Traine();
    }
}

// famille.txt and famille.csv write the same trace, mapping and GEDCOM
// files: while one is imported, the other stops at once, touching nothing.
TEST_F(Pannes, UnSeulImportParJeuDeSorties) {
  const fs::path txt = dossier.chemin() / "famille.txt";
  std::string s = Famille;
  std::replace(s.begin(), s.end(), ';', '\t');
  Ecrit_Fichier(txt, Utf8_Vers_Cp1252(s).texte);
  // The same GEDCOM file from a source of the same name in another folder.
  const fs::path ailleurs = dossier.chemin() / "ailleurs" / "famille.csv";
  Ecrit_Fichier(ailleurs, Utf8_Vers_Cp1252(Famille).texte);
  for (const fs::path& autre : {txt, ailleurs}) {
    SCOPED_TRACE(autre);
    Etat etat2;
    etat2.Dossier_Gedcom = etat.Dossier_Gedcom;
    test::Plateforme_Fictive plateforme2{&etat2};
    plateforme2.choix_source = [autre](Etat& e) { e.Chemin_Source = autre; };
    Fin_Import fin2 = Fin_Import::Terminee;
    std::string trace_pendant;
    const std::string avant = Lit_Fichier(trace);
    plateforme.correspondance = [&](Etat& e) {
      Modele_Champs m;
      if (!m.Charge(e, plateforme)) return;
      m.Synchroniser(plateforme);
      m.Appliquer(e);
      trace_pendant = Lit_Fichier(trace);
      fin2 = Lance_Import(etat2, plateforme2);
    };
    plateforme.messages.clear();
    plateforme.reponses = {Reponse::Non};
    EXPECT_EQ(Lance_Import(etat, plateforme), Fin_Import::Terminee);
    EXPECT_EQ(fin2, Fin_Import::Erreur);
    ASSERT_FALSE(plateforme2.messages.empty());
    const std::string texte = plateforme2.messages.back().texte;
    EXPECT_NE(texte.find("» est en cours d'écriture par un autre Arbrelio, qui importe une source de même nom : "
                         "attendez la fin de cet import, puis recommencez."),
              std::string::npos)
        << texte;
    EXPECT_EQ(std::count(plateforme2.journal.begin(), plateforme2.journal.end(), "correspondance"), 0);
    // The first import's trace is its own, beside its GEDCOM file.
    EXPECT_NE(Lit_Fichier(trace).find("- Source :  " + source.string()), std::string::npos);
    if (autre == ailleurs) {
      EXPECT_FALSE(fs::exists(ailleurs.parent_path() / "famille_Trace_AR.txt"));
    }
    // The earlier trace stayed in place while the import ran.
    EXPECT_EQ(trace_pendant, avant);
  }
  // Once it is over, the other source imports.
  plateforme.choix_source = [txt](Etat& e) { e.Chemin_Source = txt; };
  Dialogue_Synchronise();
  Verifie_Nouvel_Import();
}

}  // namespace
}  // namespace arbrelio
