// The converter's answers to what a user types: each bad option, each
// --horodatage value and each failure gives its exit status and a French
// message, printed as valid UTF-8 whatever the bytes of the arguments.

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "cli/Convertisseur.h"
#include "core/Fichiers.h"
#include "core/Texte.h"
#include "tests/core/Fichiers_Test.h"

using arbrelio::test::Ecrit_Fichier;
using arbrelio::test::Lit_Fichier;

using namespace arbrelio;
namespace fs = std::filesystem;

namespace {

// What one call to Convertit leaves behind: its exit status (-1 until the call returns), and every
// byte it wrote to standard error and to standard output.
struct Resultat {
  int sortie = -1;
  std::string erreurs;  // standard error, as printed
  std::string sortie_standard;
};

// Runs the converter in `dossier` (its working folder), standard input empty.
Resultat Lance(const fs::path& dossier, const std::vector<std::string>& arguments) {
  // The three streams are anonymous temporary files, so the test can read back what the converter
  // wrote. Nothing is ever written to the input, so the converter sees an empty standard input.
  std::FILE* entree = std::tmpfile();
  std::FILE* sortie = std::tmpfile();
  std::FILE* erreurs = std::tmpfile();
  // The working folder is switched to dossier for the call, so relative names such as famille.csv
  // resolve there. It is switched back right after, so later cases and the test's own paths are
  // unaffected.
  const fs::path avant = fs::current_path();
  fs::current_path(dossier);
  Resultat r;
  r.sortie = Convertit(arguments, entree, sortie, erreurs);
  fs::current_path(avant);
  // The write position sits at the end of what the converter wrote, so each stream is rewound
  // before reading. Copying byte by byte keeps the output exactly as written, so Semble_Utf8
  // judges the real bytes.
  std::rewind(erreurs);
  for (int c; (c = std::fgetc(erreurs)) != EOF;) r.erreurs += static_cast<char>(c);
  std::rewind(sortie);
  for (int c; (c = std::fgetc(sortie)) != EOF;) r.sortie_standard += static_cast<char>(c);
  // Closing a tmpfile stream also removes its file.
  std::fclose(entree);
  std::fclose(sortie);
  std::fclose(erreurs);
  return r;
}

// A source whose titles are the fields' names.
const char* Famille = "No_Individu;Nom;Pr\xC3\xA9nom\r\n1;Dupont;Pierre\r\n";

// One row of a table-driven check. nom only labels failure messages. sortie is the exit status
// expected. Every string in mots must appear in standard error. prepare, when set, adds or
// replaces files in the case's folder before the run.
struct Cas {
  const char* nom;
  std::vector<std::string> arguments;
  int sortie;
  std::vector<std::string> mots;  // UTF-8, each found in standard error
  std::function<void(const fs::path&)> prepare = {};
};

// Each case in a folder of its own holding famille.csv.
void Verifie(const Cas& c) {
  // Each case gets a fresh folder, removed when tmp goes out of scope. A GEDCOM, trace or mapping
  // file left by one case therefore cannot change the outcome of another.
  QTemporaryDir tmp;
  const fs::path d = tmp.path().toStdString();
  Ecrit_Fichier(d / "famille.csv", Famille);
  // prepare runs after famille.csv is written, so it may overwrite the source as well as add files
  // next to it.
  if (c.prepare) c.prepare(d);
  const Resultat r = Lance(d, c.arguments);
  // On a wrong status, the failure names the case and the code and shows the whole standard error,
  // which usually explains the mismatch.
  QVERIFY2(r.sortie == c.sortie,
           (std::string(c.nom) + " : code " + std::to_string(r.sortie) + "\n" + r.erreurs).c_str());
  // Every case's standard error must be valid UTF-8, including cases whose arguments are not,
  // before any words are looked for.
  QVERIFY2(Semble_Utf8(r.erreurs), c.nom);
  // Each fragment is found as a plain substring. Their order is not checked, and text around them
  // is allowed, which is why path fragments can start at the "/" after the temporary folder.
  for (const std::string& mot : c.mots)
    QVERIFY2(r.erreurs.find(mot) != std::string::npos, (std::string(c.nom) + " : " + r.erreurs).c_str());
}

}  // namespace

