#include "classeurs/Feuille_A_Deux.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <utility>

#include "classeurs/Xml.h"
#include "core/Interruption.h"

namespace arbrelio::classeur {

namespace {
// Pieces of a megabyte or half: a few milliseconds of parsing each, so
// that the two threads wait little for each other, and little text is held
// ahead. The first thread also cuts the text and puts the spans' rows in
// place: it parses less.
std::atomic<std::size_t> Taille_Brut{std::size_t{1} << 19};
std::atomic<std::size_t> Taille_Rangees{std::size_t{1} << 20};
std::atomic<std::size_t> A_Part{0};
// Text held without finding a row to cut at: nothing more is cut.
constexpr std::size_t Attente_Max = std::size_t{16} << 20;

bool Fin_De_Nom(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }
}  // namespace

void Feuille_A_Deux::Fixe_Tailles(Tailles tailles) {
  Taille_Brut = tailles.brut;
  Taille_Rangees = tailles.rangees;
}

Feuille_A_Deux::Tailles Feuille_A_Deux::Tailles_Actuelles() { return {Taille_Brut.load(), Taille_Rangees.load()}; }

std::size_t Feuille_A_Deux::Morceaux_A_Part() { return A_Part.load(); }

Feuille_A_Deux::Feuille_A_Deux(Bloc_Suivant suivant, std::string balise, Analyse analyse)
    : suivant_(std::move(suivant)),
      balise_(std::move(balise)),
      analyse_(std::move(analyse)),
      tailles_(Tailles_Actuelles()) {}

Feuille_A_Deux::~Feuille_A_Deux() {
  {
    const std::lock_guard<std::mutex> garde(verrou_);
    arret_ = true;
  }
  change_.notify_all();
  if (fil_.joinable()) fil_.join();
}

std::size_t Feuille_A_Deux::Lit(char* tampon, std::size_t n) {
  while (reste_.empty()) {
    if (en_vol_ < 2) Prepare();
    if (morceaux_.empty()) {
      if (echec_) std::rethrow_exception(echec_);
      return 0;
    }
    Morceau m = std::move(morceaux_.front());
    morceaux_.pop_front();
    if (!m.travail) {
      reste_ = courant_ = std::move(m.texte);
      continue;
    }
    --en_vol_;
    Prepare();  // the second thread gets its next span before this one is awaited
    std::unique_lock<std::mutex> garde(verrou_);
    change_.wait(garde, [&] { return m.travail->fait; });
    garde.unlock();
    if (m.travail->resultat) {
      ++A_Part;
      prets_.push_back(std::move(*m.travail->resultat));
      // As many line breaks as the span had, so that the first parser's
      // messages give the lines of the part.
      courant_.assign("<?").append(Marque);
      courant_.append(m.travail->lignes, '\n');
      courant_.append("?>");
    } else {
      courant_ = std::move(m.travail->texte);
    }
    reste_ = courant_;
  }
  return Donne(reste_, tampon, n);
}

std::string Feuille_A_Deux::Prend() {
  if (prets_.empty()) return {};
  std::string r = std::move(prets_.front());
  prets_.pop_front();
  return r;
}

void Feuille_A_Deux::Prepare() {
  // Text given as it is, then a span of rows, until two spans are ahead.
  while (en_vol_ < 2) {
    const auto debut_rangees =
        tailles_.rangees == 0 ? std::nullopt : Coupe_Apres(debut_ + std::max<std::size_t>(tailles_.brut, 1));
    if (!debut_rangees) {
      if (debut_ == en_attente_.size() && !Remplit()) return;
      morceaux_.push_back({Extrait(en_attente_.size()), nullptr});
      return;
    }
    morceaux_.push_back({Extrait(*debut_rangees), nullptr});
    const auto fin_rangees = Coupe_Apres(debut_ + tailles_.rangees);
    if (!fin_rangees) return;
    auto travail = std::make_shared<Travail>();
    travail->texte = Extrait(*fin_rangees);
    if (!Envoie(travail)) {
      morceaux_.push_back({std::move(travail->texte), nullptr});
      sequentiel_ = true;
      return;
    }
    morceaux_.push_back({{}, std::move(travail)});
    ++en_vol_;
  }
}

bool Feuille_A_Deux::Remplit() {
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
void Feuille_A_Deux::Examine() {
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

std::optional<std::size_t> Feuille_A_Deux::Coupe_Apres(std::size_t position) {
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
    if (sequentiel_ || !Remplit()) return std::nullopt;
  }
}

std::string Feuille_A_Deux::Extrait(std::size_t jusqua) {
  std::string r = en_attente_.substr(debut_, jusqua - debut_);
  debut_ = jusqua;
  // What is given goes, once it is most of what is held.
  if (debut_ >= (std::size_t{1} << 20) && debut_ * 2 >= en_attente_.size()) {
    en_attente_.erase(0, debut_);
    examine_ -= debut_;
    debut_ = 0;
  }
  return r;
}

bool Feuille_A_Deux::Envoie(const std::shared_ptr<Travail>& travail) {
  if (!fil_.joinable()) {
    try {
      fil_ = std::thread(&Feuille_A_Deux::Travaille, this);
    } catch (const std::system_error&) {
      return false;  // one parser then reads it all
    }
  }
  {
    const std::lock_guard<std::mutex> garde(verrou_);
    file_.push_back(travail);
  }
  change_.notify_all();
  return true;
}

void Feuille_A_Deux::Travaille() {
  Fil_Auxiliaire("feuille-2");
  std::string document;
  for (;;) {
    std::shared_ptr<Travail> travail;
    {
      std::unique_lock<std::mutex> garde(verrou_);
      change_.wait(garde, [&] { return arret_ || !file_.empty(); });
      if (arret_) return;
      travail = std::move(file_.front());
      file_.pop_front();
    }
    std::optional<std::string> resultat;
    document.assign(declaration_).append("<r>").append(travail->texte).append("</r>");
    try {
      resultat = analyse_(document);
    } catch (...) {
      resultat.reset();  // the first parser reads the span, and reports what is wrong with it
    }
    std::size_t lignes = 0;
    for (const char *p = travail->texte.data(), *fin = p + travail->texte.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(fin - p)))) != nullptr; ++p)
      ++lignes;
    {
      const std::lock_guard<std::mutex> garde(verrou_);
      travail->resultat = std::move(resultat);
      travail->lignes = lignes;
      travail->fait = true;
    }
    change_.notify_all();
  }
}

}  // namespace arbrelio::classeur
