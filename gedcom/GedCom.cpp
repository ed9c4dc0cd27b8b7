#include "gedcom/GedCom.h"

// How the GEDCOM file is written: the sections in order, the progress bar,
// the cancel, and the schedule that writes a large section on two threads.
// The records themselves are made by Redacteur (gedcom/Redacteur.h), which
// cannot reach the platform; only this file's Ecriture holds it.

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Passage.h"
#include "core/Plateforme.h"
#include "core/Texte.h"
#include "gedcom/Dates.h"
#include "gedcom/Dates_Avance.h"
#include "gedcom/Redacteur.h"

namespace arbrelio {

namespace {

using ecriture::Lignes_Par_Lot_Ecrit;
using ecriture::Lot_Ecrit;
using ecriture::Redacteur;
using namespace std::string_view_literals;

class Ecriture {
 public:
  Ecriture(Etat& etat, Plateforme& plateforme, Ecrivain_Texte& fichier, const Dates_En_Avance* dates)
      : etat_(etat), plateforme_(plateforme), premier_(etat, fichier), dates_prets_(dates) {}

  void Ecrit_Tout();

 private:
  // The records of one section, 1..nb, and what the window sees of them.
  struct Suite {
    std::int32_t nb;
    Redacteur::Ecrit ecrit;  // the records of rank n, if any
    bool progression;        // a step of the progress bar for each
    bool evenements;         // a turn of events after each rank
    bool abandon;            // a cancel stops the section
    bool abandon_trace;      // and is written in the trace
    bool changement;         // the records hold today's date
  };
  void Ecrit_Suite(const Suite& suite);
  // One rank and its turn of events; false once the user cancels.
  bool Un_Et_Tour(const Suite& suite, std::int32_t n, bool avance = true);
  void Ecrit_A_Deux(const Suite& suite);
  void Ecrit_Individus();
  void Ecrit_Unions();
  void Ecrit_Sources();
  std::vector<std::int32_t> Rangs_Avec_Source(bool union_mappee) const;
  void Abandon(bool dans_la_trace);
  // Today as normalised, kept while the calendar day does not change.
  const std::string& Date_Du_Jour(const Horodatage& h);

