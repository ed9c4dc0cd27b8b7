// A number shown in a cell's format (see Formats.h): a code cut into
// sections and pieces, then drawn. Start reading at Nombre_Formate.

#include "classeurs/Formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "core/Texte.h"

namespace arbrelio::classeur {

namespace {

constexpr std::string_view Espace_Insecable = "\xC2\xA0";  // UTF-8, as the cells are

// Format codes are ASCII; the bytes of other characters stay as they are.
char Min(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool Commence_Par(std::string_view texte, std::size_t i, std::string_view debut) {
  if (texte.size() - i < debut.size()) return false;
  for (std::size_t k = 0; k < debut.size(); ++k)
    if (Min(texte[i + k]) != debut[k]) return false;
  return true;
}

// Calls `f(i)` for each character of a format code that is its own: not
// escaped (\\, _ and * take the next one), not quoted, not in [brackets].
template <typename F>
void Pour_Chaque_Code(std::string_view code, F&& f) {
  bool guillemet = false;
  int crochet = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (!guillemet && (c == '\\' || c == '_' || c == '*')) {
      ++i;
    } else if (c == '"') {
      guillemet = !guillemet;
    } else if (guillemet) {
    } else if (c == '[') {
      ++crochet;
    } else if (c == ']') {
      crochet = std::max(0, crochet - 1);
    } else if (crochet == 0) {
      f(i);
    }
  }
}

// The format's sections, split at the semicolons outside quotes and brackets.
std::vector<std::string_view> Sections(std::string_view code) {
  std::vector<std::string_view> r;
  std::size_t debut = 0;
  Pour_Chaque_Code(code, [&](std::size_t i) {
    if (code[i] != ';') return;
    r.push_back(code.substr(debut, i - debut));
    debut = i + 1;
  });
  r.push_back(code.substr(debut));
  return r;
}

// A section read into pieces.
struct Piece {
  enum Genre { Texte, Chiffre, Point, Virgule, Exposant, General, Arobase, Heure, Minute, Seconde, Matin };
  Genre genre;
  std::string texte;    // Texte: the literal; Chiffre: '0', '#' or '?'; Exposant: "+" or "-"
  int largeur = 1;      // Heure, Minute, Seconde: 1 or 2 letters
  bool ecoule = false;  // [h], [mm], [ss]: the total, not the part of a day
};

std::vector<Piece> Pieces(std::string_view s) {
  std::vector<Piece> r;
  auto texte = [&](std::string_view t) {
    if (!r.empty() && r.back().genre == Piece::Texte) {
      r.back().texte += t;
    } else {
      r.push_back({Piece::Texte, std::string(t)});
    }
  };
  auto lettres = [&](std::size_t& i, char l) {
    int n = 0;
    while (i < s.size() && Min(s[i]) == l) ++n, ++i;
    --i;
    return std::min(n, 2);
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char m = Min(c);
    if (c == '"') {
      const std::size_t fin = s.find('"', i + 1);
      texte(s.substr(i + 1, (fin == std::string_view::npos ? s.size() : fin) - i - 1));
      i = fin == std::string_view::npos ? s.size() : fin;
    } else if (c == '\\') {
      if (i + 1 < s.size()) texte(s.substr(++i, 1));
    } else if (c == '_') {
      ++i;
      texte(" ");  // room for a character: a blank
    } else if (c == '*') {
      ++i;  // a fill: nothing in a saved text
    } else if (c == '[') {
      const std::size_t fin = std::min(s.find(']', i), s.size());
      const std::string_view dedans = s.substr(i + 1, fin - i - 1);
      if (!dedans.empty() && dedans[0] == '$') {
        texte(dedans.substr(1, dedans.find('-') == std::string_view::npos ? dedans.npos : dedans.find('-') - 1));
      } else if (!dedans.empty() && (Min(dedans[0]) == 'h' || Min(dedans[0]) == 'm' || Min(dedans[0]) == 's')) {
        const char l = Min(dedans[0]);
        r.push_back({l == 'h'   ? Piece::Heure
                     : l == 'm' ? Piece::Minute
                                : Piece::Seconde,
                     {},
                     static_cast<int>(std::min<std::size_t>(dedans.size(), 2)),
                     true});
      }
      i = fin;  // colours and conditions are left out
    } else if (c == '0' || c == '#' || c == '?') {
      r.push_back({Piece::Chiffre, std::string(1, c)});
    } else if (c == '.') {
      r.push_back({Piece::Point, {}});
    } else if (c == ',') {
      r.push_back({Piece::Virgule, {}});
    } else if (m == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      r.push_back({Piece::Exposant, std::string(1, s[++i])});
    } else if (Commence_Par(s, i, "general")) {
      r.push_back({Piece::General, {}});
      i += 6;
    } else if (c == '@') {
      r.push_back({Piece::Arobase, {}});
    } else if (Commence_Par(s, i, "am/pm") || Commence_Par(s, i, "a/p")) {
      const bool long_ = Commence_Par(s, i, "am/pm");
      r.push_back({Piece::Matin, long_ ? "AM" : "A", long_ ? 2 : 1});
      i += long_ ? 4 : 2;
    } else if (m == 'h') {
      r.push_back({Piece::Heure, {}, lettres(i, 'h')});
    } else if (m == 'm') {
      r.push_back({Piece::Minute, {}, lettres(i, 'm')});
    } else if (m == 's') {
      r.push_back({Piece::Seconde, {}, lettres(i, 's')});
    } else {
      texte(s.substr(i, 1));
    }
  }
  return r;
}

// |v| rounded to `decimales` places as the spreadsheet does it, from its
// 15 significant digits, half away from zero: the digits before the point
// (none for 0) and exactly `decimales` after.
void Arrondi(double v, int decimales, std::string& entiers, std::string& fraction) {
  entiers.clear();
  fraction.assign(static_cast<std::size_t>(decimales), '0');
  v = std::fabs(v);
  if (v == 0 || !std::isfinite(v)) return;
  char tampon[40];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::scientific, 14);
  const std::string_view t(tampon, static_cast<std::size_t>(r.ptr - tampon));
  const std::size_t e = t.find('e');
  std::string chiffres;
  for (const char c : t.substr(0, e))
    if (c != '.') chiffres += c;
  int exposant = 0;
  std::from_chars(t.data() + e + 1 + (t[e + 1] == '+'), t.data() + t.size(), exposant);
  // value = 0.chiffres × 10^(exposant + 1)
  int avant = exposant + 1;
  const long long garder = static_cast<long long>(avant) + decimales;
  if (garder < 0) return;
  if (garder < static_cast<long long>(chiffres.size())) {
    const bool haut = chiffres[static_cast<std::size_t>(garder)] >= '5';
    chiffres.resize(static_cast<std::size_t>(garder));
    if (haut) {
      std::size_t k = chiffres.size();
      while (k > 0 && chiffres[k - 1] == '9') chiffres[--k] = '0';
      if (k == 0) {
        chiffres.insert(chiffres.begin(), '1');
        ++avant;
      } else {
        ++chiffres[k - 1];
      }
    }
  }
  chiffres.resize(static_cast<std::size_t>(std::max<long long>(static_cast<long long>(avant) + decimales, 0)), '0');
  if (avant <= 0) chiffres.insert(0, static_cast<std::size_t>(-avant), '0');
  const std::size_t point = static_cast<std::size_t>(std::max(avant, 0));
  entiers = chiffres.substr(0, point);
  fraction = chiffres.substr(point);
  const std::size_t zeros = entiers.find_first_not_of('0');
  entiers.erase(0, zeros == std::string::npos ? entiers.size() : zeros);
}

std::string General(double v) {
  char t[32];
  return Nombre_General(std::string_view(t, static_cast<std::size_t>(std::to_chars(t, t + sizeof t, v).ptr - t)));
}

std::string General(double v, bool libreoffice) { return libreoffice ? Nombre_General_LibreOffice(v) : General(v); }

std::string Deux_Chiffres(long long n, int largeur) {
  std::string s = std::to_string(n);
  if (largeur == 2 && s.size() < 2) s.insert(0, "0");
  return s;
}

// A time of day, or a duration with [h], from a number of days.
std::string Temps(double valeur, const std::vector<Piece>& pieces) {
  if (!(std::fabs(valeur) < 1e9)) return General(valeur);
  const auto secondes = std::llround(std::fabs(valeur) * 86400.0);
  const bool matin_soir =
      std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.genre == Piece::Matin; });
  // A negative duration shows its sign.
  std::string r =
      valeur < 0 && std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.ecoule; }) ? "-" : "";
  for (const Piece& p : pieces) {
    switch (p.genre) {
      case Piece::Heure: {
        long long h = p.ecoule ? secondes / 3600 : secondes / 3600 % 24;
        if (matin_soir) h = h % 12 == 0 ? 12 : h % 12;
        r += Deux_Chiffres(h, p.largeur);
        break;
      }
      case Piece::Minute: r += Deux_Chiffres(p.ecoule ? secondes / 60 : secondes / 60 % 60, p.largeur); break;
      case Piece::Seconde: r += Deux_Chiffres(p.ecoule ? secondes : secondes % 60, p.largeur); break;
      case Piece::Matin: {
        const bool soir = secondes / 3600 % 24 >= 12;
        r += p.largeur == 2 ? (soir ? "PM" : "AM") : (soir ? "P" : "A");
        break;
      }
      case Piece::Texte: r += p.texte; break;
      case Piece::Point: r += ','; break;
      default: break;
    }
  }
  return r;
}

