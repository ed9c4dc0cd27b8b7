#include "core/Fichiers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "core/Erreur.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {
constexpr std::size_t Taille_Tampon = 1 << 20;
constexpr std::size_t Tampon_Minimum = 4096;

int Panne(Operation_Disque operation, const std::filesystem::path& chemin) {
  return Panne_Disque == nullptr ? 0 : Panne_Disque(operation, chemin);
}

bool Ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

// ---- Lecteur_Texte ----------------------------------------------------------

Lecteur_Texte::~Lecteur_Texte() { Ferme(); }

void Lecteur_Texte::Ouvre(const std::filesystem::path& chemin) {
  Ferme();
  chemin_ = chemin;
  if (const int e = Panne(Operation_Disque::Ouverture, chemin)) throw Erreur_Fichier(e, "d'ouvrir", chemin);
  errno = 0;
  fichier_ = std::fopen(chemin.c_str(), "rb");
  if (fichier_ == nullptr) throw Erreur_Fichier(errno ? errno : ENOENT, "d'ouvrir", chemin);
  std::error_code ec;
  if (std::filesystem::is_directory(chemin, ec)) {
    Ferme();
    throw Erreur_Fichier(EISDIR, "d'ouvrir", chemin);
  }
  const auto t = std::filesystem::file_size(chemin, ec);
  taille_ = ec ? 0 : t;
  // No bigger than the file needs: a two-line mapping file does not cost a
  // megabyte of zeroed memory. The buffer still grows for a longer line.
  tampon_.resize(static_cast<std::size_t>(std::clamp<std::uint64_t>(taille_ + 1, Tampon_Minimum, Taille_Tampon)));
  debut_ = fin_ = 0;
  eof_ = false;
  premier_ = true;
  mode_ = Mode::Inconnu;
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
  if (fin_ == tampon_.size()) tampon_.resize(tampon_.size() * 2);  // a line longer than the buffer
  if (const int e = Panne(Operation_Disque::Lecture, chemin_)) throw Erreur_Fichier(e, "de lire", chemin_);
  errno = 0;
  const std::size_t n = std::fread(tampon_.data() + fin_, 1, tampon_.size() - fin_, fichier_);
  if (n == 0) {
    if (std::ferror(fichier_)) throw Erreur_Fichier(errno ? errno : EIO, "de lire", chemin_);
    eof_ = true;
    return false;
  }
  fin_ += n;
  return true;
}

bool Lecteur_Texte::Fin() {
  if (fichier_ == nullptr) return true;
  if (debut_ < fin_) return false;
  return !Remplit();
}

std::string_view Lecteur_Texte::Ligne() {
  sans_equivalent_ = 0;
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
  std::string_view brut(tampon_.data() + debut_, i - debut_);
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
        brut = std::string_view(tampon_.data() + debut_, pos);
      }
      if (suite < fin_ && tampon_[suite] == '\n') ++suite;
    } else {
      ++suite;
    }
  }
  ligne_.assign(brut);
  debut_ = suite;

  if (premier_) {
    premier_ = false;
    if (ligne_.size() >= 3 && ligne_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      ligne_.erase(0, 3);
      mode_ = Mode::Utf8;
    }
  }
  // Decided at the first line that is not plain ASCII: valid UTF-8 there
  // means the whole source is UTF-8.
  if (mode_ == Mode::Inconnu && !Ascii(ligne_)) mode_ = Semble_Utf8(ligne_) ? Mode::Utf8 : Mode::Cp1252;
  if (mode_ == Mode::Utf8 && !Ascii(ligne_)) {
    Conversion c = Utf8_Vers_Cp1252(ligne_);
    sans_equivalent_ = c.sans_equivalent;
    ligne_ = std::move(c.texte);
  }
  return ligne_;
}

std::vector<std::string> Lit_Lignes(const std::filesystem::path& chemin, std::size_t maximum) {
  Lecteur_Texte l(chemin);
  std::vector<std::string> r;
  while (r.size() < maximum && !l.Fin()) r.emplace_back(l.Ligne());
  return r;
}

// ---- Ecrivain_Texte ---------------------------------------------------------

Ecrivain_Texte::~Ecrivain_Texte() {
  if (fichier_ != nullptr) {
    std::fclose(fichier_);
    fichier_ = nullptr;
    if (!temporaire_.empty()) {
      std::error_code ec;
      std::filesystem::remove(temporaire_, ec);
    }
  }
}

void Ecrivain_Texte::Ouvre(const std::filesystem::path& chemin) {
  Ferme();
  chemin_ = chemin;
  temporaire_.clear();
  if (const int e = Panne(Operation_Disque::Ouverture, chemin)) throw Erreur_Fichier(e, "de créer"_t, chemin);
  errno = 0;
  fichier_ = std::fopen(chemin.c_str(), "wb");
  if (fichier_ == nullptr) throw Erreur_Fichier(errno ? errno : EACCES, "de créer"_t, chemin);
  tampon_.clear();
  tampon_.reserve(Taille_Tampon);
}

