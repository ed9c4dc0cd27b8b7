#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "classeurs/Classeurs.h"
#include "classeurs/Feuille_A_Deux.h"
#include "classeurs/Formats.h"
#include "classeurs/Xml.h"
#include "core/Erreur.h"
#include "core/Passage.h"
#include "core/Etat.h"
#include "core/Texte.h"
#include "tests/core/Dossier_Temporaire.h"

namespace arbrelio {
namespace {

const std::filesystem::path Donnees = ARBRELIO_TEST_DATA;

using Lignes = std::vector<std::vector<std::string>>;

// Every line of a source as its fields, through the interface both kinds share.
Lignes Toutes_Les_Lignes(const std::filesystem::path& chemin, char separateur = ';') {
  Installe_Lecteur_Classeurs();
  Etat etat;
  etat.Chemin_Source = chemin;
  etat.Separateur = separateur;
  Lignes r;
  const auto source = Ouvre_Source(etat);
  while (!source->Fin()) {
    source->Lit_Ligne(etat);
    std::vector<std::string> champs;
    for (std::int32_t i = 1; i <= etat.Nb_Champs_Ligne; ++i) champs.push_back(etat.Ligne_Source[i]);
    r.push_back(std::move(champs));
  }
  return r;
}

// The message a source refuses with, in UTF-8; empty when it opens.
std::string Refus(const std::filesystem::path& chemin) {
  try {
    Toutes_Les_Lignes(chemin);
  } catch (const Erreur& e) {
    EXPECT_EQ(e.numero(), erreur::Classeur);
    return std::string(e.description());
  }
  return {};
}

// A workbook made here: its parts, as (name, content).
void Ecrit_Zip(const std::filesystem::path& chemin, const std::vector<std::pair<std::string, std::string>>& parties) {
  int erreur = 0;
  zip_t* z = zip_open(chemin.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
  ASSERT_NE(z, nullptr);
  for (const auto& [nom, contenu] : parties) {
    zip_source_t* s = zip_source_buffer(z, contenu.data(), contenu.size(), 0);
    ASSERT_GE(zip_file_add(z, nom.c_str(), s, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

constexpr const char* Espace_Xlsx = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// `autres`: more parts, or parts in place of those written here.
void Ecrit_Xlsx(const std::filesystem::path& chemin, const std::string& lignes, const std::string& styles = "",
                const std::string& chaines = "", const std::vector<std::pair<std::string, std::string>>& autres = {}) {
  std::vector<std::pair<std::string, std::string>> parties = {
      {"xl/workbook.xml", std::string("<workbook ") + Espace_Xlsx +
                              " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId7\" Target=\"worksheets/feuille.xml\"/></Relationships>"},
      {"xl/worksheets/feuille.xml",
       std::string("<worksheet ") + Espace_Xlsx + "><sheetData>" + lignes + "</sheetData></worksheet>"}};
  if (!styles.empty())
    parties.push_back({"xl/styles.xml", std::string("<styleSheet ") + Espace_Xlsx + ">" + styles + "</styleSheet>"});
  if (!chaines.empty())
    parties.push_back({"xl/sharedStrings.xml", std::string("<sst ") + Espace_Xlsx + ">" + chaines + "</sst>"});
  parties.insert(parties.end(), autres.begin(), autres.end());
  Ecrit_Zip(chemin, parties);
}

// The program that saved an .xlsx, as it names itself.
std::pair<std::string, std::string> Programme_Xlsx(const std::string& nom) {
  return {"docProps/app.xml",
          "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
          "<Application>" +
              nom + "</Application></Properties>"};
}

// What a workbook says besides its lines: the trace line on the sheet read,
// then the remarks on each line, "ligne: remarque".
std::vector<std::string> Remarques(const std::filesystem::path& chemin) {
  Installe_Lecteur_Classeurs();
  Etat etat;
  etat.Chemin_Source = chemin;
  const auto source = Ouvre_Source(etat);
  std::vector<std::string> r;
  for (int ligne = 1; !source->Fin(); ++ligne) {
    source->Lit_Ligne(etat);
    if (ligne == 1) r.push_back(std::string(source->Lu()));
    for (const std::string& remarque : source->Remarques())
      r.push_back(std::to_string(ligne) + ": " + std::string(remarque));
  }
  return r;
}

void Ecrit_Ods(const std::filesystem::path& chemin, const std::string& table, const std::string& programme = "") {
  std::vector<std::pair<std::string, std::string>> parties = {
      {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
      {"content.xml",
       "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
       "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
       "<table:table table:name=\"A\">" +
           table +
           "</table:table><table:table table:name=\"B\"><table:table-row>"
           "<table:table-cell><text:p>seconde feuille</text:p></table:table-cell></table:table-row></table:table>"
           "</office:spreadsheet></office:body></office:document-content>"}};
  if (!programme.empty())
    parties.push_back({"meta.xml",
                       "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\"><office:meta><meta:generator>" +
                           programme + "</meta:generator></office:meta></office:document-meta>"});
  Ecrit_Zip(chemin, parties);
}

// Workbooks saved by LibreOffice Calc 7.4 from the text sources beside
// them: the same lines, field for field.
TEST(Classeurs, MemesLignesQueLeTexteEnregistre) {
  const struct {
    const char* classeur;
    std::filesystem::path texte;
    char separateur;
  } cas[] = {
      {"famille.ods", Donnees / "cas/famille/source.csv", ';'},
      {"famille.xlsx", Donnees / "cas/famille/source.csv", ';'},
      {"naissances.ods", Donnees / "classeurs/naissances.csv", ';'},
      {"naissances.xlsx", Donnees / "classeurs/naissances.csv", ';'},
      {"ansel.ods", Donnees / "cas/ansel/source.txt", '\t'},
      {"ansel.xlsx", Donnees / "cas/ansel/source.txt", '\t'},
      // Dates before 1582 and around 1900, durations, numbers in the General
      // form and percentages as LibreOffice shows them; in the .ods a hidden
      // first sheet and a merged cell over a hidden text.
      {"libreoffice.ods", Donnees / "classeurs/libreoffice.csv", ';'},
      {"libreoffice.xlsx", Donnees / "classeurs/libreoffice.csv", ';'},
  };
  for (const auto& c : cas) {
    const Lignes attendues = Toutes_Les_Lignes(c.texte, c.separateur);
    ASSERT_GT(attendues.size(), 2u);
    EXPECT_EQ(Toutes_Les_Lignes(Donnees / "classeurs" / c.classeur), attendues) << c.classeur;
  }
}

TEST(Classeurs, CellulesXlsx) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "cellules.xlsx";
  const std::string styles =
      "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/><numFmt numFmtId=\"165\" formatCode=\"hh:mm\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.0\"/><numFmt numFmtId=\"167\" formatCode=\"00000\"/>"
      "<numFmt numFmtId=\"168\" formatCode=\"General\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"165\"/>"
      "<xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"10\"/><xf numFmtId=\"49\"/>"
      "<xf numFmtId=\"168\"/></cellXfs>";
  const std::string chaines =
      "<si><t>Zoé</t></si><si><r><t>Cœ</t></r><r><t>ur</t></r><rPh><t>x</t></rPh></si><si><t>a_x000D_b</t></si>";
  Ecrit_Xlsx(chemin,
             // Titles, C1 missing: an empty field between two.
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nom</t></is></c>"
             "<c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>D</t></is></c></row>"
             // Shared string in runs, a date by a custom and a built-in format,
             // a number, a decimal, a formula's text, a boolean.
             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" s=\"1\"><v>-3618</v></c>"
             "<c r=\"C2\" s=\"2\"><v>4443</v></c><c r=\"D2\"><v>45123</v></c><c r=\"E2\"><v>1.5</v></c>"
             "<c r=\"F2\" t=\"str\"><f>A1</f><v>calcul</v></c><c r=\"G2\" t=\"b\"><v>1</v></c></row>"
             // Row 3 missing: an empty line. Then field rules and a line break.
             "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>  \"Martin\", dit\nle Grand; ici</t></is></c>"
             "<c r=\"B4\" t=\"s\"><v>2</v></c><c r=\"C4\" s=\"3\"><v>0.5</v></c><c r=\"D4\" s=\"4\"><v>60</v></c>"
             "<c r=\"E4\" s=\"1\"><v>60</v></c><c r=\"F4\" s=\"1\"><v>61</v></c><c r=\"G4\" s=\"1\"><v>1</v></c></row>"
             // Number formats: a written one, built-in ones, text, General.
             "<row r=\"5\"><c r=\"A5\" s=\"5\"><v>1234</v></c><c r=\"B5\" s=\"6\"><v>0.125</v></c>"
             "<c r=\"C5\" s=\"7\"><v>1234</v></c><c r=\"D5\" s=\"8\"><v>0.5</v></c></row>"
             // Trailing blank rows make no line.
             "<row r=\"6\"/><row r=\"9\"><c r=\"A9\" s=\"1\"/></row>",
             styles, chaines);
  const Lignes attendues = {
      {"Nom", "Zoé", "", "D"},
      {"Cœur", "02/02/1890", "29/02/1912", "45123", "1 5", "calcul", "VRAI"},
      {"", "", "", ""},
      // hh:mm shows 12:00; [Red]0.0 shows "60,0", whose comma the field rules make a blank.
      {"Martin  dit le Grand; ici", "a b", "12:00", "60 0", "29/02/1900", "01/03/1900", "01/01/1900"},
      {"01234", "12 50%", "1234", "0 5"},
  };
  Lignes lues = Toutes_Les_Lignes(chemin);
  for (auto& l : lues)
    for (auto& c : l) c = std::string(c);
  EXPECT_EQ(lues, attendues);
}

// What a French spreadsheet shows for a number in a format: decimal comma,
// a no-break space between thousands, rounding from 15 significant digits.
TEST(Classeurs, FormatsDeNombre) {
  const std::string nbsp = "\xC2\xA0";
  const struct {
    const char* code;
    double valeur;
    std::string attendu;
  } cas[] = {
      {"0.00", 3.5, "3,50"},
      {"0.00", 2.675, "2,68"},  // 2.67499999... in binary, 2.675 shown
      {"0.00", -1.005, "-1,01"},
      {"0", 0.4, "0"},
      {"0", 1e20, "100000000000000000000"},
      {"#,##0", 1234567, "1" + nbsp + "234" + nbsp + "567"},
      {"#,##0", 999.5, "1" + nbsp + "000"},
      {"#,##0", 0, "0"},
      {"#,##0.00", -1234.5, "-1" + nbsp + "234,50"},
      {"#,##0,", 1234567, "1" + nbsp + "235"},
      {"0%", 0.256, "26%"},
      {"0.00%", 0.5, "50,00%"},
      {"00000", 1234, "01234"},  // a postal code
      {"00000", 75001, "75001"},
      {"0# ## ## ## ##", 612345678, "06 12 34 56 78"},  // a telephone number
      {"0.0#", 1.5, "1,5"},
      {"0.0#", 1.257, "1,26"},
      {"#.##", 0.5, ",5"},
      {"0.00E+00", 12345, "1,23E+04"},
      {"0.00E+00", 0.00012, "1,20E-04"},
      {"#,##0 ;(#,##0)", -5, "(5)"},
      {"#,##0 ;(#,##0)", 5, "5 "},
      {"0;-0;\"zéro\"", 0, "zéro"},
      {"#,##0.00\\ \"€\"", 3, "3,00 €"},
      {"[$€-40C] #,##0.00", 1234.5, "€ 1" + nbsp + "234,50"},
      {"[Blue]0.0_)", 2, "2,0 "},
      {"\"N° \"General", 7.25, "N° 7,25"},
      {"# ?/?", 1.5, "1,5"},  // fractions in the General form
      {"hh:mm", 0.5, "12:00"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"[h]:mm:ss", 1.5, "36:00:00"},
      // Durations, as LibreOffice writes them too; a negative one keeps its sign.
      {"[h]:mm", 1.5, "36:00"},
      {"[hh]:mm", 1.5208333333333333, "36:30"},
      {"[$-40C][hh]:mm", 1.5, "36:00"},
      {"[HH]:MM", 25, "600:00"},
      {"[mm]:ss", 0.5, "720:00"},
      {"[ss]", 0.01, "864"},
      {"[h]:mm:ss", -0.5, "-12:00:00"},
  };
  for (const auto& c : cas) {
    EXPECT_FALSE(classeur::Format_De_Code(c.code).date) << c.code;
    EXPECT_EQ(classeur::Nombre_Formate(c.valeur, c.code), c.attendu) << c.code << " " << c.valeur;
  }
  for (const char* date : {"dd/mm/yyyy", "mmm yy", "d-mmm", "[$-40C]dddd d mmmm yyyy", "yyyy-mm-dd hh:mm"})
    EXPECT_TRUE(classeur::Format_De_Code(date).date) << date;
  // General and text show the number as it is.
  for (const char* general : {"General", "GENERAL", "@"}) EXPECT_EQ(classeur::Format_De_Code(general).code, "");
  EXPECT_EQ(classeur::Format_Integre(49).code, "");
  EXPECT_EQ(classeur::Format_Integre(3).code, "#,##0");
  EXPECT_TRUE(classeur::Format_Integre(14).date);
  EXPECT_EQ(classeur::Nombre_General("1.5"), "1,5");
  EXPECT_EQ(classeur::Nombre_General("45123.0"), "45123");
  EXPECT_EQ(classeur::Nombre_General("0.1000000000000000055"), "0,1");
  // Excel's General, and LibreOffice's, as LibreOffice saves them in a CSV.
  const struct {
    double valeur;
    const char* excel;
    const char* libreoffice;
  } generaux[] = {
      {1e-6, "1E-06", "0,000001"},
      {-2.5e-9, "-2,5E-09", "-0,0000000025"},
      {1.2345678e-9, "1,2345678E-09", "0,0000000012345678"},
      {1.23456789e-9, "1,23456789E-09", "1,23456789E-09"},
      {1.23456789012e-5, "1,23456789012E-05", "0,0000123456789012"},
      {1.234567890123e-5, "1,234567890123E-05", "1,234567890123E-05"},
      {1.23456789012345e-4, "0,000123456789012345", "0,000123456789012345"},
      {1e-10, "1E-10", "1E-10"},
      {0.30000000000000004, "0,3", "0,3"},
      {1234.5678, "1234,5678", "1234,5678"},
      {1e15, "1E+15", "1000000000000000"},
      {1.2345678901234567e15, "1,23456789012346E+15", "1234567890123460"},
      {9007199254740992.0, "9,00719925474099E+15", "9007199254740990"},
      {9.0072e15, "9,0072E+15", "9,0072E+015"},
      {1e18, "1E+18", "1E+018"},
      {-1.5e100, "-1,5E+100", "-1,5E+100"},
  };
  for (const auto& g : generaux) {
    char t[32];
    const auto fin = std::to_chars(t, t + sizeof t, g.valeur).ptr;
    EXPECT_EQ(classeur::Nombre_General(std::string_view(t, static_cast<std::size_t>(fin - t))), g.excel) << g.valeur;
    EXPECT_EQ(classeur::Nombre_General_LibreOffice(g.valeur), g.libreoffice) << g.valeur;
  }
  // Its percentages are French.
  EXPECT_EQ(classeur::Nombre_Formate(0.5, classeur::Format_Integre(9, true).code), "50 %");
  EXPECT_EQ(classeur::Nombre_Formate(0.125, classeur::Format_Integre(10, true).code), "12,50 %");
  EXPECT_EQ(classeur::Nombre_Formate(0.5, classeur::Format_Integre(9).code), "50%");
}

TEST(Classeurs, CellulesOds) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "cellules.ods";
  Ecrit_Ods(chemin,
            "<table:table-column/><table:table-row><table:table-cell><text:p>Nom</text:p></table:table-cell>"
            "<table:table-cell table:number-columns-repeated=\"2\"><text:p>T</text:p></table:table-cell>"
            "</table:table-row>"
            // Paragraphs and spaces, a note left out, a date, an empty cell
            // between two, the formatted empty cells at the end dropped.
            "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell office:value-type=\"string\">"
            "<text:p>Jean<text:s text:c=\"2\"/>Marie<text:tab/>x</text:p><text:p>suite <text:span>en</text:span>"
            "<text:line-break/>gras</text:p><office:annotation><text:p>note</text:p></office:annotation>"
            "</table:table-cell><table:table-cell/><table:table-cell office:value-type=\"date\" "
            "office:date-value=\"1912-02-29T10:00:00\"><text:p>jeudi 29 février 1912</text:p></table:table-cell>"
            "<table:table-cell table:number-columns-repeated=\"1020\"/></table:table-row>"
            // Blank rows in between are lines; at the end they are none.
            "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
            "<table:table-row><table:covered-table-cell/><table:table-cell office:value-type=\"float\" "
            "office:value=\"3\"><text:p>3</text:p></table:table-cell></table:table-row>"
            "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
            "table:number-columns-repeated=\"1024\"/></table:table-row>");
  const std::vector<std::string> personne = {"Jean  Marie\tx suite en gras", "", "29/02/1912"};
  const Lignes attendues = {{"Nom", "T", "T"}, personne, personne, {"", "", ""}, {"", "", ""}, {"", "3", ""}};
  EXPECT_EQ(Toutes_Les_Lignes(chemin), attendues);
}

// Another program may bind other prefixes, or none: names count by their
// local part. Entities are expanded in texts and in attribute values.
TEST(Classeurs, PrefixesOds) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "prefixes.ods";
  Ecrit_Zip(chemin,
            {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
             {"content.xml",
              "<o:document-content xmlns:o=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
              "xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
              "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><o:body><o:spreadsheet><t:table>"
              "<t:table-row><t:table-cell><p>A &amp; B</p></t:table-cell><t:table-cell "
              "t:number-columns-repeated=\"&#50;\"><p>&#233;t&#xE9;<s c=\"2\"/>x</p></t:table-cell></t:table-row>"
              "<t:table-row><t:table-cell o:value-type=\"date\" o:date-value=\"2001-02-03\"><p>3 févr.</p>"
              "</t:table-cell></t:table-row></t:table><t:table><t:table-row><t:table-cell><p>B</p></t:table-cell>"
              "</t:table-row></t:table></o:spreadsheet></o:body></o:document-content>"}});
  EXPECT_EQ(Toutes_Les_Lignes(chemin), (Lignes{{"A & B", "été  x", "été  x"}, {"03/02/2001", "", ""}}));
}

// A sheet cut in spans parsed on a second thread reads as it does on one,
// whatever is cut: rows of all kinds, groups of rows, a table in a cell,
// comments and CDATA that hold a row's tag, the end of the table, a fault.
TEST(Classeurs, OdsSurDeuxFils) {
  using classeur::Feuille_A_Deux;
  struct Tailles_Remises {
    Feuille_A_Deux::Tailles avant = Feuille_A_Deux::Tailles_Actuelles();
    ~Tailles_Remises() {
      Feuille_A_Deux::Fixe_Tailles(avant);
      Fils_Refuses = false;
    }
  } remises;
  const std::string titres =
      "<table:table-row><table:table-cell><text:p>Nom</text:p></table:table-cell><table:table-cell><text:p>T"
      "</text:p></table:table-cell></table:table-row>\n";
  std::string rangees;
  for (int i = 0; i < 40; ++i)
    rangees += "<table:table-row" + std::string(i % 2 ? " table:number-rows-repeated=\"2\">" : ">") +
               "<table:table-cell><text:p>n" + std::to_string(i) + (i % 7 ? "" : " <text:s text:c=\"2\"/>&amp;") +
               "</text:p></table:table-cell>" + (i % 3 ? "<table:table-cell/>" : "") +
               "<table:table-cell office:value-type=\"date\" office:date-value=\"1900-01-0" +
               std::to_string(1 + i % 9) + "\"><text:p>x</text:p></table:table-cell></table:table-row>" +
               (i % 5 ? "" : "\n");
  // Rows that only a comment holds: none of them is read.
  std::string fantomes = rangees;
  for (std::size_t p = 0; (p = fantomes.find("<text:p>n", p)) != std::string::npos;) fantomes[p += 8] = 'f';
  const std::string vides = "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell/></table:table-row>";
  // Spans are cut only before the first comment the archive's blocks show:
  // the comment comes after more than a block, of rows varied enough that
  // the archive does not take them for a bomb.
  std::string avant_commentaire;
  std::uint32_t hasard = 1;
  for (int i = 0; i < 4000; ++i) {
    hasard = hasard * 1103515245u + 12345u;
    avant_commentaire += "<table:table-row><table:table-cell><text:p>" + std::to_string(hasard) +
                         "</text:p></table:table-cell></table:table-row>";
  }
  avant_commentaire += rangees;
  const struct {
    const char* nom;
    std::string table;
    bool coupe;  // spans are parsed apart
  } cas[] = {
      {"simple", titres + rangees + vides + rangees + vides, true},
      {"groupes",
       "<table:table-header-rows>" + titres + "</table:table-header-rows><table:table-row-group>" + rangees +
           "</table:table-row-group>" + rangees,
       true},
      {"table_dans_cellule",
       titres + rangees + "<table:table-row><table:table-cell><table:table>" + rangees +
           "</table:table><text:p>dedans</text:p></table:table-cell></table:table-row>" + rangees,
       true},
      {"commentaire", titres + avant_commentaire + "<!-- " + fantomes + " -->" + rangees, true},
      {"cdata",
       titres + avant_commentaire +
           "<table:table-row><table:table-cell><text:p><![CDATA[<table:table-row>]]>"
           "</text:p></table:table-cell></table:table-row>" +
           rangees,
       true},
      {"instruction", titres + "<?arbrelio-rangees?>" + rangees, false},
      {"defaut", titres + rangees + "<table:table-row><table:table-cell></table:table-row>" + rangees, true},
  };
  test::Dossier_Temporaire d;
  for (const auto& c : cas) {
    const auto chemin = d.chemin() / (std::string(c.nom) + ".ods");
    Ecrit_Ods(chemin, c.table);
    const auto lit = [&chemin] {
      try {
        return Toutes_Les_Lignes(chemin);
      } catch (const Erreur& e) {
        return Lignes{{std::string(e.description())}};
      }
    };
    Feuille_A_Deux::Fixe_Tailles({1, 0});
    const Lignes seul = lit();
    // With no thread able to start, the spans are cut and parsed all the
    // same, on the thread that reads.
    const struct {
      Feuille_A_Deux::Tailles t;
      bool refuses;
    } essais[] = {{{1, 1}, false}, {{300, 700}, false}, {{1, 1}, true}};
    for (const auto& [t, refuses] : essais) {
      Feuille_A_Deux::Fixe_Tailles(t);
      Fils_Refuses = refuses;
      const std::size_t avant = Feuille_A_Deux::Morceaux_A_Part();
      EXPECT_EQ(lit(), seul) << c.nom << " " << t.brut << "/" << t.rangees << " " << refuses;
      EXPECT_EQ(Feuille_A_Deux::Morceaux_A_Part() > avant, c.coupe) << c.nom << " " << t.brut << "/" << t.rangees;
      Fils_Refuses = false;
    }
  }
  // What the cases read, to be sure they read what they say.
  Feuille_A_Deux::Fixe_Tailles({1, 1});
  const auto lignes = [&d](const char* nom) { return Toutes_Les_Lignes(d.chemin() / (std::string(nom) + ".ods")); };
  // Blank rows between rows are lines; at the end they are none.
  EXPECT_EQ(lignes("simple").size(), 1 + 60 + 3 + 60);
  EXPECT_EQ(lignes("simple")[1], (std::vector<std::string>{"n0   &", "01/01/1900"}));
  EXPECT_EQ(lignes("simple")[2], (std::vector<std::string>{"n1", "", "02/01/1900"}));
  EXPECT_EQ(lignes("groupes").size(), 1 + 2 * 60);
  const Lignes table = lignes("table_dans_cellule");
  EXPECT_EQ(table.size(), 1 + 60 + 1 + 60);
  EXPECT_EQ(table[61], (std::vector<std::string>{"dedans", ""}));
  EXPECT_EQ(lignes("commentaire").size(), 1 + 4000 + 60 + 60);
  EXPECT_EQ(lignes("cdata")[1 + 4000 + 60], (std::vector<std::string>{"<table:table-row>", ""}));
  const std::string defaut = Refus(d.chemin() / "defaut.ods");
  EXPECT_NE(defaut.find("est endommagé (content.xml, ligne 18 :"), std::string::npos) << defaut;
}

// Repetitions past the last column, however large, place nothing there.
TEST(Classeurs, RepetitionsDemesurees) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "repetitions.ods";
  const std::string immense = "<table:table-cell table:number-columns-repeated=\"9223372036854775808\"/>";
  Ecrit_Ods(chemin,
            "<table:table-row><table:table-cell><text:p>Nom</text:p></table:table-cell><table:table-cell><text:p>T"
            "</text:p></table:table-cell></table:table-row><table:table-row>" +
                immense + immense +
                "<table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>"
                "<table:table-row><table:table-cell><text:p>y</text:p></table:table-cell></table:table-row>");
  EXPECT_EQ(Toutes_Les_Lignes(chemin), (Lignes{{"Nom", "T"}, {"", ""}, {"y", ""}}));
}

// What cannot be read is refused by name, with what to do.
TEST(Classeurs, ClasseursRefuses) {
  test::Dossier_Temporaire d;
  const auto ici = d.chemin();
  // A sheet that expands 1000 times: more than 100 times its archive.
  Ecrit_Xlsx(ici / "bombe.xlsx", "<row>" + std::string(1 << 22, ' ') + "</row>");
  // An archive that says it expands past 2 GB: its sizes written by hand.
  Ecrit_Zip(ici / "geant.xlsx", {{"xl/workbook.xml", std::string(4000, 'a')}});
  {
    std::fstream f(ici / "geant.xlsx", std::ios::in | std::ios::out | std::ios::binary);
    std::string octets((std::istreambuf_iterator<char>(f)), {});
    for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
      const std::size_t p = octets.find(signature);
      ASSERT_NE(p, std::string::npos);
      const std::size_t champ = p + (signature[2] == 3 ? 22 : 24);
      const char taille[4] = {0, 0, 0, static_cast<char>(0xC0)};  // 3 GB
      f.seekp(static_cast<std::streamoff>(champ));
      f.write(taille, 4);
    }
  }
  // An Excel workbook saved with a password: an OLE container.
  {
    std::ofstream f(ici / "chiffre.xlsx", std::ios::binary);
    f << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\0');
    for (const char c : std::string("EncryptedPackage")) f << c << '\0';
  }
  Ecrit_Zip(ici / "document.ods", {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<a/>"}});
  Ecrit_Xlsx(ici / "mal_forme.xlsx", "<row><c><v>1</v></row>");
  Ecrit_Ods(ici / "mal_forme.ods", "<table:table-row><table:table-cell></table:table-row>");
  Ecrit_Zip(ici / "entites.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                  {"content.xml", "<!DOCTYPE d [<!ENTITY a \"aaaa\">]><d>&a;</d>"}});
  // A long cell repeated across the row: 80 MB of text from a small file.
  Ecrit_Ods(ici / "ligne_geante.ods",
            "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\">"
            "<text:p>" +
                std::string(5000, 'x') + "</text:p></table:table-cell></table:table-row>");
  // Small workbooks that would make gigabytes of text, each with a part of
  // random bytes that keeps it under the expansion ratio: a shared string
  // of 1 MB in 3,000 rows, a row with a long cell repeated 100,000 times,
  // runs of 1,024 spaces 70,000 times in one cell.
  std::string hasard(1 << 20, ' ');
  std::uint32_t graine = 7;
  for (char& c : hasard) {
    graine = graine * 1103515245u + 12345u;
    c = static_cast<char>('a' + (graine >> 16) % 26);
  }
  const std::pair<std::string, std::string> remplissage = {"Thumbnails/remplissage.bin", hasard};
  std::string lignes;
  for (int i = 1; i <= 3000; ++i) lignes += "<row><c t=\"s\"><v>0</v></c></row>";
  Ecrit_Xlsx(ici / "partagee.xlsx", lignes, "", "<si><t>" + hasard + "</t></si>", {remplissage});
  const auto ods = [&](const std::filesystem::path& chemin, const std::string& table) {
    Ecrit_Ods(chemin, table);
    int erreur = 0;
    zip_t* z = zip_open(chemin.c_str(), 0, &erreur);
    ASSERT_NE(z, nullptr);
    zip_source_t* s = zip_source_buffer(z, hasard.data(), hasard.size(), 0);
    ASSERT_GE(zip_file_add(z, remplissage.first.c_str(), s, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
  };
  ods(ici / "lignes_repetees.ods",
      "<table:table-row><table:table-cell><text:p>Nom</text:p></table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"100000\"><table:table-cell><text:p>" +
          hasard.substr(0, 100000) + "</text:p></table:table-cell></table:table-row>");
  std::string espaces;
  for (int i = 0; i < 70000; ++i) espaces += "<text:s text:c=\"1024\"/>";
  ods(ici / "espaces.ods",
      "<table:table-row><table:table-cell><text:p>" + espaces + "</text:p></table:table-cell></table:table-row>");
  Ecrit_Zip(ici / "entites.xlsx",
            {{"xl/workbook.xml", "<!DOCTYPE w [<!ENTITY a \"aaaa\">]><workbook><sheets/></workbook>"}});

  const std::filesystem::path f = Donnees / "classeurs";
  const struct {
    std::filesystem::path chemin;
    const char* attendu;
  } cas[] = {
      {f / "tronque.xlsx", "est endommagé ou incomplet"},
      {f / "protege.ods", "est protégé par un mot de passe"},
      {ici / "chiffre.xlsx", "est protégé par un mot de passe"},
      {f / "texte.ods", "n'est pas un classeur OpenDocument (.ods) malgré son nom"},
      {ici / "document.ods", "n'est pas un classeur OpenDocument (.ods) malgré son nom"},
      {f / "famille.xls",
       "est un classeur Excel 97-2003 (.xls), un format qu'Arbrelio ne lit pas : ouvrez-le dans "
       "votre tableur et enregistrez-le au format .xlsx, .ods ou .csv."},
      {f / "vide.ods", "n'a aucune ligne dans sa première feuille"},
      {f / "vide.xlsx", "n'a aucune ligne dans sa première feuille"},
      {ici / "bombe.xlsx", "se décompresse en plus de 100 fois sa taille"},
      {ici / "geant.xlsx", "se décompresse en plus de 100 fois sa taille"},
      {ici / "partagee.xlsx", "ferait de sa première feuille bien plus de texte qu'il n'en contient"},
      {ici / "lignes_repetees.ods", "ferait de sa première feuille bien plus de texte qu'il n'en contient"},
      {ici / "espaces.ods", "a dans sa première feuille une cellule de plus de 64 Mo"},
      {ici / "mal_forme.xlsx", "est endommagé (xl/worksheets/feuille.xml, ligne 1"},
      {ici / "mal_forme.ods", "est endommagé (content.xml, ligne 1"},
      {ici / "entites.xlsx", "déclare un type de document"},
      {ici / "entites.ods", "déclare un type de document"},
      {ici / "ligne_geante.ods", "a dans sa première feuille une ligne de plus de 64 Mo"},
  };
  for (const auto& c : cas) {
    const std::string message = Refus(c.chemin);
    EXPECT_NE(message.find(c.attendu), std::string::npos) << c.chemin << " : " << message;
    EXPECT_NE(message.find("\xC2\xAB " + c.chemin.string() + " \xC2\xBB"), std::string::npos) << message;
  }
}

// A date cell shows the date the program that saved the workbook shows:
// Excel counts a 29/02/1900 and may count from 1904; LibreOffice counts
// from 30/12/1899 throughout and shows the days before 15/10/1582 in the
// Julian calendar. Its .ods dates are proleptic Gregorian too.
TEST(Classeurs, DatesSelonLeProgramme) {
  test::Dossier_Temporaire d;
  const std::string jours[] = {"1", "59", "60", "61", "0", "-115859", "-115858", "-146015", "-693594"};
  const struct {
    const char* nom;
    const char* programme;
    bool depuis_1904;
    std::vector<std::string> attendu;
  } cas[] = {
      {"excel",
       "Microsoft Excel",
       false,
       {"01/01/1900", "28/02/1900", "29/02/1900", "01/03/1900", "30/12/1899", "14/10/1582", "15/10/1582", "22/03/1500",
        "31/12/0000"}},
      {"excel_1904",
       "Microsoft Excel",
       true,
       {"02/01/1904", "29/02/1904", "01/03/1904", "02/03/1904", "01/01/1904", "15/10/1586", "16/10/1586", "23/03/1504",
        "01/01/0005"}},
      {"libreoffice",
       "LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2",
       false,
       {"31/12/1899", "27/02/1900", "28/02/1900", "01/03/1900", "30/12/1899", "04/10/1582", "15/10/1582", "12/03/1500",
        "02/01/0001"}},
      {"libreoffice_1904",
       "LibreOffice/7.4",
       true,
       {"02/01/1904", "29/02/1904", "01/03/1904", "02/03/1904", "01/01/1904", "15/10/1586", "16/10/1586", "13/03/1504",
        "03/01/0005"}},
  };
  for (const auto& c : cas) {
    std::string ligne = "<row r=\"2\">";
    for (const std::string& j : jours) ligne += "<c s=\"1\"><v>" + j + "</v></c>";
    const auto chemin = d.chemin() / (std::string(c.nom) + ".xlsx");
    Ecrit_Xlsx(
        chemin, "<row r=\"1\"><c t=\"inlineStr\"><is><t>Date</t></is></c></row>" + ligne + "</row>",
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>", "",
        {Programme_Xlsx(c.programme),
         {"xl/workbook.xml", std::string("<workbook ") + Espace_Xlsx +
                                 " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "relationships\"><workbookPr date1904=\"" +
                                 (c.depuis_1904 ? "true" : "false") +
                                 "\"/><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"}});
    const Lignes lues = Toutes_Les_Lignes(chemin);
    ASSERT_EQ(lues.size(), 2u) << c.nom;
    EXPECT_EQ(lues[1], c.attendu) << c.nom;
  }
  const std::string table =
      "<table:table-row><table:table-cell><text:p>Date</text:p></table:table-cell></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"date\" office:date-value=\"1500-03-22\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"1582-10-14T12:00:00\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"1582-10-15\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"0100-03-01\"/>"
      "<table:table-cell office:value-type=\"date\" office:date-value=\"-0044-03-13\"/></table:table-row>";
  Ecrit_Ods(d.chemin() / "libreoffice.ods", table, "LibreOffice/7.4.7.2$Linux_X86_64");
  Ecrit_Ods(d.chemin() / "autre.ods", table, "gnumeric/1.12.55");
  EXPECT_EQ(Toutes_Les_Lignes(d.chemin() / "libreoffice.ods")[1],
            (std::vector<std::string>{"12/03/1500", "04/10/1582", "15/10/1582", "02/03/0100", "15/03/-0044"}));
  EXPECT_EQ(Toutes_Les_Lignes(d.chemin() / "autre.ods")[1],
            (std::vector<std::string>{"22/03/1500", "14/10/1582", "15/10/1582", "01/03/0100", "13/03/-0044"}));
}

// The sheet the user sees: the first that is not hidden, named in the trace.
TEST(Classeurs, PremiereFeuilleVisible) {
  test::Dossier_Temporaire d;
  const auto classeur = [](const std::string& feuilles) {
    return std::pair<std::string, std::string>{
        "xl/workbook.xml",
        std::string("<workbook ") + Espace_Xlsx +
            " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + feuilles +
            "</sheets></workbook>"};
  };
  const std::pair<std::string, std::string> relations = {
      "xl/_rels/workbook.xml.rels",
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Target=\"worksheets/cachee.xml\"/>"
      "<Relationship Id=\"rId7\" Target=\"worksheets/feuille.xml\"/></Relationships>"};
  const std::pair<std::string, std::string> cachee = {
      "xl/worksheets/cachee.xml", std::string("<worksheet ") + Espace_Xlsx +
                                      "><sheetData><row><c t=\"inlineStr\"><is><t>cachée</t></is></c></row>"
                                      "</sheetData></worksheet>"};
  const std::string lignes = "<row><c t=\"inlineStr\"><is><t>Nom</t></is></c></row>";
  const struct {
    const char* nom;
    std::string feuilles;
    const char* premiere;  // the first cell read
    const char* trace;
  } cas[] = {
      {"masquee",
       "<sheet name=\"Brouillon\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>"
       "<sheet name=\"Arbre\" sheetId=\"2\" state=\"visible\" r:id=\"rId7\"/>",
       "Nom", "- Feuille lue : « Arbre », la 2e du classeur, la première qui n'est pas masquée."},
      {"tres_masquee",
       "<sheet name=\"Brouillon\" sheetId=\"1\" state=\"veryHidden\" r:id=\"rId1\"/>"
       "<sheet name=\"Données\" sheetId=\"3\" r:id=\"rId7\"/>",
       "Nom", "- Feuille lue : « Données », la 2e du classeur, la première qui n'est pas masquée."},
      {"visible",
       "<sheet name=\"Brouillon\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Arbre\" sheetId=\"2\" r:id=\"rId7\"/>",
       "cachée", "- Feuille lue : « Brouillon », la première du classeur."},
      // A spreadsheet always shows one sheet; if none is, the first is read.
      {"toutes_masquees",
       "<sheet name=\"Brouillon\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>"
       "<sheet name=\"Arbre\" sheetId=\"2\" state=\"hidden\" r:id=\"rId7\"/>",
       "cachée", "- Feuille lue : « Brouillon », la première du classeur."},
  };
  for (const auto& c : cas) {
    const auto chemin = d.chemin() / (std::string(c.nom) + ".xlsx");
    Ecrit_Xlsx(chemin, lignes, "", "", {classeur(c.feuilles), relations, cachee});
    const Lignes lues = Toutes_Les_Lignes(chemin);
    ASSERT_FALSE(lues.empty()) << c.nom;
    EXPECT_EQ(std::string(lues[0][0]), c.premiere) << c.nom;
    EXPECT_EQ(Remarques(chemin), std::vector<std::string>{c.trace}) << c.nom;
  }
}

// A formula with no stored result (a workbook written by a program that
// computes none) is an empty field and a trace line naming its cell; a row
// with only such a formula is a line.
TEST(Classeurs, FormuleSansResultat) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "formules.xlsx";
  Ecrit_Xlsx(chemin,
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nom</t></is></c><c r=\"B1\"><f>1+1</f></c></row>"
             "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"C2\"><f>A2*2</f></c>"
             "<c r=\"D2\" t=\"str\"><f>A2</f><v></v></c><c r=\"E2\"><f>1</f><v>1</v></c></row>"
             "<row r=\"3\"><c r=\"AB3\"><f t=\"shared\" si=\"0\"/></c></row>"
             "<row r=\"4\"><c><f>1</f></c><c t=\"str\"><f>2</f></c></row>");
  EXPECT_EQ(Toutes_Les_Lignes(chemin), (Lignes{{"Nom"}, {"x", "", "", "", "1"}, {""}, {""}}));
  const std::string suite =
      " : formule sans résultat enregistré, lue comme une cellule vide. Ouvrez le classeur dans votre tableur et "
      "enregistrez-le : le tableur calcule ses formules et en enregistre les résultats.";
  EXPECT_EQ(Remarques(chemin), (std::vector<std::string>{
                                   "- Feuille lue : « A », la première du classeur.",
                                   "1: - Ligne 1, colonne B" + suite,
                                   "2: - Ligne 2, colonne C" + suite,
                                   "3: - Ligne 3, colonne AB" + suite,
                                   "4: - Ligne 4, colonne A" + suite,
                                   "4: - Ligne 4, colonne B" + suite,
                               }));
}

// The first row holds the titles: empty, it is said so, by name.
TEST(Classeurs, PremiereLigneVide) {
  test::Dossier_Temporaire d;
  Ecrit_Xlsx(d.chemin() / "vide.xlsx", "<row r=\"2\"><c t=\"inlineStr\"><is><t>Nom</t></is></c></row>");
  Ecrit_Ods(d.chemin() / "vide.ods",
            "<table:table-row><table:table-cell table:number-columns-repeated=\"3\"/></table:table-row>"
            "<table:table-row><table:table-cell><text:p>Nom</text:p></table:table-cell></table:table-row>");
  for (const char* nom : {"vide.xlsx", "vide.ods"}) {
    const std::string message = Refus(d.chemin() / nom);
    EXPECT_NE(message.find("» a une première ligne vide dans sa feuille « A » : c'est la ligne qui doit porter les "
                           "titres des colonnes."),
              std::string::npos)
        << message;
  }
}

// A cell in the last column: every line has as many fields, each read where
// it is, and a reader that wants only the first fields gets them alone.
TEST(Classeurs, DerniereColonne) {
  test::Dossier_Temporaire d;
  const auto chemin = d.chemin() / "xfd.xlsx";
  Ecrit_Xlsx(chemin,
             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nom</t></is></c>"
             "<c r=\"XFD1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
             "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"C2\"><v>3</v></c>"
             "<c r=\"XFD2\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
             "<row r=\"1048576\"><c r=\"B1048576\"><v>4</v></c></row>");
  Installe_Lecteur_Classeurs();
  for (const std::int32_t voulus : {-1, 3, 0}) {
    Etat etat;
    etat.Chemin_Source = chemin;
    const auto source = Ouvre_Source(etat);
    source->Lit_Ligne(etat);
    EXPECT_EQ(etat.Nb_Champs_Ligne, 16384);
    EXPECT_EQ(etat.Ligne_Source[16384], "x");
    if (voulus >= 0) source->Champs_Voulus(voulus);
    source->Lit_Ligne(etat);
    EXPECT_EQ(etat.Nb_Champs_Ligne, 16384) << voulus;
    EXPECT_EQ(etat.Ligne_Source[1], voulus == 0 ? "" : "a") << voulus;
    EXPECT_EQ(etat.Ligne_Source[3], voulus == 0 ? "" : "3") << voulus;
    if (voulus < 0) {
      EXPECT_EQ(etat.Ligne_Source[16384], "b");
    }
    std::int32_t lignes = 2;
    for (; !source->Fin(); ++lignes) {
      source->Lit_Ligne(etat);
      ASSERT_EQ(etat.Nb_Champs_Ligne, 16384) << lignes;
    }
    EXPECT_EQ(lignes, 1048576);
    EXPECT_EQ(etat.Ligne_Source[2], voulus == 0 ? "" : "4");
    if (voulus < 0) {
      EXPECT_EQ(etat.Ligne_Source[16384], "");
    }
  }
}

// OOXML escapes: a character past the first 65,536 is a pair of them.
TEST(Classeurs, EchappementsXlsx) {
  const struct {
    const char* texte;
    const char* attendu;
  } cas[] = {
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},  // U+1F600
      {"a_xD83C__xDF33_b",
       "a\xF0\x9F\x8C\xB3"
       "b"},  // U+1F333
      {"_x000D__x0009_", "\r\t"},
      {"_x00E9_", "\xC3\xA9"},
      {"_x005F_x0041_", "_x0041_"},                      // an escaped underscore
      {"_xD83D_", "\xEF\xBF\xBD"},                       // half a pair alone
      {"_xDE00__xD83D_x", "\xEF\xBF\xBD\xEF\xBF\xBDx"},  // in the wrong order
      {"_xD83D__x0041_",
       "\xEF\xBF\xBD"
       "A"},
      {"_x12G4_", "_x12G4_"},
      {"_x0041", "_x0041"},
  };
  for (const auto& c : cas) EXPECT_EQ(classeur::Sans_Echappements(c.texte), c.attendu) << c.texte;
}

// A workbook that is a pipe, or that is missing, is refused at once, by
// name and with the cause: nothing waits for a writer.
TEST(Classeurs, TubeOuAbsent) {
  test::Dossier_Temporaire d;
  ASSERT_EQ(::mkfifo((d.chemin() / "tube.xlsx").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((d.chemin() / "tube.ods").c_str(), 0600), 0);
  std::filesystem::create_directory(d.chemin() / "dossier.ods");
  const struct {
    std::filesystem::path chemin;
    const char* cause;
  } cas[] = {
      {d.chemin() / "tube.xlsx", "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)"},
      {d.chemin() / "tube.ods", "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)"},
      {d.chemin() / "absent.xlsx", "fichier ou dossier introuvable"},
      {d.chemin() / "dossier.ods", "c'est un dossier"},
  };
  for (const auto& c : cas) {
    try {
      Toutes_Les_Lignes(c.chemin);
      ADD_FAILURE() << c.chemin;
    } catch (const Erreur& e) {
      const std::string message = std::string(e.description());
      EXPECT_NE(message.find("Impossible d'ouvrir le fichier « " + c.chemin.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.cause), std::string::npos) << message;
    }
  }
}

// A workbook's kind comes from its extension, whatever its letter case.
TEST(Classeurs, GenreParExtension) {
  EXPECT_EQ(Genre_De("/a/famille.ODS"), Genre_Source::Ods);
  EXPECT_EQ(Genre_De("/a/famille.Xlsx"), Genre_Source::Xlsx);
  EXPECT_EQ(Genre_De("/a/famille.xls"), Genre_Source::Xls);
  EXPECT_EQ(Genre_De("/a.ods/famille.csv"), Genre_Source::Texte);
  EXPECT_EQ(Genre_De("/a/famille"), Genre_Source::Texte);
  EXPECT_EQ(Genre_De("/a/.ods"), Genre_Source::Texte);
}

}  // namespace
}  // namespace arbrelio
