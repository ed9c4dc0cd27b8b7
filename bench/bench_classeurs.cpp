// Benchmark of workbook sources: the generated genealogy with five more
// columns (30 in all) as a semicolon .csv in UTF-8, as an .xlsx and as
// an .ods holding the same cells; each imported without windows (read, link,
// write), the times compared with the .csv's, and the three GEDCOM files
// compared byte for byte. Usage: arbrelio-bench-classeurs N [DOSSIER [--garde]]
// (--garde keeps the three sources, and reads them again when they exist).

#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/Generateur.h"
#include "classeurs/Classeurs.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Lecture.h"
#include "core/Plateforme_Muette.h"
#include "core/Texte.h"
#include "gedcom/GedCom.h"
#include "linking/Parents.h"

using namespace arbrelio;

namespace {

// The five columns added to each generated row; Importe counts them in the line width but maps
// none of them, so they are read and ignored.
constexpr int Colonnes_En_Plus = 5;

double Secondes(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// Escapes only what element text needs; the values go between tags here, and numbers, the only
// values put in attributes, are plain digits.
std::string Xml(std::string_view utf8) {
  std::string r;
  for (const char c : utf8) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += c;
    }
  }
  return r;
}

// A cell becomes a numeric cell only with 1 to 15 digits and no leading zero, so the text read
// back matches the .csv: "0123" would come back as 123, and 15 digits still fit a double exactly.
// "0" alone is a number.
bool Est_Nombre(const std::string& t) {
  if (t.empty() || t.size() > 15 || (t[0] == '0' && t.size() > 1)) return false;
  for (const char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// Turns a zero-based index into spreadsheet column letters, in base 26 with no zero digit: 0 gives
// "A", 25 gives "Z", and 27 becomes 28, giving 'B' then 'A', so "AB".
std::string Colonne(std::size_t i) {
  std::string r;
  for (++i; i > 0; i = (i - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (i - 1) % 26));
  return r;
}

// The buffer is neither copied nor freed by libzip and is read at zip_close, so each string passed
// must live until then; any failure ends the process with code 1.
void Ajoute(zip_t* z, const char* nom, std::string& contenu) {
  zip_source_t* s = zip_source_buffer(z, contenu.data(), contenu.size(), 0);
  if (s == nullptr || zip_file_add(z, nom, s, ZIP_FL_OVERWRITE) < 0) {
    std::fprintf(stderr, "zip : %s\n", zip_strerror(z));
    std::exit(1);
  }
}

// Writes the rows (UTF-8 fields, as the line reader gives them) as .csv, .xlsx and .ods.
void Ecrit_Trois(const std::vector<std::vector<std::string>>& lignes, const std::filesystem::path& base) {
  {
    Ecrivain_Texte csv;
    csv.Ouvre(base.string() + ".csv");
    std::string l;
    for (const auto& champs : lignes) {
      l.clear();
      // The conditional yields l either way, adding ';' before every field but the first; fields
      // are not quoted.
      for (std::size_t i = 0; i < champs.size(); ++i) (i ? l += ';' : l) += champs[i];
      csv.Ecrit_Ligne(l);
    }
    csv.Ferme();
  }
  // The cells as LibreOffice Calc writes them: every attribute it gives a
  // row and a cell, empty cells in runs.
  std::string feuille =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>";
  std::string contenu =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
      "office:version=\"1.3\"><office:body><office:spreadsheet><table:table "
      "table:name=\"Feuille1\" table:style-name=\"ta1\"><table:table-column table:style-name=\"co1\" "
      "table:number-columns-repeated=\"" +
      std::to_string(lignes.empty() ? 1 : lignes[0].size()) + "\" table:default-cell-style-name=\"Default\"/>";
  // index gives each distinct text its shared-string position; chaines points to the map's keys in
  // insertion order, which stay put when the map rehashes.
  std::unordered_map<std::string, std::size_t> index;
  std::vector<const std::string*> chaines;
  for (std::size_t r = 0; r < lignes.size(); ++r) {
    const std::string rang = std::to_string(r + 1);
    feuille += "<row r=\"" + rang +
               "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
               "outlineLevel=\"0\" collapsed=\"false\">";
    contenu += "<table:table-row table:style-name=\"ro1\">";
    // Runs of empty cells are written as one ODS cell with number-columns-repeated. Three empty
    // fields then "x" give a repeated cell of 3, then "x". The .xlsx just omits empty cells, since
    // each cell carries its reference.
    std::size_t vides = 0;
    auto ecrit_vides = [&] {
      if (vides == 1) contenu += "<table:table-cell/>";
      if (vides > 1) contenu += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(vides) + "\"/>";
      vides = 0;
    };
    for (std::size_t c = 0; c < lignes[r].size(); ++c) {
      const std::string& t = lignes[r][c];
      if (t.empty()) {
        ++vides;
        continue;
      }
      ecrit_vides();
      // Column index 2 on the fifth row gives "C5".
      const std::string ref = Colonne(c) + rang;
      if (Est_Nombre(t)) {
        feuille += "<c r=\"" + ref + "\" s=\"0\" t=\"n\"><v>" + t + "</v></c>";
        contenu += "<table:table-cell office:value-type=\"float\" office:value=\"" + t +
                   "\" calcext:value-type=\"float\"><text:p>" + t + "</text:p></table:table-cell>";
      } else {
        // A text already seen keeps its first position, so each distinct string is stored once in
        // sharedStrings.xml.
        auto [it, nouveau] = index.emplace(t, chaines.size());
        if (nouveau) chaines.push_back(&it->first);
        feuille += "<c r=\"" + ref + "\" s=\"0\" t=\"s\"><v>" + std::to_string(it->second) + "</v></c>";
        contenu += "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\"><text:p>" + Xml(t) +
                   "</text:p></table:table-cell>";
      }
    }
    // Trailing empties are flushed too, so every ODS row keeps the full width of the .csv row.
    ecrit_vides();
    feuille += "</row>";
    contenu += "</table:table-row>";
  }
  feuille += "</sheetData></worksheet>";
  contenu += "</table:table></office:spreadsheet></office:body></office:document-content>";
  std::string partagees =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  for (const std::string* s : chaines) partagees += "<si><t>" + Xml(*s) + "</t></si>";
  partagees += "</sst>";

  int erreur = 0;
  zip_t* x = zip_open((base.string() + ".xlsx").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
  std::string classeur =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
      "name=\"Feuille1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  std::string relations =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/></Relationships>";
  // The workbook, its relation to sheet1.xml, the shared strings and the sheet make the .xlsx;
  // cells of type "s" hold positions in sharedStrings.xml.
  Ajoute(x, "[Content_Types].xml", types);
  Ajoute(x, "xl/workbook.xml", classeur);
  Ajoute(x, "xl/_rels/workbook.xml.rels", relations);
  Ajoute(x, "xl/sharedStrings.xml", partagees);
  Ajoute(x, "xl/worksheets/sheet1.xml", feuille);
  if (zip_close(x) != 0) std::exit(1);

  zip_t* o = zip_open((base.string() + ".ods").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
  std::string type = "application/vnd.oasis.opendocument.spreadsheet";
  // The mimetype is added first, so it is entry 0, and is stored uncompressed as the OpenDocument
  // format requires.
  Ajoute(o, "mimetype", type);
  zip_set_file_compression(o, 0, ZIP_CM_STORE, 0);
  Ajoute(o, "content.xml", contenu);
  if (zip_close(o) != 0) std::exit(1);
}

struct Mesure {
  double lecture = 0, liens = 0, ecriture = 0;
  double total() const { return lecture + liens + ecriture; }
};

// One windowless import of a source, timing reading, linking and writing separately, then loading
// the whole GEDCOM into produit for a byte comparison.
Mesure Importe(const std::filesystem::path& source, const std::filesystem::path& gedcom, std::string& produit) {
  Etat etat;
  Plateforme_Muette plateforme;
  etat.Chemin_Source = source;
  // The same ';' that Ecrit_Trois puts between the .csv fields.
  etat.Separateur = ';';
  etat.Chemin_Gedcom = gedcom;
  etat.Chemin_Trace = gedcom.string() + "_Trace_AR.txt";
  for (std::size_t i = 0; i < banc::Colonnes.size(); ++i)
    etat.Correspondance[static_cast<std::size_t>(banc::Colonnes[i])] = static_cast<std::int32_t>(i + 1);
  // The mapped generator columns plus the five extra ones make the expected number of fields per
  // line.
  etat.Nb_Champs_Ligne = static_cast<std::int32_t>(banc::Colonnes.size() + Colonnes_En_Plus);
  etat.Trace.Ouvre(etat.Chemin_Trace);
  Mesure m;
  auto t = std::chrono::steady_clock::now();
  // Built before reading: each block read is handed to it with the index of its last individual,
  // so the name lists grow while the source is read.
  Preparation_Parents preparation(etat);
  Lecture_Source(etat, plateforme, [&preparation](std::int32_t derniere) { preparation.Jusqua(derniere); });
  m.lecture = Secondes(t);
  t = std::chrono::steady_clock::now();
  Recherche_Parents(etat, plateforme, &preparation);
  m.liens = Secondes(t);
  t = std::chrono::steady_clock::now();
  Ecriture_GedCom(etat, plateforme);
  m.ecriture = Secondes(t);
  etat.Trace.Ferme();
  std::ifstream f(gedcom, std::ios::binary);
  // The file is read as bytes, so any difference, line endings included, makes the comparison
  // fail.
  produit.assign(std::istreambuf_iterator<char>(f), {});
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage : arbrelio-bench-classeurs N [DOSSIER]\n");
    return 2;
  }
  // Called once before any import, ahead of the .xlsx and .ods sources.
  Installe_Lecteur_Classeurs();
  const long n = std::atol(argv[1]);
  const std::filesystem::path dossier = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const bool garde = argc > 3 && std::string_view(argv[3]) == "--garde";
  const auto base = dossier / ("classeurs_" + std::to_string(n));
  std::error_code ec;
  // The .ods is the last file Ecrit_Trois writes, so its presence stands for all three; with ec, a
  // failed check counts as missing instead of throwing.
  if (!garde || !std::filesystem::exists(base.string() + ".ods", ec)) {
    const auto texte = dossier / ("classeurs_" + std::to_string(n) + ".txt");
    banc::Genere(texte, n);
    std::vector<std::vector<std::string>> lignes;
    {
      Lecteur_Texte l(texte);
      while (!l.Fin()) {
        const std::string_view ligne = l.Ligne();
        std::vector<std::string> champs;
        std::size_t debut = 0;
        // Splits on tabs; on the last field find gives npos and substr takes the rest, so "a\t\tb"
        // gives "a", "" and "b".
        for (;;) {
          const auto tab = ligne.find('\t', debut);
          champs.emplace_back(ligne.substr(debut, tab - debut));
          if (tab == std::string_view::npos) break;
          debut = tab + 1;
        }
        // The first line gets the titles "Libre 1" to "Libre 5", every other line "x0" to "x4".
        for (int k = 0; k < Colonnes_En_Plus; ++k)
          champs.push_back(lignes.empty() ? "Libre " + std::to_string(k + 1) : "x" + std::to_string(k));
        lignes.push_back(std::move(champs));
      }
    }
    std::filesystem::remove(texte);
    Ecrit_Trois(lignes, base);
  }

  std::string reference;
  // The .csv import is the reference for the times and for the bytes; each later import writes to
  // the same .ged path and overwrites it.
  const Mesure csv = Importe(base.string() + ".csv", base.string() + ".ged", reference);
  std::printf("%-6s %9s %8s %8s %8s %8s %7s\n", "source", "taille", "lecture", "liens", "ecriture", "total", "/ csv");
  auto ligne = [&](const char* nom, const Mesure& m) {
    const auto taille = std::filesystem::file_size(base.string() + "." + nom);
    std::printf("%-6s %6.1f Mo %7.3fs %7.3fs %7.3fs %7.3fs %6.2fx\n", nom, static_cast<double>(taille) / 1e6, m.lecture,
                m.liens, m.ecriture, m.total(), m.total() / csv.total());
  };
  ligne("csv", csv);
  int code = 0;
  for (const char* genre : {"xlsx", "ods"}) {
    std::string produit;
    const Mesure m = Importe(base.string() + "." + genre, base.string() + ".ged", produit);
    ligne(genre, m);
    // Any byte that differs marks the run failed with exit code 1, but the other format is still
    // measured.
    if (produit != reference) {
      std::printf("%s : GEDCOM DIFFERENT de celui du .csv\n", genre);
      code = 1;
    }
  }
  if (code == 0) std::printf("GEDCOM identiques octet pour octet\n");
  // Without --garde everything is removed; with it, only the .ged and its trace go, leaving the
  // three sources for the next run.
  for (const char* s : {".csv", ".xlsx", ".ods", ".ged", ".ged_Trace_AR.txt"})
    if (!garde || std::string_view(s).starts_with(".ged")) std::filesystem::remove(base.string() + s);
  return code;
}
