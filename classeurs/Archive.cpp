// The workbook's zip through libzip (see Archive.h): the checks before
// reading are in the constructor, the `archive` thread in Flux_Anticipe.

#include "classeurs/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Erreur.h"
#include "core/Texte.h"

namespace arbrelio::classeur {

namespace {

// Compared with the first eight bytes read from the file; a match leads either to the password
// message or to the .xls refusal.
constexpr std::array<unsigned char, 8> Signature_Ole = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Deleter that closes the stream over the duplicated descriptor when the signature check ends.
struct Fermeture {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// An OOXML workbook saved with a password is an OLE container holding a
// stream named "EncryptedPackage" (its name is written in UTF-16).
bool Contient_Paquet_Chiffre(std::FILE* f) {
  // Built once: each character is followed by a zero byte, so "AB" becomes "A\0B\0". The result is
  // 32 bytes long.
  static const std::string nom = [] {
    std::string n;
    for (const char c : std::string_view("EncryptedPackage")) {
      n += c;
      n += '\0';
    }
    return n;
  }();
  // The caller has already read the signature, so the scan goes back to the start of the file.
  std::rewind(f);
  std::string tampon(1 << 16, '\0');
  std::string reste;
  for (;;) {
    const std::size_t lu = std::fread(tampon.data(), 1, tampon.size(), f);
    // Both the end of the file and a read error give false.
    if (lu == 0) return false;
    reste.append(tampon.data(), lu);
    if (reste.find(nom) != std::string::npos) return true;
    // Keeps only the last 32 bytes (or fewer). A name split across two 64 KB reads is still found,
    // and reste never grows past one read plus 32 bytes.
    reste.erase(0, reste.size() - std::min(reste.size(), nom.size()));
  }
}

}  // namespace

// Always throws. It is reached from Ouvre_Classeur for the Xls and Texte kinds, and from the
// constructor on an OLE file.
void Refuse_Xls(const std::filesystem::path& chemin) {
  throw Erreur(erreur::Classeur,
               "Le fichier « " + Texte_Chemin(chemin) +
                   std::string(" » est un classeur Excel 97-2003 (.xls), un format qu'Arbrelio ne lit pas : "
                               "ouvrez-le dans votre tableur et enregistrez-le au format .xlsx, .ods ou .csv."sv));
}

// Any genre other than ".ods" is named Excel (.xlsx) in the message.
void Refuse_Pas_Classeur(const std::filesystem::path& chemin, std::string_view genre) {
  throw Erreur(erreur::Classeur,
               "Le fichier « " + Texte_Chemin(chemin) + " » n'est pas un classeur " +
                   (genre == ".ods" ? std::string("OpenDocument (.ods)") : std::string("Excel (.xlsx)")) +
                   std::string(" malgré son nom : choisissez le bon fichier, ou enregistrez-le depuis votre tableur "
                               "au format .ods, .xlsx ou .csv."sv));
}

// Always throws, naming the workbook by its path, so callers go on only when a check passes.
void Archive::Echec(std::string_view texte) const {
  throw Erreur(erreur::Classeur, "Le classeur « " + Texte_Chemin(chemin_) + " » " + std::string(texte));
}

Archive::Archive(const std::filesystem::path& chemin, std::string_view genre) : chemin_(chemin) {
  // Opened once, without waiting, and kept only when it is a plain file: a
  // pipe would wait for a writer forever. What is checked is what is read.
  errno = 0;
  // O_NONBLOCK makes opening a FIFO return at once; it is cleared once the file is known to be
  // regular.
  int fd = ::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // errno is zeroed first, so ENOENT stands in when open fails without setting it.
  if (fd < 0) throw Erreur_Fichier(errno ? errno : ENOENT, "d'ouvrir", chemin);
  // Holds fd by reference and closes it on every throw below; it is set to -1 once libzip owns it,
  // so it is never closed twice.
  struct Descripteur {
    int& fd;
    ~Descripteur() {
      if (fd >= 0) ::close(fd);
    }
  } garde{fd};
  struct stat etat {};
  // Each check runs only if the ones before passed, so e keeps the first failure. A directory
  // gives EISDIR, and any other non-regular file gives erreur::Pas_Un_Fichier.
  int e = ::fstat(fd, &etat) != 0 ? (errno ? errno : EIO) : 0;
  if (e == 0 && S_ISDIR(etat.st_mode)) e = EISDIR;
  if (e == 0 && !S_ISREG(etat.st_mode)) e = erreur::Pas_Un_Fichier;
  if (e == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) e = errno ? errno : EIO;
  if (e != 0) throw Erreur_Fichier(e, "d'ouvrir", chemin);
  {
    // The signature is read through a duplicate, so closing the FILE leaves fd open. Both share
    // one file offset, hence the lseek back to 0 afterwards.
    const int copie = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<std::FILE, Fermeture> f(copie >= 0 ? ::fdopen(copie, "rb") : nullptr);
    if (!f) {
      e = errno ? errno : EIO;
      if (copie >= 0) ::close(copie);
      throw Erreur_Fichier(e, "d'ouvrir", chemin);
    }
    std::array<unsigned char, 8> debut{};
    const std::size_t lu = std::fread(debut.data(), 1, debut.size(), f.get());
    // A password-protected .xlsx gets the password message. Any other OLE file, including an .xlsx
    // without that stream, is refused as .xls.
    if (lu == debut.size() && debut == Signature_Ole) {
      if (genre == ".xlsx" && Contient_Paquet_Chiffre(f.get()))
        Echec(
            "est protégé par un mot de passe : ouvrez-le dans votre tableur, enregistrez-le sans mot de passe, "
            "puis recommencez."sv);
      Refuse_Xls(chemin);
    }
    // A zip file starts with the local header "PK\3\4"; a shorter file or any other start is
    // refused.
    if (lu < 4 || std::memcmp(debut.data(), "PK\x03\x04", 4) != 0) Refuse_Pas_Classeur(chemin, genre);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) throw Erreur_Fichier(errno ? errno : EIO, "de lire", chemin);

  int code = 0;
  // On success libzip owns fd; on failure it is still the guard's to close.
  zip_.reset(zip_fdopen(fd, ZIP_RDONLY, &code));
  if (zip_ != nullptr) fd = -1;  // the archive's now
  if (zip_ == nullptr)
    Echec(
        "est endommagé ou incomplet (son archive est illisible) : ouvrez-le dans votre tableur, "
        "enregistrez-le de nouveau, puis recommencez."sv);

  // Sums the declared sizes. Entries whose stat fails, or that declare no size, add nothing, so
  // the count in Flux::Lit is the bound that holds.
  std::uint64_t total = 0;
  const zip_int64_t n = zip_get_num_entries(zip_.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    // One encrypted entry refuses the whole workbook.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      Echec(
          "est protégé par un mot de passe : ouvrez-le dans votre tableur, enregistrez-le sans mot de passe, "
          "puis recommencez."sv);
    if (st.valid & ZIP_STAT_SIZE) total += st.size;
  }
  const auto taille = static_cast<std::uint64_t>(etat.st_size);
  // A 2,000,000-byte file may expand to 200,000,000 bytes. An empty file counts as 1 byte, so the
  // limit is never 0.
  limite_ = Rapport_Maximal * std::max<std::uint64_t>(taille, 1);
  if (total > limite_)
    Echec(
        "se décompresse en plus de 100 fois sa taille : par prudence il n'est pas lu. "
        "Enregistrez sa première feuille au format .csv et importez ce fichier."sv);
}

// zip_discard frees the archive without writing anything back.
void Archive::Abandon_Zip::operator()(zip* z) const { zip_discard(z); }

bool Archive::Contient(std::string_view nom) const {
  return zip_name_locate(zip_.get(), std::string(nom).c_str(), 0) >= 0;
}

std::uint64_t Archive::Taille(std::string_view nom) const {
  zip_stat_t st;
  zip_stat_init(&st);
  // A missing part and an undeclared size both give 0, so 0 does not prove the part exists.
  if (zip_stat(zip_.get(), std::string(nom).c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return 0;
  return st.size;
}

// Reads 16 KB at a time, and each chunk also counts toward the archive's expansion limit. The test
// comes after the append, so up to one chunk past Partie_Entiere_Max is held before the throw.
std::string Archive::Lit_Tout(std::string_view nom) {
  Flux flux(*this, nom);
  std::string texte;
  char tampon[1 << 14];
  while (const std::size_t n = flux.Lit(tampon, sizeof tampon)) {
    texte.append(tampon, n);
    if (texte.size() > Partie_Entiere_Max)
      Echec(std::string("est endommagé ("sv) + Utf8_Valide(nom) +
            std::string(" est démesuré) : ouvrez-le dans votre tableur, enregistrez-le de nouveau, puis "
                        "recommencez."sv));
  }
  return texte;
}

Archive::Flux::Flux(Archive& archive, std::string_view nom) : archive_(archive), nom_(nom) {
  // A missing name and a part libzip cannot open give the same message. Because it is thrown here,
  // no Flux exists without an open file.
  const zip_int64_t i = zip_name_locate(archive_.zip_.get(), nom_.c_str(), 0);
  if (i >= 0) fichier_ = zip_fopen_index(archive_.zip_.get(), static_cast<zip_uint64_t>(i), 0);
  if (fichier_ == nullptr)
    archive_.Echec(std::string("est endommagé ou incomplet (il y manque "sv) + Utf8_Valide(nom_) +
                   std::string(") : ouvrez-le dans votre tableur, enregistrez-le de nouveau, puis recommencez."));
}

Archive::Flux::~Flux() {
  if (fichier_ != nullptr) zip_fclose(fichier_);
}

std::size_t Archive::Flux::Lit(char* tampon, std::size_t n) {
  const zip_int64_t lu = zip_fread(fichier_, tampon, n);
  if (lu < 0)
    archive_.Echec(std::string("est endommagé ("sv) + Utf8_Valide(nom_) +
                   std::string(" ne se décompresse pas) : ouvrez-le dans votre tableur, enregistrez-le de nouveau, "
                               "puis recommencez."sv));
  // The sizes the archive declares may lie: what is really expanded counts.
  if (archive_.lus_.fetch_add(static_cast<std::uint64_t>(lu), std::memory_order_relaxed) +
          static_cast<std::uint64_t>(lu) >
      archive_.limite_)
    archive_.Echec(
        "se décompresse en plus de 100 fois sa taille : par prudence il n'est pas "
        "lu. Enregistrez sa première feuille au format .csv et importez ce fichier."sv);
  return static_cast<std::size_t>(lu);
}

namespace {
// Large enough that the parser is called rarely, small enough that the
// blocks ahead stay a small part of the memory.
constexpr std::size_t Taille_Bloc = std::size_t{1} << 18;
constexpr int Blocs = 4;
}  // namespace

// flux_ is declared before passage_, so it exists before the archive thread calls the lambda. Each
// block is sized to 256 KB, filled by Lit, then cut to what was read; an empty block returns false
// and ends the stream.
Archive::Flux_Anticipe::Flux_Anticipe(Archive& archive, std::string_view nom)
    : flux_(archive, nom), passage_("archive", Blocs, [this](std::string& bloc) {
        bloc.resize(Taille_Bloc);
        bloc.resize(flux_.Lit(bloc.data(), bloc.size()));
        return !bloc.empty();
      }) {}

std::string_view Archive::Flux_Anticipe::Suivant() {
  const std::string* bloc = passage_.Suivant();
  // A null block, the end, becomes an empty view.
  return bloc != nullptr ? std::string_view(*bloc) : std::string_view();
}

}  // namespace arbrelio::classeur
