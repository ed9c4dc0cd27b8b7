// Lecteur_Texte: a text file read line by line through one buffer, each
// line's code told apart (UTF-8, Windows-1252, UTF-16) and made UTF-8 NFC.
// Start at `Lecteur_Texte::Ligne`. The writer is core/Ecrivain_Texte.cpp.

#include "core/Fichiers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/Erreur.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {
constexpr std::size_t Taille_Tampon = 1 << 20;
constexpr std::size_t Tampon_Minimum = 4096;
}  // namespace

// ---- Lecteur_Texte ----------------------------------------------------------

Lecteur_Texte::~Lecteur_Texte() { Ferme(); }

void Lecteur_Texte::Ouvre(const std::filesystem::path& chemin) {
  Ferme();
  chemin_ = chemin;
  if (const int e = Panne_Demandee(Operation_Disque::Ouverture, chemin)) throw Erreur_Fichier(e, "d'ouvrir", chemin);
  // Opened without waiting, and kept only when it is a plain file: a pipe
  // would wait for a writer forever, a device (/dev/zero) never ends.
  errno = 0;
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw Erreur_Fichier(errno ? errno : ENOENT, "d'ouvrir", chemin);
  struct stat etat {};
  int e = ::fstat(fd, &etat) != 0 ? (errno ? errno : EIO) : 0;
  if (e == 0 && S_ISDIR(etat.st_mode)) e = EISDIR;
  if (e == 0 && !S_ISREG(etat.st_mode)) e = erreur::Pas_Un_Fichier;
  if (e == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) e = errno ? errno : EIO;
  if (e == 0) {
    fichier_ = ::fdopen(fd, "rb");
    if (fichier_ == nullptr) e = errno ? errno : EIO;
  }
  if (e != 0) {
    ::close(fd);
    throw Erreur_Fichier(e, "d'ouvrir", chemin);
  }
  taille_ = static_cast<std::uint64_t>(etat.st_size);
  // No bigger than the file needs: a two-line mapping file does not cost a
  // megabyte of zeroed memory. The buffer still grows for a longer line.
  tampon_.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(taille_ + 1, Tampon_Minimum, Taille_Tampon)));
  debut_ = fin_ = 0;
  eof_ = false;
  premier_ = true;
  numero_ = 0;
  lignes_utf8_ = lignes_cp1252_ = 0;
  brut_.clear();
  haut_ = 0;
  // A byte-order mark of UTF-16: the file is decoded as it is read.
  unsigned char bom[2] = {0, 0};
  utf16_ = Utf16::Non;
  if (std::fread(bom, 1, 2, fichier_) == 2 &&
      ((bom[0] == 0xFF && bom[1] == 0xFE) || (bom[0] == 0xFE && bom[1] == 0xFF)))
    utf16_ = bom[0] == 0xFF ? Utf16::Le : Utf16::Be;
  else std::rewind(fichier_);
}

void Lecteur_Texte::Ferme() {
  if (fichier_ != nullptr) std::fclose(fichier_);
  fichier_ = nullptr;
}

bool Lecteur_Texte::Remplit() {
  if (eof_) return false;
  if (debut_ > 0) {
    std::memmove(tampon_.data(), tampon_.data() + debut_, fin_ - debut_);
    fin_ -= debut_;
    debut_ = 0;
  }
  // A line longer than the buffer; a UTF-16 file needs room for a whole character.
  if (tampon_.size() - fin_ < 8) tampon_.resize(tampon_.size() * 2);
  if (const int e = Panne_Demandee(Operation_Disque::Lecture, chemin_)) throw Erreur_Fichier(e, "de lire", chemin_);
  errno = 0;
  const std::size_t n = Lit_Octets(tampon_.data() + fin_, tampon_.size() - fin_);
  if (n == 0) {
    if (std::ferror(fichier_)) throw Erreur_Fichier(errno ? errno : EIO, "de lire", chemin_);
    eof_ = true;
    return false;
  }
  fin_ += n;
  return true;
}

