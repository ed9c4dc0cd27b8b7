// The workbook reader (.xlsx, .ods) on arbitrary bytes.
//
// Input: one byte of options, then the rest.
//   bit 0: an .ods (otherwise an .xlsx)
//   bit 1: the rest is the workbook's parts, separated by "\n--\n", put in a
//          sound archive here (otherwise the rest is the file itself):
//          .xlsx: sheet, styles, shared strings, workbook (a default one
//          when absent); .ods: content, manifest
//   bit 2: with bit 1, the parts compressed (otherwise stored)
//   bit 3: the reading stops after the first line (the threads are stopped
//          with work left)
//   bit 4: with bit 1, the parts are made into a workbook that would expand
//          into far more text than it holds, its shape by bits 5 and 6:
//          .ods: 1 a row with a long cell (from the first part) repeated
//          100,000 times, 2 a cell of the first part and 100,000 runs of
//          1,024 spaces, 0 and 3 a long cell repeated across the row;
//          .xlsx: 0 and 2 a shared string of 1 MB (from the second part)
//          in 3,000 rows, 1 and 3 300 rows with a cell in the last column. A part of bytes drawn from
//          the input keeps it under the expansion ratio.
// Either the lines are read, or the workbook is refused with the workbook
// error naming the file; a line never has more fields than a sheet has
// columns. The reading stops after 100,000 lines: a repeated row may stand
// for millions. libFuzzer's memory limit holds the bounds on what is built.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "classeurs/Classeurs.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Source.h"
#include "core/Texte.h"
#include "fuzz/Commun.h"

using namespace arbrelio;

namespace {

std::vector<std::string_view> Parties(std::string_view reste) {
  std::vector<std::string_view> r;
  for (;;) {
    const std::size_t p = reste.find("\n--\n");
    r.push_back(reste.substr(0, p));
    if (p == std::string_view::npos) return r;
    reste.remove_prefix(p + 4);
  }
}

void Ecrit_Archive(const std::filesystem::path& chemin, const std::vector<std::pair<std::string, std::string>>& parties,
                   bool comprime) {
  int erreur = 0;
  zip_t* z = zip_open(chemin.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erreur);
  if (z == nullptr) fuzz::Echec("zip_open", chemin.string());
  for (const auto& [nom, contenu] : parties) {
    zip_source_t* s = zip_source_buffer(z, contenu.data(), contenu.size(), 0);
    const zip_int64_t i = s == nullptr ? -1 : zip_file_add(z, nom.c_str(), s, ZIP_FL_OVERWRITE);
    if (i < 0) fuzz::Echec("zip_file_add", nom);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), comprime ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) fuzz::Echec("zip_close", zip_strerror(z));
}

const char* const Classeur_Xlsx =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"A\" "
    "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
const char* const Relations_Xlsx =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

// A long text from `graine`, up to `taille` bytes, hard to compress.
std::string Long(std::string_view graine, std::size_t taille) {
  std::string r;
  r.reserve(taille);
  std::uint32_t h = 2166136261u;
  for (const char c : graine) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  while (r.size() < taille) {
    h = h * 1103515245u + 12345u;
    r += static_cast<char>('a' + (h >> 16) % 26);
    if (!graine.empty() && (h >> 8) % 64 == 0) r += graine.substr(0, std::min<std::size_t>(graine.size(), 16));
  }
  return r;
}

