#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Lecture.h"
#include "core/Source.h"
#include "core/Texte.h"
#include "tests/core/Dossier_Temporaire.h"
#include "tests/core/Plateforme_Fictive.h"

namespace arbrelio {
namespace {

std::vector<std::string> Decoupe(const std::string& ligne, char separateur, Etat& etat) {
  etat.Separateur = separateur;
  etat.Ligne_Courante = ligne;
  Decoupe_Ligne(etat);
  std::vector<std::string> r;
  for (std::int32_t i = 1; i <= etat.Nb_Champs_Ligne; ++i) r.push_back(etat.Ligne_Source[i]);
  return r;
}

TEST(Decoupe, Cas) {
  struct Cas {
    const char* ligne;
    char separateur;
    std::vector<std::string> champs;
  };
  const Cas cas[] = {
      {"12\tDUPONT\t\tMarie", '\t', {"12", "DUPONT", "", "Marie"}},
      {"\tx", '\t', {"", "x"}},
      {"\"Paul\"\tx", '\t', {"Paul", "x"}},
      {"Martin, dit le Grand;Paul", ';', {"Martin  dit le Grand", "Paul"}},
      {"\"a;b\";c", ';', {"a", "b", "c"}},
      {"  a  ;   ;b", ';', {"a  ", "", "b"}},
      {", x;y", ';', {"x", "y"}},
      {"a\tb;c", ';', {"a\tb", "c"}},
      {"", '\t', {""}},
      {"\t\t", '\t', {"", "", ""}},
  };
  for (const auto& c : cas) {
    Etat etat;
    EXPECT_EQ(Decoupe(c.ligne, c.separateur, etat), c.champs) << c.ligne;
  }
}

TEST(Decoupe, CapaciteGranditParCinqEtVideLaFin) {
  Etat etat;
  EXPECT_EQ(etat.Ligne_Source.capacite(), 10);
  std::string longue = "1";
  for (int i = 2; i <= 17; ++i) longue += "\t" + std::to_string(i);
  Decoupe(longue, '\t', etat);
  EXPECT_EQ(etat.Nb_Champs_Ligne, 17);
  EXPECT_EQ(etat.Ligne_Source.capacite(), 20);
  EXPECT_EQ(etat.Ligne_Source[17], "17");
  Decoupe("a\tb\tc", '\t', etat);
  EXPECT_EQ(etat.Ligne_Source.capacite(), 20);  // never shrinks
  for (int i = 4; i <= 20; ++i) EXPECT_EQ(etat.Ligne_Source[i], "") << i;
}

class Lecture : public ::testing::Test {
 protected:
  test::Dossier_Temporaire dossier;
  Etat etat;
  test::Plateforme_Fictive plateforme{&etat};

