#include "core/Horloge.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace arbrelio {

std::string Horodatage::Date_Courte() const {
  char b[32];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d", jour, mois, annee);
  return b;
}

std::string Horodatage::Heure() const {
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", heure, minute, seconde);
  return b;
}

bool Horodatage::Lit(const std::string& texte, Horodatage& r) {
  // Fixed shape: two digits, '/', two digits, '/', four digits, blank, HH:MM:SS.
  if (texte.size() != 19) return false;
  const char* forme = "00/00/0000 00:00:00";
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const bool chiffre = texte[i] >= '0' && texte[i] <= '9';
    if ((forme[i] == '0') != chiffre) return false;
    if (forme[i] != '0' && forme[i] != texte[i]) return false;
  }
  auto n = [&](std::size_t a, std::size_t l) {
    int v = 0;
    std::from_chars(texte.data() + a, texte.data() + a + l, v);
    return v;
  };
  Horodatage h{n(6, 4), n(3, 2), n(0, 2), n(11, 2), n(14, 2), n(17, 2)};
  if (h.mois < 1 || h.mois > 12 || h.jour < 1 || h.heure > 23 || h.minute > 59 || h.seconde > 59) return false;
  const bool bissextile = (h.annee % 4 == 0 && h.annee % 100 != 0) || h.annee % 400 == 0;
  const int jours[] = {31, bissextile ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (h.jour > jours[h.mois - 1]) return false;
  r = h;
  return true;
}

Horodatage Horodatage::Maintenant() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace arbrelio
