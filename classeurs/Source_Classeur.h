#pragma once

// The source over a workbook's sheet being parsed: the sheet is parsed on
// the `feuille` thread (its part expanded on `archive`), which hands rows
// over in lots through a Passage; the reading thread turns them into lines.
// Source_Ods and Source_Xlsx derive from it. Start reading at Commence,
// then Lit_Ligne.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classeurs/Archive.h"
#include "classeurs/Dates_Classeur.h"
#include "classeurs/Feuille_A_Deux.h"
#include "classeurs/Rangees.h"
#include "classeurs/Xml.h"
#include "core/Etat.h"
#include "core/Source.h"
#include "core/Texte.h"

namespace arbrelio::classeur {

// The sheet read: its name and its place among the workbook's sheets (0
// until known). Written by the parsing thread before it hands over any row.
struct Feuille_Lue {
  std::string nom;  // UTF-8
  std::size_t rang = 0;
};

// The sheet is parsed on a thread of its own (its part expanded on another)
// while the lines are read from the lots it hands over.
class Source_Classeur : public Source_Lignes {
 public:
  // The parsing thread stops before what it uses goes.
  ~Source_Classeur() override { passage_.reset(); }

  bool Fin() override {
    while (!fini_ && (lot_ == nullptr || lot_->lu())) {
      lot_ = passage_->Suivant();
      fini_ = lot_ == nullptr;
    }
    return fini_;
  }

  void Lit_Ligne(Etat& etat) override {
    illisibles_ = 0;
    remarques_.clear();
    Ligne_De_Champs ligne(etat);
    if (Fin()) {
      ligne.Termine();
      return;
    }
    ++numero_;
    lot_->Pour_Chaque_Remarque([&](std::uint64_t colonne) {
      remarques_.push_back("- Ligne " + std::to_string(numero_) + ", colonne " + Nom_Colonne(colonne) +
                           std::string(" : formule sans résultat enregistré, lue comme une cellule vide. Ouvrez le "
                                       "classeur dans votre tableur et enregistrez-le : le tableur calcule ses "
                                       "formules et en enregistre les résultats."sv));
    });
    // Fields past those wanted are counted, not made.
    std::size_t n = 0;
    lot_->Pour_Chaque_Cellule(
        [&](std::string_view cellule) {
          const bool fait = ++n <= voulus_;
          // Cells are Unicode: made NFC as a text line is.
          if (fait) ligne.Ajoute(Nfc_Dans(nfc_, cellule));
        },
        [&](std::size_t vides) {
          for (std::size_t i = 0; i < vides && n + i < voulus_; ++i) ligne.Ajoute({});
          n += vides;
        });
    ligne.Termine();
    // A row keeps an empty field for each title after its last cell: the
    // entries past its own cells are empty already, so a wide title row
    // costs the other rows nothing.
    if (largeur_ == 0) largeur_ = std::max<std::size_t>(n, 1);
    const std::size_t champs = std::max(n, largeur_);
    if (champs > static_cast<std::size_t>(etat.Nb_Champs_Ligne)) {
      while (static_cast<std::size_t>(etat.Ligne_Source.capacite()) < std::min(champs, voulus_))
        etat.Ligne_Source.Agrandit();
      etat.Nb_Champs_Ligne = static_cast<std::int32_t>(champs);
    }
    lot_->Suivante();
  }

  std::uint64_t taille() const override { return taille_; }
  std::size_t illisibles() const override { return illisibles_; }
  const std::vector<std::string>& Remarques() const override { return remarques_; }
  void Champs_Voulus(std::int32_t n) override { voulus_ = static_cast<std::size_t>(std::max(n, 0)); }
  std::string Lu() const override {
    if (feuille_.rang == 0) return {};
    std::string r = "- Feuille lue : « " + Utf8_Valide(feuille_.nom) + " »";
    if (feuille_.rang == 1) return r + std::string(", la première du classeur."sv);
    return r + ", la " + std::to_string(feuille_.rang) +
           std::string("e du classeur, la première qui n'est pas masquée."sv);
  }

 protected:
  Source_Classeur(const std::filesystem::path& chemin, std::string_view genre)
      : archive_(chemin, genre), rangees_(archive_) {}

