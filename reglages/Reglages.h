#pragma once

// The per-user settings: QSettings, organisation and application
// "Arbrelio", section "Préférences" (character set, the two upper-case
// options) and section "Dossier" (the two folders); yes/no as "O"/"N",
// numbers as decimal text. Every key is spelled in Reglages.cpp only: the
// windows and the converter read and write through the functions below.

#include <QString>
#include <cstdint>
#include <optional>

#include "core/Etat.h"

namespace arbrelio {

// The three preferences as stored.
struct Preferences {
  // "Caractères" read as a number; a code outside Jeux_Caracteres is kept
  // (0 for a text that is no number) so that each import warns about it.
  std::int16_t code_caracteres = 1;
  // "Nom_Majuscules" and "Ville_Majuscules" as stored: what "O" means
  // depends on the reader, see Oui_Au_Demarrage and Case_Cochee.
  QString nom_majuscules;
  QString ville_majuscules;
};
Preferences Lit_Preferences();
// Ok of the preferences window. Without a code (no entry chosen) the stored
// "Caractères" stays as it is.
void Ecrit_Preferences(std::optional<std::int16_t> code, bool nom_majuscules, bool ville_majuscules);

// The two folders, each through Lit_Parametre.
struct Dossiers {
  QString source;
  QString gedcom;
};
Dossiers Lit_Dossiers();
void Ecrit_Dossiers(const Dossiers& dossiers);

// Lit_Parametre: a folder setting, the current folder by default, with one
// final folder separator removed.
QString Lit_Parametre(const QString& section, const QString& cle);

// Reads the three preferences and the two folders into the state, as at start.
void Lit_Reglages(Etat& etat);

// The two readings of a stored yes/no. At start any case of "O" is yes, so a
// hand-edited "o" still works; the preferences window ticks its box only for
// the exact "O" it writes itself, so that a box shows ticked only a value
// Ok would store back unchanged.
bool Oui_Au_Demarrage(const QString& stocke);
bool Case_Cochee(const QString& stocke);

// "Caractères" as a number: the value when it is an integer that fits, else
// 0 (no code of the table either).
std::int16_t Code_Caracteres_De(const QString& texte);

}  // namespace arbrelio
