// The OpenDocument sheet (.ods): content.xml read by Lecteur_Ods, large
// sheets in spans of rows parsed apart (Lecteur_Ods_Rangees, Feuille_A_Deux).
// Start reading at Source_Ods.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "classeurs/Dates_Classeur.h"
#include "classeurs/Source_Classeur.h"

namespace arbrelio::classeur {

namespace {

// content.xml: the first table that is not hidden; each cell's text as
// shown (its paragraphs), a date as JJ/MM/AAAA, repeated cells and rows
// expanded, notes and the text hidden under merged cells left out.
class Lecteur_Ods : public Lecteur_Xml {
 public:
  // `a_part` gives the rows of each span parsed apart, at its instruction.
  // `libreoffice`: the workbook was saved by LibreOffice, whose dates are
  // shown in the Julian calendar before the Gregorian one.
  Lecteur_Ods(Destination_Rangees& rangees, const Archive& archive, bool libreoffice,
              std::function<std::string()> a_part = {}, Feuille_Lue* feuille = nullptr)
      : Lecteur_Xml(Espaces::Ignores),
        rangees_(rangees),
        archive_(archive),
        libreoffice_(libreoffice),
        a_part_(std::move(a_part)),
        feuille_(feuille) {}

  void Instruction(std::string_view cible, std::string_view) override {
    if (!a_part_ || cible != Feuille_A_Deux::Marque) return;
    const std::string evenements = a_part_();
    // Rows of another table are left out, as they would be read here.
    if (tables_ != 1 || passee_) return;
    // Rows are cut out where a row starts; inside a cell, one that does
    // would be read differently in line.
    if (dans_cellule_)
      archive_.Echec(
          "a dans sa première feuille une ligne placée dans une cellule : enregistrez cette feuille au format "
          ".csv et importez ce fichier."sv);
    Rejoue(evenements, rangees_);
  }

  void Debut(std::string_view nom, const Attributs& a) override {
    if (nom == "table") {
      if (tables_++ == 0) {
        // A sheet: the first one shown is read, the others are passed.
        ++feuilles_;
        const auto style = a("style-name");
        passee_ = lue_ || (style && masquees_.count(std::string(*style)) > 0);
        if (!passee_) {
          lue_ = true;
          if (feuille_ != nullptr) *feuille_ = {std::string(a("name").value_or("")), feuilles_};
        }
      }
      return;
    }
    if (tables_ == 0) {
      // The automatic styles come before the sheets: which ones hide a sheet.
      if (nom == "style") {
        style_.clear();
        if (a("family") == "table") style_ = a("name").value_or("");
      } else if (nom == "table-properties" && !style_.empty() && a("display") == "false") {
        masquees_.insert(style_);
      }
      return;
    }
    if (tables_ != 1 || passee_) return;
    if (nom == "table-row") {
      fois_rangee_ = std::max<std::uint64_t>(1, Nombre(a("number-rows-repeated"), 1));
      rangees_.Debut(0);
    } else if (nom == "table-cell" || nom == "covered-table-cell") {
      dans_cellule_ = true;
      texte_.clear();
      paragraphes_ = 0;
      date_ = false;
      // One pass over the attributes: this runs for every cell of the sheet.
      std::optional<std::string_view> fois, type, valeur;
      a.Pour_Chaque([&](std::string_view n, std::string_view v) {
        if (n == "number-columns-repeated") fois = v;
        if (n == "value-type") type = v;
        if (n == "date-value") valeur = v;
      });
      fois_cellule_ = std::max<std::uint64_t>(1, Nombre(fois, 1));
      if (nom == "covered-table-cell") {
        // Under a merged cell: the spreadsheet shows none of its text.
        date_ = true;
      } else if (type == "date" && valeur) {
        if (auto d = Date_Iso(*valeur, libreoffice_)) {
          texte_ = std::move(*d);
          date_ = true;
        }
      }
    } else if (!dans_cellule_) {
      return;
    } else if (nom == "annotation") {
      ++annotation_;
    } else if (annotation_ > 0 || date_) {
      return;
    } else if (nom == "p" || nom == "h") {
      if (paragraphes_++ > 0) texte_ += '\n';
      ++p_;
    } else if (p_ == 0) {
      return;
    } else if (nom == "s") {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(Nombre(a("c"), 1), 1024));
      Borne_Cellule(n);
      texte_.append(n, ' ');
    } else if (nom == "tab") {
      texte_ += '\t';
    } else if (nom == "line-break") {
      texte_ += '\n';
    }
  }

  void Fin(std::string_view nom) override {
    if (nom == "table") {
      if (--tables_ == 0 && !passee_) Arrete();  // the sheet is read
      return;
    }
    if (tables_ != 1 || passee_) return;
    if (nom == "table-row") {
      rangees_.Fin(fois_rangee_);
    } else if (nom == "table-cell" || nom == "covered-table-cell") {
      rangees_.Cellule(0, texte_, fois_cellule_);
      texte_.clear();
      dans_cellule_ = false;
    } else if (nom == "annotation") {
      --annotation_;
    } else if ((nom == "p" || nom == "h") && p_ > 0 && annotation_ == 0 && !date_) {
      --p_;
    }
  }

