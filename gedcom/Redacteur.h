#pragma once

// The records of the GEDCOM file, each made from its rank alone: the
// header, an individual, a family, the sources of a rank. It reaches no
// platform (core/Plateforme.h): the time of the header and the day records
// are changed are given, so that copies of it can write lots in memory on
// another thread. What schedules it, with the progress and the cancel, is
// in GedCom.cpp. Start at Ecrit_Individu.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Etat.h"
#include "core/Horloge.h"
#include "gedcom/Dates_Avance.h"
#include "gedcom/Formes.h"
#include "gedcom/Sortie.h"

namespace arbrelio::ecriture {

// Rows written at a time by each of two threads.
inline constexpr std::int32_t Lignes_Par_Lot_Ecrit = 256;

// The records of a lot of ranks written in memory, with the trace lines
// each rank gave, for the thread that writes the file to put in place.
struct Lot_Ecrit {
  std::string octets;
  std::vector<std::size_t> fins;                            // end of each rank's records
  std::vector<std::pair<std::int32_t, std::string>> trace;  // rank, line
  std::string jour;                                         // the date of change written
  std::exception_ptr erreur;
};

class Redacteur {
 public:
  // Writing the file Chemin_Gedcom into `fichier`.
  Redacteur(Etat& etat, Ecrivain_Texte& fichier);
  // Writing in memory, as the file would hold it before its conversion.
  Redacteur(Etat& etat, std::string& memoire);
  // Writing in memory with `premier`'s dates, for another thread.
  Redacteur(const Redacteur& premier, std::string& memoire);

  // What writes the records of one rank, if any.
  using Ecrit = void (Redacteur::*)(std::int32_t);
  void Ecrit_Entete(const Horodatage& maintenant);
  void Individu_Si_Ecrit(std::int32_t n);
  void Ecrit_Union(std::int32_t u);
  void Sources_Rang(std::int32_t n);  // those of row n, then of union n
  // Sources_Rang of the i-th rank (from 1) of the list given to Rangs_Sources.
  void Sources_Rang_Liste(std::int32_t i) { Sources_Rang((*rangs_sources_)[static_cast<std::size_t>(i - 1)]); }
  void Rangs_Sources(const std::vector<std::int32_t>* rangs) { rangs_sources_ = rangs; }
  void Sources_Individu(std::int32_t n);
  void Source_Union(std::int32_t u);
  // What is written from now on goes in memory into `lot`, trace lines too.
  void Vers(Lot_Ecrit& lot);
  // Ranks premiere..derniere in memory, their trace lines kept in the lot.
  void Ecrit_Lot(Ecrit ecrit, Lot_Ecrit& lot, std::int32_t premiere, std::int32_t derniere);
  // Whether a row is written: "SP" only states a childless couple.
  bool Individu_Ecrit(std::int32_t ligne) const;

  // The date of change the records hold, normalised.
  void Jour(std::string_view jour) { aujourdhui_ = jour; }
  const std::string& jour() const { return aujourdhui_; }
  // The dates normalised on another core; without them, or past their
  // rows, a date is normalised here.
  void Dates(const Dates_En_Avance* individus, const Dates_En_Avance* unions) {
    dates_individus_ = individus;
    dates_unions_ = unions;
  }
  Sortie& sortie() { return sortie_; }

 private:
  template <class Valeur, class Date_Normalisee_De>
  void Ecrit_Evenement(const Evenement& e, std::int32_t numero, Valeur valeur, Date_Normalisee_De date);
  void Ecrit_Individu(std::int32_t n);
  void Ecrit_Source_Enregistrement(std::string_view prefixe, std::int32_t n, std::string_view titre, int champ);
  void Ecrit_Note(std::int32_t niveau, std::string_view texte, int champ);
  void Ecrit_Source(std::int32_t niveau, char lettre, std::int32_t numero);
  void Ecrit_Changement();
  // A record starts: where the trace lines of its lines point.
  void Enregistrement(char genre, std::int32_t numero) {
    enregistrement_ = genre;
    numero_ = numero;
  }

  // Lines that hold values of the source are built in the output block:
  // "@" doubled, control characters as blanks, then cut at the length
  // GEDCOM allows.
  void Debut(std::string_view prefixe) {
    sortie_.Ouvre_Ligne();
    sortie_.Ajoute_Ligne(prefixe);
  }
  void Texte(std::string_view valeur, int champ = 0) { sortie_.Ajoute_Echappe(valeur, champ); }
  // A whole line: `prefixe`, then `valeur` as `champ` of the record.
  void Ligne(std::string_view prefixe, std::string_view valeur, int champ) {
    Debut(prefixe);
    Texte(valeur);
    Fin_Ligne(champ);
  }
  void Ligne_Si_Remplie(std::string_view prefixe, std::string_view valeur, int champ) {
    if (!valeur.empty()) Ligne(prefixe, valeur, champ);
  }
  // A DATE value: a leading calendar escape ("@#DFRENCH R@") is syntax.
  void Valeur_Date(std::string_view date);
  // Ends the line; when too long, cuts it and names `champ` of the record
  // being written in the trace.
  void Fin_Ligne(int champ);
  // A pointer to a row not written is left out, with a trace line: a file
  // must not point to a record it does not hold.
  void Pointeur_Omis(std::string_view lien, std::int32_t ligne);
  // Where a trace line about the line being written points: the record,
  // and the field when known.
  std::string Lieu(int champ) const;
  // The longest start of `texte` that fits in `place` once escaped, so that
  // a cut never separates the two "@" of a pair.
  std::size_t Debut_Qui_Tient(std::string_view texte, std::size_t place) const;

  Etat& etat_;
  Sortie sortie_;
  std::array<bool, Nb_Juridictions> presentes_{};
  bool ansel_;
  // What is being written: H header, I individual, F family, S and U the
  // sources of a row and of a union.
  char enregistrement_ = 'H';
  std::int32_t numero_ = 0;
  // The characters of the record said in the trace, with their field.
  std::vector<std::pair<char32_t, int>> signales_;
  std::int32_t signales_numero_ = -1;
  char signales_enregistrement_ = 0;
  std::string aujourdhui_;

  // Where trace lines go: the trace, or the lot being written in memory.
  std::vector<std::pair<std::int32_t, std::string>>* trace_lot_ = nullptr;
  void Trace(std::string_view ligne) {
    if (trace_lot_ != nullptr) trace_lot_->emplace_back(numero_, ligne);
    else etat_.Trace.Ecrit_Ligne(ligne);
  }

  const Dates_En_Avance* dates_individus_ = nullptr;
  const Dates_En_Avance* dates_unions_ = nullptr;
  const std::vector<std::int32_t>* rangs_sources_ = nullptr;
  std::string hors_reserve_;  // a date normalised here
  Date_Rangee Date_Individu(std::int32_t n, std::size_t k);
  Date_Rangee Date_Union(std::int32_t u, int k);
  std::string_view Utilise(Date_Rangee date);
};

}  // namespace arbrelio::ecriture
