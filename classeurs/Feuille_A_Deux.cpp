// A large sheet's two parsers (see Feuille_A_Deux.h): the first parser's
// side in Lit, the cutting on `feuille-2` in Coupe::Remplit.

#include "classeurs/Feuille_A_Deux.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <utility>

#include "classeurs/Xml.h"
#include "core/Passage.h"

namespace arbrelio::classeur {

namespace {
// Pieces of a megabyte or half: a few milliseconds of parsing each, so
// that the two threads wait little for each other, and little text is held
// ahead. The first thread also puts the spans' rows in place: it parses less.
std::atomic<std::size_t> Taille_Brut{std::size_t{1} << 19};
std::atomic<std::size_t> Taille_Rangees{std::size_t{1} << 20};
std::atomic<std::size_t> A_Part{0};
// Text held without finding a row to cut at: nothing more is cut.
constexpr std::size_t Attente_Max = std::size_t{16} << 20;
// Pieces cut ahead of the first parser: two spans and the text between.
constexpr std::size_t Morceaux_En_Avance = 4;

bool Fin_De_Nom(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }
}  // namespace

// The second thread's side: the text of the part read, cut into pieces.
class Feuille_A_Deux::Coupe {
 public:
  Coupe(Bloc_Suivant suivant, std::string balise)
      : suivant_(std::move(suivant)), balise_(std::move(balise)), tailles_(Tailles_Actuelles()) {}

  // The next piece into `m`: text given as is, then a span of rows; false
  // at the end. The archive's failure is thrown after the text before it.
  bool Remplit(Morceau& m);

 private:
  bool Lit_Bloc();  // one more block into en_attente_; false at the end
  void Examine();
  std::optional<std::size_t> Coupe_Apres(std::size_t position);
  void Avance(std::size_t jusqua);

  Bloc_Suivant suivant_;
  const std::string balise_;
  const Tailles tailles_;

  // Text of the part read, not yet cut: en_attente_ from debut_.
  std::string en_attente_;
  std::size_t debut_ = 0;
  std::size_t examine_ = 0;  // examined for comments and the like up to here
  char precedent_ = '\0';    // the byte before examine_
  std::string declaration_;  // the part's XML declaration, for the spans
  bool premier_bloc_ = true;
  bool fin_part_ = false;
  bool sequentiel_ = false;                 // no more cuts
  std::exception_ptr echec_;                // of the archive
  std::optional<std::size_t> fin_rangees_;  // the span cut after the text just given
};

void Feuille_A_Deux::Fixe_Tailles(Tailles tailles) {
  Taille_Brut = tailles.brut;
  Taille_Rangees = tailles.rangees;
}

Feuille_A_Deux::Tailles Feuille_A_Deux::Tailles_Actuelles() { return {Taille_Brut.load(), Taille_Rangees.load()}; }

std::size_t Feuille_A_Deux::Morceaux_A_Part() { return A_Part.load(); }

Feuille_A_Deux::Feuille_A_Deux(Bloc_Suivant suivant, std::string balise, Analyse analyse)
    : analyse_(std::move(analyse)),
      coupe_(std::make_unique<Coupe>(std::move(suivant), std::move(balise))),
      passage_(std::make_unique<Passage<Morceau>>(
          "feuille-2", Morceaux_En_Avance, [this](Morceau& m) { return coupe_->Remplit(m); },
          [this](Morceau& m) { Acheve(m); })) {}

Feuille_A_Deux::~Feuille_A_Deux() = default;

std::size_t Feuille_A_Deux::Lit(char* tampon, std::size_t n) {
  while (reste_.empty()) {
    // The piece before is handed back: nothing of it is given any more.
    Morceau* m = passage_->Suivant();
    if (m == nullptr) return 0;
    if (!m->rangees) {
      reste_ = m->texte;
    } else if (m->resultat) {
      ++A_Part;
      prets_.push_back(std::move(*m->resultat));
      // As many line breaks as the span had, so that the first parser's
      // messages give the lines of the part.
      courant_.assign("<?").append(Marque);
      courant_.append(m->lignes, '\n');
      courant_.append("?>");
      reste_ = courant_;
    } else {
      reste_ = std::string_view(m->texte).substr(m->debut, m->taille);
    }
  }
  return Donne(reste_, tampon, n);
}

std::string Feuille_A_Deux::Prend() {
  if (prets_.empty()) return {};
  std::string r = std::move(prets_.front());
  prets_.pop_front();
  return r;
}

// On whichever thread is free.
void Feuille_A_Deux::Acheve(Morceau& m) const {
  if (!m.rangees) return;
  try {
    m.resultat = analyse_(m.texte);
  } catch (...) {
    m.resultat.reset();  // the first parser reads the span, and reports what is wrong with it
  }
  if (!m.resultat) return;
  m.lignes = 0;
  for (const char *p = m.texte.data() + m.debut, *fin = p + m.taille;
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)))) != nullptr; ++p)
    ++m.lignes;
}

