#include "gedcom/GedCom.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Version.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Interruption.h"
#include "core/Passage.h"
#include "core/Jeux_Caracteres.h"
#include "core/Plateforme.h"
#include "core/Texte.h"
#include "gedcom/Ansel.h"
#include "gedcom/Dates.h"
#include "gedcom/Dates_Avance.h"
#include "gedcom/Formes.h"

namespace arbrelio {

namespace {

// Rows of individuals written at a time by each of two threads.
constexpr std::int32_t Lignes_Par_Lot_Ecrit = 256;

// Names of the jurisdictions after the town in the header's place form.
constexpr std::array<std::string_view, Nb_Juridictions> Noms_Juridictions = {", Code Lieu", ", Département"sv,
                                                                             ", Région"sv, ", Pays", ", Subdivision"};

// The GEDCOM file. Lines are built straight into one block of memory and the
// block goes to the file writer when full, so a line costs a few copies and
// no allocation. Lines are built in UTF-8, the text's own form; the
// conversions to Windows-1252 and ANSEL, character by character without
// state, work on whole blocks the same way.
enum class Forme { Cp1252, Ansel, Utf8 };

// A character of a value that the file does not get as it is, for the
// trace: a bidirectional control left out, or one the code lacks ("?").
struct Caractere_Signale {
  char32_t point;
  bool omis;
  int champ;  // the field of the value, 0 when it is the line's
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

// Whether the file's code holds a character (exactly or, in ANSEL, in an
// approached form); a noncharacter is held by none.
bool Sortie::Tient(char32_t point) const {
  if (Est_Non_Caractere(point)) return false;
  switch (forme_) {
    case Forme::Utf8: return true;
    case Forme::Cp1252: return Unicode_Vers_Cp1252(point).has_value();
    case Forme::Ansel: {
      Forme_Ansel f;
      return Ansel_De(point, f) != 0;
    }
  }
  return false;
}

std::size_t Sortie::Poids(char32_t point) const {
  if (point < 0x80) return 1;
  switch (forme_) {
    case Forme::Cp1252: return 1;
    case Forme::Utf8: return point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
    case Forme::Ansel: {
      Forme_Ansel f;
      return std::max<std::size_t>(Ansel_De(point, f), 3);
    }
  }
  return 1;
}

Forme Forme_De(std::string_view codage) {
  if (Egal_Sans_Casse(codage, Jeu_Ansel.nom)) return Forme::Ansel;
  if (Egal_Sans_Casse(codage, Jeu_Utf8.nom)) return Forme::Utf8;
  return Forme::Cp1252;
}

// GEDCOM 5.5: at most 255 characters to a line, its CR LF included.
constexpr std::size_t Longueur_Ligne = 255 - 2;

constexpr std::array<bool, 256> Speciaux = [] {
  std::array<bool, 256> t{};
  for (std::size_t c = 0; c < 0x20; ++c) t[c] = true;
  for (std::size_t c = 0x7F; c < 0x100; ++c) t[c] = true;
  t['@'] = true;
  return t;
}();

// The first byte of [p, fin) that is looked at (control, "@", DEL, or the
// start of a character past ASCII), or fin. Most values hold none: sixteen
// bytes are looked at a time where the processor has it.
const char* Premier_Special(const char* p, const char* const fin) {
#if defined(__SSE2__)
  const __m128i arobases = _mm_set1_epi8('@'), controle = _mm_set1_epi8(0x1F), del = _mm_set1_epi8(0x7F);
  for (; fin - p >= 16; p += 16) {
    const __m128i bloc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // bytes up to 0x1F and from 0x7F, compared without sign
    const __m128i speciaux = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(bloc, controle), bloc), _mm_cmpeq_epi8(_mm_max_epu8(bloc, del), bloc)),
        _mm_cmpeq_epi8(bloc, arobases));
    if (const auto m = static_cast<unsigned>(_mm_movemask_epi8(speciaux)); m != 0) return p + std::countr_zero(m);
  }
#endif
  while (p < fin && !Speciaux[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

void Sortie::Ajoute_Echappe(std::string_view valeur, int champ) {
  const char* p = valeur.data();
  const char* const fin = p + valeur.size();
  const char* debut = p;  // the run copied as it is
  for (;;) {
    const char* const special = Premier_Special(p, fin);
    if (special == fin) break;
    const auto o = static_cast<unsigned char>(*special);
    if (o >= 0x80) {
      char32_t point = 0;
      std::size_t n = 2;
      // Most characters past ASCII are letters of two bytes the file's
      // code holds: they stay in the run.
      if (o >= 0xC2 && o <= 0xDF && fin - special >= 2 && (static_cast<unsigned char>(special[1]) & 0xC0) == 0x80)
        point = Point_Deux_Octets(o, static_cast<unsigned char>(special[1]));
      else n = Lit_Caractere(std::string_view(special, static_cast<std::size_t>(fin - special)), 0, point);
      if (point >= 0xA0 && !Est_Controle_Bidi(point) && !Est_Non_Caractere(point) && Tient(point)) {
        p = special + n;
        continue;
      }
      Ajoute_Ligne(std::string_view(debut, static_cast<std::size_t>(special - debut)));
      if (debordee_) return;
      if (Est_Controle_Bidi(point)) {
        signales_.push_back({point, true, champ});
      } else if (point < 0xA0) {
        Ajoute_Ligne(' ');  // C1 controls
      } else {
        signales_.push_back({point, false, champ});
        // A noncharacter is "?" in UTF-8 too; the other conversions make
        // their own "?".
        Ajoute_Ligne(Est_Non_Caractere(point) ? std::string_view("?") : std::string_view(special, n));
      }
      p = debut = special + n;
    } else {
      Ajoute_Ligne(std::string_view(debut, static_cast<std::size_t>(special - debut)));
      if (debordee_) return;
      // DEL is a control character too.
      Ajoute_Ligne(o == '@' ? std::string_view("@@") : std::string_view(" "));
      p = debut = special + 1;
    }
    if (debordee_) return;
  }
  Ajoute_Ligne(std::string_view(debut, static_cast<std::size_t>(fin - debut)));
}

// The records of a lot of rows written on a second thread, with the trace
// lines each row gave, for the first thread to put in their place.
struct Lot_Ecrit {
  std::string octets;
  std::vector<std::size_t> fins;                            // end of each row's record
  std::vector<std::pair<std::int32_t, std::string>> trace;  // row, line
  std::string jour;                                         // the date of change written
  std::exception_ptr erreur;
};

class Redacteur {
 public:
  Redacteur(Etat& etat, Plateforme& plateforme, Ecrivain_Texte& fichier, const Dates_En_Avance* dates)
      : etat_(etat),
        plateforme_(plateforme),
        sortie_(fichier, etat.Chemin_Gedcom, Forme_De(etat.Codage_Gedcom)),
        ansel_(Forme_De(etat.Codage_Gedcom) == Forme::Ansel),
        dates_prets_(dates) {
    presentes_ = Juridictions_Presentes(etat_);
  }
  // A writer of individuals in memory for a second thread, which never
  // calls the platform: the day of each lot is given.
  Redacteur(const Redacteur& premier, std::string& memoire)
      : etat_(premier.etat_),
        plateforme_(premier.plateforme_),
        sortie_(memoire, Forme_De(premier.etat_.Codage_Gedcom)),
        presentes_(premier.presentes_),
        ansel_(premier.ansel_),
        jour_fixe_(true),
        aujourdhui_(premier.aujourdhui_),
        dates_individus_(premier.dates_individus_),
        dates_unions_(premier.dates_unions_) {}

  void Ecrit_Tout();

 private:
  void Ecrit_Entete();
  // The records of one section, 1..nb, and what the window sees of them.
  struct Suite {
    std::int32_t nb;
    void (Redacteur::*ecrit)(std::int32_t);  // the records of rank n, if any
    bool progression;                        // a step of the progress bar for each
    bool evenements;                         // a turn of events after each rank
    bool abandon;                            // a cancel stops the section
    bool abandon_trace;                      // and is written in the trace
    bool changement;                         // the records hold today's date
  };
  void Ecrit_Suite(const Suite& suite);
  // One rank and its turn of events; false once the user cancels.
  bool Un_Et_Tour(const Suite& suite, std::int32_t n, bool avance = true);
  void Ecrit_A_Deux(const Suite& suite);
  void Ecrit_Lot(const Suite& suite, Lot_Ecrit& lot, std::int32_t premiere, std::int32_t derniere);
  void Ecrit_Individus();
  void Individu_Si_Ecrit(std::int32_t n);
  void Ecrit_Individu(std::int32_t n);
  void Ecrit_Unions();
  void Ecrit_Union(std::int32_t u);
  void Ecrit_Sources();
  void Sources_Rang(std::int32_t n);
  void Ecrit_Source_Enregistrement(std::string_view prefixe, std::int32_t n, std::string_view titre);
  template <class Valeur, class Date_Normalisee_De>
  void Ecrit_Evenement(const Evenement& e, std::int32_t numero, Valeur valeur, Date_Normalisee_De date);
  void Ecrit_Note(std::int32_t niveau, std::string_view texte, int champ);
  void Ecrit_Source(std::int32_t niveau, char lettre, std::int32_t numero);
  void Ecrit_Changement();
  const std::string& Date_Du_Jour(const Horodatage& h);
  void Abandon(bool dans_la_trace);

  // Lines that hold values of the source are built in the output block:
  // "@" doubled, control characters as blanks, then cut at the length
  // GEDCOM allows.
  void Debut(std::string_view prefixe) {
    sortie_.Ouvre_Ligne();
    sortie_.Ajoute_Ligne(prefixe);
  }
  void Texte(std::string_view valeur, int champ = 0) { sortie_.Ajoute_Echappe(valeur, champ); }
  // A DATE value: a leading calendar escape ("@#DFRENCH R@") is syntax.
  void Valeur_Date(std::string_view date);
  // Ends the line; when too long, cuts it and names `champ` of the record
  // being written in the trace.
  void Fin_Ligne(int champ);
  // A pointer to an individual, left out (with a trace line) when that row
  // is not written: a file must not point to a record it does not hold.
  bool Individu_Ecrit(std::int32_t ligne) const;
  void Pointeur_Omis(std::string_view lien, std::int32_t ligne);

  Etat& etat_;
  Plateforme& plateforme_;
  Sortie sortie_;
  std::array<bool, Nb_Juridictions> presentes_{};
  // Where a trace line about the line being written points: the record,
  // and the field when known.
  std::string Lieu(int champ) const;
  // The longest start of `texte` that fits in `place` once escaped, so that
  // a cut never separates the two "@" of a pair.
  std::size_t Debut_Qui_Tient(std::string_view texte, std::size_t place) const;

  bool ansel_;
  char enregistrement_ = 'H';  // what is being written: H header, I individual, F family
  // The characters of the record said in the trace, with their field.
  std::vector<std::pair<char32_t, int>> signales_;
  std::int32_t signales_numero_ = -1;
  char signales_enregistrement_ = 0;
  std::int32_t numero_ = 0;
  // Today as normalised, kept while the calendar day does not change, or
  // given, for a writer in memory.
  bool jour_fixe_ = false;
  Horodatage jour_{0, 0, 0, 0, 0, 0};
  std::string aujourdhui_;

  // Where trace lines go: the trace, or the lot being written in memory.
  std::vector<std::pair<std::int32_t, std::string>>* trace_lot_ = nullptr;
  void Trace(std::string_view ligne) {
    if (trace_lot_ != nullptr) trace_lot_->emplace_back(numero_, ligne);
    else etat_.Trace.Ecrit_Ligne(ligne);
  }

  // The dates of each table, normalised on another core; a date's trace
  // lines are written at each use. Those of the rows read may have been
  // normalised while the parents were linked.
  const Dates_En_Avance* dates_prets_ = nullptr;
  const Dates_En_Avance* dates_individus_ = nullptr;
  std::unique_ptr<Dates_En_Avance> unions_en_avance_;  // of the first writer
  const Dates_En_Avance* dates_unions_ = nullptr;
  std::string hors_reserve_;  // a date of a row the normalised ones stop before
  Date_Rangee Date_Individu(std::int32_t n, std::size_t k);
  std::string_view Utilise(Date_Rangee date);
};

std::string_view Redacteur::Utilise(Date_Rangee date) {
  date.Pour_Chaque_Trace([this](std::string_view l) { Trace(l); });
  return date.texte();
}

Date_Rangee Redacteur::Date_Individu(std::int32_t n, std::size_t k) {
  if (n <= dates_individus_->lignes()) return dates_individus_->Date(n, static_cast<int>(k));
  hors_reserve_ = Range_Date(Normalise_Date(etat_.Individus.texte(n, Evenements_Individu[k].date)));
  return Date_Rangee(hors_reserve_.data());
}

const std::string& Redacteur::Date_Du_Jour(const Horodatage& h) {
  if (h.annee != jour_.annee || h.mois != jour_.mois || h.jour != jour_.jour || aujourdhui_.empty()) {
    Date_Normalisee d = Normalise_Date(h.Date_Courte());
    for (const auto& l : d.trace) Trace(l);
    aujourdhui_ = std::move(d.texte);
    jour_ = h;
  }
  return aujourdhui_;
}

void Redacteur::Ecrit_Tout() {
  Ecrit_Entete();
  if (etat_.NbUnions >= 1) {
    // The families' dates are normalised while the individuals are written.
    const Table_Unions& t = etat_.Unions;
    const bool divorce = etat_.Mappe(champ::Date_Divorce) && t.existe(champ::Date_Divorce);
    unions_en_avance_ = std::make_unique<Dates_En_Avance>(etat_.NbUnions, 2, [&t, divorce](std::int32_t u, int k) {
      if (k == 0) return t.texte(u, champ::Date_Union);
      return divorce ? t.texte(u, champ::Date_Divorce) : std::string_view();
    });
    dates_unions_ = unions_en_avance_.get();
  }
  Ecrit_Individus();
  if (etat_.NbUnions >= 1 && !etat_.Abandon_Demande) Ecrit_Unions();
  dates_unions_ = nullptr;
  unions_en_avance_.reset();
  Ecrit_Sources();
  sortie_ << "0 TRLR";
  sortie_.Fin();
  sortie_.Termine();

  if (sortie_.approximations() > 0) {
    std::string ligne = "- ";
    ligne += std::to_string(sortie_.approximations());
    ligne += " caractère(s) sans équivalent ANSEL écrit(s) sous une forme approchée."sv;
    etat_.Trace.Ecrit_Ligne(ligne);
  }
}

void Redacteur::Ecrit_Entete() {
  Sortie& s = sortie_;
  const Horodatage maintenant = plateforme_.Maintenant();
  s << "0 HEAD";
  s.Fin();
  s << "1 SOUR Arbrelio";
  s.Fin();
  s << "2 VERS " << std::int32_t{VersionMajeure} << '.' << std::int32_t{VersionMineure} << '.'
    << std::int32_t{VersionRevision};
  s.Fin();
  s << "2 NAME Dorvalen";
  s.Fin();
  s << "2 CORP Oculane";
  s.Fin();
  s << "3 ADDR Ortelune France";
  s.Fin();
  s << "1 DATE " << Date_Du_Jour(maintenant);
  s.Fin();
  s << "2 TIME " << maintenant.Heure();
  s.Fin();
  s << "1 GEDC";
  s.Fin();
  // UTF-8 is defined from GEDCOM 5.5.1 on.
  s << std::string_view(Egal_Sans_Casse(etat_.Codage_Gedcom, Jeu_Utf8.nom) ? "2 VERS 5.5.1" : "2 VERS 5.5");
  s.Fin();
  // GEDCOM 5.5 allows this one spelling only.
  s << "2 FORM LINEAGE-LINKED";
  s.Fin();
  s << "1 CHAR " << etat_.Codage_Gedcom;
  s.Fin();
  s << "1 SUBM @S1@";
  s.Fin();
  // A folder's name may hold line breaks and other control characters: the
  // header keeps the name on its one line.
  std::string fichier = Texte_Chemin(etat_.Chemin_Gedcom);
  for (char& c : fichier)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  Debut("1 FILE ");
  Texte(fichier);
  Fin_Ligne(0);
  s << "1 LANG FRENCH";
  s.Fin();
  s << "1 PLAC";
  s.Fin();
  s << "2 FORM Ville";
  for (std::size_t j = 0; j < Nb_Juridictions; ++j)
    if (presentes_[j]) s << Noms_Juridictions[j];
  s.Fin();

  s << "0 @S1@ SUBM";
  s.Fin();
  s << "1 NAME /INCONNU/";
  s.Fin();
}

void Redacteur::Abandon(bool dans_la_trace) {
  const auto texte = "Abandon de l'import pendant l'écriture GedCom..."sv;
  plateforme_.Message(texte, Icone::Information, Boutons::Ok);
  if (dans_la_trace) etat_.Trace.Ecrit_Ligne(texte);
}

void Redacteur::Ecrit_Individus() {
  const std::int32_t nb = etat_.NbIndividus;
  plateforme_.Sablier_Barre(0, nb, 0);
  plateforme_.Sablier_Action("Ecriture des individus du fichier GedCom...");
  const Table_Individus& t = etat_.Individus;
  std::optional<Dates_En_Avance> propres;
  dates_individus_ = dates_prets_;
  if (dates_individus_ == nullptr) {
    propres.emplace(nb, static_cast<int>(Evenements_Individu.size()),
                    [&t](std::int32_t n, int k) { return t.texte(n, Case_De(Evenements_Individu, k).date); });
    dates_individus_ = &*propres;
  }
  Ecrit_Suite({.nb = nb,
               .ecrit = &Redacteur::Individu_Si_Ecrit,
               .progression = true,
               .evenements = true,
               .abandon = true,
               .abandon_trace = false,
               .changement = true});
  dates_individus_ = nullptr;
}

void Redacteur::Individu_Si_Ecrit(std::int32_t n) {
  // "SP" only states a childless couple: its union exists, the row is nobody.
  if (Individu_Ecrit(n)) Ecrit_Individu(n);
}

void Redacteur::Ecrit_Suite(const Suite& suite) {
  if (suite.nb >= std::max(Seuil_Ecriture_A_Deux, 2 * Lignes_Par_Lot_Ecrit)) {
    Ecrit_A_Deux(suite);
    return;
  }
  for (std::int32_t n = 1; n <= suite.nb; ++n)
    if (!Un_Et_Tour(suite, n)) return;
}

bool Redacteur::Un_Et_Tour(const Suite& suite, std::int32_t n, bool avance) {
  if (avance && suite.progression) plateforme_.Sablier_Avance();
  (this->*suite.ecrit)(n);
  if (suite.evenements) plateforme_.Evenements();
  if (!suite.abandon || !etat_.Abandon_Demande) return true;
  Abandon(suite.abandon_trace);
  return false;
}

// A record depends on its rank alone: lots of ranks are written in memory
// on a second thread, and this one puts each lot in its place, with its
// trace lines, rank after rank, so that the file, the trace, the progress,
// a cancel and each date of change are as if one thread had written them
// all. This thread also writes the file and the trace, which take a
// machine's time unevenly: a lot nobody has taken when its turn comes is
// written here, straight into the file, and while it waits for one, this
// thread writes in memory the next lot nobody has taken.
void Redacteur::Ecrit_A_Deux(const Suite& suite) {
  constexpr std::int64_t En_Vol = 4;  // lots written in memory ahead of the one put in place, at most
  const std::int32_t nb = suite.nb;
  const std::int64_t nb_lots = (std::int64_t{nb} + Lignes_Par_Lot_Ecrit - 1) / Lignes_Par_Lot_Ecrit;
  const auto premiere = [](std::int64_t lot) { return static_cast<std::int32_t>(lot * Lignes_Par_Lot_Ecrit + 1); };
  const auto derniere = [nb](std::int64_t lot) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(nb, (lot + 1) * Lignes_Par_Lot_Ecrit));
  };

  // Lot k is written in memory into places[k % En_Vol].
  struct Place {
    Lot_Ecrit lot;
    std::int64_t fait = -1;  // the lot it holds, once written
  };
  std::array<Place, En_Vol> places;
  std::string memoire, memoire_ici;
  Redacteur second(*this, memoire);
  Redacteur ici(*this, memoire_ici);
  std::mutex mutex;
  std::condition_variable change;
  std::int64_t prochain = 0;  // the first lot nobody has taken
  std::int64_t en_place = 0;  // the lot being put in place; those before it are
  bool arret = false;
  // The day the lots are written with.
  std::string jour = suite.changement ? Date_Du_Jour(plateforme_.Maintenant()) : std::string();

  // The next lot nobody has taken, if its place is free; -1 otherwise.
  // Under the lock.
  const auto prend = [&]() -> std::int64_t {
    if (prochain >= nb_lots || prochain >= en_place + En_Vol) return -1;
    return prochain++;
  };
  const auto en_memoire = [&](Redacteur& redacteur, std::int64_t k, const std::string& jour_lot) {
    Lot_Ecrit& lot = Case_De(places, static_cast<std::int32_t>(k % En_Vol)).lot;
    redacteur.aujourdhui_ = jour_lot;
    lot.jour = jour_lot;
    lot.erreur = nullptr;
    try {
      redacteur.Ecrit_Lot(suite, lot, premiere(k), derniere(k));
    } catch (...) {
      lot.erreur = std::current_exception();
    }
    // Read before the lot is handed over: its place may be written again at once.
    const bool reussi = lot.erreur == nullptr;
    {
      std::lock_guard verrou(mutex);
      Case_De(places, static_cast<std::int32_t>(k % En_Vol)).fait = k;
    }
    change.notify_all();
    return reussi;
  };

  // A second thread that cannot start leaves every lot to this one.
  std::thread fil;
  try {
    fil = Lance_Fil("gedcom", [&] {
      for (;;) {
        std::int64_t k = -1;
        std::string jour_lot;
        {
          std::unique_lock verrou(mutex);
          change.wait(verrou, [&] { return arret || prochain >= nb_lots || prochain < en_place + En_Vol; });
          if (arret || (k = prend()) < 0) return;
          jour_lot = jour;
        }
        if (!en_memoire(second, k, jour_lot)) return;
      }
    });
  } catch (const std::system_error&) {
  }
  // On every way out, the second thread is stopped and waited for.
  struct Arret {
    std::thread& fil;
    std::mutex& mutex;
    std::condition_variable& change;
    bool& arret;
    ~Arret() {
      {
        std::lock_guard verrou(mutex);
        arret = true;
      }
      change.notify_all();
      if (fil.joinable()) fil.join();
    }
  } attente{fil, mutex, change, arret};

  for (std::int64_t l = 0; l < nb_lots; ++l) {
    Place& place = Case_De(places, static_cast<std::int32_t>(l % En_Vol));
    bool direct = false;
    {
      std::lock_guard verrou(mutex);
      en_place = l;
      if (prochain == l) {
        prochain = l + 1;
        direct = true;
      }
    }
    change.notify_all();
    if (direct) {
      for (std::int32_t n = premiere(l); n <= derniere(l); ++n)
        if (!Un_Et_Tour(suite, n)) return;
      continue;
    }
    for (;;) {
      std::int64_t k = -1;
      std::string jour_lot;
      {
        std::unique_lock verrou(mutex);
        if (place.fait == l) break;
        if ((k = prend()) < 0) {
          change.wait(verrou, [&] { return place.fait == l || (prochain < nb_lots && prochain < en_place + En_Vol); });
          continue;
        }
        jour_lot = jour;
      }
      en_memoire(ici, k, jour_lot);
    }
    const Lot_Ecrit& lot = place.lot;
    if (lot.erreur) std::rethrow_exception(lot.erreur);
    std::size_t t = 0;
    std::size_t fin = 0;
    std::int32_t n = premiere(l);
    bool abandon = false;
    bool nouveau_jour = false;
    for (; n <= derniere(l) && !abandon; ++n) {
      if (suite.progression) plateforme_.Sablier_Avance();
      // Past midnight, the rest of the lot is written here, with the new day.
      if (suite.changement && Date_Du_Jour(plateforme_.Maintenant()) != lot.jour) {
        nouveau_jour = true;
        break;
      }
      for (; t < lot.trace.size() && lot.trace[t].first == n; ++t) etat_.Trace.Ecrit_Ligne(lot.trace[t].second);
      fin = Case_De(lot.fins, n - premiere(l));
      if (suite.evenements) plateforme_.Evenements();
      abandon = suite.abandon && etat_.Abandon_Demande;
    }
    sortie_.Ajoute_Tel_Quel(std::string_view(lot.octets).substr(0, fin));
    {
      std::lock_guard verrou(mutex);
      place.fait = -1;
      if (nouveau_jour) jour = aujourdhui_;
    }
    if (abandon) {
      Abandon(suite.abandon_trace);
      return;
    }
    if (nouveau_jour)
      for (bool avance = false; n <= derniere(l); ++n, avance = true)
        if (!Un_Et_Tour(suite, n, avance)) return;
  }
}

void Redacteur::Ecrit_Lot(const Suite& suite, Lot_Ecrit& lot, std::int32_t premiere, std::int32_t derniere) {
  lot.octets.clear();
  lot.fins.clear();
  lot.trace.clear();
  sortie_.Vers(lot.octets);
  trace_lot_ = &lot.trace;
  for (std::int32_t n = premiere; n <= derniere; ++n) {
    numero_ = n;
    (this->*suite.ecrit)(n);
    lot.fins.push_back(sortie_.ecrits());
  }
  sortie_.Vide();
}

void Redacteur::Ecrit_Individu(std::int32_t n) {
  Sortie& s = sortie_;
  const Table_Individus& t = etat_.Individus;
  const Table_Individus::Rangee r = t.rangee(n);
  const std::string_view nom = r.texte(champ::Nom);
  const std::string_view prenom = r.texte(champ::Prenom);
  const std::string_view autres = r.texte(champ::Autres_Prenoms);

  enregistrement_ = 'I';
  numero_ = n;
  s << "0 @I" << n << "@ INDI";
  s.Fin();
  Debut("1 NAME ");
  Forme_Nom(
      prenom, autres, nom, [this](std::string_view v, int c) { Texte(v, c); },
      [this](char c) { sortie_.Ajoute_Ligne(c); });
  Fin_Ligne(champ::Nom);
  Debut("2 GIVN ");
  Texte(prenom, champ::Prenom);
  sortie_.Ajoute_Ligne(' ');
  Texte(autres, champ::Autres_Prenoms);
  Fin_Ligne(champ::Prenom);
  Debut("2 SURN ");
  Texte(nom);
  Fin_Ligne(champ::Nom);
  Debut("1 SEX ");
  Texte(r.texte(champ::Sexe));
  Fin_Ligne(champ::Sexe);
  if (etat_.Mappe(champ::Profession)) {
    const std::string_view v = r.texte(champ::Profession);
    if (!v.empty()) {
      Debut("1 OCCU ");
      Texte(v);
      Fin_Ligne(champ::Profession);
    }
  }
  if (etat_.Mappe(champ::Religion)) {
    const std::string_view v = r.texte(champ::Religion);
    if (!v.empty()) {
      Debut("1 RELI ");
      Texte(v);
      Fin_Ligne(champ::Religion);
    }
  }
  const std::string_view sosa = r.texte(champ::No_Sosa);
  if (!sosa.empty()) {
    Debut("1 REFN ");
    Texte(sosa);
    Fin_Ligne(champ::No_Sosa);
  }
  if (etat_.Mappe(champ::Note_Individu)) {
    const std::string_view v = r.texte(champ::Note_Individu);
    if (!v.empty()) Ecrit_Note(1, v, champ::Note_Individu);
  }
  const auto valeur = [&r](int c) { return r.texte(c); };
  for (std::size_t k = 0; k < Evenements_Individu.size(); ++k)
    Ecrit_Evenement(Evenements_Individu[k], n, valeur, [this, n, k] { return Date_Individu(n, k); });

  if (t.Union_Parents(n) > 0) {
    s << "1 FAMC @F" << t.Union_Parents(n) << '@';
    s.Fin();
  }
  const std::int32_t nb_unions = t.Nb_Unions_Individu(n);
  s << "1 NMR " << nb_unions;
  s.Fin();
  for (std::int32_t k = 1; k <= std::min<std::int32_t>(nb_unions, Emplacements_20::Nb); ++k) {
    s << "1 FAMS @F" << t.Unions_Individu.lit(n, k) << '@';
    s.Fin();
  }
  s << "1 NCHI " << t.Nb_Enfants(n);
  s.Fin();
  Ecrit_Changement();
}

void Redacteur::Ecrit_Unions() {
  const std::int32_t nb = etat_.NbUnions;
  plateforme_.Sablier_Barre(0, nb, 0);
  plateforme_.Sablier_Action("Ecriture des unions du fichier GedCom...");
  Ecrit_Suite({.nb = nb,
               .ecrit = &Redacteur::Ecrit_Union,
               .progression = true,
               .evenements = true,
               .abandon = true,
               .abandon_trace = true,
               .changement = true});
}

void Redacteur::Ecrit_Union(std::int32_t u) {
  Sortie& s = sortie_;
  const Table_Unions& t = etat_.Unions;

  enregistrement_ = 'F';
  numero_ = u;
  s << "0 @F" << u << "@ FAM";
  s.Fin();
  if (t.Mari(u) != 0) {
    if (Individu_Ecrit(t.Mari(u))) {
      s << "1 HUSB @I" << t.Mari(u) << '@';
      s.Fin();
    } else {
      Pointeur_Omis("HUSB", t.Mari(u));
    }
  }
  if (t.Femme(u) != 0) {
    if (Individu_Ecrit(t.Femme(u))) {
      s << "1 WIFE @I" << t.Femme(u) << '@';
      s.Fin();
    } else {
      Pointeur_Omis("WIFE", t.Femme(u));
    }
  }
  const std::int32_t nb_enfants = t.Nb_Enfants_Union(u);
  s << "1 NCHI " << nb_enfants;
  s.Fin();
  for (std::int32_t k = 0; k < std::min<std::int32_t>(nb_enfants, Table_Unions::Max_Enfants); ++k) {
    const std::int32_t enfant = Case_De(t.Enfants_Union(u), k);
    if (!Individu_Ecrit(enfant)) {
      Pointeur_Omis("CHIL", enfant);
      continue;
    }
    s << "1 CHIL @I" << enfant << '@';
    s.Fin();
  }
  Ecrit_Evenement(
      Mariage, u, [&t, u](int c) { return t.texte(u, c); }, [this, u] { return dates_unions_->Date(u, 0); });
  if (etat_.Mappe(champ::Date_Divorce)) {
    const std::string_view divorce = t.texte(u, champ::Date_Divorce);
    if (!divorce.empty()) {
      s << "1 DIV ";
      s.Fin();
      s << "2 TYPE Divorce";
      s.Fin();
      Debut("2 DATE ");
      Valeur_Date(Utilise(dates_unions_->Date(u, 1)));
      Fin_Ligne(champ::Date_Divorce);
    }
  }
  Ecrit_Changement();
}

template <class Valeur, class Date_Normalisee_De>
void Redacteur::Ecrit_Evenement(const Evenement& e, std::int32_t numero, Valeur valeur, Date_Normalisee_De date_de) {
  Sortie& s = sortie_;
  const std::string_view date = valeur(e.date);
  const std::string_view ville = valeur(e.ville);
  if (date.empty() && ville.empty()) return;
  s << e.etiquette;
  s.Fin();
  s << e.type;
  s.Fin();
  if (!date.empty()) {
    Debut("2 DATE ");
    Valeur_Date(Utilise(date_de()));
    Fin_Ligne(e.date);
  }
  if (!ville.empty()) {
    Debut("2 PLAC ");
    Forme_Lieu(
        etat_, e, presentes_, valeur, [this](std::string_view v, int c) { Texte(v, c); },
        [this](char c) { sortie_.Ajoute_Ligne(c); });
    Fin_Ligne(e.ville);
  }
  if (etat_.Mappe(e.note)) {
    const std::string_view note = valeur(e.note);
    if (!note.empty()) Ecrit_Note(2, note, e.note);
  }
  if (etat_.Mappe(e.source)) {
    if (!valeur(e.source).empty()) Ecrit_Source(2, e.lettre, numero);
  }
}

void Redacteur::Ecrit_Note(std::int32_t niveau, std::string_view texte, int champ) {
  // Pieces of 80 characters joined by CONC, which adds nothing at the cut;
  // fewer when they would not fit in a line (characters of four bytes), and
  // a letter keeps its accents on its own piece.
  constexpr std::size_t Piece = 80;
  std::size_t pris = 0;
  std::string debut = std::to_string(niveau) + " NOTE ";
  do {
    const std::string_view reste = texte.substr(pris);
    Debut(debut);
    std::size_t piece = Debut_En_Caracteres(reste, Piece);
    // No character weighs more than three per byte: most pieces fit unweighed.
    if (3 * piece > Longueur_Ligne - debut.size())
      piece = std::max<std::size_t>(1, Debut_Qui_Tient(reste.substr(0, piece), Longueur_Ligne - debut.size()));
    Texte(reste.substr(0, piece));
    Fin_Ligne(champ);
    pris += piece;
    debut = std::to_string(niveau + 1) + " CONC ";
  } while (pris < texte.size());
}

void Redacteur::Ecrit_Source(std::int32_t niveau, char lettre, std::int32_t numero) {
  sortie_ << niveau << " SOUR @S" << lettre << numero << '@';
  sortie_.Fin();
}

void Redacteur::Ecrit_Changement() {
  sortie_ << "1 CHAN";
  sortie_.Fin();
  sortie_ << "2 DATE " << (jour_fixe_ ? aujourdhui_ : Date_Du_Jour(plateforme_.Maintenant()));
  sortie_.Fin();
}

void Redacteur::Valeur_Date(std::string_view date) {
  if (date.starts_with("@#D")) {
    const auto fin = date.find('@', 3);
    if (fin != std::string_view::npos) {
      sortie_.Ajoute_Ligne(date.substr(0, fin + 1));
      date.remove_prefix(fin + 1);
    }
  }
  Texte(date);
}

std::size_t Redacteur::Debut_Qui_Tient(std::string_view texte, std::size_t place) const {
  // No character weighs more than three per byte: most texts fit unweighed.
  if (3 * texte.size() <= place) return texte.size();
  std::size_t pris = 0;
  std::size_t i = 0;
  while (i < texte.size()) {
    char32_t p = 0;
    const std::size_t n = Lit_Caractere(texte, i, p);
    pris += p == '@' ? 2 : Est_Controle_Bidi(p) ? 0 : sortie_.Poids(p);
    if (pris > place) break;
    i += n;
  }
  return Coupe_Hors_Marques(texte, i);
}

std::string Redacteur::Lieu(int champ) const {
  if (enregistrement_ == 'H') return std::string("chemin du fichier GEDCOM dans l'en-tête"sv);
  std::string texte = enregistrement_ == 'I' ? "individu n°" : "union n°";
  texte += std::to_string(numero_);
  if (champ > 0) {
    texte += ", champ \"";
    texte += Libelle_Champ(champ);
    texte += '"';
  }
  return texte;
}

void Redacteur::Fin_Ligne(int champ) {
  // Said once a record and field: a name is written three times.
  if (!sortie_.signales().empty() && (signales_numero_ != numero_ || signales_enregistrement_ != enregistrement_)) {
    signales_.clear();
    signales_numero_ = numero_;
    signales_enregistrement_ = enregistrement_;
  }
  for (const Caractere_Signale& c : sortie_.signales()) {
    const int ou = c.champ != 0 ? c.champ : champ;
    if (std::find(signales_.begin(), signales_.end(), std::pair{c.point, ou}) != signales_.end()) continue;
    signales_.emplace_back(c.point, ou);
    if (c.omis)
      Trace(std::string("- Caractère de contrôle bidirectionnel ") + Nom_Caractere(c.point) + " omis : " + Lieu(ou));
    else
      Trace("- Caractère " + Nom_Caractere(c.point) + " sans équivalent " + etat_.Codage_Gedcom +
            " remplacé par \"?\" : " + Lieu(ou));
  }
  const std::string_view ligne = sortie_.Ligne();
  std::size_t garde = ligne.size();
  if (ligne.size() > Longueur_Ligne / (ansel_ ? 3 : 1)) {
    std::size_t pris = 0;
    for (garde = 0; garde < ligne.size();) {
      char32_t p = 0;
      const std::size_t n = Lit_Caractere(ligne, garde, p);
      const std::size_t poids = sortie_.Poids(p);
      if (pris + poids > Longueur_Ligne) break;
      pris += poids;
      garde += n;
    }
  }
  // The bytes past those kept are past any cut (Gardes holds 255 characters).
  if (garde < ligne.size() || sortie_.Debordee()) {
    // Not between the two "@" of a pair: count the run of "@" the cut ends.
    std::size_t arobases = 0;
    while (arobases < garde && ligne[garde - 1 - arobases] == '@') ++arobases;
    if (arobases % 2 == 1 && garde < ligne.size() && ligne[garde] == '@') --garde;
    // Nor between a letter and its accents.
    garde = Coupe_Hors_Marques(ligne, garde);
    // Built in two steps: clang 14 crashes on a local initialised by a "…"sv literal.
    std::string texte;
    texte += "- Ligne GEDCOM coupée à 255 caractères : "sv;
    texte += Lieu(champ);
    Trace(texte);
  }
  sortie_.Ferme_Ligne(garde);
}

bool Redacteur::Individu_Ecrit(std::int32_t ligne) const {
  return ligne >= 1 && ligne <= etat_.NbIndividus && !Egal_Sans_Casse(etat_.Individus.texte(ligne, champ::Nom), "SP");
}

void Redacteur::Pointeur_Omis(std::string_view lien, std::int32_t ligne) {
  Trace("- Union n°" + std::to_string(numero_) + " : lien " + std::string(lien) + " vers l'individu n°" +
        std::to_string(ligne) + std::string(" omis, cet individu n'étant pas écrit (nom \"SP\")."sv));
}

void Redacteur::Ecrit_Source_Enregistrement(std::string_view prefixe, std::int32_t n, std::string_view titre) {
  sortie_ << prefixe << n << "@ SOUR";
  sortie_.Fin();
  // A long title goes on in CONC lines, which add nothing at the cut.
  std::string_view reste = titre;
  std::string_view debut = "1 TITL ";
  do {
    Debut(debut);
    const std::size_t pris = Debut_Qui_Tient(reste, Longueur_Ligne - sortie_.Ligne().size());
    Texte(reste.substr(0, pris));
    Fin_Ligne(0);
    reste.remove_prefix(pris);
    debut = "2 CONC ";
  } while (!reste.empty());
}

// The records of the individuals' sources, by kind.
struct Source_Individu {
  int champ;
  std::string_view prefixe;
};
constexpr std::array<Source_Individu, 4> Sources_Individu = {{{champ::Source_Naissance, "0 @SN"},
                                                              {champ::Source_Bapteme, "0 @SB"},
                                                              {champ::Source_Deces, "0 @SD"},
                                                              {champ::Source_Sepulture, "0 @SS"}}};

void Redacteur::Ecrit_Sources() {
  const bool union_mappee = etat_.Mappe(champ::Source_Union);
  bool une_mappee = union_mappee;
  for (const auto& src : Sources_Individu) une_mappee = une_mappee || etat_.Mappe(src.champ);
  if (!une_mappee) return;
  // Unions never outnumber rows in an import, but a source must not be lost
  // if they did: numbers go up to the larger count. No cancel is tested
  // here: sources are written even after one.
  const std::int32_t dernier = std::max(etat_.NbIndividus, union_mappee ? etat_.NbUnions : 0);
  Ecrit_Suite({.nb = dernier,
               .ecrit = &Redacteur::Sources_Rang,
               .progression = false,
               .evenements = false,
               .abandon = false,
               .abandon_trace = false,
               .changement = false});
}

void Redacteur::Sources_Rang(std::int32_t n) {
  if (n <= etat_.NbIndividus) {
    for (const auto& src : Sources_Individu) {
      if (!etat_.Mappe(src.champ)) continue;
      const std::string_view titre = etat_.Individus.texte(n, src.champ);
      if (!titre.empty()) Ecrit_Source_Enregistrement(src.prefixe, n, titre);
    }
  }
  if (n <= etat_.NbUnions && etat_.Mappe(champ::Source_Union)) {
    const std::string_view titre = etat_.Unions.texte(n, champ::Source_Union);
    if (!titre.empty()) Ecrit_Source_Enregistrement("0 @SU", n, titre);
  }
}

}  // namespace

