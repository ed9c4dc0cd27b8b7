// The Office Open XML sheet (.xlsx): the workbook, its relations, styles
// and shared strings read first, then the sheet by Lecteur_Feuille.
// Start reading at Source_Xlsx.

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "classeurs/Dates_Classeur.h"
#include "classeurs/Formats.h"
#include "classeurs/Source_Classeur.h"

namespace arbrelio::classeur {

namespace {

// workbook.xml: the first sheet that is not hidden (or the first sheet,
// when all are), and the date system.
class Lecteur_Classeur_Xlsx final : public Lecteur_Xml {
 public:
  // The relationship id of the chosen sheet, looked up afterwards in workbook.xml.rels to find the
  // path of the sheet's part.
  std::string relation;  // of the sheet read
  std::string nom;       // its name
  std::size_t rang = 0;  // its place among the sheets, from 1
  bool depuis_1904 = false;
  void Debut(std::string_view element, const Attributs& a) override {
    if (element == "workbookPr") {
      const auto d = a("date1904");
      // Both spellings of true are accepted; any other value, or no attribute, keeps the 1900 date
      // system.
      depuis_1904 = d == "1" || d == "true";
    } else if (element == "sheet") {
      ++feuilles_;
      const auto etat = a("state");
      const bool masquee = etat == "hidden" || etat == "veryHidden";
      // The first sheet is taken, then replaced only while the chosen one is hidden and a later
      // one is not. For example, with sheets hidden, shown, shown the second is kept (rang 2);
      // with all hidden the first stays (rang 1).
      if (rang == 0 || (masquee_ && !masquee)) {
        relation = a("id").value_or("");
        nom = a("name").value_or("");
        // feuilles_ counts every sheet, hidden ones too, so rang is the place among all the
        // sheets.
        rang = feuilles_;
        masquee_ = masquee;
      }
    }
  }
  void Fin(std::string_view) override {}
  void Texte(std::string_view) override {}

 private:
  std::size_t feuilles_ = 0;
  bool masquee_ = false;  // the sheet chosen is hidden
};

class Lecteur_Relations final : public Lecteur_Xml {
 public:
  explicit Lecteur_Relations(std::string id) : id_(std::move(id)) {}
  std::string cible;
  void Debut(std::string_view nom, const Attributs& a) override {
    const auto id = a("Id");
    const auto c = a("Target");
    // Only a Relationship carrying both Id and Target counts; if several share the id, the last
    // one read wins.
    if (nom == "Relationship" && id && c && id_ == *id) cible = *c;
  }
  void Fin(std::string_view) override {}
  void Texte(std::string_view) override {}

 private:
  std::string id_;
};

// styles.xml: how each cell format shows a number.
class Lecteur_Styles final : public Lecteur_Xml {
 public:
  explicit Lecteur_Styles(bool libreoffice) : libreoffice_(libreoffice) {}
  std::vector<Format_Nombre> formats;  // by cell format index
  void Debut(std::string_view nom, const Attributs& a) override {
    if (nom == "numFmt") {
      // Formats written in the file are keyed by their id; a later numFmt with the same id
      // replaces the earlier one.
      ecrits_[Nombre(a("numFmtId"), 0)] = Format_De_Code(a("formatCode").value_or(""));
    } else if (nom == "cellXfs") {
      dans_xfs_ = true;
    } else if (nom == "xf" && dans_xfs_ && formats.size() < Formats_Max) {
      const std::uint64_t id = Nombre(a("numFmtId"), 0);
      const auto it = ecrits_.find(id);
      // An id with no numFmt of its own falls back to the built-in format for that id, which
      // depends on whether LibreOffice saved the file.
      formats.push_back(it != ecrits_.end() ? it->second : Format_Integre(id, libreoffice_));
    }
  }
  void Fin(std::string_view nom) override {
    if (nom == "cellXfs") dans_xfs_ = false;
  }
  void Texte(std::string_view) override {}

 private:
  // A spreadsheet keeps at most some 64,000 cell formats; past them, a
  // cell shows its number in the General form.
  static constexpr std::size_t Formats_Max = 65536;
  const bool libreoffice_;
  std::unordered_map<std::uint64_t, Format_Nombre> ecrits_;
  bool dans_xfs_ = false;
};

// sharedStrings.xml: each string's plain text, its runs joined, phonetic
// readings left out.
class Lecteur_Chaines final : public Lecteur_Xml {
 public:
  std::vector<std::string> chaines;
  void Debut(std::string_view nom, const Attributs&) override {
    if (nom == "si") {
      texte_.clear();
    } else if (nom == "t" && rph_ == 0) {
      dans_t_ = true;
    } else if (nom == "rPh") {
      ++rph_;
    }
  }
  void Fin(std::string_view nom) override {
    if (nom == "si") {
      // Strings are pushed in si order, so a cell's shared-string index is its position in
      // chaines.
      chaines.push_back(Sans_Echappements(std::move(texte_)));
      texte_.clear();
    } else if (nom == "t") {
      dans_t_ = false;
    } else if (nom == "rPh") {
      --rph_;
    }
  }
  void Texte(std::string_view t) override {
    if (dans_t_) texte_.append(t);
  }

