#pragma once

// The GEDCOM file's bytes. Lines are built straight into one block of
// memory and the block goes to the file writer when full, so a line costs a
// few copies and no allocation. Lines are built in UTF-8, the text's own
// form; the conversions to Windows-1252 and ANSEL, character by character
// without state, work on whole blocks the same way. Start at Sortie.

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Fichiers.h"
#include "core/Texte.h"
#include "gedcom/Ansel.h"

namespace arbrelio::ecriture {

// The file's code.
enum class Forme { Cp1252, Ansel, Utf8 };
Forme Forme_De(std::string_view codage);

// Whether the code holds a character, exactly or (ANSEL) approached.
bool Tient(Forme forme, char32_t point);
// Whether a value, once written, would lose a character: one the code
// lacks, or a bidirectional control left out (each said in the trace).
bool Perd_Un_Caractere(Forme forme, std::string_view valeur);

// GEDCOM 5.5: at most 255 characters to a line, its CR LF included.
inline constexpr std::size_t Longueur_Ligne = 255 - 2;

// A character of a value that the file does not get as it is, for the
// trace: a bidirectional control left out, or one the code lacks ("?").
struct Caractere_Signale {
  char32_t point;
  bool omis;
  int champ;             // the field of the value, 0 when it is the line's
  std::size_t position;  // its place in the line, in bytes
};

class Sortie {
 public:
  Sortie(Ecrivain_Texte& fichier, const std::filesystem::path& chemin, Forme forme)
      : fichier_(&fichier), forme_(forme), bloc_(new char[Capacite]) {
    fichier_->Ouvre_Remplacement(chemin);
    // The byte-order mark tells readers the file is UTF-8 before its header does.
    if (forme_ == Forme::Utf8) fichier_->Ecrit("\xEF\xBB\xBF");
  }
  // Lines kept in memory, in UTF-8, for a Sortie to a file to take as they
  // are (Ajoute_Tel_Quel), which converts them then; `forme` is the file's.
  Sortie(std::string& memoire, Forme forme) : memoire_(&memoire), forme_(forme), bloc_(new char[Capacite]) {}

  // Literal texts: their length is known here, so the copy is inlined.
  template <std::size_t N>
  Sortie& operator<<(const char (&texte)[N]) {
    Ajoute(texte, N - 1);
    return *this;
  }
  Sortie& operator<<(std::string_view texte) {
    Ajoute(texte.data(), texte.size());
    return *this;
  }
  Sortie& operator<<(char c) {
    if (taille_ == Capacite) Vide();
    bloc_[taille_++] = c;
    return *this;
  }
  Sortie& operator<<(std::int32_t n) {
    constexpr std::size_t Chiffres = 12;
    if (Capacite - taille_ < Chiffres) Vide();
    taille_ = static_cast<std::size_t>(std::to_chars(&bloc_[taille_], &bloc_[taille_] + Chiffres, n).ptr - &bloc_[0]);
    return *this;
  }

  // Ends the line being built.
  void Fin() { Ajoute("\r\n", 2); }
  // A Sortie in memory goes on in `memoire`, its block empty.
  void Vers(std::string& memoire) {
    memoire_ = &memoire;
    envoyes_ = 0;
  }

  // A line of values, built in place in the block, then cut where the
  // writer decides. Only its first Gardes bytes are kept: a line is cut at
  // 255 characters, so the rest is never written, and whether there was a
  // rest is all the cut needs to know.
  static constexpr std::size_t Gardes = 4 * 255 + 8;  // 255 characters of four bytes
  void Ouvre_Ligne() {
    if (Capacite - taille_ < Gardes) Vide();
    debut_ligne_ = taille_;
    debordee_ = false;
    signales_.clear();
  }
  void Ajoute_Ligne(std::string_view texte) {
    std::size_t n = texte.size();
    const std::size_t place = debut_ligne_ + Gardes - taille_;
    if (n > place) {
      n = place;
      debordee_ = true;
    }
    if (n > 0) std::memcpy(&bloc_[taille_], texte.data(), n);
    taille_ += n;
  }
  void Ajoute_Ligne(char c) { Ajoute_Ligne(std::string_view(&c, 1)); }
  // "@" doubled, control characters as blanks, bidirectional controls left
  // out; those and the characters the file's code lacks are noted in
  // signales() for the trace.
  void Ajoute_Echappe(std::string_view valeur, int champ = 0);
  const std::vector<Caractere_Signale>& signales() const { return signales_; }
  // Bytes a character takes in the file (past ASCII, three at least in ANSEL,
  // as it always was: the cut of a Windows-1252 line does not move).
  std::size_t Poids(char32_t point) const;
  std::string_view Ligne() const { return std::string_view(&bloc_[debut_ligne_], taille_ - debut_ligne_); }
  bool Debordee() const { return debordee_; }
  // Keeps the first `garde` bytes of the line and ends it.
  void Ferme_Ligne(std::size_t garde) {
    taille_ = debut_ligne_ + std::min(garde, taille_ - debut_ligne_);
    Fin();
  }

  void Termine() {
    Vide();
    fichier_->Termine();
  }
  // Bytes written since the start, those still in the block included.
  std::size_t ecrits() const { return envoyes_ + taille_; }
  void Vide() {
    Envoie(std::string_view(&bloc_[0], taille_));
    taille_ = 0;
  }
  // Lines built by another Sortie in memory.
  void Ajoute_Tel_Quel(std::string_view octets) { Ajoute(octets.data(), octets.size()); }
  std::size_t approximations() const { return approximations_; }

 private:
  // As large as the file writer's buffer, which then writes it as it is.
  static constexpr std::size_t Capacite = std::size_t{1} << 20;

  void Ajoute(const char* octets, std::size_t n) {
    if (n == 0) return;  // an empty view may carry a null pointer
    if (Capacite - taille_ < n) {
      Vide();
      if (n > Capacite) {
        Envoie(std::string_view(octets, n));
        return;
      }
    }
    std::memcpy(&bloc_[taille_], octets, n);
    taille_ += n;
  }
  void Envoie(std::string_view octets) {
    envoyes_ += octets.size();
    if (memoire_ != nullptr) {
      memoire_->append(octets);
      return;
    }
    if (forme_ == Forme::Utf8 || Debut_Ascii(octets) == octets.size()) {
      fichier_->Ecrit(octets);
      return;
    }
    if (forme_ == Forme::Ansel) {
      converti_.clear();
      approximations_ += Ajoute_Ansel(octets, converti_);
      fichier_->Ecrit(converti_);
      return;
    }
    // Only grown, never cleared: sized afresh, it would be zeroed each block.
    if (converti_.size() < octets.size() + 8) converti_.resize(octets.size() + 8);
    Conversion compte;
    const char* fin = Utf8_En_Cp1252_Dans(octets, converti_.data(), compte);
    fichier_->Ecrit(std::string_view(converti_.data(), static_cast<std::size_t>(fin - converti_.data())));
  }
  bool Tient(char32_t point) const;

  Ecrivain_Texte* fichier_ = nullptr;  // or
  std::string* memoire_ = nullptr;
  std::size_t envoyes_ = 0;
  Forme forme_;
  std::unique_ptr<char[]> bloc_;
  std::size_t taille_ = 0;
  std::size_t debut_ligne_ = 0;
  bool debordee_ = false;
  std::string converti_;
  std::size_t approximations_ = 0;
  std::vector<Caractere_Signale> signales_;
};

}  // namespace arbrelio::ecriture
