/*
 * Writes the records of the GEDCOM file from the two tables, either into the file's output or into
 * memory. Each line that carries a source value is built with Debut, Texte and Fin_Ligne, so that
 * escaping, the cut at Longueur_Ligne and the trace of lost characters all happen at Fin_Ligne.
 * Enregistrement sets the record kind and number that Lieu and Trace report. Vers sends the output
 * and the trace lines to a Lot_Ecrit, and Ecrit_Lot writes a range of ranks there, noting where
 * each rank ends. At the end, Caracteres_Perdus uses a writer in memory to collect only the lines
 * about lost characters.
 */
#include "gedcom/Redacteur.h"

#include <algorithm>
#include <limits>

#include "Version.h"
#include "core/Erreur.h"
#include "core/Jeux_Caracteres.h"
#include "core/Texte.h"
#include "gedcom/Dates.h"
#include "gedcom/GedCom.h"

namespace arbrelio::ecriture {

using namespace std::string_view_literals;

namespace {

// Names of the jurisdictions after the town in the header's place form.
constexpr std::array<std::string_view, Nb_Juridictions> Noms_Juridictions = {", Code Lieu", ", Département"sv,
                                                                             ", Région"sv, ", Pays", ", Subdivision"};

// How the trace lines about a character lost start: the check tells them
// apart by these.
constexpr std::string_view Debut_Omis = "- Caractère de contrôle bidirectionnel ";
// This is a prefix of Debut_Omis, so a line must be tested against Debut_Omis first, as
// Caracteres_Perdus does.
constexpr std::string_view Debut_Sans_Equivalent = "- Caractère ";

// The records of the individuals' sources, by kind.
struct Source_Individu {
  int champ;
  std::string_view prefixe;
};
// Ecrit_Source_Enregistrement appends the number and "@ SOUR", so row 12's birth source opens as
// "0 @SN12@ SOUR".
constexpr std::array<Source_Individu, 4> Sources_Individus = {{{champ::Source_Naissance, "0 @SN"},
                                                               {champ::Source_Bapteme, "0 @SB"},
                                                               {champ::Source_Deces, "0 @SD"},
                                                               {champ::Source_Sepulture, "0 @SS"}}};

}  // namespace

// ansel_ is kept so that Fin_Ligne can apply its lower byte threshold before it weighs a line.
Redacteur::Redacteur(Etat& etat, Ecrivain_Texte& fichier)
    : etat_(etat),
      sortie_(fichier, etat.Chemin_Gedcom, Forme_De(etat.Codage_Gedcom)),
      presentes_(Juridictions_Presentes(etat)),
      ansel_(Forme_De(etat.Codage_Gedcom) == Forme::Ansel) {}

Redacteur::Redacteur(Etat& etat, std::string& memoire)
    : etat_(etat),
      sortie_(memoire, Forme_De(etat.Codage_Gedcom)),
      presentes_(Juridictions_Presentes(etat)),
      ansel_(Forme_De(etat.Codage_Gedcom) == Forme::Ansel) {}

// The copy shares the state, the precomputed dates, the list of source ranks and the day of
// change. trace_lot_, signales_ and the current record start fresh, so trace lines go to
// etat_.Trace until Vers (or Ecrit_Lot) is called.
Redacteur::Redacteur(const Redacteur& premier, std::string& memoire)
    : etat_(premier.etat_),
      sortie_(memoire, Forme_De(premier.etat_.Codage_Gedcom)),
      presentes_(premier.presentes_),
      ansel_(premier.ansel_),
      aujourdhui_(premier.aujourdhui_),
      dates_individus_(premier.dates_individus_),
      dates_unions_(premier.dates_unions_),
      rangs_sources_(premier.rangs_sources_) {}

// The text is returned only after the date's own trace lines are passed to Trace, so they land in
// the record being written.
std::string_view Redacteur::Utilise(Date_Rangee date) {
  date.Pour_Chaque_Trace([this](std::string_view l) { Trace(l); });
  return date.texte();
}

Date_Rangee Redacteur::Date_Individu(std::int32_t n, std::size_t k) {
  // Rows past those counted by the precomputed dates, such as rows added after they were prepared,
  // fall back to normalising here.
  if (dates_individus_ != nullptr && n <= dates_individus_->lignes())
    return dates_individus_->Date(n, static_cast<int>(k));
  // hors_reserve_ holds the text the returned Date_Rangee is built from, so the next date
  // normalised here replaces it.
  hors_reserve_ = Range_Date(Normalise_Date(etat_.Individus.texte(n, Evenements_Individu[k].date)));
  return Date_Rangee(hors_reserve_.data());
}

Date_Rangee Redacteur::Date_Union(std::int32_t u, int k) {
  // Unlike individuals, union numbers are not checked against a row count of the precomputed
  // dates.
  if (dates_unions_ != nullptr) return dates_unions_->Date(u, k);
  hors_reserve_ = Range_Date(Normalise_Date(etat_.Unions.texte(u, k == 0 ? champ::Date_Union : champ::Date_Divorce)));
  return Date_Rangee(hors_reserve_.data());
}

void Redacteur::Ecrit_Entete(const Horodatage& maintenant) {
  Sortie& s = sortie_;
  Enregistrement('H', 0);
  s << "0 HEAD";
  s.Fin();
  s << "1 SOUR Arbrelio";
  s.Fin();
  s << "2 VERS " << std::int32_t{VersionMajeure} << '.' << std::int32_t{VersionMineure} << '.'
    << std::int32_t{VersionRevision};
  s.Fin();
  s << "2 NAME Dorvalen";
  s.Fin();
  s << "2 CORP Oculane";
  s.Fin();
  s << "3 ADDR Ortelune France";
  s.Fin();
  s << "1 DATE " << aujourdhui_;
  s.Fin();
  s << "2 TIME " << maintenant.Heure();
  s.Fin();
  s << "1 GEDC";
  s.Fin();
  // UTF-8 is defined from GEDCOM 5.5.1 on.
  s << std::string_view(Egal_Sans_Casse(etat_.Codage_Gedcom, Jeu_Utf8.nom) ? "2 VERS 5.5.1" : "2 VERS 5.5");
  s.Fin();
  // GEDCOM 5.5 allows this one spelling only.
  s << "2 FORM LINEAGE-LINKED";
  s.Fin();
  s << "1 CHAR " << etat_.Codage_Gedcom;
  s.Fin();
  s << "1 SUBM @S1@";
  s.Fin();
  // A folder's name may hold line breaks and other control characters: the
  // header keeps the name on its one line.
  std::string fichier = Texte_Chemin(etat_.Chemin_Gedcom);
  for (char& c : fichier)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // The path goes through Texte and Fin_Ligne, so "@" is doubled and a cut is traced. Record 'H'
  // makes Lieu name the header's path.
  Debut("1 FILE ");
  Texte(fichier);
  Fin_Ligne(0);
  s << "1 LANG FRENCH";
  s.Fin();
  s << "1 PLAC";
  s.Fin();
  s << "2 FORM Ville";
  // For example, with only Département and Pays present, the line reads "2 FORM Ville,
  // Département, Pays".
  for (std::size_t j = 0; j < Nb_Juridictions; ++j)
    if (presentes_[j]) s << Noms_Juridictions[j];
  s.Fin();

  s << "0 @S1@ SUBM";
  s.Fin();
  s << "1 NAME /INCONNU/";
  s.Fin();
}

void Redacteur::Individu_Si_Ecrit(std::int32_t n) {
  // A row out of range, or named "SP", writes nothing at all.
  if (Individu_Ecrit(n)) Ecrit_Individu(n);
}

void Redacteur::Vers(Lot_Ecrit& lot) {
  // The lot is emptied first, so after a call its trace holds only the lines of the ranks that
  // follow.
  lot.octets.clear();
  lot.fins.clear();
  lot.trace.clear();
  sortie_.Vers(lot.octets);
  trace_lot_ = &lot.trace;
}

void Redacteur::Ecrit_Lot(Ecrit ecrit, Lot_Ecrit& lot, std::int32_t premiere, std::int32_t derniere) {
  Vers(lot);
  for (std::int32_t n = premiere; n <= derniere; ++n) {
    // numero_ is set before each call, so the rank's trace lines carry it even before the record
    // calls Enregistrement.
    numero_ = n;
    (this->*ecrit)(n);
    // The cumulative byte count after each rank is recorded: ranks 5..7 give three ends, the last
    // one equal to the lot's size so far.
    lot.fins.push_back(sortie_.ecrits());
  }
  sortie_.Vide();
}

void Redacteur::Ecrit_Individu(std::int32_t n) {
  Sortie& s = sortie_;
  const Table_Individus& t = etat_.Individus;
  const Table_Individus::Rangee r = t.rangee(n);
  const std::string_view nom = r.texte(champ::Nom);
  const std::string_view prenom = r.texte(champ::Prenom);
  const std::string_view autres = r.texte(champ::Autres_Prenoms);

  Enregistrement('I', n);
  s << "0 @I" << n << "@ INDI";
  s.Fin();
  Debut("1 NAME ");
  Forme_Nom(
      prenom, autres, nom, [this](std::string_view v, int c) { Texte(v, c); },
      [this](char c) { sortie_.Ajoute_Ligne(c); });
  Fin_Ligne(champ::Nom);
  Debut("2 GIVN ");
  Texte(prenom, champ::Prenom);
  // The blank goes between the first name and the other given names in the GIVN value.
  sortie_.Ajoute_Ligne(' ');
  Texte(autres, champ::Autres_Prenoms);
  Fin_Ligne(champ::Prenom);
  Ligne("2 SURN ", nom, champ::Nom);
  Ligne("1 SEX ", r.texte(champ::Sexe), champ::Sexe);
  // Profession, religion and note are read only when mapped. An empty value writes no line.
  if (etat_.Mappe(champ::Profession)) Ligne_Si_Remplie("1 OCCU ", r.texte(champ::Profession), champ::Profession);
  if (etat_.Mappe(champ::Religion)) Ligne_Si_Remplie("1 RELI ", r.texte(champ::Religion), champ::Religion);
  Ligne_Si_Remplie("1 REFN ", r.texte(champ::No_Sosa), champ::No_Sosa);
  if (etat_.Mappe(champ::Note_Individu)) {
    const std::string_view v = r.texte(champ::Note_Individu);
    if (!v.empty()) Ecrit_Note(1, v, champ::Note_Individu);
  }
  const auto valeur = [&r](int c) { return r.texte(c); };
  for (std::size_t k = 0; k < Evenements_Individu.size(); ++k)
    Ecrit_Evenement(Evenements_Individu[k], n, valeur, [this, n, k] { return Date_Individu(n, k); });

  // A zero parents' union writes no FAMC line.
  if (t.Union_Parents(n) > 0) {
    s << "1 FAMC @F" << t.Union_Parents(n) << '@';
    s.Fin();
  }
  const std::int32_t nb_unions = t.Nb_Unions_Individu(n);
  // NMR gives the full count, while the FAMS lines stop at Emplacements_20::Nb.
  s << "1 NMR " << nb_unions;
  s.Fin();
  for (std::int32_t k = 1; k <= std::min<std::int32_t>(nb_unions, Emplacements_20::Nb); ++k) {
    s << "1 FAMS @F" << t.Unions_Individu.lit(n, k) << '@';
    s.Fin();
  }
  s << "1 NCHI " << t.Nb_Enfants(n);
  s.Fin();
  Ecrit_Changement();
}

void Redacteur::Ecrit_Union(std::int32_t u) {
  Sortie& s = sortie_;
  const Table_Unions& t = etat_.Unions;

  Enregistrement('F', u);
  s << "0 @F" << u << "@ FAM";
  s.Fin();
  // A husband or wife of 0 means none and is skipped without a trace. A row that is not written
  // gets a trace line instead of a pointer.
  if (t.Mari(u) != 0) {
    if (Individu_Ecrit(t.Mari(u))) {
      s << "1 HUSB @I" << t.Mari(u) << '@';
      s.Fin();
    } else {
      Pointeur_Omis("HUSB", t.Mari(u));
    }
  }
  if (t.Femme(u) != 0) {
    if (Individu_Ecrit(t.Femme(u))) {
      s << "1 WIFE @I" << t.Femme(u) << '@';
      s.Fin();
    } else {
      Pointeur_Omis("WIFE", t.Femme(u));
    }
  }
  const std::int32_t nb_enfants = t.Nb_Enfants_Union(u);
  // NCHI counts every child, including those left out below and those past
  // Table_Unions::Max_Enfants.
  s << "1 NCHI " << nb_enfants;
  s.Fin();
  for (std::int32_t k = 0; k < std::min<std::int32_t>(nb_enfants, Table_Unions::Max_Enfants); ++k) {
    const std::int32_t enfant = Case_De(t.Enfants_Union(u), k);
    if (!Individu_Ecrit(enfant)) {
      Pointeur_Omis("CHIL", enfant);
      continue;
    }
    s << "1 CHIL @I" << enfant << '@';
    s.Fin();
  }
  Ecrit_Evenement(
      Mariage, u, [&t, u](int c) { return t.texte(u, c); }, [this, u] { return Date_Union(u, 0); });
  if (etat_.Mappe(champ::Date_Divorce)) {
    const std::string_view divorce = t.texte(u, champ::Date_Divorce);
    if (!divorce.empty()) {
      s << "1 DIV ";
      s.Fin();
      s << "2 TYPE Divorce";
      s.Fin();
      Debut("2 DATE ");
      Valeur_Date(Utilise(Date_Union(u, 1)));
      Fin_Ligne(champ::Date_Divorce);
    }
  }
  Ecrit_Changement();
}

template <class Valeur, class Date_Normalisee_De>
void Redacteur::Ecrit_Evenement(const Evenement& e, std::int32_t numero, Valeur valeur, Date_Normalisee_De date_de) {
  Sortie& s = sortie_;
  const std::string_view date = valeur(e.date);
  const std::string_view ville = valeur(e.ville);
  // An event with neither a date nor a place writes nothing, not even its note or source.
  if (date.empty() && ville.empty()) return;
  s << e.etiquette;
  s.Fin();
  s << e.type;
  s.Fin();
  if (!date.empty()) {
    Debut("2 DATE ");
    // date_de is called only here, so an empty date is never normalised.
    Valeur_Date(Utilise(date_de()));
    Fin_Ligne(e.date);
  }
  if (!ville.empty()) {
    Debut("2 PLAC ");
    Forme_Lieu(
        etat_, e, presentes_, valeur, [this](std::string_view v, int c) { Texte(v, c); },
        [this](char c) { sortie_.Ajoute_Ligne(c); });
    Fin_Ligne(e.ville);
  }
  if (etat_.Mappe(e.note)) {
    const std::string_view note = valeur(e.note);
    if (!note.empty()) Ecrit_Note(2, note, e.note);
  }
  if (etat_.Mappe(e.source)) {
    if (!valeur(e.source).empty()) Ecrit_Source(2, e.lettre, numero);
  }
}

// For example, 200 characters give NOTE 80, CONC 80 and CONC 40. The max with 1 makes each piece
// take at least one character, so the loop always advances.
void Redacteur::Ecrit_Note(std::int32_t niveau, std::string_view texte, int champ) {
  // Pieces of 80 characters joined by CONC, which adds nothing at the cut;
  // fewer when they would not fit in a line (characters of four bytes), and
  // a letter keeps its accents on its own piece.
  constexpr std::size_t Piece = 80;
  std::size_t pris = 0;
  std::string debut = std::to_string(niveau) + " NOTE ";
  do {
    const std::string_view reste = texte.substr(pris);
    Debut(debut);
    std::size_t piece = Debut_En_Caracteres(reste, Piece);
    // No character weighs more than three per byte: most pieces fit unweighed.
    if (3 * piece > Longueur_Ligne - debut.size())
      piece = std::max<std::size_t>(1, Debut_Qui_Tient(reste.substr(0, piece), Longueur_Ligne - debut.size()));
    Texte(reste.substr(0, piece));
    Fin_Ligne(champ);
    pris += piece;
    debut = std::to_string(niveau + 1) + " CONC ";
  } while (pris < texte.size());
}

void Redacteur::Ecrit_Source(std::int32_t niveau, char lettre, std::int32_t numero) {
  // This gives, for example, "2 SOUR @SN12@", the same identifier that Ecrit_Source_Enregistrement
  // opens for that row.
  sortie_ << niveau << " SOUR @S" << lettre << numero << '@';
  sortie_.Fin();
}

void Redacteur::Ecrit_Changement() {
  // aujourdhui_ comes from Jour. It stays empty if Jour was never called.
  sortie_ << "1 CHAN";
  sortie_.Fin();
  sortie_ << "2 DATE " << aujourdhui_;
  sortie_.Fin();
}

void Redacteur::Valeur_Date(std::string_view date) {
  // The escape is added raw, since Texte would double its "@". In "@#DFRENCH R@ 1 VEND AN II", fin
  // is 11, so 12 bytes go out raw and the rest is escaped. Without a closing "@", everything goes
  // through Texte.
  if (date.starts_with("@#D")) {
    const auto fin = date.find('@', 3);
    if (fin != std::string_view::npos) {
      sortie_.Ajoute_Ligne(date.substr(0, fin + 1));
      date.remove_prefix(fin + 1);
    }
  }
  Texte(date);
}

std::size_t Redacteur::Debut_Qui_Tient(std::string_view texte, std::size_t place) const {
  // No character weighs more than three per byte: most texts fit unweighed.
  if (3 * texte.size() <= place) return texte.size();
  std::size_t pris = 0;
  std::size_t i = 0;
  while (i < texte.size()) {
    char32_t p = 0;
    const std::size_t n = Lit_Caractere(texte, i, p);
    // An "@" weighs 2 because it will be doubled. A bidirectional control weighs 0 because it is
    // left out. Weighing stops before the character that would pass `place`.
    pris += p == '@' ? 2 : Est_Controle_Bidi(p) ? 0 : sortie_.Poids(p);
    if (pris > place) break;
    i += n;
  }
  // The end is moved back so that a letter's combining marks are never cut from it.
  return Coupe_Hors_Marques(texte, i);
}

std::string Redacteur::Lieu(int champ) const {
  if (enregistrement_ == 'H') return std::string("chemin du fichier GEDCOM dans l'en-tête"sv);
  std::string texte = enregistrement_ == 'I' || enregistrement_ == 'S' ? "individu n°" : "union n°";
  texte += std::to_string(numero_);
  if (champ > 0) {
    texte += ", champ \"";
    texte += Libelle_Champ(champ);
    texte += '"';
  }
  return texte;
}

void Redacteur::Fin_Ligne(int champ) {
  const std::string_view ligne = sortie_.Ligne();
  std::size_t garde = ligne.size();
  // Without weighing, a line of at most Longueur_Ligne bytes (a third of that in ANSEL) is kept
  // whole. Otherwise characters are weighed until the next one would pass Longueur_Ligne.
  if (ligne.size() > Longueur_Ligne / (ansel_ ? 3 : 1)) {
    std::size_t pris = 0;
    for (garde = 0; garde < ligne.size();) {
      char32_t p = 0;
      const std::size_t n = Lit_Caractere(ligne, garde, p);
      const std::size_t poids = sortie_.Poids(p);
      if (pris + poids > Longueur_Ligne) break;
      pris += poids;
      garde += n;
    }
  }
  // The bytes past those kept are past any cut (Gardes holds 255 characters).
  const bool coupee = garde < ligne.size() || sortie_.Debordee();
  if (coupee) {
    // Not between the two "@" of a pair: count the run of "@" the cut ends.
    std::size_t arobases = 0;
    while (arobases < garde && ligne[garde - 1 - arobases] == '@') ++arobases;
    // For example, if the kept bytes end in "@@@" and the next byte is "@", the third "@" opens a
    // pair whose mate is cut off, so it is dropped as well.
    if (arobases % 2 == 1 && garde < ligne.size() && ligne[garde] == '@') --garde;
    // Nor between a letter and its accents.
    garde = Coupe_Hors_Marques(ligne, garde);
  }
  // Said once a record and field (a name is written three times), and not
  // past the cut, which the file does not hold.
  if (!sortie_.signales().empty() && (signales_numero_ != numero_ || signales_enregistrement_ != enregistrement_)) {
    signales_.clear();
    signales_numero_ = numero_;
    signales_enregistrement_ = enregistrement_;
  }
  for (const Caractere_Signale& c : sortie_.signales()) {
    // Characters at or past the cut are not reported, since the file never holds them.
    if (coupee && c.position >= garde) break;
    // A character's own field wins. Otherwise the field given for the line is used.
    const int ou = c.champ != 0 ? c.champ : champ;
    if (std::find(signales_.begin(), signales_.end(), std::pair{c.point, ou}) != signales_.end()) continue;
    signales_.emplace_back(c.point, ou);
    if (c.omis) Trace(std::string(Debut_Omis) + Nom_Caractere(c.point) + " omis : " + Lieu(ou));
    else
      Trace(std::string(Debut_Sans_Equivalent) + Nom_Caractere(c.point) + " sans équivalent " + etat_.Codage_Gedcom +
            " remplacé par \"?\" : " + Lieu(ou));
  }
  if (coupee) {
    // Built in two steps: clang 14 crashes on a local initialised by a "…"sv literal.
    std::string texte;
    texte += "- Ligne GEDCOM coupée à 255 caractères : "sv;
    texte += Lieu(champ);
    Trace(texte);
  }
  // Only `garde` bytes of the line are kept.
  sortie_.Ferme_Ligne(garde);
}

bool Redacteur::Individu_Ecrit(std::int32_t ligne) const {
  // "SP" is compared without case, so "sp" is not written either.
  return ligne >= 1 && ligne <= etat_.NbIndividus && !Egal_Sans_Casse(etat_.Individus.texte(ligne, champ::Nom), "SP");
}

void Redacteur::Pointeur_Omis(std::string_view lien, std::int32_t ligne) {
  Trace("- Union n°" + std::to_string(numero_) + " : lien " + std::string(lien) + " vers l'individu n°" +
        std::to_string(ligne) + std::string(" omis, cet individu n'étant pas écrit (nom \"SP\")."sv));
}

// The first TITL line's room is Longueur_Ligne minus the prefix already in the line. Titles longer
// than that continue in CONC lines until nothing is left.
void Redacteur::Ecrit_Source_Enregistrement(std::string_view prefixe, std::int32_t n, std::string_view titre,
                                            int champ) {
  sortie_ << prefixe << n << "@ SOUR";
  sortie_.Fin();
  // A long title goes on in CONC lines, which add nothing at the cut.
  std::string_view reste = titre;
  std::string_view debut = "1 TITL ";
  do {
    Debut(debut);
    const std::size_t pris = Debut_Qui_Tient(reste, Longueur_Ligne - sortie_.Ligne().size());
    Texte(reste.substr(0, pris));
    Fin_Ligne(champ);
    reste.remove_prefix(pris);
    debut = "2 CONC ";
  } while (!reste.empty());
}

// A source's trace lines name the row or union and the field its title
// comes from.
void Redacteur::Sources_Rang(std::int32_t n) {
  // Rank n covers both row n and union n. A rank past both counts writes nothing.
  if (n <= etat_.NbIndividus) Sources_Individu(n);
  if (n <= etat_.NbUnions) Source_Union(n);
}

void Redacteur::Sources_Individu(std::int32_t n) {
  Enregistrement('S', n);
  for (const auto& src : Sources_Individus) {
    if (!etat_.Mappe(src.champ)) continue;
    const std::string_view titre = etat_.Individus.texte(n, src.champ);
    if (!titre.empty()) Ecrit_Source_Enregistrement(src.prefixe, n, titre, src.champ);
  }
}

void Redacteur::Source_Union(std::int32_t u) {
  if (!etat_.Mappe(champ::Source_Union)) return;
  // Record 'U' makes Lieu say "union n°", while 'S' says "individu n°".
  Enregistrement('U', u);
  const std::string_view titre = etat_.Unions.texte(u, champ::Source_Union);
  if (!titre.empty()) Ecrit_Source_Enregistrement("0 @SU", u, titre, champ::Source_Union);
}

}  // namespace arbrelio::ecriture