  void Source(const std::string& contenu) {
    etat.Chemin_Source = dossier.chemin() / "famille.txt";
    std::ofstream(etat.Chemin_Source, std::ios::binary) << contenu;
    etat.Separateur = '\t';
  }
  void Mappe(int champ, int rang) { etat.Correspondance[static_cast<std::size_t>(champ)] = rang; }
  std::string T(std::int32_t ligne, int champ) { return std::string(etat.Individus.texte(ligne, champ)); }
};

TEST_F(Lecture, FormesRangees) {
  Source(
      "No\tNom\tPrenom\tSexe\tVille\tPere\tNomPere\r\n"
      "5\tdupont\tMarie\tféminin\tnantes\t\tmartin\r\n"
      "\t\tPaul\t\t\t3\t\r\n");
  Mappe(champ::No_Individu, 1);
  Mappe(champ::Nom, 2);
  Mappe(champ::Prenom, 3);
  Mappe(champ::Sexe, 4);
  Mappe(champ::Ville_Naissance, 5);
  Mappe(champ::No_Pere, 6);
  Mappe(champ::Nom_Pere, 7);
  Lecture_Source(etat, plateforme);
  ASSERT_EQ(etat.NbIndividus, 2);
  EXPECT_EQ(T(1, champ::No_Individu), "5");
  EXPECT_EQ(T(1, champ::Nom), "DUPONT");
  EXPECT_EQ(T(1, champ::Sexe), "F");
  EXPECT_EQ(T(1, champ::Ville_Naissance), "NANTES");
  EXPECT_EQ(T(1, champ::No_Pere), "0");
  EXPECT_EQ(T(1, champ::No_Mere), "0");  // unmapped: "0"
  EXPECT_EQ(T(1, champ::Nom_Pere), "MARTIN");
  EXPECT_EQ(T(2, champ::No_Individu), "0");
  EXPECT_EQ(T(2, champ::Nom), "inconnu");
  EXPECT_EQ(T(2, champ::Sexe), "");
  EXPECT_EQ(T(2, champ::No_Pere), "3");
  EXPECT_FALSE(etat.Individus.existe(champ::Profession));  // unmapped optional column
  EXPECT_EQ(plateforme.action, "Importation des individus...");
  EXPECT_EQ(plateforme.titre_sablier, "Import : " + etat.Chemin_Source.string());
}

// The stored form of field `champ` read as `lu`, by the field's rules.
std::string Forme_Attendue(const Etat& etat, int champ, const std::string& lu) {
  switch (champ) {
    case champ::No_Individu:
    case champ::No_Pere:
    case champ::No_Mere: return lu.empty() ? "0" : lu;
    case champ::Nom: return lu.empty() ? "inconnu" : etat.Nom_Majuscules ? Majuscules(lu) : lu;
    case champ::Nom_Mere: return etat.Nom_Majuscules ? Majuscules(lu) : lu;
    case champ::Ville_Naissance:
    case champ::Ville_Deces: return etat.Ville_Majuscules ? Majuscules(lu) : lu;
    case champ::Sexe: return Majuscules(std::string_view(lu).substr(0, Debut_En_Caracteres(lu, 1)));
    default: return lu;
  }
}

// A text line is split where it lies, only as far as the mapped fields:
// each stored form is what Decoupe makes of its field under the field's
// rules, whatever the quotes, commas and blanks, wherever they fall in the
// line, with separators at the ends, empty fields, a field past the line,
// two fields on one column and a line wider than the reader's buffer.
TEST(LectureSurPlace, CommeDecoupe) {
  std::vector<std::string> lignes = {
      "",
      "\t\t\t\t\t",
      " 12 \t, dupont\t\"Marie\"\t\"f\"\t,, nantes,\t\"\"\t",
      std::string(40, '\t'),
      "\",\"\t  \"  x\"\t, ,\t  m\t\xE9vreux \xFF\x9C\t007\t\t,\"",
      "abcdefghijklmnopqrstuvwxyz\t\xE0\xE7\xEF\xFF abcdefgh,ijklmnop\"qrst\tz\tF\tsaint-\xE9tienne, loire\t1\t",
      "1\t" + std::string(3 << 20, 'x') + ",\t3,\t\"4\"\t" + std::string(1 << 20, 'y'),
      "a;b;c\td",
      "ı9\tyıldız ſaint łódź\t\"Łucja\"\tłf\tpetőfi, nguyễn\t1\t,ɐ\"",
  };
  // Quotes, commas and blanks at every place of the blocks the line is
  // looked at by.
  for (std::size_t n = 0; n < 40; ++n) {
    std::string ligne;
    for (std::size_t i = 1; i <= 20; ++i) {
      std::string champ((i * 7 + n) % 23, static_cast<char>('a' + i));
      if (!champ.empty()) champ[(n + i) % champ.size()] = ",\" "[(n * i) % 3];
      ligne += champ + (i < 20 ? "\t" : "");
    }
    lignes.push_back(ligne);
    // Short lines, whose ends are looked at eight bytes or one at a time.
    std::string nom(n % 20 + 1, 'n');
    nom[nom.size() / 2] = ",\" "[n % 3];
    lignes.push_back("1\t" + nom + (n % 2 ? "\tp" : ""));
  }
  // Lots enough for some to be split by the reading thread and some by the
  // storing one, a column read twice included.
  const std::vector<std::string> generees(lignes.end() - 80, lignes.end());
  for (int fois = 0; fois < 100; ++fois) lignes.insert(lignes.end(), generees.begin(), generees.end());
  const std::pair<int, int> liens[] = {
      {champ::No_Individu, 1},     {champ::Nom, 2},          {champ::Prenom, 3},           {champ::Sexe, 4},
      {champ::Ville_Naissance, 5}, {champ::No_Pere, 6},      {champ::Note_Individu, 2},    {champ::Profession, 400},
      {champ::Nom_Mere, 17},       {champ::Ville_Deces, 19}, {champ::Source_Naissance, 7},
  };
  for (const bool majuscules : {true, false}) {
    SCOPED_TRACE(majuscules);
    test::Dossier_Temporaire dossier;
    Etat etat;
    test::Plateforme_Fictive plateforme{&etat};
    etat.Chemin_Source = dossier.chemin() / "famille.txt";
    {
      std::ofstream f(etat.Chemin_Source, std::ios::binary);
      f << "titres\r\n";
      for (const auto& l : lignes) f << l << "\r\n";
    }
    etat.Nom_Majuscules = etat.Ville_Majuscules = majuscules;
    for (const auto& [c, rang] : liens) etat.Correspondance[static_cast<std::size_t>(c)] = rang;
    Lecture_Source(etat, plateforme);
    ASSERT_EQ(etat.NbIndividus, static_cast<std::int32_t>(lignes.size()));
    Etat decoupe;
    for (std::int32_t l = 1; l <= etat.NbIndividus; ++l) {
      // Read as the reader reads a line: UTF-8 when it is, else Windows-1252.
      decoupe.Ligne_Courante = Utf8_Valide(lignes[static_cast<std::size_t>(l - 1)]);
      Decoupe_Ligne(decoupe);
      for (const int c : {champ::No_Individu, champ::Nom, champ::Prenom, champ::Sexe, champ::Ville_Naissance,
                          champ::No_Pere, champ::No_Mere, champ::Note_Individu, champ::Profession, champ::Nom_Mere,
                          champ::Ville_Deces, champ::Source_Naissance}) {
        const std::int32_t rang = etat.Rang(c);
        const std::string lu = rang > 0 && rang <= decoupe.Nb_Champs_Ligne ? decoupe.Ligne_Source[rang] : "";
        EXPECT_EQ(etat.Individus.texte(l, c), Forme_Attendue(etat, c, lu)) << "ligne " << l << ", champ " << c;
      }
    }
    // A few forms said outright.
    EXPECT_EQ(etat.Individus.texte(3, champ::No_Individu), "12 ");
    EXPECT_EQ(etat.Individus.texte(3, champ::Nom), majuscules ? "DUPONT" : "dupont");
    EXPECT_EQ(etat.Individus.texte(3, champ::Sexe), "F");
    EXPECT_EQ(etat.Individus.texte(3, champ::Ville_Naissance), majuscules ? "NANTES " : "nantes ");
    EXPECT_EQ(etat.Individus.texte(5, champ::No_Individu), "0");
    EXPECT_EQ(etat.Individus.texte(5, champ::Nom), majuscules ? "X" : "x");
    EXPECT_EQ(etat.Individus.texte(6, champ::No_Individu), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(etat.Individus.texte(6, champ::Nom),
              majuscules ? "ÀÇÏŸ ABCDEFGH IJKLMNOPQRST" : "àçïÿ abcdefgh ijklmnopqrst");
    EXPECT_EQ(etat.Individus.texte(6, champ::Note_Individu), "àçïÿ abcdefgh ijklmnopqrst");
    EXPECT_EQ(etat.Individus.texte(9, champ::Nom), majuscules ? "YILDIZ SAINT ŁÓDŹ" : "yıldız ſaint łódź");
    EXPECT_EQ(etat.Individus.texte(9, champ::Sexe), "Ł");
    EXPECT_EQ(etat.Individus.texte(7, champ::Sexe), "4");
    EXPECT_EQ(etat.Individus.texte(8, champ::No_Individu), "a;b;c");
  }
}

TEST_F(Lecture, PreferencesEteintesEtNomNonMappe) {
  Source("Prenom\tVille\nMarie\tnantes\n");
  Mappe(champ::Prenom, 1);
  Mappe(champ::Ville_Naissance, 2);
  etat.Ville_Majuscules = false;
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(T(1, champ::Ville_Naissance), "nantes");
  EXPECT_EQ(T(1, champ::Nom), "");  // unmapped surname stays empty
  EXPECT_EQ(T(1, champ::No_Individu), "0");
}

TEST_F(Lecture, CroissanceParVingt) {
  std::string s = "Nom\n";
  for (int i = 1; i <= 21; ++i) s += "N" + std::to_string(i) + "\n";
  Source(s);
  Mappe(champ::Nom, 1);
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(etat.NbIndividus, 21);
  EXPECT_EQ(etat.Individus.capacite(), 40);
  EXPECT_EQ(T(20, champ::Nom), "N20");
  EXPECT_EQ(T(21, champ::Nom), "N21");
}

TEST_F(Lecture, FinsDeLigneEtLigneVide) {
  Source("Nom\rA\r\nB\n\nC");
  Mappe(champ::Nom, 1);
  Lecture_Source(etat, plateforme);
  ASSERT_EQ(etat.NbIndividus, 4);
  EXPECT_EQ(T(1, champ::Nom), "A");
  EXPECT_EQ(T(2, champ::Nom), "B");
  EXPECT_EQ(T(3, champ::Nom), "inconnu");  // an empty line still makes a row
  EXPECT_EQ(T(4, champ::Nom), "C");
}

// Every character of a UTF-8 source is kept, upper case in every script;
// what could not be read is reported with its line.
TEST_F(Lecture, SourceUtf8GardeChaqueCaractere) {
  Source("\xEF\xBB\xBFNom\tPrénom\tVille\nÉtienne\tZoé\tŁódź\nnguyễn\tJosé 张\tyıldız\nИванов\tПётр\n\t\t\xC3\n");
  Mappe(champ::Nom, 1);
  Mappe(champ::Prenom, 2);
  Mappe(champ::Ville_Naissance, 3);
  etat.Trace.Ouvre_Memoire();
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(T(1, champ::Nom), "ÉTIENNE");
  EXPECT_EQ(T(1, champ::Prenom), "Zoé");
  EXPECT_EQ(T(1, champ::Ville_Naissance), "ŁÓDŹ");
  EXPECT_EQ(T(2, champ::Nom), "NGUYỄN");
  EXPECT_EQ(T(2, champ::Prenom), "José 张");
  EXPECT_EQ(T(2, champ::Ville_Naissance), "YILDIZ");
  EXPECT_EQ(T(3, champ::Nom), "ИВАНОВ");
  EXPECT_EQ(T(4, champ::Ville_Naissance), "Ã");  // not UTF-8: that line is Windows-1252
  EXPECT_EQ(etat.Trace.lignes(), std::vector<std::string>{"- Lignes lues en UTF-8 : 4 ; lues en Windows-1252 : 1."});
}

TEST_F(Lecture, SourceWindows1252Convertie) {
  Source("Nom\nZo\xE9 \x8C\x81\n");
  Mappe(champ::Nom, 1);
  etat.Nom_Majuscules = false;
  etat.Trace.Ouvre_Memoire();
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(T(1, champ::Nom), "Zoé Œ?");
  EXPECT_EQ(etat.Trace.lignes(),
            std::vector<std::string>{"- Ligne 2 : 1 caractère(s) illisible(s) remplacé(s) par \"?\"."});
}

TEST_F(Lecture, TitreSeulEtBarreDeProgression) {
  Source("Nom\tPrenom\r\n");
  Mappe(champ::Nom, 1);
  etat.Nb_Champs_Ligne = 2;
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(etat.NbIndividus, 0);
  EXPECT_EQ(plateforme.barre_max, 2);  // 13 bytes / 2 fields / 3
}

TEST_F(Lecture, BarreJamaisDepassee) {
  Source("N\na\nb\nc\nd\ne\nf\n");
  Mappe(champ::Nom, 1);
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(plateforme.barre_max, 4);
  EXPECT_EQ(plateforme.barre_valeur, 4);
  EXPECT_EQ(etat.NbIndividus, 6);
}

TEST_F(Lecture, AbandonApresLaLigneEnCours) {
  std::string s = "Nom\n";
  for (int i = 1; i <= 80; ++i) s += "N\n";
  Source(s);
  Mappe(champ::Nom, 1);
  plateforme.abandon_au_tour = 50;
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(etat.NbIndividus, 50);
  ASSERT_EQ(plateforme.messages.size(), 1u);
  EXPECT_EQ(plateforme.messages[0].texte, "Abandon de l'import pendant la lecture de la source...");
  EXPECT_EQ(plateforme.messages[0].icone, Icone::Information);
}

// Reading threads of this process: other threads (the one that makes
// pages present) live as long as the process.
std::size_t Fils_De_Lecture() {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream nom(e.path() / "comm");
    std::string texte;
    std::getline(nom, texte);
    if (texte == "lecture") ++n;
  }
  return n;
}

// Lines are read ahead, in lots, on a second thread: a failure met thousands
// of lines in still stops at its line, after the lines before it are stored
// with their trace lines, and a cancel far into the file stops at its line;
// either way no thread is left reading.
std::string Lignes_Nommees() {
  std::string s = "Nom\n";
  for (int i = 1; i <= 5000; ++i) s += i == 2500 ? "Jos\x81\n" : "N" + std::to_string(i) + "\n";
  return s;
}

TEST_F(Lecture, LectureEnAvanceEchoueALaBonneLigne) {
  Source(Lignes_Nommees() + std::string("N\0ul\n", 5) + Lignes_Nommees());
  Mappe(champ::Nom, 1);
  etat.Trace.Ouvre_Memoire();
  try {
    Lecture_Source(etat, plateforme);
    FAIL() << "pas d'erreur";
  } catch (const Erreur& e) {
    EXPECT_EQ(e.numero(), erreur::Fichier_Binaire);
    EXPECT_NE(e.description().find("la ligne 5002 "), std::string::npos) << e.description();
  }
  EXPECT_EQ(etat.NbIndividus, 5000);
  EXPECT_EQ(T(5000, champ::Nom), "N5000");
  ASSERT_EQ(etat.Trace.lignes().size(), 1u);
  EXPECT_NE(etat.Trace.lignes()[0].find("Ligne 2501 "), std::string::npos) << etat.Trace.lignes()[0];
  EXPECT_EQ(Fils_De_Lecture(), 0u);
  // The line buffer lent to the thread is back: the line is split again.
  EXPECT_GE(etat.Ligne_Source.capacite(), 10);
  Source("Nom\tPrenom\nA\tB\n");
  Mappe(champ::Prenom, 2);
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(T(1, champ::Prenom), "B");
}

TEST_F(Lecture, LectureEnAvanceAbandonneeALaBonneLigne) {
  Source(Lignes_Nommees());
  Mappe(champ::Nom, 1);
  plateforme.abandon_au_tour = 3000;
  Lecture_Source(etat, plateforme);
  EXPECT_EQ(etat.NbIndividus, 3000);
  EXPECT_EQ(T(3000, champ::Nom), "N3000");
  EXPECT_EQ(Fils_De_Lecture(), 0u);
}

// A source that has something to say: what it read, and remarks on some of
// its lines (as a workbook on its cells), each at its line in the trace,
// across the lots of the reading ahead.
class Source_Bavarde : public Source_Lignes {
 public:
  bool Fin() override { return lues_ > 3000; }
  void Lit_Ligne(Etat& etat) override {
    remarques_.clear();
    ++lues_;
    for (const std::size_t l : {1, 2, 1025, 1026, 3001})
      if (l == lues_) remarques_.push_back("- ligne " + std::to_string(l));
    if (lues_ == 1026) remarques_.push_back("- encore");
    Ligne_De_Champs ligne(etat);
    ligne.Ajoute("N" + std::to_string(lues_));
    ligne.Termine();
  }
  std::uint64_t taille() const override { return 30000; }
  std::size_t illisibles() const override { return 0; }
  const std::vector<std::string>& Remarques() const override { return remarques_; }
  std::string Lu() const override { return "- Feuille lue : X"; }