  // Starts parsing `partie` with `lecteur`, then checks there is a row.
  // The archive is not used any more on this thread. With `a_part`, spans
  // of rows starting with `balise` are parsed apart (see Feuille_A_Deux),
  // and `lecteur` takes them from a_deux_.
  void Commence(const std::string& partie, std::unique_ptr<Lecteur_Xml> lecteur, std::uint64_t taille_partie,
                Feuille_A_Deux::Analyse a_part = {}, std::string balise = {}) {
    partie_ = partie;
    lecteur_ = std::move(lecteur);
    flux_ = std::make_unique<Archive::Flux_Anticipe>(archive_, partie_);
    a_part_ = std::move(a_part);
    balise_ = std::move(balise);
    // An XML cell takes some five times the bytes of a text field.
    taille_ = taille_partie / 5;
    passage_ = std::make_unique<Passage_Lots>("feuille", Lots_En_Attente,
                                              [this](Passage_Lots::Envoi& envoi) { Analyse_Feuille(envoi); });
    if (Fin())
      archive_.Echec(
          "n'a aucune ligne dans sa première feuille : la ligne des titres puis une ligne par individu y sont "
          "attendues."sv);
    // Leading blank rows are lines (held back, then given before the row
    // after them): the first line is then not the titles.
    const Lot::Rangee& premiere = lot_->rangees[lot_->lue];
    if (premiere.premiere == premiere.fin)
      archive_.Echec(std::string("a une première ligne vide dans sa feuille « "sv) + Utf8_Valide(feuille_.nom) +
                     std::string(" » : c'est la ligne qui doit porter les titres des colonnes. Supprimez dans "
                                 "votre tableur les lignes vides au-dessus des titres, enregistrez le classeur, "
                                 "puis recommencez."sv));
  }

  Archive archive_;
  Rangees rangees_;
  std::unique_ptr<Feuille_A_Deux> a_deux_;  // used by the parsing thread alone

 private:
  // On the parsing thread; a failure goes to the reader after the lots
  // before it.
  void Analyse_Feuille(Passage_Lots::Envoi& envoi) {
    rangees_.Vers(envoi);
    struct Fin_A_Deux {  // its thread too, on every way out
      std::unique_ptr<Feuille_A_Deux>& a_deux;
      ~Fin_A_Deux() { a_deux.reset(); }
    } fin{a_deux_};
    if (a_part_)
      a_deux_ = std::make_unique<Feuille_A_Deux>(
          // The reader gone, the part ends here.
          [this, &envoi] { return envoi.arrete() ? std::string_view() : flux_->Suivant(); }, std::move(balise_),
          std::move(a_part_));
    std::string_view reste;
    const Lecteur_Xml::Lecture a_deux = [this](char* tampon, std::size_t n) { return a_deux_->Lit(tampon, n); };
    const Lecteur_Xml::Lecture seul = [&](char* tampon, std::size_t n) -> std::size_t {
      // The reader gone, the part ends here.
      if (envoi.arrete()) return 0;
      while (reste.empty()) {
        reste = flux_->Suivant();
        if (reste.empty()) return 0;
      }
      return Donne(reste, tampon, n);
    };
    lecteur_->Analyse(a_deux_ ? a_deux : seul, archive_, partie_);
    rangees_.Termine();
  }

  std::string partie_;
  std::unique_ptr<Lecteur_Xml> lecteur_;
  std::unique_ptr<Archive::Flux_Anticipe> flux_;
  Feuille_A_Deux::Analyse a_part_;
  std::string balise_;
  std::unique_ptr<Passage_Lots> passage_;  // its thread parses the sheet
  Lot* lot_ = nullptr;                     // the one being read
  bool fini_ = false;
  std::size_t largeur_ = 0;
  std::uint64_t taille_ = 0;
  std::size_t illisibles_ = 0;
  std::string nfc_;                // a cell made NFC
  std::uint64_t numero_ = 0;       // of the last line read
  std::size_t voulus_ = SIZE_MAX;  // fields of a line made
  std::vector<std::string> remarques_;

 protected:
  Feuille_Lue feuille_;
};

// Whether the program that saved the workbook, named by the element `nom`
// of its part `partie`, is LibreOffice or one of its kin: its dates and
// numbers are shown its way.
bool Par_LibreOffice(Archive& archive, std::string_view partie, std::string_view nom);

// The two kinds of workbook, opened as far as their first row.
std::unique_ptr<Source_Lignes> Ouvre_Ods(const std::filesystem::path& chemin);
std::unique_ptr<Source_Lignes> Ouvre_Xlsx(const std::filesystem::path& chemin);

}  // namespace arbrelio::classeur
