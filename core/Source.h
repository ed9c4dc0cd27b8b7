#pragma once

// Where the lines of fields of an import come from: a text file split by its
// separator, or the first sheet of a workbook. The mapping dialog reads the
// first two lines, the source reader all of them, through the same interface.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Fichiers.h"

namespace arbrelio {

struct Etat;

enum class Genre_Source { Texte, Ods, Xlsx, Xls };

// From the extension, letter case ignored; any other extension is text.
Genre_Source Genre_De(const std::filesystem::path& chemin);

class Source_Lignes {
 public:
  virtual ~Source_Lignes() = default;
  // True when no line is left.
  virtual bool Fin() = 0;
  // Reads the next line into Ligne_Source and Nb_Champs_Ligne, each field
  // by the rules of a text field (see Decoupe_Ligne).
  virtual void Lit_Ligne(Etat& etat) = 0;
  // Bytes of the file, for the progress estimate.
  virtual std::uint64_t taille() const = 0;
  // Characters of the last line that could not be read (each became '?').
  virtual std::size_t illisibles() const = 0;
  // Trace lines about the last line read (a workbook's cells it could not
  // show), until the next read.
  virtual const std::vector<std::string>& Remarques() const;
  // Only the first `n` fields of the lines read from now on are wanted: a
  // reader may leave the others empty (Nb_Champs_Ligne still counts them).
  virtual void Champs_Voulus(std::int32_t /*n*/) {}
  // A trace line saying what was read, before the lines (a workbook: which
  // sheet); empty when there is nothing to say. Once the first line is read.
  virtual std::string Lu() const { return {}; }
  // Lines with non-ASCII characters read as UTF-8, and as Windows-1252
  // (a text file may mix them; a workbook's cells are Unicode).
  virtual std::size_t lignes_utf8() const { return 0; }
  virtual std::size_t lignes_cp1252() const { return 0; }
  // The last line as read, before splitting, until the next read or
  // Fin(); a workbook's rows have none.
  virtual std::string_view Ligne_Brute() const { return {}; }
  // True when the lines can be had whole, by Lit_Ligne_Brute: a text
  // file's. A reader that keeps only some fields then splits those itself,
  // by the rules of a text field, rather than every field of every line.
  virtual bool Lignes_Brutes() const { return false; }
  // Reads the next line without splitting it; valid until the next read or
  // Fin(). Only when Lignes_Brutes().
  virtual std::string_view Lit_Ligne_Brute() { return {}; }
};

// A text file, split by its separator; its lines can also be had whole.
class Source_Texte : public Source_Lignes {
 public:
  explicit Source_Texte(const std::filesystem::path& chemin);
  bool Fin() override { return lecteur_.Fin(); }
  // Split where the reader holds the line: a copy of every line would cost
  // as much as the splitting.
  void Lit_Ligne(Etat& etat) override;
  std::string_view Ligne_Brute() const override { return ligne_; }
  bool Lignes_Brutes() const override { return true; }
  std::string_view Lit_Ligne_Brute() override { return ligne_ = lecteur_.Ligne(); }
  std::uint64_t taille() const override { return lecteur_.taille(); }
  std::size_t illisibles() const override { return lecteur_.illisibles(); }
  std::size_t lignes_utf8() const override { return lecteur_.lignes_utf8(); }
  std::size_t lignes_cp1252() const override { return lecteur_.lignes_cp1252(); }

 private:
  Lecteur_Texte lecteur_;
  std::string_view ligne_;
};

// Opens Chemin_Source by its kind. A workbook needs Lecteur_Classeurs.
std::unique_ptr<Source_Lignes> Ouvre_Source(const Etat& etat);

// The workbook reader lives in a library of its own, with its archive and
// XML dependencies; the programs install it at start. Without it a workbook
// is refused with a message.
using Ouvreur_Classeur = std::unique_ptr<Source_Lignes> (*)(const std::filesystem::path& chemin, Genre_Source genre);
inline Ouvreur_Classeur Lecteur_Classeurs = nullptr;

// Builds a line field by field for a source that has no separator: each
// text (Windows-1252) goes through the field rules, a line break included
// (it becomes a blank).
class Ligne_De_Champs {
 public:
  explicit Ligne_De_Champs(Etat& etat);
  void Ajoute(std::string_view texte);
  // Empties the entries past the last field; the line is then complete.
  void Termine();

 private:
  Etat& etat_;
  std::int32_t n_ = 0;
};

}  // namespace arbrelio