// A Qt Test class: each private slot runs as one test function, found through the moc output
// included at the end of the file.
class Tst_Convertisseur : public QObject {
  Q_OBJECT

 private slots:
  // Every row here expects Sortie_Usage. They cover an option missing its value (including when it
  // comes last), an unknown value, letter case ("ansel" is refused), and a second source given
  // directly or after "--".
  void options_mal_formees() {
    // The hint that follows the "no source" message; only that row checks for it.
    const std::string essayez = "Essayez « arbrelio-convert --help ».";
    const Cas cas[] = {
        {"sans source", {}, Sortie_Usage, {"indiquez le fichier source à convertir.", essayez}},
        {"option inconnue", {"-x", "famille.csv"}, Sortie_Usage, {"option inconnue : -x\n"}},
        {"option inconnue non UTF-8", {"--caf\xE9"}, Sortie_Usage, {"option inconnue : --café\n"}},
        {"--codage sans valeur",
         {"--codage"},
         Sortie_Usage,
         {"--codage attend ANSI, ANSEL, IBMPC, MACINTOSH ou UTF-8."}},
        {"--codage inconnu", {"--codage", "UTF9", "famille.csv"}, Sortie_Usage, {"pas « UTF9 »."}},
        {"--codage en minuscules", {"--codage", "ansel", "famille.csv"}, Sortie_Usage, {"pas « ansel »."}},
        {"--codage non UTF-8", {"--codage", "\xE9t\xE9"}, Sortie_Usage, {"pas « été »."}},
        {"--noms-majuscules",
         {"--noms-majuscules", "peut-être", "famille.csv"},
         Sortie_Usage,
         {"--noms-majuscules attend oui ou non."}},
        {"--villes-majuscules sans valeur",
         {"famille.csv", "--villes-majuscules"},
         Sortie_Usage,
         {"--villes-majuscules attend oui ou non."}},
        {"--choix-parent",
         {"--choix-parent", "jamais", "famille.csv"},
         Sortie_Usage,
         {"--choix-parent attend demander ou inconnu."}},
        {"--dossier-gedcom sans valeur",
         {"famille.csv", "--dossier-gedcom"},
         Sortie_Usage,
         {"--dossier-gedcom attend un dossier."}},
        {"deux sources",
         {"famille.csv", "autre.csv"},
         Sortie_Usage,
         {"une seule source à la fois (« autre.csv » en plus)."}},
        {"deux sources après --",
         {"--", "famille.csv", "caf\xE9.csv"},
         Sortie_Usage,
         {"une seule source à la fois (« café.csv » en plus)."}},
    };
    // Verifie returns early from itself on a failed check, so one bad row still lets the later
    // rows run and report.
    for (const Cas& c : cas) Verifie(c);
  }