 private:
  std::string texte_;
  bool dans_t_ = false;
  int rph_ = 0;
};

// Reads the leading capital letters of a reference in base 26 with A as 1: "AB12" gives 1*26+2 =
// 28. No reference gives 0, and a value past Colonnes_Max is capped at Colonnes_Max + 1 before it
// can overflow.
std::uint64_t Colonne_De(std::optional<std::string_view> reference) {
  if (!reference) return 0;
  std::uint64_t n = 0;
  for (const char c : *reference) {
    if (c < 'A' || c > 'Z') break;
    n = n * 26 + static_cast<std::uint64_t>(c - 'A' + 1);
    if (n > Colonnes_Max) return Colonnes_Max + 1;
  }
  return n;
}

// The sheet: rows and cells by their references, each cell's text from its
// type and format.
class Lecteur_Feuille final : public Lecteur_Xml {
 public:
  Lecteur_Feuille(Rangees& rangees, std::vector<std::string> chaines, std::vector<Format_Nombre> formats,
                  bool depuis_1904, bool libreoffice)
      : rangees_(rangees),
        chaines_(std::move(chaines)),
        formats_(std::move(formats)),
        depuis_1904_(depuis_1904),
        libreoffice_(libreoffice) {}

  void Debut(std::string_view nom, const Attributs& a) override {
    if (nom == "row") {
      // A row without r gets 0.
      rangees_.Debut(Nombre(a("r"), 0));
    } else if (nom == "c") {
      colonne_ = Colonne_De(a("r"));
      // A cell without t is a number.
      type_.assign(a("t").value_or("n"));
      style_ = Nombre(a("s"), 0);
      valeur_.clear();
      en_ligne_.clear();
      // Everything is reset at each c, so nothing carries over from the previous cell.
      formule_ = resultat_ = false;
    } else if (nom == "v") {
      dans_v_ = true;
      // resultat_ is set by the <v> tag itself, even when it is empty.
      resultat_ = true;
    } else if (nom == "f") {
      formule_ = true;
    } else if (nom == "is") {
      dans_is_ = true;
    } else if (nom == "t" && dans_is_ && rph_ == 0) {
      dans_t_ = true;
    } else if (nom == "rPh") {
      ++rph_;
    }
  }

  void Fin(std::string_view nom) override {
    if (nom == "v") {
      dans_v_ = false;
    } else if (nom == "t") {
      dans_t_ = false;
    } else if (nom == "is") {
      dans_is_ = false;
    } else if (nom == "rPh") {
      --rph_;
    } else if (nom == "c") {
      // Written by a program that computes no formula: nothing to show.
      if (formule_ && !resultat_ && type_ != "inlineStr") rangees_.Sans_Resultat(colonne_);
      // The view may point into sortie_ or valeur_, both reused by the next cell, so Cellule must
      // be done with it before this returns.
      rangees_.Cellule(colonne_, Texte_Cellule(), 1);
      valeur_.clear();
      en_ligne_.clear();
    } else if (nom == "row") {
      rangees_.Fin(1);
    } else if (nom == "sheetData") {
      // Nothing after sheetData is needed, so parsing stops there and the rest of the part is
      // never read.
      Arrete();
    }
  }

  void Texte(std::string_view t) override {
    // The parser may split one text into several calls, hence append rather than assign.
    if (dans_v_) valeur_.append(t);
    if (dans_t_) en_ligne_.append(t);
  }