 private:
  std::size_t lues_ = 0;
  std::vector<std::string> remarques_;
};

TEST_F(Lecture, RemarquesDeLaSourceDansLaTrace) {
  const Ouvreur_Classeur precedent = Lecteur_Classeurs;
  Lecteur_Classeurs = [](const std::filesystem::path&, Genre_Source) -> std::unique_ptr<Source_Lignes> {
    return std::make_unique<Source_Bavarde>();
  };
  etat.Chemin_Source = dossier.chemin() / "bavarde.xlsx";
  Mappe(champ::Nom, 1);
  etat.Trace.Ouvre_Memoire();
  Lecture_Source(etat, plateforme);
  Lecteur_Classeurs = precedent;
  EXPECT_EQ(etat.NbIndividus, 3000);
  EXPECT_EQ(etat.Trace.lignes(),
            (std::vector<std::string>{"- Feuille lue : X", "- ligne 1", "- ligne 2", "- ligne 1025", "- ligne 1026",
                                      "- encore", "- ligne 3001"}));
}

// What a stalled source waits for. Shared by the source and the test, so
// that the test may release it whether or not the reading still holds it.
struct Feu {
  std::mutex mutex;
  std::condition_variable change;
  bool vert = false;
  void Libere() {
    std::lock_guard verrou(mutex);
    vert = true;
    change.notify_all();
  }
};

// A source that stalls (a slow disk, a network share) after its first lot
// of lines, until released: the reading waits for it, and Annuler pressed
// before stops the import there.
class Source_Lente : public Source_Lignes {
 public:
  Source_Lente(std::size_t lignes, std::size_t arret, std::shared_ptr<Feu> feu)
      : lignes_(lignes), arret_(arret), feu_(std::move(feu)) {}
  bool Fin() override { return lues_ > lignes_; }
  void Lit_Ligne(Etat& etat) override {
    if (lues_ == arret_) {
      // Released by the test, or after a while by itself: a reading that
      // gave no turn then fails its test rather than hanging.
      std::unique_lock verrou(feu_->mutex);
      feu_->change.wait_for(verrou, std::chrono::seconds(10), [this] { return feu_->vert; });
    }
    Ligne_De_Champs ligne(etat);
    ligne.Ajoute(lues_ == 0 ? "Nom" : "N" + std::to_string(lues_));
    ligne.Termine();
    ++lues_;
  }
  std::uint64_t taille() const override { return 10 * lignes_; }
  std::size_t illisibles() const override { return 0; }

