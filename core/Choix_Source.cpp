#include "core/Choix_Source.h"

#include <algorithm>
#include <system_error>

#include "core/Texte.h"

namespace arbrelio::choix {

namespace fs = std::filesystem;

namespace {

constexpr char Separateur_Dossier = static_cast<char>(fs::path::preferred_separator);

// Names compare as the user reads them: one Windows-1252 character per
// letter, capitals folded.
// Sorted as Windows-1252 bytes, as the files of a folder always were.
std::string Cle(std::string_view nom_systeme) { return Utf8_Vers_Cp1252(Majuscules(Utf8_Valide(nom_systeme))).texte; }

bool Joker(std::string_view nom, std::string_view motif) {
  std::size_t n = 0, m = 0, etoile = std::string_view::npos, reprise = 0;
  while (n < nom.size()) {
    if (m < motif.size() && (motif[m] == '?' || motif[m] == nom[n])) {
      ++n;
      ++m;
    } else if (m < motif.size() && motif[m] == '*') {
      etoile = m++;
      reprise = n;
    } else if (etoile != std::string_view::npos) {
      m = etoile + 1;
      n = ++reprise;
    } else {
      return false;
    }
  }
  while (m < motif.size() && motif[m] == '*') ++m;
  return m == motif.size();
}

bool Cache(const std::string& nom) { return !nom.empty() && nom.front() == '.'; }

bool Trie_Noms(const std::string& a, const std::string& b) {
  const std::string ca = Cle(a), cb = Cle(b);
  return ca != cb ? ca < cb : a < b;
}

std::string Sans_Separateur_Final(std::string d) {
  if (!d.empty() && d.back() == Separateur_Dossier) d.pop_back();
  return d;
}

// "/a/b/" and "/a/./b" read as "/a/b"; a root stays itself.
fs::path Normalise(const fs::path& p) {
  std::string s = p.lexically_normal().string();
  if (s.size() > 1 && s.back() == Separateur_Dossier) s.pop_back();
  return fs::path(s);
}

}  // namespace

const std::array<Type_Source, 4>& Types_Source() {
  static const std::array<Type_Source, 4> types{{
      {"CSV (Séparateur : point-virgule)(*.csv)"sv, 1, "*.csv"},
      {"Texte (Séparateur : tabulation)(*.txt)"sv, 0, "*.txt"},
      {"Classeur OpenDocument (*.ods)", 2, "*.ods"},
      {"Classeur Excel (*.xlsx)", 3, "*.xlsx"},
  }};
  return types;
}

std::string_view Motif_Du_Code(int code) {
  for (const auto& t : Types_Source())
    if (t.code == code) return t.motif;
  return Types_Source().front().motif;
}

bool Est_Motif(std::string_view texte) { return texte.find_first_of("*?") != std::string_view::npos; }

bool Correspond_Motif(std::string_view nom, std::string_view motif) {
  const std::string cle_nom = Cle(nom);
  std::size_t debut = 0;
  while (debut <= motif.size()) {
    std::size_t fin = motif.find(';', debut);
    if (fin == std::string_view::npos) fin = motif.size();
    std::string_view piece = motif.substr(debut, fin - debut);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    // "*.*" names every file, with or without a dot, as users expect.
    if (piece == "*.*" || (!piece.empty() && Joker(cle_nom, Cle(piece)))) return true;
    debut = fin + 1;
  }
  return false;
}

std::vector<std::string> Fichiers_Du_Dossier(const fs::path& dossier, std::string_view motif) {
  std::vector<std::string> noms;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, fs::directory_options::skip_permission_denied, ec), fin; !ec && it != fin;
       it.increment(ec)) {
    std::string nom = it->path().filename().string();
    std::error_code ec_type;
    if (Cache(nom) || !it->is_regular_file(ec_type)) continue;
    if (Correspond_Motif(nom, motif)) noms.push_back(std::move(nom));
  }
  std::sort(noms.begin(), noms.end(), Trie_Noms);
  return noms;
}

std::vector<Ligne_Dossier> Lignes_Dossiers(const fs::path& racine_demandee, const fs::path& courant_demande) {
  const fs::path courant = Normalise(courant_demande);
  fs::path racine = Normalise(racine_demandee);
  fs::path relatif = courant.lexically_relative(racine);
  if (relatif.empty() || *relatif.begin() == "..") {
    racine = courant.root_path();
    relatif = courant.lexically_relative(racine);
  }

  std::vector<Ligne_Dossier> lignes;
  fs::path chemin = racine;
  lignes.push_back({racine, racine.string(), 0, true, false});
  int niveau = 0;
  for (const auto& piece : relatif) {
    if (piece.empty() || piece == ".") continue;
    chemin /= piece;
    lignes.push_back({chemin, piece.string(), ++niveau, true, false});
  }
  lignes.back().courant = true;

  std::vector<std::string> sous;
  std::error_code ec;
  for (fs::directory_iterator it(courant, fs::directory_options::skip_permission_denied, ec), fin; !ec && it != fin;
       it.increment(ec)) {
    std::string nom = it->path().filename().string();
    std::error_code ec_type;
    if (!Cache(nom) && it->is_directory(ec_type)) sous.push_back(std::move(nom));
  }
  std::sort(sous.begin(), sous.end(), Trie_Noms);
  for (auto& nom : sous) lignes.push_back({courant / nom, nom, niveau + 1, false, false});
  return lignes;
}

Resultat_Ouvrir Decide_Ouvrir(const fs::path& dossier, std::string_view nom) {
  // A root folder keeps no final separator, so the path never doubles it.
  const std::string base = Sans_Separateur_Final(dossier.string());
  // A name holding a folder of its own is not a file of this folder.
  if (nom.empty() || nom.find(Separateur_Dossier) != std::string_view::npos) return {};

  if (Est_Motif(nom)) {
    // Any pattern, not only one starting with '*', gives back the type's
    // pattern: a path holding wildcards is never taken as the source.
    if (Fichiers_Du_Dossier(dossier, nom).empty()) return {};
    return {Decision::Remet_Motif, {}};
  }

  const std::string ecrit(nom);
  std::error_code ec;
  if (fs::is_regular_file(fs::path(base + Separateur_Dossier + ecrit), ec))
    return {Decision::Accepte, fs::path(base + Separateur_Dossier + ecrit)};
  // Letter case is ignored as in the file list; the source is then the
  // file's real name, which the reader can open.
  const auto trouves = Fichiers_Du_Dossier(dossier, nom);
  if (trouves.empty()) return {};
  return {Decision::Accepte, fs::path(base + Separateur_Dossier + trouves.front())};
}

}  // namespace arbrelio::choix