// What each digit piece shows: the integer digits placed from the right
// (the first place takes what is left, or all of them in thousands), the
// decimals from the left, the exponent's digits. Grouped digit pieces after
// the first become drawn.
std::vector<std::string> Places_Chiffres(std::vector<Piece>& pieces, const std::vector<std::size_t>& entiers,
                                         const std::vector<std::size_t>& decimales,
                                         const std::vector<std::size_t>& exposants, bool groupes, std::string chiffres,
                                         const std::string& fraction, int puissance) {
  std::vector<std::string> places(pieces.size());
  // Digits placed from the right; the first place takes what is left.
  if (groupes) {
    const auto zeros =
        std::count_if(entiers.begin(), entiers.end(), [&](std::size_t i) { return pieces[i].texte == "0"; });
    if (static_cast<std::ptrdiff_t>(chiffres.size()) < zeros)
      chiffres.insert(0, static_cast<std::size_t>(zeros) - chiffres.size(), '0');
    std::string g;
    for (std::size_t k = 0; k < chiffres.size(); ++k) {
      if (k > 0 && (chiffres.size() - k) % 3 == 0) g += Espace_Insecable;
      g += chiffres[k];
    }
    places[entiers.front()] = g;
    for (std::size_t k = 1; k < entiers.size(); ++k) pieces[entiers[k]].genre = Piece::Virgule;  // already drawn
  } else {
    std::size_t reste = chiffres.size();
    for (std::size_t k = entiers.size(); k-- > 0;) {
      const std::string& sorte = pieces[entiers[k]].texte;
      if (k == 0 && reste > 0) {
        places[entiers[k]] = chiffres.substr(0, reste);
      } else if (reste > 0) {
        places[entiers[k]] = chiffres.substr(--reste, 1);
      } else {
        places[entiers[k]] = sorte == "0" ? "0" : sorte == "?" ? " " : "";
      }
    }
  }
  // Decimals from the left; trailing zeros dropped for '#', blank for '?'.
  for (std::size_t k = 0; k < decimales.size(); ++k) {
    const bool zeros_ensuite = fraction.find_first_not_of('0', k) == std::string::npos;
    const std::string& sorte = pieces[decimales[k]].texte;
    places[decimales[k]] = zeros_ensuite && sorte == "#"   ? ""
                           : zeros_ensuite && sorte == "?" ? " "
                                                           : fraction.substr(k, 1);
  }
  if (!exposants.empty()) {
    std::string e = std::to_string(std::abs(puissance));
    if (e.size() < exposants.size()) e.insert(0, exposants.size() - e.size(), '0');
    places[exposants.front()] = e;
  }
  return places;
}