 private:
  const std::size_t lignes_, arret_;
  std::size_t lues_ = 0;  // the title line included
  std::shared_ptr<Feu> feu_;
};

class Lecture_Lente : public Lecture {
 protected:
  void SetUp() override {
    feu_ = std::make_shared<Feu>();
    precedent_ = Lecteur_Classeurs;
    Lecteur_Classeurs = [](const std::filesystem::path&, Genre_Source) -> std::unique_ptr<Source_Lignes> {
      return std::make_unique<Source_Lente>(3000, 1024 + 10, feu_);
    };
    etat.Chemin_Source = dossier.chemin() / "lente.ods";
    Mappe(champ::Nom, 1);
  }
  void TearDown() override {
    Lecteur_Classeurs = precedent_;
    feu_.reset();
  }
  // Releases the source a little later, from another thread.
  static std::thread Liberation() {
    return std::thread([feu = feu_] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      feu->Libere();
    });
  }
  static inline std::shared_ptr<Feu> feu_;

 private:
  Ouvreur_Classeur precedent_ = nullptr;
};

// The source stalls after its first lot: the reading waits for it, then
// resumes where it was.
TEST_F(Lecture_Lente, LaLectureAttendLaSourcePuisReprend) {
  std::thread liberation = Liberation();
  Lecture_Source(etat, plateforme);
  liberation.join();
  EXPECT_EQ(etat.NbIndividus, 3000);
  EXPECT_EQ(T(3000, champ::Nom), "N3000");
  EXPECT_TRUE(plateforme.messages.empty());
}

// A cancel at the last row of the first lot, the source stalled behind
// it: nothing after that row, and the reading thread is waited for.
TEST_F(Lecture_Lente, AnnulerAvantLAttenteArreteLaLecture) {
  plateforme.abandon_au_tour = 1024;
  std::thread liberation = Liberation();
  Lecture_Source(etat, plateforme);
  liberation.join();
  EXPECT_EQ(etat.NbIndividus, 1024);
  ASSERT_EQ(plateforme.messages.size(), 1u);
  EXPECT_EQ(plateforme.messages[0].texte, "Abandon de l'import pendant la lecture de la source...");
  EXPECT_EQ(Fils_De_Lecture(), 0u);
}

TEST_F(Lecture, SourceAbsenteEstUneErreurQuiNommeLeFichier) {
  etat.Chemin_Source = dossier.chemin() / "absente.txt";
  try {
    Lecture_Source(etat, plateforme);
    FAIL() << "pas d'erreur";
  } catch (const Erreur& e) {
    EXPECT_NE(e.description().find("absente.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace arbrelio

namespace arbrelio {
namespace {

// Lines longer than the reading buffer, and CR LF pairs split across it.
TEST(LecteurTexte, LignesPlusLonguesQueLeTampon) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "long.txt";
  const std::string longue(3 << 20, 'x');
  std::string contenu = "debut\r\n" + longue + "\r\n";
  contenu += std::string((1 << 20) - contenu.size() % (1 << 20) - 1, 'y') + "\r\nfin";
  std::ofstream(chemin, std::ios::binary) << contenu;
  const auto lignes = Lit_Lignes(chemin, 10);
  ASSERT_EQ(lignes.size(), 4u);
  EXPECT_EQ(lignes[0], "debut");
  EXPECT_EQ(lignes[1], longue);
  EXPECT_EQ(lignes[2].find_first_not_of('y'), std::string::npos);
  EXPECT_EQ(lignes[3], "fin");
}

}  // namespace
}  // namespace arbrelio

namespace arbrelio {
namespace {

std::string Utf16(std::u16string_view texte, bool petit_boutien) {
  std::string r = petit_boutien ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t u : texte) {
    const char fort = static_cast<char>(u >> 8), faible = static_cast<char>(u & 0xFF);
    r += petit_boutien ? std::string{faible, fort} : std::string{fort, faible};
  }
  return r;
}

// The encodings a source arrives in. Lines come out in UTF-8, NFC, every
// character kept; what cannot be read (half a UTF-16 pair, an odd last byte,
// a byte Windows-1252 leaves unused) is a '?' that the reader counts.
TEST(LecteurTexte, Codages) {
  struct Cas {
    const char* nom;
    std::string contenu;
    std::vector<std::string> lignes;  // UTF-8
    std::vector<std::size_t> illisibles;
    std::size_t utf8, cp1252;  // non-ASCII lines read each way
  };
  // "Texte Unicode": UTF-16 with its byte-order mark, either order; a
  // character outside the basic plane comes as a pair of units.
  const std::u16string unicode = u"Nom\tPr\u00E9nom\r\n\u00C9LO\u00CFSE\t\u03A9\r\nx\U0001F600y\r\n";
  const std::vector<std::string> lignes_unicode = {"Nom\tPrénom", "ÉLOÏSE\tΩ", "x😀y"};
  const Cas cas[] = {
      {"UTF-16 petit-boutien", Utf16(unicode, true), lignes_unicode, {0, 0, 0}, 3, 0},
      {"UTF-16 gros-boutien", Utf16(unicode, false), lignes_unicode, {0, 0, 0}, 3, 0},
      {"UTF-16 décomposé", Utf16(u"Franc\u0327ois\r\n", true), {"François"}, {0}, 1, 0},
      {"UTF-16 nombre impair d'octets", Utf16(u"ab", true) + "c", {"ab?"}, {1}, 1, 0},
      {"UTF-16 seconde moitié seule", Utf16(u"a\xDC00", true), {"a?"}, {1}, 1, 0},
      {"UTF-16 sans fin de ligne finale", Utf16(u"a\r\nb", true), {"a", "b"}, {0, 0}, 0, 0},
      {"UTF-16 moitié de paire seule",
       Utf16(u"a\xD800"
             u"b",
             true),
       {"a?b"},
       {1},
       1,
       0},
      // A file appended to by two programs: decided line by line.
      {"Windows-1252 puis UTF-8", "caf\xE9\r\ncaf\xC3\xA9\r\nsimple\r\n", {"café", "café", "simple"}, {0, 0, 0}, 1, 1},
      {"UTF-8 puis Windows-1252",
       "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\r\n\xE9t\xE9 \x80\x81\r\n",
       {"été", "été €?"},
       {0, 1},
       1,
       1},
      // Invalid UTF-8 inside a line makes the whole line Windows-1252, as it
      // always did; a mark of byte order in the middle holds nothing.
      {"UTF-8 invalide dans la ligne", "\xC5\x81\xC3(\r\n", {"Å?Ã("}, {1}, 0, 1},
      {"marque d'ordre au milieu",
       "a\r\n\xEF\xBB\xBF"
       "b\xEF\xBB\xBF"
       "c\r\n",
       {"a", "bc"},
       {0, 0},
       1,
       0},
      {"UTF-8 décomposé", "Franc\xCC\xA7ois \xCC\x81\r\n", {"François \u0301"}, {0}, 1, 0},
      {"Cyrillique, vietnamien, polonais",
       "Иванов Пётр;Nguyễn Thị Hương;Wałęsa Łucja\r\n",
       {"Иванов Пётр;Nguyễn Thị Hương;Wałęsa Łucja"},
       {0},
       1,
       0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    test::Dossier_Temporaire d;
    const auto chemin = d.chemin() / "source.txt";
    std::ofstream(chemin, std::ios::binary) << c.contenu;
    Lecteur_Texte l(chemin);
    std::vector<std::string> lues;
    std::vector<std::size_t> sans;
    while (!l.Fin()) {
      lues.emplace_back(l.Ligne());
      sans.push_back(l.illisibles());
    }
    EXPECT_EQ(lues, c.lignes);
    EXPECT_EQ(sans, c.illisibles);
    EXPECT_EQ(l.lignes_utf8(), c.utf8);
    EXPECT_EQ(l.lignes_cp1252(), c.cp1252);
  }
}

// A NUL byte outside UTF-16 is a binary file: refused, naming the line.
TEST(LecteurTexte, OctetNulRefuse) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "classeur.csv";
  const char octets[] = "Nom;Pr\xE9nom\r\nDupont;Pierre\r\nPK\x03\x04\0\0;x\r\n";
  std::ofstream(chemin, std::ios::binary) << std::string(octets, sizeof octets - 1);
  Lecteur_Texte l(chemin);
  EXPECT_EQ(l.Ligne(), "Nom;Prénom");
  EXPECT_EQ(l.Ligne(), "Dupont;Pierre");
  try {
    l.Ligne();
    FAIL() << "pas d'erreur";
  } catch (const Erreur& e) {
    EXPECT_EQ(e.numero(), erreur::Fichier_Binaire);
    EXPECT_EQ(std::string(e.description()),
              "Impossible de lire le fichier « " + chemin.string() +
                  " » : la ligne 3 contient un octet nul (fichier binaire ?). Enregistrez la feuille en texte (.txt ou "
                  ".csv) et recommencez.");
  }
}

// A mixed source says in the trace how its lines were read.
TEST_F(Lecture, SourceMeleeDitCommentElleAEteLue) {
  Source("No_Individu\tNom\r\n1\tcaf\xE9\r\n2\tcaf\xC3\xA9\r\n");
  Mappe(champ::Nom, 2);
  etat.Trace.Ouvre_Memoire();
  Lecture_Source(etat, plateforme);
  ASSERT_EQ(etat.NbIndividus, 2);
  EXPECT_EQ(etat.Individus.texte(1, champ::Nom), etat.Individus.texte(2, champ::Nom));
  EXPECT_EQ(etat.Trace.lignes(), std::vector<std::string>{"- Lignes lues en UTF-8 : 1 ; lues en Windows-1252 : 1."});
}

}  // namespace
}  // namespace arbrelio
