// Ecrivain_Texte: a file written with CRLF through a large buffer, into a
// temporary beside its target that takes the target's place on Valide; the
// temporaries of a run that died are cleared. Start at
// `Ecrivain_Texte::Ouvre_Remplacement`, then `Valide`. The reader is
// core/Lecteur_Texte.cpp.

#include "core/Fichiers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstring>
#include <csignal>

#include "core/Erreur.h"
#include "core/Passage.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {
constexpr std::size_t Taille_Tampon = 1 << 20;
}  // namespace

// ---- Temporary files -----------------------------------------------------------

namespace {

// A named temporary: ".arbrelio-XXXXXX.tmp" beside its target. The name is
// short whatever the target's (a legal target name never becomes too long)
// and of one exact shape: no file of the user's is taken for one.
constexpr std::string_view Debut_Temporaire = ".arbrelio-";
constexpr std::string_view Fin_Temporaire = ".tmp";
constexpr std::size_t Longueur_Aleatoire = 6;
// A temporary left by a run that died is removed only when nobody holds its
// lock and it has not been written for a day: a network file system whose
// locks stay on one computer does not expose a live writer elsewhere.
constexpr std::time_t Age_Abandon = 24 * 3600;

// The temporaries alive in this process, as plain bytes a signal handler
// may read: a slot is filled before its file exists and emptied after it
// is gone; its flag, a lock-free atomic, orders the name before the handler's
// reading of it, whatever thread the handler runs on.
constexpr std::size_t Nb_Emplacements = 8;
constexpr std::size_t Longueur_Emplacement = 4096;
char emplacements[Nb_Emplacements][Longueur_Emplacement];
std::atomic<int> occupe[Nb_Emplacements];
static_assert(std::atomic<int>::is_always_lock_free);

int Retient(const std::string& chemin) {
  if (chemin.size() >= Longueur_Emplacement) return -1;
  for (std::size_t i = 0; i < Nb_Emplacements; ++i) {
    if (occupe[i].load(std::memory_order_acquire) != 0) continue;
    std::memcpy(emplacements[i], chemin.c_str(), chemin.size() + 1);
    occupe[i].store(1, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void Oublie(int emplacement) {
  if (emplacement >= 0) occupe[emplacement].store(0, std::memory_order_release);
}

bool Alphanumerique(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Nom_Temporaire(std::string_view nom) {
  if (nom.size() != Debut_Temporaire.size() + Longueur_Aleatoire + Fin_Temporaire.size()) return false;
  if (!nom.starts_with(Debut_Temporaire) || !nom.ends_with(Fin_Temporaire)) return false;
  const std::string_view aleatoire = nom.substr(Debut_Temporaire.size(), Longueur_Aleatoire);
  return std::all_of(aleatoire.begin(), aleatoire.end(), Alphanumerique);
}

std::filesystem::path Dossier_De(const std::filesystem::path& cible) {
  return cible.has_parent_path() ? cible.parent_path() : std::filesystem::path(".");
}

// Removes `chemin` when it is a temporary of ours that nobody writes: a plain
// file of this user with one name, unlocked, untouched for a day.
void Supprime_Si_Abandonne(const std::filesystem::path& chemin) noexcept {
  struct stat nom {};
  if (::lstat(chemin.c_str(), &nom) != 0 || !S_ISREG(nom.st_mode) || nom.st_uid != ::geteuid() || nom.st_nlink != 1)
    return;
  if (std::time(nullptr) - nom.st_mtime < Age_Abandon) return;
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat ouvert {};
  if (::fstat(fd, &ouvert) == 0 && ouvert.st_ino == nom.st_ino && ouvert.st_dev == nom.st_dev &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlink(chemin.c_str());
  ::close(fd);
}

// Six random letters or digits.
std::string Aleatoire() {
  static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char octets[Longueur_Aleatoire] = {};
  if (::getrandom(octets, sizeof octets, 0) != static_cast<ssize_t>(sizeof octets)) {
    // No random source: the clock and the process number still differ between runs.
    auto graine = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  (static_cast<std::uint64_t>(::getpid()) << 32);
    for (auto& o : octets) {
      graine = graine * 6364136223846793005ULL + 1442695040888963407ULL;
      o = static_cast<unsigned char>(graine >> 56);
    }
  }
  std::string r;
  for (const unsigned char o : octets) r += Alphabet[o % (sizeof Alphabet - 1)];
  return r;
}

}  // namespace

void Prepare_Processus() noexcept {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int nul = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // The lowest free number: the closed one. Anything else is no use.
    if (nul >= 0 && nul != fd) ::close(nul);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

void Supprime_Temporaires_Vivants() noexcept {
  for (std::size_t i = 0; i < Nb_Emplacements; ++i)
    if (occupe[i].load(std::memory_order_acquire) != 0) ::unlink(emplacements[i]);
}

void Supprime_Temporaires_Abandonnes(const std::filesystem::path& cible) noexcept {
  std::error_code ec;
  std::filesystem::directory_iterator it(Dossier_De(cible), ec), fin;
  for (; !ec && it != fin; it.increment(ec))
    if (Nom_Temporaire(it->path().filename().native())) Supprime_Si_Abandonne(it->path());
}

// ---- Ecrivain_Texte ---------------------------------------------------------

namespace {
// An output is written only into a plain file or a new one: never through a
// symbolic link into another file, never into a pipe, a device or a folder.
void Verifie_Sortie(const std::filesystem::path& chemin, const struct stat& etat) {
  if (S_ISLNK(etat.st_mode)) throw Erreur_Fichier(ELOOP, "de créer"sv, chemin);
  if (S_ISDIR(etat.st_mode)) throw Erreur_Fichier(EISDIR, "de créer"sv, chemin);
  if (!S_ISREG(etat.st_mode)) throw Erreur_Fichier(erreur::Pas_Un_Fichier, "de créer"sv, chemin);
  // Permissions are checked by their bits, not by access(): a read-only
  // file stays protected for root too, whom the rename would not stop.
  if ((etat.st_mode & 0222) == 0) throw Erreur_Fichier(EACCES, "de remplacer", chemin);
}

// An unnamed file is linked into place through /proc when the process may
// not link a descriptor directly.
bool Liaison_Possible() {
  static const bool possible = ::geteuid() == 0 || ::access("/proc/self/fd", X_OK) == 0;
  return possible;
}
}  // namespace

Ecrivain_Texte::~Ecrivain_Texte() {
  Attend_Liberation();
  if (fichier_ != nullptr) std::fclose(fichier_);
  fichier_ = nullptr;
  Abandonne_Temporaire();
}

void Ecrivain_Texte::Attend_Liberation() noexcept {
  try {
    if (liberation_.joinable()) liberation_.join();
  } catch (...) {
  }
}

void Ecrivain_Texte::Abandonne_Temporaire() noexcept {
  remplacement_ = false;
  termine_ = false;
  if (temporaire_.empty()) return;
  ::unlink(temporaire_.c_str());
  Oublie(emplacement_);
  emplacement_ = -1;
  temporaire_.clear();
}

void Ecrivain_Texte::Abandonne() noexcept {
  if (fichier_ != nullptr) std::fclose(fichier_);
  fichier_ = nullptr;
  Abandonne_Temporaire();
}

void Ecrivain_Texte::Ouvre(const std::filesystem::path& chemin) {
  Ferme();
  Abandonne_Temporaire();
  chemin_ = chemin;
  if (const int e = Panne_Demandee(Operation_Disque::Ouverture, chemin)) throw Erreur_Fichier(e, "de créer"sv, chemin);
  // The earlier file is removed and a new one created in its place: a
  // second name of it (a hard link) keeps its bytes, a symbolic link or a
  // special file is refused before anything is touched.
  struct stat ancien {};
  if (::lstat(chemin.c_str(), &ancien) == 0) {
    Verifie_Sortie(chemin, ancien);
    if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) throw Erreur_Fichier(errno, "de remplacer", chemin);
  }
  errno = 0;
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) throw Erreur_Fichier(errno ? errno : EACCES, "de créer"sv, chemin);
  fichier_ = ::fdopen(fd, "wb");
  if (fichier_ == nullptr) {
    const int e = errno ? errno : EIO;
    ::close(fd);
    throw Erreur_Fichier(e, "de créer"sv, chemin);
  }
  tampon_.clear();
  tampon_.reserve(Taille_Tampon);
}

void Ecrivain_Texte::Ouvre_Remplacement(const std::filesystem::path& chemin) {
  Ferme();
  Abandonne_Temporaire();
  chemin_ = chemin;
  deja_envoye_ = 0;
  if (const int e = Panne_Demandee(Operation_Disque::Ouverture, chemin)) throw Erreur_Fichier(e, "de créer"sv, chemin);
  struct stat ancien {};
  errno = 0;
  const bool existe = ::lstat(chemin.c_str(), &ancien) == 0 && !S_ISDIR(ancien.st_mode);
  // A name too long or a path through a file fails now, not at the rename
  // after every other file of the import is written.
  if (!existe && errno != 0 && errno != ENOENT) throw Erreur_Fichier(errno, "de créer"sv, chemin);
  if (existe) Verifie_Sortie(chemin, ancien);
  // A folder in the target's place would only fail at the rename, after
  // the other files of the import are in place.
  if (!existe && errno == 0) throw Erreur_Fichier(EISDIR, "de remplacer", chemin);
  const std::filesystem::path dossier = Dossier_De(chemin);
  Supprime_Temporaires_Abandonnes(chemin);
  int fd = -1;
  int e = 0;
#ifdef O_TMPFILE
  // A file without a name, linked into place by Valide: a run that dies
  // leaves nothing behind to clean.
  if (!Sans_Fichier_Anonyme && Liaison_Possible()) {
    errno = 0;
    fd = ::open(dossier.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
      e = errno ? errno : EACCES;
      // A file system without unnamed files (or an older kernel) gets a named one.
      if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL) e = 0;
      else throw Erreur_Fichier(e, "de créer"sv, chemin);
    }
  }
#endif
  if (fd < 0) {
    // The slot is taken before the file exists, so a signal between the two
    // still finds it (unlinking a name not yet created is harmless).
    std::string modele = (dossier / (std::string(Debut_Temporaire) + "XXXXXX" + std::string(Fin_Temporaire))).string();
    emplacement_ = Retient(modele);
    errno = 0;
    fd = ::mkostemps(modele.data(), static_cast<int>(Fin_Temporaire.size()), O_CLOEXEC);
    if (fd < 0) {
      e = errno ? errno : EACCES;
      Oublie(emplacement_);
      emplacement_ = -1;
      throw Erreur_Fichier(e, "de créer"sv, chemin);
    }
    if (emplacement_ >= 0) std::memcpy(emplacements[emplacement_], modele.c_str(), modele.size() + 1);
    temporaire_ = modele;
  }
  remplacement_ = true;
  // Held until the file is in place: the clean-up of another run, here or
  // on another computer sharing the folder, leaves a locked file alone.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
  // The new file gets the old one's permissions, or the usual ones of a
  // new file.
  mode_t droits = 0;
  if (existe) {
    droits = ancien.st_mode & 07777;
  } else {
    const mode_t masque = ::umask(0);
    ::umask(masque);
    droits = 0666 & ~masque;
  }
  (void)::fchmod(fd, droits);
  fichier_ = ::fdopen(fd, "wb");
  if (fichier_ == nullptr) {
    e = errno ? errno : EIO;
    ::close(fd);
    Abandonne_Temporaire();
    throw Erreur_Fichier(e, "de créer"sv, chemin);
  }
  tampon_.clear();
  tampon_.reserve(Taille_Tampon);
}

namespace {
int Ecrit_Octets(std::FILE* fichier, const std::filesystem::path& chemin, std::string_view octets) noexcept {
  if (const int e = Panne_Demandee(Operation_Disque::Ecriture, chemin)) return e;
  errno = 0;
  if (std::fwrite(octets.data(), 1, octets.size(), fichier) != octets.size()) return errno ? errno : EIO;
  return 0;
}
}  // namespace

int Ecrivain_Texte::Ecrit_Tampon() noexcept {
  if (tampon_.empty()) return 0;
  if (const int e = Ecrit_Octets(fichier_, chemin_, tampon_)) return e;
  tampon_.clear();
  return 0;
}

void Ecrivain_Texte::Vide_Tampon() {
  if (const int e = Ecrit_Tampon()) throw Erreur_Fichier(e, "d'écrire dans"sv, chemin_);
#ifdef __linux__
  // Start writing a large replacement out to disk as it grows, without
  // waiting, so the fsync before the rename has little left to wait for
  // and does not hold the window for long.
  if (remplacement_) {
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
  if (fichier_ == nullptr) throw Erreur_Fichier(EBADF, "d'écrire dans"sv, chemin_);
  termine_ = false;
  // A large block with nothing waiting before it goes out as it is, not
  // copied into the buffer first (the GEDCOM writer sends such blocks).
  if (tampon_.empty() && texte.size() >= Taille_Tampon / 2) {
    if (const int e = Ecrit_Octets(fichier_, chemin_, texte)) throw Erreur_Fichier(e, "d'écrire dans"sv, chemin_);
    Vide_Tampon();  // nothing left to write; hands the written part to the disk
    return;
  }
  tampon_.append(texte);
  if (tampon_.size() >= Taille_Tampon) Vide_Tampon();
}

void Ecrivain_Texte::Termine() {
  if (fichier_ == nullptr || termine_) return;
  int e = Ecrit_Tampon();
  tampon_.clear();
  errno = 0;
  // A replacement must be on disk before it is renamed over the old file;
  // a file written in place only needs its bytes handed over.
  if (e == 0 && (std::fflush(fichier_) != 0 || (remplacement_ && ::fsync(::fileno(fichier_)) != 0)))
    e = errno ? errno : EIO;
  if (e == 0 && remplacement_) {
    // Kept open, and so locked (and, unnamed, alive), until Valide.
    termine_ = true;
    return;
  }
  // Closed whatever happened: a writer that failed holds no file, and the
  // next Ouvre does not meet the old failure again.
  std::FILE* f = fichier_;
  fichier_ = nullptr;
  errno = 0;
  if (std::fclose(f) != 0 && e == 0) e = errno ? errno : EIO;
  if (e != 0) {
    Abandonne_Temporaire();
    throw Erreur_Fichier(e, "d'écrire dans"sv, chemin_);
  }
}

int Ecrivain_Texte::Nomme_Temporaire() noexcept {
  const std::filesystem::path dossier = Dossier_De(chemin_);
  const int fd = ::fileno(fichier_);
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  for (int essai = 0; essai < 100; ++essai) {
    std::string nom;
    try {
      nom = (dossier / (std::string(Debut_Temporaire) + Aleatoire() + std::string(Fin_Temporaire))).string();
    } catch (...) {
      return ENOMEM;
    }
    emplacement_ = Retient(nom);
    errno = 0;
    int r = ::linkat(fd, "", AT_FDCWD, nom.c_str(), AT_EMPTY_PATH);
    if (r != 0 && errno != EEXIST) r = ::linkat(AT_FDCWD, proc, AT_FDCWD, nom.c_str(), AT_SYMLINK_FOLLOW);
    if (r == 0) {
      try {
        temporaire_ = nom;
      } catch (...) {
        ::unlink(nom.c_str());
        Oublie(emplacement_);
        emplacement_ = -1;
        return ENOMEM;
      }
      return 0;
    }
    const int e = errno ? errno : EIO;
    Oublie(emplacement_);
    emplacement_ = -1;
    if (e != EEXIST) return e;
  }
  return EEXIST;
}

void Ecrivain_Texte::Valide() {
  Termine();
  if (!remplacement_) return;
  int e = Panne_Demandee(Operation_Disque::Remplacement, chemin_);
  // An unnamed file gets a temporary name first: a link cannot replace.
  if (e == 0 && temporaire_.empty()) e = Nomme_Temporaire();
  std::FILE* f = fichier_;
  fichier_ = nullptr;
  errno = 0;
  if (f != nullptr && std::fclose(f) != 0 && e == 0) e = errno ? errno : EIO;
  // The old file's blocks are freed when its last name and descriptor go:
  // held open across the rename and let go on another thread, a file of
  // hundreds of megabytes is not freed while the window waits.
  const int ancien = e == 0 ? ::open(chemin_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
  if (e == 0 && std::rename(temporaire_.c_str(), chemin_.c_str()) != 0) e = errno ? errno : EIO;
  struct stat etat_ancien {};
  if (ancien >= 0 && (::fstat(ancien, &etat_ancien) != 0 || etat_ancien.st_size < (64 << 20))) {
    ::close(ancien);  // small: freed at once
  } else if (ancien >= 0) {
    Attend_Liberation();
    try {
      liberation_ = Lance_Fil("fermeture", [ancien] { ::close(ancien); });
    } catch (...) {  // closed here, as when no thread can start
      ::close(ancien);
    }
  }
  if (e != 0) {
    Abandonne_Temporaire();
    throw Erreur_Fichier(e, "de remplacer", chemin_);
  }
  Oublie(emplacement_);
  emplacement_ = -1;
  temporaire_.clear();
  remplacement_ = false;
  termine_ = false;
}

void Ecrivain_Texte::Ferme() {
  if (fichier_ == nullptr) return;
  if (remplacement_) {
    // An unfinished replacement is abandoned: the old file stays.
    Abandonne();
    return;
  }
  Valide();
}

}  // namespace arbrelio