std::unique_ptr<Dates_En_Avance> Prepare_Dates_Individus(const Etat& etat) {
  if (etat.NbIndividus < 1) return nullptr;
  std::array<Table_Individus::Vue, Evenements_Individu.size()> vues;
  for (std::size_t k = 0; k < vues.size(); ++k) vues[k] = etat.Individus.vue(Evenements_Individu[k].date);
  return std::make_unique<Dates_En_Avance>(
      etat.NbIndividus, static_cast<int>(vues.size()),
      [vues = std::move(vues)](std::int32_t n, int k) { return Case_De(vues, k).lit(n); });
}

void Ecrit_GedCom(Etat& etat, Plateforme& plateforme, Ecrivain_Texte& fichier, const Dates_En_Avance* dates) {
  Redacteur redacteur(etat, plateforme, fichier, dates);
  redacteur.Ecrit_Tout();
}

void Annonce_GedCom(const Etat& etat, Plateforme& plateforme) {
  std::string message = "Le fichier Gedcom : ";
  message += Texte_Chemin(etat.Chemin_Gedcom);
  message += " a été créé."sv;
  plateforme.Message(message, Icone::Information, Boutons::Ok);
}

void Ecriture_GedCom(Etat& etat, Plateforme& plateforme) {
  Ecrivain_Texte fichier;
  Ecrit_GedCom(etat, plateforme, fichier);
  fichier.Valide();
  Annonce_GedCom(etat, plateforme);
}

}  // namespace arbrelio