std::string Nombre_Section(double valeur, std::vector<Piece> pieces, bool signe, bool libreoffice) {
  std::string r;
  if (signe && valeur < 0) r = "-";
  const double v = std::fabs(valeur);

  std::size_t premier = pieces.size(), point = pieces.size(), exposant = pieces.size();
  int pour_cent = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.genre == Piece::Chiffre) {
      premier = std::min(premier, i);
    } else if (p.genre == Piece::Point && point == pieces.size() && exposant == pieces.size()) {
      point = i;
    } else if (p.genre == Piece::Exposant && exposant == pieces.size()) {
      exposant = i;
    } else if (p.genre == Piece::Texte) {
      pour_cent += static_cast<int>(std::count(p.texte.begin(), p.texte.end(), '%'));
    } else if (p.genre == Piece::General || p.genre == Piece::Arobase) {
      // The number in the General form, with the section's texts around it.
      std::string texte;
      for (const Piece& q : pieces) {
        if (q.genre == Piece::Texte) texte += q.texte;
        if (&q == &p) texte += General(v, libreoffice);
      }
      return r + texte;
    }
  }
  if (premier == pieces.size()) {  // texts alone
    for (const Piece& p : pieces)
      if (p.genre == Piece::Texte) r += p.texte;
    return r;
  }
  if (std::any_of(pieces.begin(), pieces.end(),
                  [](const Piece& p) { return p.genre == Piece::Texte && p.texte.find('/') != std::string::npos; }))
    return r + General(v, libreoffice);  // fractions are not drawn

  // Digits before the point (or the exponent), after it, of the exponent.
  const std::size_t fin_entiers = std::min(point, exposant);
  bool groupes = false;
  int echelle = 0;
  std::vector<std::size_t> entiers, decimales, exposants;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    if (p.genre == Piece::Chiffre) {
      (i < fin_entiers ? entiers : i < exposant ? decimales : exposants).push_back(i);
    } else if (p.genre == Piece::Virgule && i < fin_entiers) {
      // Between digits, thousands; after the last digit, a division by 1000.
      const bool avant = std::any_of(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                                     pieces.begin() + static_cast<std::ptrdiff_t>(fin_entiers),
                                     [](const Piece& q) { return q.genre == Piece::Chiffre; });
      if (avant && !entiers.empty()) {
        groupes = true;
      } else if (!avant) {
        ++echelle;
      }
    }
  }
  double x = v * std::pow(100.0, pour_cent) / std::pow(1000.0, echelle);
  if (!std::isfinite(x)) return r + General(v, libreoffice);
  int puissance = 0;
  if (exposant < pieces.size() && x != 0) {
    puissance = static_cast<int>(std::floor(std::log10(x)));
    const int n = static_cast<int>(std::max<std::size_t>(entiers.size(), 1));
    if (n > 1) puissance = static_cast<int>(std::floor(static_cast<double>(puissance) / n)) * n;
    x /= std::pow(10.0, puissance);
  }
  std::string chiffres, fraction;
  Arrondi(x, static_cast<int>(decimales.size()), chiffres, fraction);

  const std::vector<std::string> places =
      Places_Chiffres(pieces, entiers, decimales, exposants, groupes, std::move(chiffres), fraction, puissance);

  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    switch (p.genre) {
      case Piece::Texte: r += p.texte; break;
      case Piece::Chiffre: r += places[i]; break;
      case Piece::Point:
        if (i == point) r += ',';
        break;
      case Piece::Exposant: r += puissance < 0 ? "E-" : p.texte == "+" ? "E+" : "E"; break;
      default: break;
    }
  }
  return r;
}

}  // namespace

