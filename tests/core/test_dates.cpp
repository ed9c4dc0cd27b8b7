/*
 * Tests date normalisation in two ways. A table pairs each input with its expected normalised text
 * and its exact trace lines, and the table is checked through Normalise_Date under the current
 * locale and again under French locales when they exist. Dates_En_Avance, which takes its texts
 * from a reader callback, is compared row by row with Normalise_Date for two table sizes. It is
 * then run with and without its thread, through the global Fils_Refuses, to see where a reader
 * exception surfaces. A guard resets Fils_Refuses so the tests that follow see it false.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Passage.h"
#include "core/Texte.h"
#include "gedcom/Dates.h"
#include "gedcom/Dates_Avance.h"

namespace arbrelio {
namespace {

// Every text below is UTF-8 in this file and Windows-1252 once converted,
// as dates and trace lines are in the program.
struct Cas {
  // Raw input handed to Normalise_Date.
  const char* entree;
  // Expected text; for an input that is not recognised it is the input itself, leading and
  // trailing blanks included.
  const char* attendu;
  // Expected trace lines in their order; an empty list means the date must leave no trace at all.
  std::vector<const char*> lignes;
};

// Built once on first call, as a function-local static, and shared by both table tests, including
// the runs under each French locale.
const std::vector<Cas>& Table() {
  // Some rows fix rules that are easy to miss: "03/12/1850" gives 3 DEC, so the day comes first;
  // six digits such as "185003" stay as typed; "~ 1850" keeps its blank and yields two spaces
  // after ABT; an unrecognised date leaves its text untouched while the trace quotes it.
  static const std::vector<Cas> cas = {
      // Gregorian forms and separators
      {.entree = "18500312", .attendu = "12 MAR 1850", .lignes = {}},
      {.entree = "12/03/1850", .attendu = "12 MAR 1850", .lignes = {}},
      {.entree = "12-03-1850", .attendu = "12 MAR 1850", .lignes = {}},
      {.entree = "12.03.1850", .attendu = "12 MAR 1850", .lignes = {}},
      {.entree = "12 mars 1850", .attendu = "12 MAR 1850", .lignes = {}},
      {.entree = "03/12/1850", .attendu = "3 DEC 1850", .lignes = {}},
      {.entree = "12 Février 1850", .attendu = "12 FEB 1850", .lignes = {}},
      {.entree = "12 fevrier 1850", .attendu = "12 FEB 1850", .lignes = {}},
      {.entree = "12 FÉVRIER 1850", .attendu = "12 FEB 1850", .lignes = {}},
      {.entree = "12 août 1850", .attendu = "12 AUG 1850", .lignes = {}},
      {.entree = "12 aout 1850", .attendu = "12 AUG 1850", .lignes = {}},
      {.entree = "1 décembre 1850", .attendu = "1 DEC 1850", .lignes = {}},
      {.entree = "mars 1850", .attendu = "MAR 1850", .lignes = {}},
      {.entree = "1850", .attendu = "1850", .lignes = {}},
      {.entree = "185003", .attendu = "185003", .lignes = {}},
      {.entree = "1850/", .attendu = "1850", .lignes = {}},
      {.entree = "  12/03/1850  ", .attendu = "12 MAR 1850", .lignes = {}},
      // An accent is part of the name: ê is not e.
      {.entree = "12 fêvrier 1850",
       .attendu = "12 fêvrier 1850",
       .lignes = {"- Mois inconnu : \"fêvrier\" dans la date : 12 fêvrier 1850"}},
      // Qualifiers
      {.entree = "~1850", .attendu = "ABT 1850", .lignes = {}},
      {.entree = "#1850", .attendu = "ABT 1850", .lignes = {}},
      {.entree = "^1850", .attendu = "ABT 1850", .lignes = {}},
      {.entree = "abt 1850", .attendu = "ABT 1850", .lignes = {}},
      {.entree = "Cal 1850", .attendu = "CAL 1850", .lignes = {}},
      {.entree = "<1850", .attendu = "BEF 1850", .lignes = {}},
      {.entree = ">12/03/1850", .attendu = "AFT 12 MAR 1850", .lignes = {}},
      {.entree = "Est 18500312", .attendu = "EST 12 MAR 1850", .lignes = {}},
      {.entree = "~ 1850", .attendu = "ABT  1850", .lignes = {}},
      {.entree = "~ mars 1850",
       .attendu = "~ mars 1850",
       .lignes = {"- Mois inconnu : \" mars\" dans la date : ~ mars 1850"}},
      {.entree = "vers 1850", .attendu = "vers 1850", .lignes = {"- Mois inconnu : \"vers\" dans la date : vers 1850"}},
      // A symbol leaves no room for a word qualifier after it.
      {.entree = "~abt 1850", .attendu = "~abt 1850", .lignes = {"- Mois inconnu : \"abt\" dans la date : ~abt 1850"}},
      {.entree = "ABT", .attendu = "ABT", .lignes = {"- Année ABT non reconnue dans : \"ABT\""}},
      // Values taken as they come
      {.entree = "12/03/XII", .attendu = "12 MAR AN XII", .lignes = {}},
      {.entree = "12/13/1850", .attendu = "12/13/1850", .lignes = {}},
      {.entree = "31/02/1850", .attendu = "31 FEB 1850", .lignes = {}},
      {.entree = "00/00/1850", .attendu = "0 1850", .lignes = {}},
      {.entree = "12/00/1850", .attendu = "12 1850", .lignes = {}},
      {.entree = "000000000000000000000007/000000000000000000000003/1850", .attendu = "7 MAR 1850", .lignes = {}},
      {.entree = "1/99999999999999999999999/1850", .attendu = "1/99999999999999999999999/1850", .lignes = {}},
      // Eight characters that are not digits: every faulty part is named.
      {.entree = "1850mars",
       .attendu = "1850mars",
       .lignes = {"- Mois inconnu : \"ma\" dans la date : 1850mars",
                  "- Jour républicain inconnu : \"rs\" dans la date : 1850mars"}},
      // Too many parts, nothing left
      {.entree = "1/2/3/4/5", .attendu = "1/2/3/4/5", .lignes = {"- Date non reconnue : \"1/2/3/4/5\""}},
      {.entree = "1/2/3/4/", .attendu = "1/2/3/4/", .lignes = {"- Date non reconnue : \"1/2/3/4/\""}},
      {.entree = "12 mars 1850 midi",
       .attendu = "12 mars 1850 midi",
       .lignes = {"- Date non reconnue : \"12 mars 1850 midi\""}},
      {.entree = "~", .attendu = "~", .lignes = {"- Format de date non reconnue : \"~\""}},
      {.entree = "   ", .attendu = "   ", .lignes = {"- Format de date non reconnue : \"   \""}},
      {.entree = "", .attendu = "", .lignes = {}},
      // Republican calendar
      {.entree = "AN XII", .attendu = "@#DFRENCH R@ AN XII", .lignes = {}},
      {.entree = "VEND AN XII", .attendu = "@#DFRENCH R@ VEND AN XII", .lignes = {}},
      {.entree = "12 VEND AN XII", .attendu = "@#DFRENCH R@ 12 VEND AN XII", .lignes = {}},
      {.entree = "12/VEN/12", .attendu = "@#DFRENCH R@ 12 VEND AN XII", .lignes = {}},
      {.entree = "ABT 5 complementaire an 3", .attendu = "@#DFRENCH R@ ABT 5 COMP AN III", .lignes = {}},
      {.entree = "12 vend an xii", .attendu = "@#DFRENCH R@ 12 VEND AN xii", .lignes = {}},
      {.entree = "12 AN II", .attendu = "@#DFRENCH R@ FRUC AN II", .lignes = {}},
      {.entree = "12 ventose an 2", .attendu = "@#DFRENCH R@ 12 VENT AN II", .lignes = {}},
      {.entree = "12 vendémiaire an XII", .attendu = "@#DFRENCH R@ 12 VEND AN XII", .lignes = {}},
      {.entree = "3 Floréal an II", .attendu = "@#DFRENCH R@ 3 FLOR AN II", .lignes = {}},
      {.entree = "5 complémentaire an 3", .attendu = "@#DFRENCH R@ 5 COMP AN III", .lignes = {}},
      {.entree = "1 13 an 15", .attendu = "@#DFRENCH R@ 1 COMP AN XV", .lignes = {}},
      {.entree = "12 VEND AN 16",
       .attendu = "12 VEND AN 16",
       .lignes = {"- Année républicaine 16 non reconnue dans : \"12 VEND AN 16\""}},
      // Year 0 does not exist in that calendar.
      {.entree = "12 VEND AN 0",
       .attendu = "12 VEND AN 0",
       .lignes = {"- Année républicaine 0 non reconnue dans : \"12 VEND AN 0\""}},
      {.entree = "12 VEND AN 99999999999999999999",
       .attendu = "12 VEND AN 99999999999999999999",
       .lignes = {"- Année républicaine 99999999999999999999 non reconnue dans : "
                  "\"12 VEND AN 99999999999999999999\""}},
      {.entree = "12 VEND AN XVI",
       .attendu = "12 VEND AN XVI",
       .lignes = {"- Année XVI non reconnue dans : \"12 VEND AN XVI\""}},
      {.entree = "12 14 AN II",
       .attendu = "12 14 AN II",
       .lignes = {"- Mois républicain inconnu : \"14\" dans la date : 12 14 AN II"}},
      {.entree = "12 0 AN II",
       .attendu = "12 0 AN II",
       .lignes = {"- Mois républicain inconnu : \"0\" dans la date : 12 0 AN II"}},
      {.entree = "12 mars AN II",
       .attendu = "12 mars AN II",
       .lignes = {"- Mois républicain inconnu : \"mars\" dans la date : 12 mars AN II"}},
      {.entree = "VEND XII", .attendu = "VEND XII", .lignes = {"- Mois inconnu : \"VEND\" dans la date : VEND XII"}},
      // The trace quotes the input untouched, the result keeps its blanks.
      {.entree = " ~1er janvier an 1850 ",
       .attendu = " ~1er janvier an 1850 ",
       .lignes = {"- Année républicaine 1850 non reconnue dans : \"1er janvier an 1850\"",
                  "- Mois républicain inconnu : \"janvier\" dans la date :  ~1er janvier an 1850 ",
                  "- Jour républicain inconnu : \"1er\" dans la date :  ~1er janvier an 1850 "}},
      {.entree = "1er janvier an 1850",
       .attendu = "1er janvier an 1850",
       .lignes = {"- Année républicaine 1850 non reconnue dans : \"1er janvier an 1850\"",
                  "- Mois républicain inconnu : \"janvier\" dans la date : 1er janvier an 1850",
                  "- Jour républicain inconnu : \"1er\" dans la date : 1er janvier an 1850"}},
  };
  // The reference stays valid for the whole run because the vector is static.
  return cas;
}

// Returns its argument unchanged as a std::string; inputs and expected texts both go through it,
// so the two sides of each comparison are in the same form.
std::string En_Cp1252(const char* utf8) { return std::string(utf8); }

// Uses EXPECT rather than ASSERT, so one run reports every failing case, and SCOPED_TRACE names
// the input in each failure.
void Verifie_Table() {
  for (const Cas& c : Table()) {
    SCOPED_TRACE(c.entree);
    const Date_Normalisee d = Normalise_Date(En_Cp1252(c.entree));
    // Wrapped in std::string so the text is compared by content with the expected C string.
    EXPECT_EQ(std::string(d.texte), c.attendu);
    std::vector<std::string> attendues;
    for (const char* l : c.lignes) attendues.push_back(En_Cp1252(l));
    // Compared as a whole vector: a missing, extra or reordered trace line fails the case.
    EXPECT_EQ(d.trace, attendues);
  }
}

TEST(Dates, TableDesCas) { Verifie_Table(); }

// Month names are matched by the program's own Windows-1252 table, so the
// process locale must change nothing.
TEST(Dates, TableDesCasSousLesLocalesFrancaises) {
  // A null argument only queries the locale. The result is copied at once because the next
  // setlocale call may overwrite the buffer it points to.
  const std::string avant = std::setlocale(LC_ALL, nullptr);
  std::string absentes;
  for (const char* locale : {"fr_FR.UTF-8", "fr_FR"}) {
    // setlocale returns null when the locale is not installed; the name is noted and the next
    // locale is tried.
    if (std::setlocale(LC_ALL, locale) == nullptr) {
      absentes += std::string(" ") + locale;
      continue;
    }
    SCOPED_TRACE(locale);
    Verifie_Table();
  }
  // Restored before any skip, so later tests run under the locale they started with.
  std::setlocale(LC_ALL, avant.c_str());
  // The skip comes only after the table has run under every locale that exists; if neither exists,
  // the test only skips.
  if (!absentes.empty())
    GTEST_SKIP() << "locales absentes :" << absentes << " (tools/installe-dependances les installe)";
}

// Dates normalised ahead read back as normalising them again gives, trace
// lines included: rows over many lots, lots larger than a block of the
// store, and a table large enough for blocks on huge pages.
TEST(Dates_En_Avance, CommeNormaliseDate) {
  // Ten texts, recognised and not, including the empty text and a run of 900 nines.
  const std::vector<std::string> textes = {"",      "12/03/1850",          "vers 1900", "32/13/1850",
                                           "1850",  std::string(900, '9'), "an II",     "12 mars 1850 ?",
                                           "Avant", "entre 1850 et 1860"};
  for (const std::int32_t lignes : {3000, 20000}) {
    SCOPED_TRACE(lignes);
    // Picks the text with (l*7 + k*3) mod 10. For example, l=1, k=0 gives index 7, "12 mars 1850
    // ?", and l=1, k=1 gives 10 mod 10 = 0, the empty text. The view points into textes, which
    // lives for the whole test.
    const auto texte = [&textes](std::int32_t l, int k) -> std::string_view {
      return textes[static_cast<std::size_t>(l * 7 + k * 3) % textes.size()];
    };
    // Rows are numbered from 1, with 4 date columns per row.
    const Dates_En_Avance dates(lignes, 4, texte);
    for (std::int32_t l = 1; l <= lignes; ++l) {
      for (int k = 0; k < 4; ++k) {
        // Empty cells are expected to read as a default Date_Normalisee; every other cell is
        // normalised again here for comparison.
        const Date_Normalisee attendue = texte(l, k).empty() ? Date_Normalisee{} : Normalise_Date(texte(l, k));
        const Date_Rangee rangee = dates.Date(l, k);
        std::vector<std::string> trace;
        // Trace lines come only through this callback, so they are gathered into a vector to
        // compare with Normalise_Date's trace.
        rangee.Pour_Chaque_Trace([&trace](std::string_view ligne) { trace.emplace_back(ligne); });
        // ASSERT stops at the first mismatch rather than reporting up to 80000 cells, 20000 rows
        // times 4 columns.
        ASSERT_EQ(rangee.texte(), attendue.texte) << l << " " << k;
        ASSERT_EQ(trace, attendue.trace) << l << " " << k;
      }
    }
  }
}

// With the `dates` thread, or when none can start: then each lot is
// normalised on the thread that asks, when it asks. A failure comes at the
// rows of its lot and after, the lots before it still read.
TEST(Dates_En_Avance, SansFilEtEchecApresLesLotsAvant) {
  // The destructor restores Fils_Refuses even when an ASSERT or an exception ends the test early.
  struct Remet {
    ~Remet() { Fils_Refuses = false; }
  } remet;
  const std::string attendue = Normalise_Date("12/03/1850").texte;
  // The first pass lets the thread start; the second forbids it, so each lot is read on the
  // calling thread when asked for.
  for (const bool refuses : {false, true}) {
    SCOPED_TRACE(refuses);
    Fils_Refuses = refuses;
    // lues counts reader calls. fils collects the ids of the threads that ran the reader, under
    // verrou because the reader may run on another thread.
    std::atomic<int> lues{0};
    std::mutex verrou;
    std::set<std::thread::id> fils;
    const auto lire = [&](std::int32_t l, int) -> std::string_view {
      {
        const std::lock_guard garde(verrou);
        fils.insert(std::this_thread::get_id());
      }
      ++lues;
      // Row 2500 makes the reader fail, as a cell that cannot be read would.
      if (l == 2500) throw std::runtime_error("cellule illisible");
      return "12/03/1850";
    };
    // 5000 rows of one column each.
    const Dates_En_Avance dates(5000, 1, lire);
    if (refuses) {
      // With no thread, construction itself reads nothing.
      EXPECT_EQ(lues.load(), 0);
    }
    // After asking for row 2048, exactly 2048 rows have been read with no thread: lots of 1024
    // rows are read in order up to the lot asked for, here 1..1024 and 1025..2048.
    EXPECT_EQ(dates.Date(2048, 0).texte(), attendue);  // the second lot's last row
    if (refuses) {
      EXPECT_EQ(lues.load(), 2048);
    }
    // Row 2049 opens the third lot, which holds row 2500, so the reader's exception is thrown to
    // this caller.
    EXPECT_THROW(dates.Date(2049, 0), std::runtime_error);  // its lot holds row 2500
    // A lot after the failing one throws too.
    EXPECT_THROW(dates.Date(4500, 0), std::runtime_error);
    // A row from an earlier lot still reads normally after the failure.
    EXPECT_EQ(dates.Date(7, 0).texte(), attendue);
    // Locked because a reader thread may still have written to fils.
    const std::lock_guard garde(verrou);
    // The calling thread runs the reader exactly when the thread is refused; otherwise only the
    // dates thread reads.
    EXPECT_EQ(fils.count(std::this_thread::get_id()) == 1, refuses);
    // In both modes a single thread ran every read.
    EXPECT_EQ(fils.size(), 1u);
  }
}

}  // namespace
}  // namespace arbrelio
