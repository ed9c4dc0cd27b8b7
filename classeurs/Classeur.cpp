// The first visible sheet of a workbook, as rows. It streams through three
// threads: `archive` expands the part (Archive::Flux_Anticipe), `feuille`
// parses it with libxml2 and turns its elements into rows, in lots of 256 KB
// or 4,096 rows (Rangees: repeated cells and rows expanded, blanks held back
// until text follows, so a sheet's formatted blanks make nothing), and for an
// .ods `feuille-2` cuts spans of whole rows, which whichever of it and
// `feuille` is free parses apart (Feuille_A_Deux). The
// reading thread takes the lots and hands rows one at a time to
// Source_Lignes::Lit_Ligne. A failure on any thread is thrown on the reading
// thread after the rows before it; the source's destructor stops them all.
//
// Cell texts are what a French spreadsheet shows, since the equivalent CSV is
// the one it saves: .ods gives the shown text (text:p) except dates
// (JJ/MM/AAAA from office:date-value) and covered cells (empty); .xlsx gives
// shared or inline strings (_xHHHH_ decoded), a formula's cached value,
// dates for the date formats, other numbers as their format shows them
// (Formats). The saving program (meta.xml, docProps/app.xml) decides the
// rest: LibreOffice counts days from 30/12/1899 and shows dates before
// 15/10/1582 in the Julian calendar; Excel has its day 60 (29/02/1900).
// A formula with no stored result becomes a trace line (Remarques).
//
// Files: Source_Classeur (the source and its threads), Rangees (rows into
// lots), Feuille_A_Deux (a large sheet on two threads), Ods, Xlsx, and
// Dates_Classeur. Start reading at Ouvre_Classeur below, then Source_Classeur.h.

#include "classeurs/Archive.h"
#include "classeurs/Classeurs.h"
#include "classeurs/Source_Classeur.h"

namespace arbrelio {

std::unique_ptr<Source_Lignes> Ouvre_Classeur(const std::filesystem::path& chemin, Genre_Source genre) {
  switch (genre) {
    case Genre_Source::Ods: return classeur::Ouvre_Ods(chemin);
    case Genre_Source::Xlsx: return classeur::Ouvre_Xlsx(chemin);
    case Genre_Source::Xls:
    case Genre_Source::Texte: break;
  }
  classeur::Refuse_Xls(chemin);
}

}  // namespace arbrelio