  // --horodatage is given with --synchroniser, so an accepted value reaches the trace file. A
  // refused value must stop the run before the trace file exists, which shows the value is checked
  // before anything is written.
  void horodatages() {
    struct Valeur {
      const char* texte;
      bool accepte;
    };
    // Accepted: 29/02 in 2024 and 00:00:00. Refused: 29/02 in 2025, 31 April, day 00, month 13,
    // hour 24, minute or second 60, single-digit fields, a date with no time, an empty value,
    // year-first order and a trailing space. Taken together: two digits per field, a real calendar
    // date, and nothing after the seconds.
    const Valeur valeurs[] = {
        {"05/03/2025 14:07:09", true},
        {"29/02/2024 23:59:59", true},
        {"31/12/1999 00:00:00", true},
        {"29/02/2025 12:00:00", false},
        {"31/04/2025 12:00:00", false},
        {"00/01/2025 12:00:00", false},
        {"05/13/2025 12:00:00", false},
        {"05/03/2025 24:00:00", false},
        {"05/03/2025 12:60:00", false},
        {"05/03/2025 12:00:60", false},
        {"5/3/2025 14:07:09", false},
        {"05/03/2025", false},
        {"", false},
        {"2025-03-05 14:07:09", false},
        {"05/03/2025 14:07:09 ", false},
    };
    // Each value gets its own folder, so a trace left by an accepted value cannot satisfy or spoil
    // the check of the next one.
    for (const Valeur& v : valeurs) {
      QTemporaryDir tmp;
      const fs::path d = tmp.path().toStdString();
      Ecrit_Fichier(d / "famille.csv", Famille);
      const Resultat r = Lance(d, {"--synchroniser", "--horodatage", v.texte, "famille.csv"});
      QVERIFY2(Semble_Utf8(r.erreurs), v.texte);
      if (v.accepte) {
        QVERIFY2(r.sortie == Sortie_Ok, (std::string(v.texte) + "\n" + r.erreurs).c_str());
        // The trace is named from the source's base name plus _Trace_AR.txt, and it must hold the
        // given date exactly as typed.
        QVERIFY2(Lit_Fichier(d / "famille_Trace_AR.txt").find(v.texte) != std::string::npos, v.texte);
      } else {
        QVERIFY2(r.sortie == Sortie_Usage, v.texte);
        QVERIFY2(r.erreurs.find("--horodatage attend une date et une heure de la forme \"JJ/MM/AAAA HH:MM:SS\".") !=
                     std::string::npos,
                 r.erreurs.c_str());
        // A refused timestamp must not create the trace file at all, not even an empty one.
        QVERIFY(!fs::exists(d / "famille_Trace_AR.txt"));
      }
    }
    // Here --horodatage is the last argument, so it has no value and the run is refused.
    Verifie({"--horodatage sans valeur", {"famille.csv", "--horodatage"}, Sortie_Usage, {"--horodatage attend"}});
  }

  // Every other message of the converter, on its way to standard error.
  void messages_des_imports() {
    // Builds a mapping file with 65 fields per line. The title line is No_Individu followed by 64
    // ";x" (i runs from 2 to 65). The second line is 0 followed by 64 ";0". The mapping therefore
    // exists but cannot be reused, which gives the "n'a pas pu être reprise" message.
    const std::string liens_vides = [] {
      std::string l = "No_Individu";
      for (int i = 2; i <= 65; ++i) l += ";x";
      l += "\r\n0";
      for (int i = 2; i <= 65; ++i) l += ";0";
      return l + "\r\n";
    }();
    // The messages quote absolute paths, so each fragment starts at the "/" before the file name.
    // The last row's prepare runs one synchronisation first, so that the run under test finds the
    // 3 same-named fields already assigned.
    const Cas cas[] = {
        {"source absente",
         {"absente.csv"},
         Sortie_Echec,
         {"Erreur : le fichier source « ", "/absente.csv » n'existe pas"}},
        {"source absente non UTF-8",
         {"caf\xE9.csv"},
         Sortie_Echec,
         {"/café.csv » n'existe pas ou n'est pas un fichier."}},
        {"aucune correspondance enregistrée",
         {"famille.csv"},
         Sortie_Echec,
         {"Erreur : Aucune correspondance des champs n'est enregistrée pour ",
          "/famille.csv : faites l'affectation dans Arbrelio, ou relancez avec --synchroniser."}},
        {"correspondance sans colonne",
         {"famille.csv"},
         Sortie_Echec,
         {"La correspondance enregistrée pour ", " n'a pas pu être reprise"},
         [liens_vides](const fs::path& d) { Ecrit_Fichier(d / "famille_Liens_AR.txt", liens_vides); }},
        {"dossier GEDCOM absent",
         {"--synchroniser", "--dossier-gedcom", "absent", "famille.csv"},
         Sortie_Echec,
         {"Erreur : Erreur n°2 <Impossible de créer le fichier « ",
          "/absent/famille.ged » : fichier ou dossier introuvable.", "Attention, ce traitement va être abandonné !"}},
        {"import terminé",
         {"--synchroniser", "famille.csv"},
         Sortie_Ok,
         {"3 champs ayant les mêmes noms ont été synchronisés.", "/famille.ged a été créé."}},
        {"seconde synchronisation",
         {"--synchroniser", "famille.csv"},
         Sortie_Ok,
         {"Aucun nouveau champ de même nom : les 3 champs de même nom étaient déjà affectés.",
          "/famille.ged a été créé."},
         [](const fs::path& d) {
           // The status of this first run is ignored. The case only cares about the message of the
           // second run.
           Lance(d, {"--synchroniser", "famille.csv"});
         }},
    };
    // Rows that succeed also create famille.ged in their own folder, and that folder disappears
    // with the row.
    for (const Cas& c : cas) Verifie(c);
  }