namespace arbrelio {

bool Perte_Possible::Lent(std::string_view valeur) const {
  // This weighs every character against the code, unlike the byte scan in the header.
  return ecriture::Perd_Un_Caractere(static_cast<ecriture::Forme>(forme_), valeur);
}

// Windows-1252 holds U+0080..U+00FF (C2, C3); UTF-8 loses only
// bidirectional controls (E2) and noncharacters (EF, F0..F4); ANSEL may
// lack any character past ASCII.
Perte_Possible::Perte_Possible(const Etat& etat) : forme_(static_cast<int>(ecriture::Forme_De(etat.Codage_Gedcom))) {
  switch (static_cast<ecriture::Forme>(forme_)) {
    case ecriture::Forme::Cp1252: seuil_ = 0xC4; break;
    case ecriture::Forme::Utf8: seuil_ = 0xE2; break;
    case ecriture::Forme::Ansel: seuil_ = 0x80; break;
  }
}

// A single writer in memory is used, with no precomputed dates, so dates are normalised here and
// their trace lines are filtered out by dit.
void Caracteres_Perdus(Etat& etat, const std::vector<std::int32_t>& individus, const std::vector<std::int32_t>& unions,
                       const std::function<void(char, std::int32_t, bool, std::string_view)>& ligne) {
  using ecriture::Redacteur;
  constexpr std::int32_t Pas_De_Rang = std::numeric_limits<std::int32_t>::max();
  std::string memoire;
  Redacteur redacteur(etat, memoire);
  ecriture::Lot_Ecrit lot;
  const auto dit = [&](char genre, std::int32_t n) {
    // The omis test must come first, since Debut_Sans_Equivalent also starts every Debut_Omis
    // line.
    for (const auto& [rang, texte] : lot.trace)
      if (texte.starts_with(ecriture::Debut_Omis)) ligne(genre, n, true, texte);
      else if (texte.starts_with(ecriture::Debut_Sans_Equivalent)) ligne(genre, n, false, texte);
  };
  const auto ecrit = [&](Redacteur::Ecrit e, char genre, std::int32_t n) {
    // Ecrit_Lot empties the lot through Vers, so dit reads only this rank's lines.
    redacteur.Ecrit_Lot(e, lot, n, n);
    dit(genre, n);
  };
  // The header names the file, whose path may lose one too.
  redacteur.Vers(lot);
  redacteur.Ecrit_Entete(Horodatage{});
  dit('H', 0);
  for (const std::int32_t n : individus) ecrit(&Redacteur::Individu_Si_Ecrit, 'I', n);
  for (const std::int32_t u : unions) ecrit(&Redacteur::Ecrit_Union, 'F', u);
  // Sources come last in the file, by rank.
  auto i = individus.begin();
  auto u = unions.begin();
  while (i != individus.end() || u != unions.end()) {
    const std::int32_t rang = std::min(i != individus.end() ? *i : Pas_De_Rang, u != unions.end() ? *u : Pas_De_Rang);
    if (i != individus.end() && *i == rang) ecrit(&Redacteur::Sources_Individu, 'I', *i++);
    if (u != unions.end() && *u == rang) ecrit(&Redacteur::Source_Union, 'F', *u++);
  }
}

}  // namespace arbrelio