bool Feuille_A_Deux::Coupe::Remplit(Morceau& m) {
  m.resultat.reset();
  if (fin_rangees_) {
    const std::size_t fin = *std::exchange(fin_rangees_, std::nullopt);
    m.rangees = true;
    m.texte.assign(declaration_).append("<r>");
    m.debut = m.texte.size();
    m.taille = fin - debut_;
    m.texte.append(en_attente_, debut_, m.taille).append("</r>");
    Avance(fin);
    return true;
  }
  m.rangees = false;
  // Text given as it is, then a span of rows.
  const auto debut_rangees =
      tailles_.rangees == 0 ? std::nullopt : Coupe_Apres(debut_ + std::max<std::size_t>(tailles_.brut, 1));
  if (!debut_rangees && debut_ == en_attente_.size() && !Lit_Bloc()) {
    if (echec_) std::rethrow_exception(echec_);
    return false;
  }
  const std::size_t jusqua = debut_rangees ? *debut_rangees : en_attente_.size();
  m.texte.assign(en_attente_, debut_, jusqua - debut_);
  Avance(jusqua);
  if (debut_rangees) fin_rangees_ = Coupe_Apres(debut_ + tailles_.rangees);
  return true;
}

bool Feuille_A_Deux::Coupe::Lit_Bloc() {
  if (fin_part_) return false;
  std::string_view bloc;
  try {
    bloc = suivant_();
  } catch (...) {
    // The text read so far is given first, as a parser alone would meet it.
    echec_ = std::current_exception();
  }
  if (bloc.empty()) {
    fin_part_ = true;
    return false;
  }
  en_attente_.append(bloc);
  if (premier_bloc_) {
    premier_bloc_ = false;
    // The declaration (its encoding) goes before each span; it alone of
    // the instructions comes before the cuts.
    std::size_t d = en_attente_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (en_attente_.compare(d, 5, "<?xml") == 0) {
      const auto fin = en_attente_.find("?>", d);
      if (fin == std::string::npos) {
        sequentiel_ = true;
      } else {
        declaration_ = en_attente_.substr(d, fin + 2 - d);
        d = fin + 2;
      }
    }
    examine_ = d;
  }
  Examine();
  return true;
}

// "<!" (a comment, a CDATA section, a document type) or "<?" past the
// declaration: no cut from there on. Looked for from the rarer second
// character, which the fast memchr finds.
void Feuille_A_Deux::Coupe::Examine() {
  const char* const texte = en_attente_.data();
  const std::size_t taille = en_attente_.size();
  for (const char apres : {'!', '?'}) {
    for (std::size_t i = examine_; i < taille && !sequentiel_;) {
      const void* trouve = std::memchr(texte + i, apres, taille - i);
      if (trouve == nullptr) break;
      const auto p = static_cast<std::size_t>(static_cast<const char*>(trouve) - texte);
      if ((p > examine_ ? texte[p - 1] : precedent_) == '<') sequentiel_ = true;
      i = p + 1;
    }
  }
  if (taille > examine_) precedent_ = texte[taille - 1];
  examine_ = taille;
}

std::optional<std::size_t> Feuille_A_Deux::Coupe::Coupe_Apres(std::size_t position) {
  std::size_t cherche = std::max(position, debut_);
  for (;;) {
    if (sequentiel_) return std::nullopt;
    const std::size_t t = en_attente_.find(balise_, std::min(cherche, en_attente_.size()));
    if (t != std::string::npos && t + balise_.size() < en_attente_.size()) {
      if (Fin_De_Nom(en_attente_[t + balise_.size()])) return t;
      cherche = t + 1;
      continue;
    }
    // A tag may straddle the end of what is read.
    if (t != std::string::npos) cherche = t;
    else if (en_attente_.size() >= balise_.size()) cherche = std::max(cherche, en_attente_.size() - balise_.size() + 1);
    // So much text without the tag: the rows are named otherwise.
    if (en_attente_.size() - debut_ > Attente_Max) sequentiel_ = true;
    if (sequentiel_ || !Lit_Bloc()) return std::nullopt;
  }
}

// The text up to `jusqua` is given.
void Feuille_A_Deux::Coupe::Avance(std::size_t jusqua) {
  debut_ = jusqua;
  // What is given goes, once it is most of what is held.
  if (debut_ >= (std::size_t{1} << 20) && debut_ * 2 >= en_attente_.size()) {
    en_attente_.erase(0, debut_);
    examine_ -= debut_;
    debut_ = 0;
  }
}

}  // namespace arbrelio::classeur
