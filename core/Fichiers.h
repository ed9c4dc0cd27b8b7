#pragma once

// Text files of the program: read line by line (CRLF, LF or lone CR), written
// with CRLF through a large buffer. A failure throws Erreur naming the file.
// The reader is in core/Lecteur_Texte.cpp, the writer and its temporaries in
// core/Ecrivain_Texte.cpp.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace arbrelio {

// Disk faults for the tests. When Panne_Disque is set, each open, read,
// write and final rename below asks it first with the file's path (the
// target, never a temporary name); a nonzero answer is the system error
// number that operation then fails with, as if the disk had refused. It
// stands in for full disks, read-only folders and vanished files, which a
// test running as root cannot get from permissions. The programs never set
// it: the cost is one null test per operation.
enum class Operation_Disque { Ouverture, Lecture, Ecriture, Remplacement };
using Fonction_Panne = int (*)(Operation_Disque, const std::filesystem::path&);
inline Fonction_Panne Panne_Disque = nullptr;
// Panne_Disque's answer for `operation` on `chemin`: 0 when it is not set.
inline int Panne_Demandee(Operation_Disque operation, const std::filesystem::path& chemin) {
  return Panne_Disque == nullptr ? 0 : Panne_Disque(operation, chemin);
}
// For the tests too: replacements use a named temporary even where the file
// system offers unnamed ones.
inline bool Sans_Fichier_Anonyme = false;

class Lecteur_Texte {
 public:
  Lecteur_Texte() = default;
  explicit Lecteur_Texte(const std::filesystem::path& chemin) { Ouvre(chemin); }
  ~Lecteur_Texte();
  Lecteur_Texte(const Lecteur_Texte&) = delete;
  Lecteur_Texte& operator=(const Lecteur_Texte&) = delete;

  void Ouvre(const std::filesystem::path& chemin);
  void Ferme();
  bool ouvert() const { return fichier_ != nullptr; }
  std::uint64_t taille() const { return taille_; }  // length in bytes

  // True when no line is left.
  bool Fin();
  // Next line without its end, in UTF-8 NFC, valid until the next Fin() or
  // Ligne(). Each line that is valid UTF-8 is read so, any other is taken as
  // Windows-1252 (a file appended to by two programs may mix them); a UTF-16 file with its byte-order
  // mark (a spreadsheet's "Texte Unicode") is decoded. A line holding a NUL
  // byte throws Erreur naming the file and the line: a binary file.
  std::string_view Ligne();

  // Characters of the last line that could not be read (each became '?').
  std::size_t illisibles() const { return illisibles_; }
  // Lines with non-ASCII characters read as UTF-8, and as Windows-1252.
  std::size_t lignes_utf8() const { return lignes_utf8_; }
  std::size_t lignes_cp1252() const { return lignes_cp1252_; }

 private:
  enum class Utf16 { Non, Le, Be };
  bool Remplit();
  // Reads into dest; a UTF-16 file arrives decoded to UTF-8.
  std::size_t Lit_Octets(char* dest, std::size_t place);
  std::FILE* fichier_ = nullptr;
  std::filesystem::path chemin_;
  std::uint64_t taille_ = 0;
  std::vector<char> tampon_;
  std::size_t debut_ = 0, fin_ = 0;
  bool eof_ = false;
  bool premier_ = true;
  std::string converti_;  // the last line, when it had to be converted
  std::string cp1252_;    // or there, when it was Windows-1252
  std::size_t illisibles_ = 0;
  Utf16 utf16_ = Utf16::Non;
  std::vector<char> brut_;    // UTF-16 bytes read, not yet decoded
  char16_t haut_ = 0;         // a high surrogate waiting for its pair
  std::uint64_t numero_ = 0;  // lines returned
  std::size_t lignes_utf8_ = 0, lignes_cp1252_ = 0;
};

class Ecrivain_Texte {
 public:
  Ecrivain_Texte() = default;
  ~Ecrivain_Texte();
  Ecrivain_Texte(const Ecrivain_Texte&) = delete;
  Ecrivain_Texte& operator=(const Ecrivain_Texte&) = delete;

  // Creates the file afresh (an earlier one is removed first) and writes
  // into it directly.
  void Ouvre(const std::filesystem::path& chemin);
  // Writes beside the file; Valide() puts it in the file's place when
  // complete, and a writer dropped without Valide() removes its temporary
  // file, so a good old file is never replaced by a half one. A file the
  // user made read-only (no write permission at all) is not replaced; the
  // new one keeps the old one's permissions. A name that cannot be created
  // (too long, a path through a file) is refused here.
  void Ouvre_Remplacement(const std::filesystem::path& chemin);
  // Writes what is left and closes; a replacement then takes the file's
  // place. On failure the file is closed all the same (and a temporary
  // removed) before Erreur is thrown.
  void Valide();
  // The first half of Valide: everything written and on disk, but a
  // replacement does not take the file's place yet (it stays open; more
  // may still be written); Valide() then only renames. Lets a caller
  // finish other files before the old one goes.
  void Termine();
  // Drops the file: a replacement's temporary goes, the old file stays.
  void Abandonne() noexcept;
  // Closes a file opened by Ouvre (flushing it); abandons a replacement.
  void Ferme();
  bool ouvert() const { return fichier_ != nullptr; }

  void Ecrit(std::string_view texte);
  void Ecrit_Ligne(std::string_view texte) {
    Ecrit(texte);
    Ecrit("\r\n");
  }
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  void Vide_Tampon();
  int Ecrit_Tampon() noexcept;
  void Abandonne_Temporaire() noexcept;  // 0 or the system error number
  void Attend_Liberation() noexcept;
  int Nomme_Temporaire() noexcept;  // 0 or the system error number
  std::FILE* fichier_ = nullptr;
  std::filesystem::path chemin_;
  bool remplacement_ = false;         // opened by Ouvre_Remplacement, not yet in place
  bool termine_ = false;              // all written is on disk
  std::filesystem::path temporaire_;  // the replacement's name while it has one
  int emplacement_ = -1;              // its slot among the live temporaries
  std::string tampon_;
  long deja_envoye_ = 0;    // bytes already handed to the disk
  std::thread liberation_;  // closes the file a replacement took the place of
};

// Reads at most `maximum` lines of a text file (Windows-1252); a file
// longer than `octets_maximum` bytes is refused (EFBIG).
std::vector<std::string> Lit_Lignes(const std::filesystem::path& chemin, std::size_t maximum,
                                    std::uint64_t octets_maximum = UINT64_MAX);

// Every output is refused when it is a symbolic link, a pipe, a device or a
// socket (Erreur), or a file without any write permission. A replacement is
// written into an unnamed file of the target's folder where the file system
// offers one, else into ".arbrelio-XXXXXX.tmp" beside it, locked while it is
// written; either is named so only for the instant of its rename.

// Called first in main, before anything is opened: a closed standard stream
// (0, 1, 2) is opened on /dev/null, so that no file the program opens takes
// its number and gets questions or messages written into it; and a limit on
// file sizes (ulimit -f) makes the write fail (EFBIG), reported as any other
// write, instead of killing the process.
void Prepare_Processus() noexcept;

// Removes the named temporaries this process is writing. Safe in a signal handler.
void Supprime_Temporaires_Vivants() noexcept;
// Removes, in the folder of `cible`, the named temporaries left by runs that
// died before their rename: files of this user of that exact name, locked by
// no one and untouched for a day; nothing else.
void Supprime_Temporaires_Abandonnes(const std::filesystem::path& cible) noexcept;

}  // namespace arbrelio