std::string Nombre_General(std::string_view texte) {
  double v = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), v);
  if (erreur != std::errc() || fin != texte.data() + texte.size()) return std::string(texte);
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char tampon[32];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::general, 15);
  std::string s(tampon, r.ptr);
  for (char& c : s) {
    if (c == '.') c = ',';
    if (c == 'e') c = 'E';
  }
  return s;
}

std::string Nombre_General_LibreOffice(double v) {
  if (v == 0 || !std::isfinite(v)) return v == 0 ? "0" : General(v);
  // 15 significant digits, then as few as show the number.
  char tampon[40];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, std::fabs(v), std::chars_format::scientific, 14).ptr;
  const std::string_view t(tampon, static_cast<std::size_t>(fin - tampon));
  const std::size_t e = t.find('e');
  std::string chiffres;
  for (const char c : t.substr(0, e))
    if (c != '.') chiffres += c;
  chiffres.erase(chiffres.find_last_not_of('0') + 1);
  int exposant = 0;
  std::from_chars(t.data() + e + 1 + (t[e + 1] == '+'), t.data() + t.size(), exposant);
  const auto n = static_cast<int>(chiffres.size());
  // Written out up to 2^53, and down to 1E-04; below, as long as the
  // decimals are at most 16 and the number at least 1E-09.
  const bool fixe = exposant >= 0 ? std::fabs(v) <= 9007199254740992.0
                                  : exposant >= -4 || (exposant >= -9 && -exposant - 1 + n <= 16);
  std::string r = v < 0 ? "-" : "";
  if (fixe) {
    if (exposant >= 0) {
      r += chiffres.substr(0, std::min(n, exposant + 1));
      if (n <= exposant) r.append(static_cast<std::size_t>(exposant + 1 - n), '0');
      if (n > exposant + 1) r += ',' + chiffres.substr(static_cast<std::size_t>(exposant + 1));
    } else {
      r += "0," + std::string(static_cast<std::size_t>(-exposant - 1), '0') + chiffres;
    }
    return r;
  }
  r += chiffres.substr(0, 1);
  if (n > 1) r += ',' + chiffres.substr(1);
  // Its exponents have two digits at least below 1, three above.
  std::string puissance = std::to_string(std::abs(exposant));
  const std::size_t largeur = exposant < 0 ? 2 : 3;
  if (puissance.size() < largeur) puissance.insert(0, largeur - puissance.size(), '0');
  return r + (exposant < 0 ? "E-" : "E+") + puissance;
}

