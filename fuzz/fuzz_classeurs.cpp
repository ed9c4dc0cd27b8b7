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
// Either the lines are read, or the workbook is refused with the workbook
// error naming the file; a line never has more fields than a sheet has
// columns. The reading stops after 100,000 lines: a repeated row may stand
// for millions.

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
    if (ods) {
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
