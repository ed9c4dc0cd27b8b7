#pragma once

// The zip archive of a workbook, through libzip: what it holds is checked
// before any of it is read (damaged, protected, not a workbook, too large
// once expanded), and its parts are read in blocks.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct zip;
struct zip_file;

namespace arbrelio::classeur {

// An archive is refused when it would expand past either limit.
inline constexpr std::uint64_t Taille_Maximale = std::uint64_t{2} << 30;  // 2 Go
inline constexpr std::uint64_t Rapport_Maximal = 100;

class Archive {
 public:
  // `genre` names the kind of workbook in the messages (".ods", ".xlsx").
  Archive(const std::filesystem::path& chemin, std::string_view genre);
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  bool Contient(std::string_view nom) const;
  // A part's size once expanded, as the archive declares it.
  std::uint64_t Taille(std::string_view nom) const;
  // A whole part, for the small ones (relations, styles, manifest).
  std::string Lit_Tout(std::string_view nom);

  // One part read in blocks.
  class Flux {
   public:
    Flux(Archive& archive, std::string_view nom);
    ~Flux();
    Flux(const Flux&) = delete;
    Flux& operator=(const Flux&) = delete;
    // Up to `n` bytes; 0 at the end.
    std::size_t Lit(char* tampon, std::size_t n);

   private:
    Archive& archive_;
    std::string nom_;
    zip_file* fichier_ = nullptr;
  };

  const std::filesystem::path& chemin() const { return chemin_; }
  // "Le classeur « x » " + texte: the failure naming the workbook.
  [[noreturn]] void Echec(std::string_view texte) const;

 private:
  // Discarded (never written back) on every way out, a refusal thrown by
  // the constructor included.
  struct Abandon_Zip {
    void operator()(zip* z) const;
  };
  std::filesystem::path chemin_;
  std::unique_ptr<zip, Abandon_Zip> zip_;
  std::uint64_t lus_ = 0;     // bytes expanded so far, all parts together
  std::uint64_t limite_ = 0;  // what lus_ may reach
};

// The refusals that name a file, not a readable workbook: an old binary
// Excel file, and a file that is no workbook of the kind its name says.
[[noreturn]] void Refuse_Xls(const std::filesystem::path& chemin);
[[noreturn]] void Refuse_Pas_Classeur(const std::filesystem::path& chemin, std::string_view genre);

}  // namespace arbrelio::classeur