std::size_t Lecteur_Texte::Lit_Octets(char* dest, std::size_t place) {
  if (utf16_ == Utf16::Non) return std::fread(dest, 1, place, fichier_);
  // Each UTF-16 unit gives at most 3 UTF-8 bytes (a pair of units, 4).
  std::size_t produit = 0;
  while (produit == 0) {
    const std::size_t deja = brut_.size();
    const std::size_t voulu = std::max<std::size_t>(2, (place / 3) & ~std::size_t{1});
    brut_.resize(deja + voulu);
    const std::size_t lu = std::fread(brut_.data() + deja, 1, voulu, fichier_);
    brut_.resize(deja + lu);
    if (lu == 0) {
      if (std::ferror(fichier_)) return 0;
      // A last odd byte or a lone high surrogate: one replacement character.
      if (!brut_.empty() || haut_ != 0) {
        brut_.clear();
        haut_ = 0;
        if (place < 3) return 0;
        std::memcpy(dest, "\xEF\xBF\xBD", 3);
        return 3;
      }
      return 0;
    }
    std::size_t i = 0;
    auto ecrit = [&](char32_t p) {
      if (p < 0x80) {
        dest[produit++] = static_cast<char>(p);
      } else if (p < 0x800) {
        dest[produit++] = static_cast<char>(0xC0 | (p >> 6));
        dest[produit++] = static_cast<char>(0x80 | (p & 0x3F));
      } else if (p < 0x10000) {
        dest[produit++] = static_cast<char>(0xE0 | (p >> 12));
        dest[produit++] = static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        dest[produit++] = static_cast<char>(0x80 | (p & 0x3F));
      } else {
        dest[produit++] = static_cast<char>(0xF0 | (p >> 18));
        dest[produit++] = static_cast<char>(0x80 | ((p >> 12) & 0x3F));
        dest[produit++] = static_cast<char>(0x80 | ((p >> 6) & 0x3F));
        dest[produit++] = static_cast<char>(0x80 | (p & 0x3F));
      }
    };
    for (; i + 1 < brut_.size() && produit + 4 <= place; i += 2) {
      const auto a = static_cast<unsigned char>(brut_[i]);
      const auto b = static_cast<unsigned char>(brut_[i + 1]);
      const auto u = static_cast<char16_t>(utf16_ == Utf16::Le ? a | (b << 8) : (a << 8) | b);
      if (haut_ != 0) {
        if (u >= 0xDC00 && u <= 0xDFFF) {
          ecrit(0x10000 + ((static_cast<char32_t>(haut_) - 0xD800) << 10) + (u - 0xDC00));
          haut_ = 0;
          continue;
        }
        ecrit(0xFFFD);
        haut_ = 0;
      }
      if (u >= 0xD800 && u <= 0xDBFF) {
        haut_ = u;
      } else if (u >= 0xDC00 && u <= 0xDFFF) {
        ecrit(0xFFFD);
      } else {
        ecrit(u);
      }
    }
    brut_.erase(brut_.begin(), brut_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return produit;
}

bool Lecteur_Texte::Fin() {
  if (fichier_ == nullptr) return true;
  if (debut_ < fin_) return false;
  return !Remplit();
}

std::string_view Lecteur_Texte::Ligne() {
  illisibles_ = 0;
  if (Fin()) return {};
  // Find the end of the line: CR LF, LF or a lone CR.
  std::size_t i = debut_;
  for (;;) {
    // The first LF, then any CR before it: both searches are vectorised.
    const char* d = tampon_.data() + i;
    const auto reste = fin_ - i;
    const void* lf = std::memchr(d, '\n', reste);
    const std::size_t jusqua = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - d) : reste;
    const void* cr = std::memchr(d, '\r', jusqua);
    i += cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - d) : jusqua;
    if (i < fin_) break;
    const std::size_t deja = i - debut_;
    const bool encore = Remplit();  // moves the pending bytes to the front
    i = debut_ + deja;
    if (!encore) break;
  }
  // Returned where it lies in the buffer: a copy of every line would cost
  // about what finding its end costs.
  std::string_view ligne(tampon_.data() + debut_, i - debut_);
  std::size_t suite = i;
  if (i < fin_) {
    if (tampon_[i] == '\r') {
      ++suite;
      if (suite == fin_) {
        // The LF of a CR LF may sit in the next block.
        const std::size_t pos = i - debut_;
        Remplit();
        i = debut_ + pos;
        suite = i + 1;
        ligne = std::string_view(tampon_.data() + debut_, pos);
      }
      if (suite < fin_ && tampon_[suite] == '\n') ++suite;
    } else {
      ++suite;
    }
  }
  debut_ = suite;

  ++numero_;
  if (premier_) {
    premier_ = false;
    if (ligne.starts_with("\xEF\xBB\xBF")) ligne.remove_prefix(3);
  }
  if (std::memchr(ligne.data(), '\0', ligne.size()) != nullptr)
    throw Erreur(erreur::Fichier_Binaire,
                 std::string("Impossible de lire le fichier « "sv) + Texte_Chemin(chemin_) + " » : la ligne " +
                     std::to_string(numero_) +
                     std::string(" contient un octet nul (fichier binaire ?). Enregistrez la feuille en texte (.txt "
                                 "ou .csv) et recommencez."sv));
  // Decided line by line: a line that is valid UTF-8 is UTF-8, any other
  // is Windows-1252. Either way it comes out as UTF-8 in NFC.
  const std::size_t ascii = Debut_Ascii(ligne);
  if (ascii < ligne.size()) {
    if (Semble_Utf8(ligne.substr(ascii))) {
      ++lignes_utf8_;
      ligne = Nfc_Dans(converti_, ligne);
    } else {
      ++lignes_cp1252_;
      // Only grown, never cleared: sized afresh, it would be zeroed each line.
      if (cp1252_.size() < 3 * ligne.size() + 8) cp1252_.resize(3 * ligne.size() + 8);
      std::memcpy(cp1252_.data(), ligne.data(), ascii);
      const char* fin = Cp1252_En_Utf8_Dans(ligne.substr(ascii), cp1252_.data() + ascii);
      ligne = std::string_view(cp1252_.data(), static_cast<std::size_t>(fin - cp1252_.data()));
    }
    // What could not be read (a lone UTF-16 surrogate, an odd last byte, a
    // byte Windows-1252 leaves unused) becomes '?' and is counted.
    constexpr std::string_view Remplacement = "\xEF\xBF\xBD";
    if (ligne.find(Remplacement) != std::string_view::npos) {
      if (ligne.data() != converti_.data()) converti_.assign(ligne);
      for (std::size_t j = converti_.find(Remplacement); j != std::string::npos; j = converti_.find(Remplacement, j)) {
        converti_.replace(j, Remplacement.size(), "?");
        ++illisibles_;
      }
      ligne = converti_;
    }
  }
  return ligne;
}

std::vector<std::string> Lit_Lignes(const std::filesystem::path& chemin, std::size_t maximum,
                                    std::uint64_t octets_maximum) {
  Lecteur_Texte l(chemin);
  if (l.taille() > octets_maximum) throw Erreur_Fichier(EFBIG, "de lire", chemin);
  std::vector<std::string> r;
  while (r.size() < maximum && !l.Fin()) r.emplace_back(l.Ligne());
  return r;
}

}  // namespace arbrelio
