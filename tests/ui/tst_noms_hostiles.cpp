// Hostile names at the edges of the programs: the converter's arguments and
// the start of the program that shows the trace. Names are bytes here (not
// QStrings), since a Linux name need not be UTF-8.

#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "cli/Convertisseur.h"
#include "tests/core/Fichiers_Test.h"
#include "ui/PlateformeQt.h"
#include "ui/fArbrelio.h"

using arbrelio::test::Ecrit_Fichier;
using arbrelio::test::Lit_Fichier;

using namespace arbrelio;
namespace fs = std::filesystem;

namespace {

QTemporaryDir* bureau = nullptr;  // settings and desktop of the test

// A folder of the test, removed by its bytes: QTemporaryDir, going through
// QStrings, cannot remove names that are not UTF-8.
class Dossier {
 public:
  Dossier() : chemin_(tmp_.path().toStdString()) {}
  ~Dossier() {
    std::error_code ec;
    fs::remove_all(chemin_, ec);
  }
  Dossier(const Dossier&) = delete;
  Dossier& operator=(const Dossier&) = delete;
  const fs::path& chemin() const { return chemin_; }

 private:
  QTemporaryDir tmp_;
  fs::path chemin_;
};

// What a stream received, read back from the start.
std::string Contenu(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string r;
  int c;
  while ((c = std::fgetc(f)) != EOF) r += static_cast<char>(c);
  return r;
}

struct Flux {
  std::FILE* entree = std::tmpfile();
  std::FILE* sortie = std::tmpfile();
  std::FILE* erreurs = std::tmpfile();
  ~Flux() {
    std::fclose(entree);
    std::fclose(sortie);
    std::fclose(erreurs);
  }
  Flux() = default;
  Flux(const Flux&) = delete;
  Flux& operator=(const Flux&) = delete;
};

// Every regular file under `racine`.
std::set<fs::path> Fichiers(const fs::path& racine) {
  std::set<fs::path> r;
  for (const auto& e : fs::recursive_directory_iterator(racine))
    if (e.is_regular_file()) r.insert(e.path());
  return r;
}

const char* Source = "No_Individu;Nom;Pr\xC3\xA9nom\r\n1;Dupont;Pierre\r\n";

// Runs the converter in `dossier` (its working folder).
int Convertit_Dans(const fs::path& dossier, const std::vector<std::string>& arguments, Flux& flux) {
  const fs::path avant = fs::current_path();
  fs::current_path(dossier);
  const int r = Convertit(arguments, flux.entree, flux.sortie, flux.erreurs);
  fs::current_path(avant);
  return r;
}

}  // namespace

class Tst_Noms_Hostiles : public QObject {
  Q_OBJECT