  void Texte(std::string_view t) override {
    if (dans_cellule_ && p_ > 0 && annotation_ == 0 && !date_) {
      Borne_Cellule(t.size());
      texte_.append(t);
    }
  }

 protected:
  int tables_ = 0;

 private:
  // A cell's text is bounded as it is built: runs of spaces make far more
  // than their tags.
  void Borne_Cellule(std::size_t ajout) const {
    if (texte_.size() + ajout > Octets_Max_Rangee)
      archive_.Echec(
          "a dans sa première feuille une cellule de plus de 64 Mo : vérifiez-la dans votre tableur, ou "
          "enregistrez cette feuille au format .csv et importez ce fichier."sv);
  }

  Destination_Rangees& rangees_;
  const Archive& archive_;
  const bool libreoffice_;
  std::function<std::string()> a_part_;
  Feuille_Lue* feuille_;                      // told which sheet is read
  std::unordered_set<std::string> masquees_;  // the styles of hidden sheets
  std::string style_;                         // the table style being read
  std::size_t feuilles_ = 0;                  // sheets met
  bool lue_ = false;                          // a sheet is being read, or was
  bool passee_ = false;                       // the current sheet is not read
  bool dans_cellule_ = false;
  bool date_ = false;
  int annotation_ = 0;
  int p_ = 0;
  int paragraphes_ = 0;
  std::uint64_t fois_rangee_ = 1, fois_cellule_ = 1;
  std::string texte_;
};

// A span of content.xml parsed apart: rows of the first table alone, between
// the tags that wrap it. Anything else (the table's end, a group of rows,
// text) and the span is read in line instead.
class Lecteur_Ods_Rangees final : public Lecteur_Ods {
 public:
  Lecteur_Ods_Rangees(Destination_Rangees& rangees, const Archive& archive, bool libreoffice)
      : Lecteur_Ods(rangees, archive, libreoffice) {
    tables_ = 1;
  }
  struct Pas_Rangees {};

  void Debut(std::string_view nom, const Attributs& attributs) override {
    if (++profondeur_ == 2 && nom != "table-row") throw Pas_Rangees{};
    Lecteur_Ods::Debut(nom, attributs);
  }
  void Fin(std::string_view nom) override {
    --profondeur_;
    Lecteur_Ods::Fin(nom);
  }
  void Texte(std::string_view t) override {
    if (profondeur_ == 1 && t.find_first_not_of(" \t\r\n") != std::string_view::npos) throw Pas_Rangees{};
    Lecteur_Ods::Texte(t);
  }
  void Instruction(std::string_view, std::string_view) override { throw Pas_Rangees{}; }

 private:
  int profondeur_ = 0;
};

class Source_Ods final : public Source_Classeur {
 public:
  explicit Source_Ods(const std::filesystem::path& chemin) : Source_Classeur(chemin, ".ods") {
    const bool chiffre = archive_.Contient("encrypted-package") ||
                         (archive_.Contient("META-INF/manifest.xml") &&
                          archive_.Lit_Tout("META-INF/manifest.xml").find("encryption-data") != std::string::npos);
    if (chiffre)
      archive_.Echec(
          "est protégé par un mot de passe : ouvrez-le dans votre tableur, enregistrez-le sans mot de "
          "passe, puis recommencez."sv);
    const std::string type = archive_.Contient("mimetype") ? archive_.Lit_Tout("mimetype") : std::string();
    if (type.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) != 0 || !archive_.Contient("content.xml"))
      Refuse_Pas_Classeur(chemin, ".ods");
    libreoffice_ = Par_LibreOffice(archive_, "meta.xml", "generator");
    Commence(
        "content.xml",
        std::make_unique<Lecteur_Ods>(
            rangees_, archive_, libreoffice_, [this] { return a_deux_->Prend(); }, &feuille_),
        archive_.Taille("content.xml"), [this](std::string_view document) { return Rangees_A_Part(document); },
        "<table:table-row");
  }

 private:
  // On the second parsing thread: the archive is only named in messages.
  std::optional<std::string> Rangees_A_Part(std::string_view document) const {
    Enregistreur_Rangees enregistreur;
    Lecteur_Ods_Rangees lecteur(enregistreur, archive_, libreoffice_);
    lecteur.Analyse([&document](char* tampon, std::size_t n) { return Donne(document, tampon, n); }, archive_,
                    "content.xml");
    if (lecteur.arrete()) return std::nullopt;
    return std::move(enregistreur.evenements());
  }

  bool libreoffice_ = false;
};

}  // namespace

std::unique_ptr<Source_Lignes> Ouvre_Ods(const std::filesystem::path& chemin) {
  return std::make_unique<Source_Ods>(chemin);
}

}  // namespace arbrelio::classeur