 private:
  // A view of the shared string, or of sortie_.
  std::string_view Texte_Cellule() {
    if (type_ == "s") {
      // A missing or unreadable index defaults to chaines_.size(), which is out of range and so
      // yields an empty cell.
      const std::uint64_t i = Nombre(valeur_, chaines_.size());
      return i < chaines_.size() ? std::string_view(chaines_[i]) : std::string_view();
    }
    if (type_ == "inlineStr") return sortie_ = Sans_Echappements(std::move(en_ligne_));
    if (type_ == "str" || type_ == "e") return sortie_ = Sans_Echappements(std::move(valeur_));
    // An empty value stays empty; "1" is VRAI and any other value FAUX.
    if (type_ == "b") return valeur_.empty() ? "" : valeur_ == "1" ? "VRAI" : "FAUX";
    // A date that Date_Iso cannot read is shown as written.
    if (type_ == "d") return sortie_ = Date_Iso(valeur_).value_or(valeur_);
    if (valeur_.empty()) return {};
    // Only a style within range whose format is a date or has a code is applied; any other number
    // goes on to the General forms below.
    if (style_ < formats_.size() && (formats_[style_].date || !formats_[style_].code.empty())) {
      double v = 0;
      const auto [fin, e] = std::from_chars(valeur_.data(), valeur_.data() + valeur_.size(), v);
      if (e == std::errc() && fin == valeur_.data() + valeur_.size()) {
        if (!formats_[style_].date) return sortie_ = Nombre_Formate(v, formats_[style_].code, libreoffice_);
        // A value of magnitude 3e6 or more is not made a date and falls through to the General
        // forms.
        if (std::fabs(v) < 3e6) return sortie_ = Date_Serie(v, depuis_1904_, libreoffice_);
      }
    }
    // A plain integer is returned as a view of valeur_, unchanged.
    if (Entier_Simple(valeur_)) return valeur_;
    if (libreoffice_) {
      double v = 0;
      const auto [fin, e] = std::from_chars(valeur_.data(), valeur_.data() + valeur_.size(), v);
      // A value from_chars cannot read entirely skips this branch and reaches Nombre_General.
      if (e == std::errc() && fin == valeur_.data() + valeur_.size()) return sortie_ = Nombre_General_LibreOffice(v);
    }
    return sortie_ = Nombre_General(valeur_);
  }

  Rangees& rangees_;
  const std::vector<std::string> chaines_;
  const std::vector<Format_Nombre> formats_;
  bool depuis_1904_;
  bool libreoffice_;
  std::uint64_t colonne_ = 0;
  std::uint64_t style_ = 0;
  std::string type_;
  std::string valeur_;
  std::string en_ligne_;
  std::string sortie_;
  bool dans_v_ = false, dans_is_ = false, dans_t_ = false;
  bool formule_ = false, resultat_ = false;  // the cell has <f>, <v>
  int rph_ = 0;
};

class Source_Xlsx final : public Source_Classeur {
 public:
  explicit Source_Xlsx(const std::filesystem::path& chemin) : Source_Classeur(chemin, ".xlsx") {
    if (!archive_.Contient("xl/workbook.xml")) Refuse_Pas_Classeur(chemin, ".xlsx");
    Lecteur_Classeur_Xlsx classeur;
    Analyse_Partie(archive_, "xl/workbook.xml", classeur);
    // Used when workbook.xml names no relation or the relations part is absent or has no target
    // for it.
    std::string feuille = "xl/worksheets/sheet1.xml";
    if (!classeur.relation.empty() && archive_.Contient("xl/_rels/workbook.xml.rels")) {
      Lecteur_Relations relations(classeur.relation);
      Analyse_Partie(archive_, "xl/_rels/workbook.xml.rels", relations);
      if (!relations.cible.empty())
        feuille = relations.cible[0] == '/' ? relations.cible.substr(1) : "xl/" + relations.cible;
    }
    // Found before the styles are read, since the built-in formats depend on it.
    const bool libreoffice = Par_LibreOffice(archive_, "docProps/app.xml", "Application");
    std::vector<Format_Nombre> formats;
    std::vector<std::string> partagees;
    // Without styles.xml every number takes the General form; without sharedStrings.xml every s
    // cell is empty.
    if (archive_.Contient("xl/styles.xml")) {
      Lecteur_Styles styles(libreoffice);
      Analyse_Partie(archive_, "xl/styles.xml", styles);
      formats = std::move(styles.formats);
    }
    if (archive_.Contient("xl/sharedStrings.xml")) {
      Lecteur_Chaines chaines;
      Analyse_Partie(archive_, "xl/sharedStrings.xml", chaines);
      partagees = std::move(chaines.chaines);
    }
    // Set before Commence, whose error message for an empty first row names the sheet.
    feuille_ = {classeur.nom, classeur.rang};
    // The strings and formats are moved into the reader, which the parsing thread alone then uses.
    Commence(feuille,
             std::make_unique<Lecteur_Feuille>(rangees_, std::move(partagees), std::move(formats), classeur.depuis_1904,
                                               libreoffice),
             archive_.Taille(feuille));
  }
};

}  // namespace

std::unique_ptr<Source_Lignes> Ouvre_Xlsx(const std::filesystem::path& chemin) {
  return std::make_unique<Source_Xlsx>(chemin);
}

}  // namespace arbrelio::classeur