  // Help or a message that cannot be written out makes a failure of a run
  // that would have succeeded.
  void ecritures_perdues() {
    // /dev/full accepts the open but fails every write with "no space left". --help, which would
    // succeed otherwise, must then return Sortie_Echec and name /dev/stdout in the error.
    QTemporaryDir tmp;
    const fs::path d = tmp.path().toStdString();
    Ecrit_Fichier(d / "famille.csv", Famille);
    std::FILE* entree = std::tmpfile();
    // /dev/full is a Linux device, so this test only runs where that device exists.
    std::FILE* plein = std::fopen("/dev/full", "w");
    std::FILE* erreurs = std::tmpfile();
    QVERIFY(plein != nullptr);
    QCOMPARE(Convertit({"--help"}, entree, plein, erreurs), Sortie_Echec);
    std::rewind(erreurs);
    std::string texte;
    for (int c; (c = std::fgetc(erreurs)) != EOF;) texte += static_cast<char>(c);
    QVERIFY2(texte.find("« /dev/stdout » : le disque est plein.") != std::string::npos, texte.c_str());
    // The import's messages ("… a été créé.") into a full standard error.
    std::FILE* sortie = std::tmpfile();
    // Convertit is called directly here, without changing folder, so the GEDCOM folder and the
    // source are given as absolute paths. This time only standard error is the full device.
    QCOMPARE(Convertit({"--synchroniser", "--dossier-gedcom", d.string(), (d / "famille.csv").string()}, entree, sortie,
                       plein),
             Sortie_Echec);
    // The GEDCOM file is still made. The failure comes only from the messages that could not be
    // written, not from the import.
    QVERIFY(fs::exists(d / "famille.ged"));
    // The same full-device stream served as standard output in the first call and as standard
    // error in the second, so it is closed once.
    for (std::FILE* f : {entree, plein, erreurs, sortie}) std::fclose(f);
  }