  Etat& etat_;
  Plateforme& plateforme_;
  Redacteur premier_;  // writes the file
  const Dates_En_Avance* dates_prets_ = nullptr;
  Horodatage jour_{0, 0, 0, 0, 0, 0};
  std::string aujourdhui_;
};

const std::string& Ecriture::Date_Du_Jour(const Horodatage& h) {
  if (h.annee != jour_.annee || h.mois != jour_.mois || h.jour != jour_.jour || aujourdhui_.empty()) {
    Date_Normalisee d = Normalise_Date(h.Date_Courte());
    for (const auto& l : d.trace) etat_.Trace.Ecrit_Ligne(l);
    aujourdhui_ = std::move(d.texte);
    jour_ = h;
  }
  return aujourdhui_;
}

void Ecriture::Ecrit_Tout() {
  const Horodatage maintenant = plateforme_.Maintenant();
  premier_.Jour(Date_Du_Jour(maintenant));
  premier_.Ecrit_Entete(maintenant);
  std::unique_ptr<Dates_En_Avance> unions_en_avance;
  if (etat_.NbUnions >= 1) {
    // The families' dates are normalised while the individuals are written.
    const Table_Unions& t = etat_.Unions;
    const bool divorce = etat_.Mappe(champ::Date_Divorce) && t.existe(champ::Date_Divorce);
    unions_en_avance = std::make_unique<Dates_En_Avance>(etat_.NbUnions, 2, [&t, divorce](std::int32_t u, int k) {
      if (k == 0) return t.texte(u, champ::Date_Union);
      return divorce ? t.texte(u, champ::Date_Divorce) : std::string_view();
    });
  }
  Ecrit_Individus();
  premier_.Dates(nullptr, unions_en_avance.get());
  if (etat_.NbUnions >= 1 && !etat_.Abandon_Demande) Ecrit_Unions();
  premier_.Dates(nullptr, nullptr);
  unions_en_avance.reset();
  Ecrit_Sources();
  ecriture::Sortie& sortie = premier_.sortie();
  sortie << "0 TRLR";
  sortie.Fin();
  sortie.Termine();

  if (sortie.approximations() > 0) {
    std::string ligne = "- ";
    ligne += std::to_string(sortie.approximations());
    ligne += " caractère(s) sans équivalent ANSEL écrit(s) sous une forme approchée."sv;
    etat_.Trace.Ecrit_Ligne(ligne);
  }
}

void Ecriture::Abandon(bool dans_la_trace) {
  const auto texte = "Abandon de l'import pendant l'écriture GedCom..."sv;
  plateforme_.Message(texte, Icone::Information, Boutons::Ok);
  if (dans_la_trace) etat_.Trace.Ecrit_Ligne(texte);
}

void Ecriture::Ecrit_Individus() {
  const std::int32_t nb = etat_.NbIndividus;
  plateforme_.Sablier_Barre(0, nb, 0);
  plateforme_.Sablier_Action("Ecriture des individus du fichier GedCom...");
  const Table_Individus& t = etat_.Individus;
  std::optional<Dates_En_Avance> propres;
  const Dates_En_Avance* dates = dates_prets_;
  if (dates == nullptr) {
    propres.emplace(nb, static_cast<int>(Evenements_Individu.size()),
                    [&t](std::int32_t n, int k) { return t.texte(n, Case_De(Evenements_Individu, k).date); });
    dates = &*propres;
  }
  premier_.Dates(dates, nullptr);
  Ecrit_Suite({.nb = nb,
               .ecrit = &Redacteur::Individu_Si_Ecrit,
               .progression = true,
               .evenements = true,
               .abandon = true,
               .abandon_trace = false,
               .changement = true});
  premier_.Dates(nullptr, nullptr);
}

void Ecriture::Ecrit_Suite(const Suite& suite) {
  if (suite.nb >= std::max(Seuil_Ecriture_A_Deux, 2 * Lignes_Par_Lot_Ecrit)) {
    Ecrit_A_Deux(suite);
    return;
  }
  for (std::int32_t n = 1; n <= suite.nb; ++n)
    if (!Un_Et_Tour(suite, n)) return;
}

bool Ecriture::Un_Et_Tour(const Suite& suite, std::int32_t n, bool avance) {
  if (avance && suite.progression) plateforme_.Sablier_Avance();
  // The day is asked at each record: an import may pass midnight.
  if (suite.changement) {
    const std::string& jour = Date_Du_Jour(plateforme_.Maintenant());
    if (jour != premier_.jour()) premier_.Jour(jour);
  }
  (premier_.*suite.ecrit)(n);
  if (suite.evenements) plateforme_.Evenements();
  if (!suite.abandon || !etat_.Abandon_Demande) return true;
  Abandon(suite.abandon_trace);
  return false;
}

// A record depends on its rank alone: lots of ranks are written in memory
// on a second thread, and this one puts each lot in its place, with its
// trace lines, rank after rank, so that the file, the trace, the progress,
// a cancel and each date of change are as if one thread had written them
// all. This thread also writes the file and the trace, which take a
// machine's time unevenly: a lot nobody has taken when its turn comes is
// written here, straight into the file, and while it waits for one, this
// thread writes in memory the next lot nobody has taken.
// Not a Passage: through one (lots finished by the free thread, the newest
// first), writing a million rows took 2 to 38 % longer in six paired runs.
void Ecriture::Ecrit_A_Deux(const Suite& suite) {
  constexpr std::int64_t En_Vol = 4;  // lots written in memory ahead of the one put in place, at most
  const std::int32_t nb = suite.nb;
  const std::int64_t nb_lots = (std::int64_t{nb} + Lignes_Par_Lot_Ecrit - 1) / Lignes_Par_Lot_Ecrit;
  const auto premiere = [](std::int64_t lot) { return static_cast<std::int32_t>(lot * Lignes_Par_Lot_Ecrit + 1); };
  const auto derniere = [nb](std::int64_t lot) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(nb, (lot + 1) * Lignes_Par_Lot_Ecrit));
  };

  // Lot k is written in memory into places[k % En_Vol].
  struct Place {
    Lot_Ecrit lot;
    std::int64_t fait = -1;  // the lot it holds, once written
  };
  std::array<Place, En_Vol> places;
  std::string memoire, memoire_ici;
  Redacteur second(premier_, memoire);
  Redacteur ici(premier_, memoire_ici);
  std::mutex mutex;
  std::condition_variable change;
  std::int64_t prochain = 0;  // the first lot nobody has taken
  std::int64_t en_place = 0;  // the lot being put in place; those before it are
  bool arret = false;
  // The day the lots are written with.
  std::string jour = suite.changement ? Date_Du_Jour(plateforme_.Maintenant()) : std::string();

