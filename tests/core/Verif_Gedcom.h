#pragma once

// An independent check of the form of a GEDCOM file, written without looking
// at the writer: every line ends with CRLF and reads "level [@xref@] TAG
// [value]", the file opens with "0 HEAD" and ends with "0 TRLR", levels rise
// by one at most, record identifiers are unique, every pointer names a
// record of the file, no line is over 255 characters (CR LF included) or
// holds a control character, and every "@" of a value is doubled (apart from
// a whole pointer and a leading calendar escape "@#D...@"). Returns the
// problems found, in French, empty when none.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace arbrelio::test {

inline std::vector<std::string> Verifie_Gedcom(std::string_view contenu) {
  std::vector<std::string> problemes;
  if (contenu.empty()) {
    problemes.push_back("fichier vide");
    return problemes;
  }
  if (contenu.size() < 2 || contenu.substr(contenu.size() - 2) != "\r\n")
    problemes.push_back("la dernière ligne ne finit pas par CRLF");

  // Lines cut at CRLF only; a lone CR or LF left inside a line is a fault.
  std::vector<std::string_view> lignes;
  for (std::size_t debut = 0; debut < contenu.size();) {
    const std::size_t fin = contenu.find("\r\n", debut);
    if (fin == std::string_view::npos) {
      lignes.push_back(contenu.substr(debut));
      break;
    }
    lignes.push_back(contenu.substr(debut, fin - debut));
    debut = fin + 2;
  }

  auto ici = [](std::size_t i) { return "ligne " + std::to_string(i + 1) + " : "; };
  // Characters, not bytes, in a UTF-8 file (it opens with its byte-order mark).
  const bool utf8 = contenu.starts_with("\xEF\xBB\xBF");
  auto longueur = [utf8](std::string_view l) {
    std::size_t n = 0;
    for (const char c : l) n += !utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  std::set<std::string, std::less<>> definis;
  std::vector<std::pair<std::size_t, std::string>> pointeurs;
  int niveau_precedent = -1;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    const std::string_view l = lignes[i];
    if (l.find_first_of("\r\n") != std::string_view::npos) problemes.push_back(ici(i) + "CR ou LF isolé");
    if (longueur(i == 0 && utf8 ? l.substr(3) : l) + 2 > 255) problemes.push_back(ici(i) + "plus de 255 caractères");
    for (const char c : l)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') {
        problemes.push_back(ici(i) + "caractère de contrôle");
        break;
      }

    std::size_t p = 0;
    while (p < l.size() && l[p] >= '0' && l[p] <= '9') ++p;
    if (p == 0 || p > 2 || p >= l.size() || l[p] != ' ') {
      problemes.push_back(ici(i) + "niveau illisible : " + std::string(l));
      continue;
    }
    const int niveau = std::stoi(std::string(l.substr(0, p)));
    if (i == 0 && niveau != 0) problemes.push_back(ici(i) + "le fichier ne commence pas au niveau 0");
    if (i > 0 && niveau > niveau_precedent + 1)
      problemes.push_back(ici(i) + "niveau " + std::to_string(niveau) + " après le niveau " +
                          std::to_string(niveau_precedent));
    niveau_precedent = niveau;
    ++p;

    if (p < l.size() && l[p] == '@') {
      const std::size_t fin = l.find('@', p + 1);
      if (fin == std::string_view::npos || fin == p + 1 || fin + 1 >= l.size() || l[fin + 1] != ' ') {
        problemes.push_back(ici(i) + "identifiant mal formé");
        continue;
      }
      const std::string id(l.substr(p, fin + 1 - p));
      if (niveau != 0) problemes.push_back(ici(i) + "identifiant " + id + " hors du niveau 0");
      if (!definis.insert(id).second) problemes.push_back(ici(i) + "identifiant " + id + " défini deux fois");
      p = fin + 2;
    }

    const std::size_t debut_etiquette = p;
    while (p < l.size() && l[p] != ' ') {
      const char c = l[p];
      const bool permis = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      if (!permis) break;
      ++p;
    }
    if (p == debut_etiquette || (p < l.size() && l[p] != ' ')) {
      problemes.push_back(ici(i) + "étiquette illisible : " + std::string(l));
      continue;
    }
    if (p < l.size()) {
      const std::string_view valeur = l.substr(p + 1);
      // A whole value "@X@" is a pointer; "@#..." opens an escape (calendars).
      if (valeur.size() >= 3 && valeur.front() == '@' && valeur.back() == '@' && valeur[1] != '#' &&
          valeur.substr(1, valeur.size() - 2).find('@') == std::string_view::npos) {
        pointeurs.emplace_back(i, std::string(valeur));
      } else {
        std::string_view texte = valeur;
        if (texte.starts_with("@#D") && texte.find('@', 3) != std::string_view::npos)
          texte.remove_prefix(texte.find('@', 3) + 1);
        for (std::size_t k = 0; k < texte.size(); ++k) {
          if (texte[k] != '@') continue;
          if (k + 1 < texte.size() && texte[k + 1] == '@') {
            ++k;
            continue;
          }
          problemes.push_back(ici(i) + "\"@\" seul dans une valeur");
          break;
        }
      }
    }
  }

  for (const auto& [i, id] : pointeurs)
    if (definis.find(id) == definis.end())
      problemes.push_back(ici(i) + "le pointeur " + id + " ne nomme aucun enregistrement");

  if (lignes.empty() || lignes.front() != "0 HEAD") problemes.push_back("le fichier ne commence pas par 0 HEAD");
  if (lignes.empty() || lignes.back() != "0 TRLR") problemes.push_back("le fichier ne finit pas par 0 TRLR");
  return problemes;
}

inline std::vector<std::string> Verifie_Fichier_Gedcom(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) return {"fichier illisible : " + chemin.string()};
  const std::string contenu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return Verifie_Gedcom(contenu);
}

}  // namespace arbrelio::test