  // --verifier reads and links everything, writes nothing, and says what
  // it found on standard output: 4 when something, 0 when nothing.
  void verifier() {
    QTemporaryDir tmp;
    const fs::path d = tmp.path().toStdString();
    Ecrit_Fichier(d / "famille.csv",
                  "No_Individu;Nom;Prénom;Sexe;Date naissance;No_Père;No_Mère;Nom Père;"
                  "Prénom Père\r\n"
                  "1;Dupont;Jean;M;vers la guerre;2;9;;\r\n"
                  "2;Dupont;Louis;M;1850;0;0;;\r\n"
                  "3;;Marie;F;1855;0;0;Durand;Paul\r\n"
                  "4;Durand;Paul;M;1820;0;0;;\r\n"
                  "5;Durand;Paul;M;1821;0;0;;\r\n"
                  "6;Durand;Luc;M;13 mai 18x0;0;0;;\r\n");
    // A listing of the folder before the run, compared afterwards to prove that nothing was
    // created, renamed or removed.
    const auto avant = [&d] {
      std::vector<fs::path> v;
      for (const auto& e : fs::directory_iterator(d)) v.push_back(e.path());
      return v;
    }();
    // Even with --synchroniser and a GEDCOM folder given, --verifier must write nothing.
    Resultat r = Lance(d, {"--synchroniser", "--verifier", "--dossier-gedcom", d.string(), "famille.csv"});
    QCOMPARE(r.sortie, Sortie_Problemes);
    const std::string& s = r.sortie_standard;
    for (const char* attendu :
         {"Vérification de « famille.csv » : 6 ligne(s) lue(s), aucun fichier écrit.\n", "5 problème(s) trouvé(s) :\n",
          "  Dates illisibles (Date naissance) : 2\n", "      ligne 2 : \"vers la guerre\"\n",
          "      ligne 7 : \"13 mai 18x0\"\n", "  Parents introuvables, ajoutés à la liste : 1\n",
          "  Parents ambigus (comptés, non demandés) : 1\n", "  Noms vides : 1\n      ligne 4\n"})
      QVERIFY2(s.find(attendu) != std::string::npos, (std::string(attendu) + " ?\n" + s).c_str());
    std::vector<fs::path> apres;
    for (const auto& e : fs::directory_iterator(d)) apres.push_back(e.path());
    QCOMPARE(apres, avant);  // no GEDCOM, no trace, no mapping file

    // With the plain source, the same options find nothing and return Sortie_Ok.
    Ecrit_Fichier(d / "famille.csv", Famille);
    r = Lance(d, {"--synchroniser", "--verifier", "famille.csv"});
    QCOMPARE(r.sortie, Sortie_Ok);
    QVERIFY2(r.sortie_standard.ends_with("Aucun problème trouvé.\n"), r.sortie_standard.c_str());
  }

  // --synchroniser that assigns nothing is a failure: no GEDCOM file, no
  // trace, and the mapping file in place stays as it was.
  void synchroniser_sans_aucune_colonne() {
    // famille.csv is written twice. The second version has titles Numero and Patronyme, which
    // match no field name, so synchronisation assigns nothing.
    QTemporaryDir tmp;
    const fs::path d = tmp.path().toStdString();
    Ecrit_Fichier(d / "famille.csv", Famille);
    // The mapping file holds arbitrary text. The check below proves it comes through the failed
    // run byte for byte unchanged.
    const std::string liens = "un fichier de correspondances illisible, gardé tel quel\r\n";
    Ecrit_Fichier(d / "famille_Liens_AR.txt", liens);
    Ecrit_Fichier(d / "famille.csv", "Numero;Patronyme\r\n1;Dupont\r\n");
    const Resultat r = Lance(d, {"--synchroniser", "famille.csv"});
    QCOMPARE(r.sortie, Sortie_Echec);
    QVERIFY2(r.erreurs.find("Erreur : Aucune colonne de ") != std::string::npos, r.erreurs.c_str());
    QVERIFY2(r.erreurs.find("ne porte le nom d'un champ d'Arbrelio") != std::string::npos, r.erreurs.c_str());
    QCOMPARE(Lit_Fichier(d / "famille_Liens_AR.txt"), liens);
    QVERIFY(!fs::exists(d / "famille.ged"));
  }

