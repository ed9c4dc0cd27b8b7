#pragma once

// The zip archive of a workbook, through libzip: what it holds is checked
// before any of it is read (damaged, protected, not a workbook, too large
// once expanded), and its parts are read in blocks.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Passage.h"

struct zip;
struct zip_file;

namespace arbrelio::classeur {

// An archive is refused when it would expand past this many times its size.
// Its sheet is streamed, and what is built from it bounded apart (see
// Classeur.cpp), so its total is not bounded: a real workbook of a million
// rows expands some 25 times, to gigabytes.
inline constexpr std::uint64_t Rapport_Maximal = 100;
// A part read whole holds at most this many bytes.
inline constexpr std::size_t Partie_Entiere_Max = std::size_t{16} << 20;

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

  // One part expanded ahead on a thread of its own, so that inflating it
  // and parsing it share the machine's cores. Blocks come out in order; a
  // failure of the archive comes out where it happened, after the blocks
  // before it. The archive is not used by anything else meanwhile.
  class Flux_Anticipe {
   public:
    Flux_Anticipe(Archive& archive, std::string_view nom);
    // The next block, valid until the next call; empty at the end.
    std::string_view Suivant();

   private:
    Flux flux_;
    Passage<std::string> passage_;  // last: stopped first, while flux_ lives
  };

  const std::filesystem::path& chemin() const { return chemin_; }
  // Bytes expanded so far, all parts together; read from any thread.
  std::uint64_t lus() const { return lus_.load(std::memory_order_relaxed); }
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
  std::atomic<std::uint64_t> lus_{0};  // bytes expanded so far, all parts together
  std::uint64_t limite_ = 0;           // what lus_ may reach
};

// The refusals that name a file, not a readable workbook: an old binary
// Excel file, and a file that is no workbook of the kind its name says.
[[noreturn]] void Refuse_Xls(const std::filesystem::path& chemin);
[[noreturn]] void Refuse_Pas_Classeur(const std::filesystem::path& chemin, std::string_view genre);

}  // namespace arbrelio::classeur