 private slots:
  // A source named like an option: refused as an option, accepted after
  // "--" or as "./-x.csv".
  void source_qui_commence_par_un_tiret() {
    Dossier tmp;
    const fs::path& d = tmp.chemin();
    Ecrit_Fichier(d / "-x.csv", Source);
    {
      Flux flux;
      QCOMPARE(Convertit_Dans(d, {"-x.csv"}, flux), Sortie_Usage);
      QVERIFY(Contenu(flux.erreurs).find("option inconnue : -x.csv") != std::string::npos);
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--synchroniser", "--dossier-gedcom", "ged", "--", "-x.csv"},
          std::vector<std::string>{"--synchroniser", "--dossier-gedcom", "ged", "./-x.csv"}}) {
      fs::remove_all(d / "ged");
      fs::create_directory(d / "ged");
      fs::remove(d / "-x_Liens_AR.txt");
      fs::remove(d / "-x_Trace_AR.txt");
      Flux flux;
      QCOMPARE(Convertit_Dans(d, args, flux), Sortie_Ok);
      QCOMPARE(Fichiers(d),
               (std::set<fs::path>{d / "-x.csv", d / "-x_Liens_AR.txt", d / "-x_Trace_AR.txt", d / "ged" / "-x.ged"}));
      QVERIFY(Lit_Fichier(d / "ged" / "-x.ged").ends_with("0 TRLR\r\n"));
    }
    // After "--", one source only, and "--" itself is a name then.
    Flux flux;
    QCOMPARE(Convertit_Dans(d, {"--", "-x.csv", "--"}, flux), Sortie_Usage);
    QVERIFY(Contenu(flux.erreurs).find("une seule source") != std::string::npos);
  }

  // Folders and names with shell characters and bytes that are not UTF-8:
  // the files land in place and the messages show the names readably.
  void source_et_dossier_gedcom_hostiles() {
    Dossier tmp;
    const fs::path& d = tmp.chemin();
    const std::string nom = "caf\xE9 $(touch pirate); 'a' \"b\" `id` -n";
    const fs::path source = d / nom / (nom + ".txt");
    const fs::path ged = d / ("-ged " + nom);
    Ecrit_Fichier(source, "Nom\tPr\xE9nom\r\nDupont\tPierre\r\n");
    fs::create_directories(ged);
    Flux flux;
    QCOMPARE(
        Convertit_Dans(
            d, {"--synchroniser", "--dossier-gedcom", ged.string(), "--choix-parent", "inconnu", "--", source.string()},
            flux),
        Sortie_Ok);
    QCOMPARE(Fichiers(d), (std::set<fs::path>{source, d / nom / (nom + "_Liens_AR.txt"),
                                              d / nom / (nom + "_Trace_AR.txt"), ged / (nom + ".ged")}));
    // The byte 0xE9 is shown as the Windows-1252 letter it stands for.
    const std::string lisible = "caf\xC3\xA9 $(touch pirate); 'a' \"b\" `id` -n";
    const std::string messages = Contenu(flux.erreurs);
    const std::string attendu = "Le fichier Gedcom : " + d.string() + "/-ged " + lisible + "/" + lisible +
                                ".ged a \xC3\xA9t\xC3\xA9 cr\xC3\xA9\xC3\xA9.";
    QVERIFY2(messages.find(attendu) != std::string::npos, messages.c_str());
  }

  // The program that shows the trace gets the path as its one argument,
  // byte for byte, whatever the path holds; nothing else runs.
  void programme_associe_recoit_le_chemin_tel_quel() {
    Dossier tmp;
    const fs::path& d = tmp.chemin();
    const fs::path outils = d / "outils \xE9 $(id)";
    const fs::path script = outils / "voir -x.sh";
    Ecrit_Fichier(script, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/recu.txt\"\n");
    fs::permissions(script, fs::perms::owner_all);
    const fs::path recu = outils / "recu.txt";

    struct Cas {
      std::string argument, recu;
    };
    const std::string dossier = d.string() + "/caf\xE9 ; touch pirate $(touch pirate) `touch pirate`";
    const Cas cas[] = {
        {dossier + "/l'\"essai\"_Trace_AR.txt", dossier + "/l'\"essai\"_Trace_AR.txt"},
        {d.string() + "/\xFF\xFE \xC3\x28\n_Trace_AR.txt", d.string() + "/\xFF\xFE \xC3\x28\n_Trace_AR.txt"},
        {"-x_Trace_AR.txt", "./-x_Trace_AR.txt"},  // never read as an option
        {"--help", "./--help"},
    };
    fArbrelio f;
    for (const Cas& c : cas) {
      fs::remove(recu);
      const auto pid = f.plateforme().Lance_Programme(script, c.argument);
      QVERIFY(pid > 0);
      // The script may still be writing when the file appears: wait for the
      // whole of what it is given.
      QTRY_COMPARE_WITH_TIMEOUT(Lit_Fichier(recu), "1|" + c.recu, 5000);
    }
    QCOMPARE(Fichiers(d), (std::set<fs::path>{script, recu}));
    QVERIFY(!fs::exists(fs::current_path() / "pirate"));

    QCOMPARE(f.plateforme().Lance_Programme("/n/existe/pas", cas[0].argument), 0);
    Ecrit_Fichier(d / "pas-un-programme", "#!/bin/sh\n");  // not executable, not even for root
    QCOMPARE(f.plateforme().Lance_Programme(d / "pas-un-programme", cas[0].argument), 0);
  }
};

int main(int argc, char** argv) {
  QTemporaryDir dossier;
  bureau = &dossier;
  qputenv("XDG_CONFIG_HOME", dossier.filePath(QStringLiteral("config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", dossier.filePath(QStringLiteral("donnees")).toLocal8Bit());
  QApplication application(argc, argv);
  Tst_Noms_Hostiles test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_noms_hostiles.moc"
