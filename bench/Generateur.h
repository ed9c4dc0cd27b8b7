#pragma once

// The benchmarks' source: a deterministic genealogy of N individuals, with
// every kind of parent reference (number, Sosa number, name) and of date.

#include <array>
#include <filesystem>

#include "core/Catalogue.h"

namespace arbrelio::banc {

// Fields of the generated columns, in column order; the first line of the
// source holds their labels, so Synchroniser maps them all.
inline constexpr std::array<int, 25> Colonnes = {champ::No_Individu,
                                                 champ::Nom,
                                                 champ::Prenom,
                                                 champ::Autres_Prenoms,
                                                 champ::Sexe,
                                                 champ::No_Sosa,
                                                 champ::Profession,
                                                 champ::Note_Individu,
                                                 champ::Date_Naissance,
                                                 champ::Ville_Naissance,
                                                 champ::Departement_Naissance,
                                                 champ::Source_Naissance,
                                                 champ::Date_Deces,
                                                 champ::Ville_Deces,
                                                 champ::No_Pere,
                                                 champ::Nom_Pere,
                                                 champ::Prenom_Pere,
                                                 champ::No_Sosa_Pere,
                                                 champ::No_Mere,
                                                 champ::Nom_Mere,
                                                 champ::Prenom_Mere,
                                                 champ::No_Sosa_Mere,
                                                 champ::Date_Union,
                                                 champ::Ville_Union,
                                                 champ::Note_Union};

// Writes the source (tab-separated, Windows-1252) of n individuals.
void Genere(const std::filesystem::path& chemin, long n);

// The same families with all 65 fields, in catalogue order: every date
// column filled with mostly distinct dates (some unreadable), places in
// every jurisdiction, notes and sources; about 440 bytes a row. With
// `par_noms`, no row gives its parents' numbers or Sosa numbers: each parent
// is found by surname, first names and dates, as most users' sheets have it,
// and nearly every one is found without a question (compound first names,
// birth and death years that follow the family).
void Genere_Catalogue(const std::filesystem::path& chemin, long n, bool par_noms = false);

// n men who share one surname and one first name, born on "?" or on an
// unreadable date, each naming his father by those names only: every search
// for a father meets every namesake before him.
void Genere_Homonymes(const std::filesystem::path& chemin, long n);

// n ordinary rows after one stray line of `tabulations` tabs.
void Genere_Ligne_Large(const std::filesystem::path& chemin, long n, long tabulations);

}  // namespace arbrelio::banc