Format_Nombre Format_Integre(std::uint64_t id, bool libreoffice) {
  if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return {true, {}};
  // LibreOffice shows its percentages the French way.
  if (libreoffice && id == 9) return {false, "0\\ %"};
  if (libreoffice && id == 10) return {false, "0.00\\ %"};
  switch (id) {
    case 1: return {false, "0"};
    case 2: return {false, "0.00"};
    case 3: return {false, "#,##0"};
    case 4: return {false, "#,##0.00"};
    // Currencies: the euro of a French spreadsheet.
    case 5:
    case 6: return {false, "#,##0 \"€\";-#,##0 \"€\""};
    case 7:
    case 8: return {false, "#,##0.00 \"€\";-#,##0.00 \"€\""};
    case 9: return {false, "0%"};
    case 10: return {false, "0.00%"};
    case 11: return {false, "0.00E+00"};
    case 18: return {false, "h:mm AM/PM"};
    case 19: return {false, "h:mm:ss AM/PM"};
    case 20: return {false, "h:mm"};
    case 21: return {false, "h:mm:ss"};
    case 37: return {false, "#,##0 ;(#,##0)"};
    case 38: return {false, "#,##0 ;[Red](#,##0)"};
    case 39: return {false, "#,##0.00;(#,##0.00)"};
    case 40: return {false, "#,##0.00;[Red](#,##0.00)"};
    case 45: return {false, "mm:ss"};
    case 46: return {false, "[h]:mm:ss"};
    case 48: return {false, "##0.0E+0"};
    default: return {};  // General, "@", and the fractions, shown in the General form
  }
}

Format_Nombre Format_De_Code(std::string_view code) {
  // Days, months or years outside quoted texts and [colours] make a date; a
  // month alone next to hours or seconds is minutes, and so is one next to
  // a duration's [h] or [s] (an [m] is minutes itself).
  bool jour_annee = false, mois = false, heure = false;
  Pour_Chaque_Code(code, [&](std::size_t i) {
    const char c = Min(code[i]);
    if (c == 'd' || c == 'y') jour_annee = true;
    if (c == 'm') mois = true;
    if (c == 'h' || c == 's') heure = true;
  });
  for (std::size_t i = code.find('['); i != std::string_view::npos && i + 1 < code.size(); i = code.find('[', i + 1)) {
    const char c = Min(code[i + 1]);
    if (c == 'h' || c == 'm' || c == 's') heure = true;
  }
  if (jour_annee || (mois && !heure)) return {true, {}};
  if ((code.size() == 7 && Commence_Par(code, 0, "general")) || code == "@" || code.empty()) return {};
  // A spreadsheet keeps format codes under 256 characters; a longer one
  // is no format it wrote.
  if (code.size() > 255) return {};
  return {false, std::string(code)};
}

std::string Nombre_Formate(double valeur, std::string_view code, bool libreoffice) {
  const std::vector<std::string_view> sections = Sections(code);
  // Positive, negative, zero: a negative number in its own section shows
  // without its sign, which the section writes if it wants one.
  std::string_view section = sections[0];
  bool signe = true;
  if (valeur < 0 && sections.size() > 1) {
    section = sections[1];
    signe = false;
  } else if (valeur == 0 && sections.size() > 2) {
    section = sections[2];
  }
  std::vector<Piece> pieces = Pieces(section);
  if (std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) {
        return p.genre == Piece::Heure || p.genre == Piece::Minute || p.genre == Piece::Seconde;
      }))
    return Temps(valeur, pieces);
  return Nombre_Section(valeur, std::move(pieces), signe, libreoffice);
}

}  // namespace arbrelio::classeur