void Ecrivain_Texte::Ouvre_Remplacement(const std::filesystem::path& chemin) {
  Ferme();
  chemin_ = chemin;
  deja_envoye_ = 0;
  temporaire_.clear();
  if (const int e = Panne(Operation_Disque::Ouverture, chemin)) throw Erreur_Fichier(e, "de créer"_t, chemin);
  // Permissions are checked by their bits, not by access(): a read-only
  // file stays protected for root too, whom the rename would not stop.
  struct stat ancien {};
  const bool existe = ::stat(chemin.c_str(), &ancien) == 0 && S_ISREG(ancien.st_mode);
  if (existe && (ancien.st_mode & 0222) == 0) throw Erreur_Fichier(EACCES, "de remplacer", chemin);
  // A unique name beside the target, so the rename stays on one file system.
  std::random_device alea;
  for (int essai = 0; essai < 100 && fichier_ == nullptr; ++essai) {
    temporaire_ = chemin;
    temporaire_ += ".tmp" + std::to_string(alea() % 1000000);
    errno = 0;
    const int fd = ::open(temporaire_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      if (existe) (void)::fchmod(fd, ancien.st_mode & 07777);
      fichier_ = ::fdopen(fd, "wb");
      if (fichier_ == nullptr) {
        ::close(fd);
        ::unlink(temporaire_.c_str());
        break;
      }
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (fichier_ == nullptr) {
    const int e = errno ? errno : EACCES;
    temporaire_.clear();
    throw Erreur_Fichier(e, "de créer"_t, chemin);
  }
  tampon_.clear();
  tampon_.reserve(Taille_Tampon);
}

int Ecrivain_Texte::Ecrit_Tampon() noexcept {
  if (tampon_.empty()) return 0;
  if (const int e = Panne(Operation_Disque::Ecriture, chemin_)) return e;
  errno = 0;
  const std::size_t n = std::fwrite(tampon_.data(), 1, tampon_.size(), fichier_);
  if (n != tampon_.size()) return errno ? errno : EIO;
  tampon_.clear();
  return 0;
}

void Ecrivain_Texte::Vide_Tampon() {
  if (const int e = Ecrit_Tampon()) throw Erreur_Fichier(e, "d'écrire dans"_t, chemin_);
#ifdef __linux__
  // Start writing a large replacement out to disk as it grows, without
  // waiting, so the fsync before the rename has little left to wait for
  // and does not hold the window for long.
  if (!temporaire_.empty()) {
    const long fin = std::ftell(fichier_);
    constexpr long Pas = 32L << 20;
    if (fin - deja_envoye_ >= Pas && std::fflush(fichier_) == 0) {
      ::sync_file_range(::fileno(fichier_), deja_envoye_, fin - deja_envoye_, SYNC_FILE_RANGE_WRITE);
      deja_envoye_ = fin;
    }
  }
#endif
}

void Ecrivain_Texte::Ecrit(std::string_view texte) {
  if (fichier_ == nullptr) throw Erreur_Fichier(EBADF, "d'écrire dans"_t, chemin_);
  tampon_.append(texte);
  if (tampon_.size() >= Taille_Tampon) Vide_Tampon();
}

void Ecrivain_Texte::Valide() {
  if (fichier_ == nullptr) return;
  int e = Ecrit_Tampon();
  tampon_.clear();
  errno = 0;
  // A replacement must be on disk before it is renamed over the old file;
  // a file written in place (the trace) only needs its bytes handed over.
  if (e == 0 && (std::fflush(fichier_) != 0 || (!temporaire_.empty() && ::fsync(::fileno(fichier_)) != 0)))
    e = errno ? errno : EIO;
  // Closed whatever happened: a writer that failed holds no file, and the
  // next Ouvre does not meet the old failure again.
  std::FILE* f = fichier_;
  fichier_ = nullptr;
  errno = 0;
  if (std::fclose(f) != 0 && e == 0) e = errno ? errno : EIO;
  std::error_code ec;
  if (e != 0) {
    if (!temporaire_.empty()) std::filesystem::remove(temporaire_, ec);
    temporaire_.clear();
    throw Erreur_Fichier(e, "d'écrire dans"_t, chemin_);
  }
  if (!temporaire_.empty()) {
    e = Panne(Operation_Disque::Remplacement, chemin_);
    if (e == 0 && std::rename(temporaire_.c_str(), chemin_.c_str()) != 0) e = errno ? errno : EIO;
    if (e != 0) {
      std::filesystem::remove(temporaire_, ec);
      temporaire_.clear();
      throw Erreur_Fichier(e, "de remplacer", chemin_);
    }
    temporaire_.clear();
  }
}

void Ecrivain_Texte::Ferme() {
  if (fichier_ == nullptr) return;
  if (!temporaire_.empty()) {
    // An unfinished replacement is abandoned: the old file stays.
    std::fclose(fichier_);
    fichier_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(temporaire_, ec);
    temporaire_.clear();
    return;
  }
  Valide();
}

}  // namespace arbrelio