  // The next lot nobody has taken, if its place is free; -1 otherwise.
  // Under the lock.
  const auto prend = [&]() -> std::int64_t {
    if (prochain >= nb_lots || prochain >= en_place + En_Vol) return -1;
    return prochain++;
  };
  const auto en_memoire = [&](Redacteur& redacteur, std::int64_t k, const std::string& jour_lot) {
    Lot_Ecrit& lot = Case_De(places, static_cast<std::int32_t>(k % En_Vol)).lot;
    redacteur.Jour(jour_lot);
    lot.jour = jour_lot;
    lot.erreur = nullptr;
    try {
      redacteur.Ecrit_Lot(suite.ecrit, lot, premiere(k), derniere(k));
    } catch (...) {
      lot.erreur = std::current_exception();
    }
    // Read before the lot is handed over: its place may be written again at once.
    const bool reussi = lot.erreur == nullptr;
    {
      std::lock_guard verrou(mutex);
      Case_De(places, static_cast<std::int32_t>(k % En_Vol)).fait = k;
    }
    change.notify_all();
    return reussi;
  };

  // A second thread that cannot start leaves every lot to this one.
  std::thread fil;
  try {
    fil = Lance_Fil("gedcom", [&] {
      for (;;) {
        std::int64_t k = -1;
        std::string jour_lot;
        {
          std::unique_lock verrou(mutex);
          change.wait(verrou, [&] { return arret || prochain >= nb_lots || prochain < en_place + En_Vol; });
          if (arret || (k = prend()) < 0) return;
          jour_lot = jour;
        }
        if (!en_memoire(second, k, jour_lot)) return;
      }
    });
  } catch (const std::system_error&) {
  }
  // On every way out, the second thread is stopped and waited for.
  struct Arret {
    std::thread& fil;
    std::mutex& mutex;
    std::condition_variable& change;
    bool& arret;
    ~Arret() {
      {
        std::lock_guard verrou(mutex);
        arret = true;
      }
      change.notify_all();
      if (fil.joinable()) fil.join();
    }
  } attente{fil, mutex, change, arret};

  for (std::int64_t l = 0; l < nb_lots; ++l) {
    Place& place = Case_De(places, static_cast<std::int32_t>(l % En_Vol));
    bool direct = false;
    {
      std::lock_guard verrou(mutex);
      en_place = l;
      if (prochain == l) {
        prochain = l + 1;
        direct = true;
      }
    }
    change.notify_all();
    if (direct) {
      for (std::int32_t n = premiere(l); n <= derniere(l); ++n)
        if (!Un_Et_Tour(suite, n)) return;
      continue;
    }
    for (;;) {
      std::int64_t k = -1;
      std::string jour_lot;
      {
        std::unique_lock verrou(mutex);
        if (place.fait == l) break;
        if ((k = prend()) < 0) {
          change.wait(verrou, [&] { return place.fait == l || (prochain < nb_lots && prochain < en_place + En_Vol); });
          continue;
        }
        jour_lot = jour;
      }
      en_memoire(ici, k, jour_lot);
    }
    const Lot_Ecrit& lot = place.lot;
    if (lot.erreur) std::rethrow_exception(lot.erreur);
    std::size_t t = 0;
    std::size_t fin = 0;
    std::int32_t n = premiere(l);
    bool abandon = false;
    bool nouveau_jour = false;
    for (; n <= derniere(l) && !abandon; ++n) {
      if (suite.progression) plateforme_.Sablier_Avance();
      // Past midnight, the rest of the lot is written here, with the new day.
      if (suite.changement && Date_Du_Jour(plateforme_.Maintenant()) != lot.jour) {
        nouveau_jour = true;
        break;
      }
      for (; t < lot.trace.size() && lot.trace[t].first == n; ++t) etat_.Trace.Ecrit_Ligne(lot.trace[t].second);
      fin = Case_De(lot.fins, n - premiere(l));
      if (suite.evenements) plateforme_.Evenements();
      abandon = suite.abandon && etat_.Abandon_Demande;
    }
    premier_.sortie().Ajoute_Tel_Quel(std::string_view(lot.octets).substr(0, fin));
    {
      std::lock_guard verrou(mutex);
      place.fait = -1;
      if (nouveau_jour) jour = aujourdhui_;
    }
    if (abandon) {
      Abandon(suite.abandon_trace);
      return;
    }
    if (nouveau_jour)
      for (bool avance = false; n <= derniere(l); ++n, avance = true)
        if (!Un_Et_Tour(suite, n, avance)) return;
  }
}