  // The stored mapping is only read: a read-only mapping file is enough,
  // and it is not rewritten.
  void correspondances_en_lecture_seule() {
    QTemporaryDir tmp;
    const fs::path d = tmp.path().toStdString();
    Ecrit_Fichier(d / "famille.csv", Famille);
    // The first run, with --synchroniser, creates the mapping file that the second run will only
    // read.
    QCOMPARE(Lance(d, {"--synchroniser", "famille.csv"}).sortie, Sortie_Ok);
    const fs::path liens = d / "famille_Liens_AR.txt";
    const std::string avant = Lit_Fichier(liens);
    // The inode number is recorded, so replacing the file (write a new one, then rename) would
    // show up even if the content stayed the same.
    struct stat ancien {};
    QCOMPARE(::stat(liens.c_str(), &ancien), 0);
    // fs::permissions replaces the mode by default, so the file is left read-only for everyone,
    // with no write bit at all.
    fs::permissions(liens, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Without --synchroniser, the run must take the stored mapping as it is and still succeed.
    const Resultat r = Lance(d, {"famille.csv"});
    QVERIFY2(r.sortie == Sortie_Ok, r.erreurs.c_str());
    struct stat apres {};
    QCOMPARE(::stat(liens.c_str(), &apres), 0);
    QCOMPARE(apres.st_ino, ancien.st_ino);  // not replaced
    QCOMPARE(Lit_Fichier(liens), avant);
  }

  // A signal while the GEDCOM file is written: exit 128 + its number, no
  // temporary file left, the trace closed on the reason, no GEDCOM file.
  void signal_pendant_l_ecriture() {
    // The expected exits are 128 plus the Linux signal number: SIGINT 2 gives 130, SIGTERM 15
    // gives 143, SIGHUP 1 gives 129.
    struct Signal {
      int numero;
      int sortie;
      const char* nom;
    };
    for (const Signal& sig :
         {Signal{SIGINT, 130, "SIGINT"}, Signal{SIGTERM, 143, "SIGTERM"}, Signal{SIGHUP, 129, "SIGHUP"}}) {
      QTemporaryDir tmp;
      const fs::path d = tmp.path().toStdString();
      Ecrit_Fichier(d / "famille.csv", Famille);
      // The hook's lambda captures nothing, so the signal to raise goes through this static.
      static int a_lever;
      a_lever = sig.numero;
      // The hook raises the signal on the first write to a .ged path, in the middle of writing the
      // GEDCOM file. It returns 0 for every other operation.
      Panne_Disque = [](Operation_Disque operation, const fs::path& chemin) {
        if (operation == Operation_Disque::Ecriture && chemin.extension() == ".ged") std::raise(a_lever);
        return 0;
      };
      const Resultat r = Lance(d, {"--synchroniser", "famille.csv"});
      // The hook is cleared before any check can return early, so later tests never run with it
      // set.
      Panne_Disque = nullptr;
      QCOMPARE(r.sortie, sig.sortie);
      QVERIFY2(r.erreurs.find(std::string("Import interrompu par le signal ") + sig.nom + ".") != std::string::npos,
               r.erreurs.c_str());
      // The trace's last line is compared as raw bytes, in the trace file's own encoding, and ends
      // in CRLF.
      QVERIFY(Lit_Fichier(d / "famille_Trace_AR.txt")
                  .ends_with(std::string("Import interrompu par le signal ") + sig.nom +
                             " : le fichier GEDCOM pr\xE9"
                             "c\xE9"
                             "dent est conserv\xE9.\r\n"));
      // No name holding ".tmp" may remain once the interrupted write has been cleaned up.
      for (const auto& e : fs::directory_iterator(d))
        QVERIFY2(e.path().filename().string().find(".tmp") == std::string::npos, e.path().c_str());
      QVERIFY(!fs::exists(d / "famille.ged"));
    }
  }
};

// XDG_CONFIG_HOME is set before the application object exists. Settings kept under the XDG config
// folder then go to a throwaway folder.
int main(int argc, char** argv) {
  QTemporaryDir dossier;
  qputenv("XDG_CONFIG_HOME", dossier.filePath(QStringLiteral("config")).toLocal8Bit());
  QCoreApplication application(argc, argv);
  Tst_Convertisseur test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_convertisseur.moc"
