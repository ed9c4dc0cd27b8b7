// Dates and numbers of workbook cells (see Dates_Classeur.h); the calendar
// arithmetic is in the unnamed namespace, Date_Serie holds the epochs.

#include "classeurs/Dates_Classeur.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace arbrelio::classeur {

std::uint64_t Nombre(std::optional<std::string_view> texte, std::uint64_t defaut) {
  if (!texte) return defaut;
  std::uint64_t n = 0;
  const std::string_view t = *texte;
  const auto [fin, erreur] = std::from_chars(t.data(), t.data() + t.size(), n);
  return erreur == std::errc() && fin == t.data() + t.size() ? n : defaut;
}

std::string Nom_Colonne(std::uint64_t n) {
  std::string r;
  for (; n > 0; n = (n - 1) / 26) r.insert(r.begin(), static_cast<char>('A' + (n - 1) % 26));
  return r;
}

namespace {

std::string Deux(unsigned n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

std::string Date_Courte(long long annee, unsigned mois, unsigned jour) {
  std::string a = std::to_string(annee < 0 ? -annee : annee);
  if (a.size() < 4) a.insert(0, 4 - a.size(), '0');
  return Deux(jour) + '/' + Deux(mois) + '/' + (annee < 0 ? "-" : "") + a;
}

// Floor division, for the days and years before the epochs.
long long Division(long long a, long long b) { return (a >= 0 ? a : a - b + 1) / b; }

// A civil date (proleptic Gregorian calendar) to days since 1970-01-01.
long long Jours_Civils(long long annee, unsigned mois, unsigned jour) {
  annee -= mois <= 2;
  const long long ere = Division(annee, 400);
  const auto ade = static_cast<unsigned>(annee - ere * 400);
  const unsigned jda = (153 * (mois > 2 ? mois - 3 : mois + 9) + 2) / 5 + jour - 1;
  const unsigned jde = ade * 365 + ade / 4 - ade / 100 + jda;
  return ere * 146097 + static_cast<long long>(jde) - 719468;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void Date_Civile(long long jours, long long& annee, unsigned& mois, unsigned& jour) {
  jours += 719468;
  const long long ere = Division(jours, 146097);
  const auto jde = static_cast<unsigned>(jours - ere * 146097);
  const unsigned ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const unsigned jda = jde - (365 * ade + ade / 4 - ade / 100);
  const unsigned mp = (5 * jda + 2) / 153;
  jour = jda - (153 * mp + 2) / 5 + 1;
  mois = mp < 10 ? mp + 3 : mp - 9;
  annee = static_cast<long long>(ade) + ere * 400 + (mois <= 2);
}

// LibreOffice counts its days in the proleptic Gregorian calendar but shows
// the days before 15/10/1582 in the Julian calendar, as they were written.
constexpr long long Jour_Gregorien = -141427;  // 15/10/1582

// Days since 1970-01-01 as the program that saved the workbook shows them.
std::string Date_Affichee(long long jours, bool libreoffice) {
  long long annee = 0;
  unsigned mois = 0, jour = 0;
  if (libreoffice && jours < Jour_Gregorien) {
    // The Julian calendar, from its Julian day number.
    const long long c = jours + 2440588 + 32082;
    const long long d = Division(4 * c + 3, 1461);
    const long long e = c - Division(1461 * d, 4);
    const long long m = Division(5 * e + 2, 153);
    jour = static_cast<unsigned>(e - Division(153 * m + 2, 5) + 1);
    mois = static_cast<unsigned>(m + 3 - 12 * Division(m, 10));
    annee = d - 4800 + Division(m, 10);
  } else {
    Date_Civile(jours, annee, mois, jour);
  }
  return Date_Courte(annee, mois, jour);
}

}  // namespace

// "AAAA-MM-JJ" with anything after it (a time): JJ/MM/AAAA, or nothing.
// `libreoffice`: the date is LibreOffice's, shown in the Julian calendar
// before the Gregorian one.
std::optional<std::string> Date_Iso(std::string_view iso, bool libreoffice) {
  const bool negative = !iso.empty() && iso[0] == '-';
  if (negative) iso.remove_prefix(1);
  long long annee = 0;
  unsigned mois = 0, jour = 0;
  auto [p, e] = std::from_chars(iso.data(), iso.data() + iso.size(), annee);
  const char* fin = iso.data() + iso.size();
  if (e != std::errc() || p == fin || *p != '-') return std::nullopt;
  auto [q, e2] = std::from_chars(p + 1, fin, mois);
  if (e2 != std::errc() || q == fin || *q != '-') return std::nullopt;
  auto [r, e3] = std::from_chars(q + 1, fin, jour);
  if (e3 != std::errc() || mois < 1 || mois > 12 || jour < 1 || jour > 31 || r - (q + 1) != 2) return std::nullopt;
  if (negative) annee = -annee;
  if (libreoffice && annee <= 1582 && annee > -1000000) {
    const long long jours = Jours_Civils(annee, mois, jour);
    if (jours < Jour_Gregorien) return Date_Affichee(jours, true);
  }
  return Date_Courte(annee, mois, jour);
}

// A spreadsheet's day number as JJ/MM/AAAA. Excel's day 1 is 01/01/1900
// and its day 60 the 29/02/1900 it counts for compatibility; from day 61
// on, and for the days before 1900 some programs write as negative numbers,
// the count runs from 30/12/1899. LibreOffice's count runs from 30/12/1899
// throughout, day 1 being 31/12/1899.
std::string Date_Serie(double valeur, bool depuis_1904, bool libreoffice) {
  const auto jours = static_cast<long long>(std::floor(valeur));
  constexpr long long Jour_1899_12_30 = -25569;
  constexpr long long Jour_1904_01_01 = -24107;
  if (!depuis_1904 && !libreoffice && jours == 60) return "29/02/1900";
  long long depuis_1970 = depuis_1904 ? Jour_1904_01_01 + jours : Jour_1899_12_30 + jours;
  if (!depuis_1904 && !libreoffice && jours >= 1 && jours < 60) ++depuis_1970;
  return Date_Affichee(depuis_1970, libreoffice);
}

bool Entier_Simple(std::string_view t) {
  if (t.empty() || t.size() > 15 || (t.size() > 1 && t[0] == '0')) return false;
  return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace arbrelio::classeur