// The parts of a workbook that would make far more text than it holds.
std::vector<std::pair<std::string, std::string>> Demesure(bool ods, int forme, std::string_view premiere,
                                                          std::string_view seconde) {
  const std::string texte = Long(premiere, 1 << 16);
  std::vector<std::pair<std::string, std::string>> parties;
  if (ods) {
    std::string table;
    if (forme == 1) {
      table = "<table:table-row table:number-rows-repeated=\"100000\"><table:table-cell><text:p>" + texte +
              "</text:p></table:table-cell></table:table-row>";
    } else if (forme == 2) {
      std::string espaces;
      for (int i = 0; i < 100000; ++i) espaces += "<text:s text:c=\"1024\"/>";
      table = "<table:table-row><table:table-cell><text:p>" + std::string(premiere) + espaces +
              "</text:p></table:table-cell></table:table-row>";
    } else {
      table = "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"><text:p>" + texte +
              "</text:p></table:table-cell></table:table-row>";
    }
    parties = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml",
                "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                "<table:table>" +
                    table + "</table:table></office:spreadsheet></office:body></office:document-content>"}};
  } else {
    std::string lignes, chaines;
    if (forme == 0 || forme == 2) {
      for (int i = 0; i < 3000; ++i) lignes += "<row><c t=\"s\"><v>0</v></c></row>";
      chaines = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" +
                Long(seconde, 1 << 20) + "</t></si></sst>";
    } else {
      for (int i = 0; i < 300; ++i)
        lignes += "<row><c t=\"inlineStr\"><is><t>" + texte.substr(0, 256) + "</t></is></c><c r=\"XFD" +
                  std::to_string(i + 1) + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    }
    parties = {{"xl/workbook.xml", Classeur_Xlsx},
               {"xl/_rels/workbook.xml.rels", Relations_Xlsx},
               {"xl/worksheets/sheet1.xml",
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + lignes +
                    "</sheetData></worksheet>"}};
    if (!chaines.empty()) parties.push_back({"xl/sharedStrings.xml", chaines});
  }
  parties.push_back({"Thumbnails/remplissage.bin", Long(seconde, 1 << 20)});
  return parties;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille < 1) return 0;
  const std::uint8_t options = donnees[0];
  const std::string_view reste(reinterpret_cast<const char*>(donnees + 1), taille - 1);
  const bool ods = (options & 1) != 0;
  const auto chemin = fuzz::Dossier_Travail() / (ods ? "classeur.ods" : "classeur.xlsx");

  if (options & 2) {
    const auto p = Parties(reste);
    auto partie = [&](std::size_t i) { return i < p.size() ? std::string(p[i]) : std::string(); };
    std::vector<std::pair<std::string, std::string>> parties;
    if (options & 16) {
      parties = Demesure(ods, (options >> 5) & 3, p[0], p.size() > 1 ? p[1] : std::string_view());
    } else if (ods) {
      parties = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", partie(0)}};
      if (p.size() > 1) parties.push_back({"META-INF/manifest.xml", partie(1)});
    } else {
      parties = {{"xl/workbook.xml", p.size() > 3 ? partie(3) : Classeur_Xlsx},
                 {"xl/_rels/workbook.xml.rels", Relations_Xlsx},
                 {"xl/worksheets/sheet1.xml", partie(0)}};
      if (p.size() > 1) parties.push_back({"xl/styles.xml", partie(1)});
      if (p.size() > 2) parties.push_back({"xl/sharedStrings.xml", partie(2)});
    }
    Ecrit_Archive(chemin, parties, (options & 4) != 0);
  } else {
    fuzz::Ecrit_Fichier(chemin, reste);
  }

  Installe_Lecteur_Classeurs();
  Etat etat;
  etat.Chemin_Source = chemin;
  try {
    const auto source = Ouvre_Source(etat);
    for (long lignes = 0; lignes < 100000 && !source->Fin(); ++lignes) {
      source->Lit_Ligne(etat);
      FUZZ_VERIFIE(etat.Nb_Champs_Ligne >= 1 && etat.Nb_Champs_Ligne <= 16384,
                   std::to_string(etat.Nb_Champs_Ligne) + " champs");
      if (options & 8) break;
    }
  } catch (const Erreur& e) {
    FUZZ_VERIFIE(e.numero() == erreur::Classeur, std::to_string(e.numero()) + " : " + e.what());
    FUZZ_VERIFIE(std::string(e.description()).find(chemin.string()) != std::string::npos,
                 "le message ne nomme pas le fichier : " + std::string(e.what()));
  }
  return 0;
}