void Ecriture::Ecrit_Unions() {
  const std::int32_t nb = etat_.NbUnions;
  plateforme_.Sablier_Barre(0, nb, 0);
  plateforme_.Sablier_Action("Ecriture des unions du fichier GedCom...");
  Ecrit_Suite({.nb = nb,
               .ecrit = &Redacteur::Ecrit_Union,
               .progression = true,
               .evenements = true,
               .abandon = true,
               .abandon_trace = true,
               .changement = true});
}

// Unions never outnumber rows in an import, but a source must not be lost
// if they did: ranks go up to the larger count.
std::vector<std::int32_t> Ecriture::Rangs_Avec_Source(bool union_mappee) const {
  const std::int32_t dernier = std::max(etat_.NbIndividus, union_mappee ? etat_.NbUnions : 0);
  std::vector<char> tenue(static_cast<std::size_t>(std::max(dernier, 0)) + 1, 0);
  for (const int c : {champ::Source_Naissance, champ::Source_Bapteme, champ::Source_Deces, champ::Source_Sepulture}) {
    // A source without data lines has no column to look at.
    if (!etat_.Mappe(c) || etat_.NbIndividus < 1) continue;
    const Table_Individus::Vue vue = etat_.Individus.vue(c);
    for (std::int32_t n = 1; n <= etat_.NbIndividus; ++n)
      if (!vue.lit(n).empty()) tenue[static_cast<std::size_t>(n)] = 1;
  }
  if (union_mappee)
    for (std::int32_t u = 1; u <= etat_.NbUnions; ++u)
      if (!etat_.Unions.texte(u, champ::Source_Union).empty()) tenue[static_cast<std::size_t>(u)] = 1;
  std::vector<std::int32_t> rangs;
  for (std::int32_t n = 1; n <= dernier; ++n)
    if (tenue[static_cast<std::size_t>(n)] != 0) rangs.push_back(n);
  return rangs;
}

void Ecriture::Ecrit_Sources() {
  const bool union_mappee = etat_.Mappe(champ::Source_Union);
  bool une_mappee = union_mappee;
  for (const int c : {champ::Source_Naissance, champ::Source_Bapteme, champ::Source_Deces, champ::Source_Sepulture})
    une_mappee = une_mappee || etat_.Mappe(c);
  if (!une_mappee) return;
  // No cancel is tested here: sources are written even after one, and a
  // cancel waits for them (20 ms over a million rows, record by record).
  // Most rows hold none: the ranks that do are found from the sources' own
  // columns, which a pass reads without the rows' other cells, and only
  // they are written; a rank without a source writes nothing, nor any
  // trace line.
  const std::vector<std::int32_t> rangs = Rangs_Avec_Source(union_mappee);
  premier_.Rangs_Sources(&rangs);
  Ecrit_Suite({.nb = static_cast<std::int32_t>(rangs.size()),
               .ecrit = &Redacteur::Sources_Rang_Liste,
               .progression = false,
               .evenements = false,
               .abandon = false,
               .abandon_trace = false,
               .changement = false});
  premier_.Rangs_Sources(nullptr);
}

}  // namespace

std::unique_ptr<Dates_En_Avance> Prepare_Dates_Individus(const Etat& etat) {
  if (etat.NbIndividus < 1) return nullptr;
  std::array<Table_Individus::Vue, Evenements_Individu.size()> vues;
  for (std::size_t k = 0; k < vues.size(); ++k) vues[k] = etat.Individus.vue(Evenements_Individu[k].date);
  return std::make_unique<Dates_En_Avance>(
      etat.NbIndividus, static_cast<int>(vues.size()),
      [vues = std::move(vues)](std::int32_t n, int k) { return Case_De(vues, k).lit(n); });
}

void Ecrit_GedCom(Etat& etat, Plateforme& plateforme, Ecrivain_Texte& fichier, const Dates_En_Avance* dates) {
  Ecriture ecriture(etat, plateforme, fichier, dates);
  ecriture.Ecrit_Tout();
}

void Annonce_GedCom(const Etat& etat, Plateforme& plateforme) {
  std::string message = "Le fichier Gedcom : ";
  message += Texte_Chemin(etat.Chemin_Gedcom);
  message += " a été créé."sv;
  plateforme.Message(message, Icone::Information, Boutons::Ok);
}

void Ecriture_GedCom(Etat& etat, Plateforme& plateforme) {
  Ecrivain_Texte fichier;
  Ecrit_GedCom(etat, plateforme, fichier);
  fichier.Valide();
  Annonce_GedCom(etat, plateforme);
}

}  // namespace arbrelio
