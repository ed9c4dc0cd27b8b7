#include "core/Lecture.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Erreur.h"
#include "core/Interruption.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Plateforme.h"
#include "core/Source.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {
void Sans_Blancs_En_Tete(std::string& champ) {
  std::size_t n = 0;
  while (n < champ.size() && champ[n] == ' ') ++n;
  champ.erase(0, n);
}
}  // namespace

std::int32_t Decoupe(std::string_view ligne, char separateur, Ligne_Decoupee& champs) {
  // Characters that are not simply copied: the separator, the quote and the
  // comma. Runs of ordinary characters are appended at once.
  bool special[256] = {};
  special[static_cast<unsigned char>(separateur)] = true;
  special[static_cast<unsigned char>('"')] = true;
  special[static_cast<unsigned char>(',')] = true;

  std::int32_t n = 1;
  std::string* courant = &champs[1];
  courant->clear();
  const char* p = ligne.data();
  const char* const fin = p + ligne.size();
  while (p < fin) {
    const char* debut = p;
    while (p < fin && !special[static_cast<unsigned char>(*p)]) ++p;
    courant->append(debut, static_cast<std::size_t>(p - debut));
    if (p == fin) break;
    const char c = *p++;
    if (c == separateur) {
      Sans_Blancs_En_Tete(*courant);
      ++n;
      if (n > champs.capacite()) champs.Agrandit();
      courant = &champs[n];
      courant->clear();
    } else if (c == ',') {
      *courant += ' ';
    }  // a quote is dropped
  }
  Sans_Blancs_En_Tete(*courant);
  champs.Termine(n);
  return n;
}

void Decoupe_Ligne(Etat& etat) {
  etat.Nb_Champs_Ligne = Decoupe(etat.Ligne_Courante, etat.Separateur, etat.Ligne_Source);
}

namespace {

// What a reading thread needs of the import: settings fixed while it runs.
struct Regles_Lecture {
  char separateur;
  bool nom_majuscules;
  bool ville_majuscules;
  std::vector<int> mappes;          // fields filled on every row, in catalogue order
  std::vector<std::int32_t> rangs;  // their ranks in the line
};

// Appends the stored form of field `champ` read as `lu`.
void Ajoute_Forme(const Regles_Lecture& regles, int champ, std::string_view lu, std::string& octets) {
  const auto majuscules = [&octets](std::string_view texte) {
    const std::size_t debut = octets.size();
    octets.append(texte);
    for (std::size_t i = debut; i < octets.size(); ++i)
      octets[i] = static_cast<char>(Majuscule(static_cast<unsigned char>(octets[i])));
  };
  switch (champ) {
    case champ::No_Individu:
    case champ::No_Pere:
    case champ::No_Mere: octets.append(lu.empty() ? std::string_view("0") : lu); return;
    case champ::Nom:
      if (lu.empty()) octets.append("inconnu");
      else if (regles.nom_majuscules) majuscules(lu);
      else octets.append(lu);
      return;
    case champ::Nom_Pere:
    case champ::Nom_Mere:
      if (regles.nom_majuscules) majuscules(lu);
      else octets.append(lu);
      return;
    case champ::Ville_Naissance:
    case champ::Ville_Bapteme:
    case champ::Ville_Deces:
    case champ::Ville_Sepulture:
    case champ::Ville_Union:
      if (regles.ville_majuscules) majuscules(lu);
      else octets.append(lu);
      return;
    case champ::Sexe:
      if (!lu.empty()) octets += static_cast<char>(Majuscule(static_cast<unsigned char>(lu[0])));
      return;
    default: octets.append(lu);
  }
}

// Lines read and split on a second thread, ahead of the one that stores
// them, in lots: reading and splitting cost about what storing costs, so
// both cores work. The stored forms of the mapped fields of each line
// arrive in the file's order, and a failure of the reading arrives after
// the lines read before it, where a reading in line would have met it.
class Lecture_En_Avance {
 public:
  struct Lot {
    std::string octets;                        // the stored forms, line after line
    std::vector<std::uint32_t> fins;           // end of each, mappes.size() a line
    std::vector<std::size_t> sans_equivalent;  // per line
    std::size_t lignes = 0;
    bool dernier = false;       // no line after this lot
    std::exception_ptr erreur;  // met after its lines
  };

  // `tampon`, the line buffer of the import, is lent to the thread until it
  // stops: grown by the mapping dialog's reading, it need not grow again.
  Lecture_En_Avance(Source_Lignes& source, Regles_Lecture regles, Ligne_Decoupee& tampon)
      : source_(source), regles_(std::move(regles)), tampon_(tampon) {
    lecture_.Separateur = regles_.separateur;
    lecture_.Ligne_Source = std::move(tampon_);
    try {
      fil_ = std::thread([this] { Travaille(); });
    } catch (...) {
      tampon_ = std::move(lecture_.Ligne_Source);
      throw;
    }
  }
  ~Lecture_En_Avance() { Arrete(); }
  Lecture_En_Avance(const Lecture_En_Avance&) = delete;
  Lecture_En_Avance& operator=(const Lecture_En_Avance&) = delete;

  // The next lot; the previous one is handed back. While it is awaited (a
  // slow disk, a busy machine), `attente` runs every few milliseconds, so
  // that the window keeps its turns; when it returns false, the wait ends
  // without a lot.
  template <class Attente>
  const Lot* Suivant(Attente&& attente) {
    std::unique_lock verrou(mutex_);
    if (en_main_) {
      en_main_ = false;
      ++lus_;
      libre_.notify_one();
    }
    while (!plein_.wait_for(verrou, std::chrono::milliseconds(5), [this] { return produits_ > lus_; })) {
      verrou.unlock();
      const bool encore = attente();
      verrou.lock();
      if (!encore) return nullptr;
    }
    en_main_ = true;
    return &lots_[lus_ % Nb_Lots];
  }

  // Stops the thread and waits for it: on return, nothing reads the source.
  void Arrete() {
    {
      std::lock_guard verrou(mutex_);
      arret_ = true;
    }
    libre_.notify_one();
    if (fil_.joinable()) fil_.join();
    if (!rendu_) {
      tampon_ = std::move(lecture_.Ligne_Source);
      rendu_ = true;
    }
  }

 private:
  static constexpr std::size_t Nb_Lots = 4;
  static constexpr std::size_t Lignes_Par_Lot = 1024;

  void Travaille() {
    Fil_Auxiliaire("lecture");

    for (bool fini = false; !fini;) {
      Lot* lot = nullptr;
      {
        std::unique_lock verrou(mutex_);
        libre_.wait(verrou, [this] { return arret_ || produits_ - lus_ < Nb_Lots; });
        if (arret_) return;
        lot = &lots_[produits_ % Nb_Lots];
      }
      lot->octets.clear();
      lot->fins.clear();
      lot->sans_equivalent.clear();
      lot->lignes = 0;
      lot->erreur = nullptr;
      try {
        while (lot->lignes < Lignes_Par_Lot && !(fini = source_.Fin())) {
          source_.Lit_Ligne(lecture_);
          const auto& champs = lecture_.Ligne_Source;
          for (std::size_t k = 0; k < regles_.mappes.size(); ++k) {
            // A rank beyond the buffer cannot come from the mapping
            // dialog; read it as an empty field rather than outside it.
            const std::int32_t rang = regles_.rangs[k];
            Ajoute_Forme(regles_, regles_.mappes[k], rang <= champs.capacite() ? champs[rang] : champs[0], lot->octets);
            lot->fins.push_back(static_cast<std::uint32_t>(lot->octets.size()));
          }
          lot->sans_equivalent.push_back(source_.sans_equivalent());
          ++lot->lignes;
        }
      } catch (...) {
        lot->erreur = std::current_exception();
        fini = true;
      }
      lot->dernier = fini;
      {
        std::lock_guard verrou(mutex_);
        ++produits_;
      }
      plein_.notify_one();
    }
  }

  Source_Lignes& source_;
  Etat lecture_;  // what the source reads into: the line and its fields
  const Regles_Lecture regles_;
  std::array<Lot, Nb_Lots> lots_;
  std::mutex mutex_;
  std::condition_variable libre_, plein_;
  std::size_t produits_ = 0, lus_ = 0;  // lots filled, lots handed back
  bool en_main_ = false;
  bool arret_ = false;
  Ligne_Decoupee& tampon_;
  bool rendu_ = false;  // tampon_ given back
  std::thread fil_;     // started once the rest is built
};

}  // namespace

void Lecture_Source(Etat& etat, Plateforme& plateforme) {
  const auto lue = Ouvre_Source(etat);
  Source_Lignes& source = *lue;
  const double estimation =
      static_cast<double>(source.taille()) / static_cast<double>(std::max<std::int32_t>(etat.Nb_Champs_Ligne, 1)) / 3.0;
  const auto maximum = static_cast<std::int32_t>(std::min(estimation, 2147483647.0));
  // Three bytes a field at least: more rows than the source will give.
  etat.Individus.Prevoit(maximum);
  etat.Unions.Prevoit(maximum);
  plateforme.Sablier_Barre(0, maximum, 0);
  plateforme.Sablier_Titre("Import : " + Texte_Chemin(etat.Chemin_Source));
  plateforme.Sablier_Action("Importation des individus...");

  if (!source.Fin()) source.Lit_Ligne(etat);  // titles: not stored
  etat.NbIndividus = 0;

  Regles_Lecture regles{etat.Separateur, etat.Nom_Majuscules, etat.Ville_Majuscules, {}, {}};
  for (int c = 1; c <= Nb_Champs; ++c)
    if (etat.Mappe(c) || c == champ::No_Individu || c == champ::No_Pere || c == champ::No_Mere) {
      regles.mappes.push_back(c);
      regles.rangs.push_back(etat.Rang(c));
    }
  const std::vector<int> mappes = regles.mappes;

  std::int32_t valeur = 0;
  std::int64_t numero_ligne = 1;
  const auto abandon = [&plateforme] {
    plateforme.Message("Abandon de l'import pendant la lecture de la source...", Icone::Information);
  };
  Lecture_En_Avance avance(source, std::move(regles), etat.Ligne_Source);
  for (bool fini = false; !fini;) {
    const auto* prochain = avance.Suivant([&] {
      plateforme.Evenements_En_Attente();
      return !etat.Abandon_Demande;
    });
    if (prochain == nullptr) return abandon();
    const auto& lot = *prochain;
    const std::uint32_t* fin = lot.fins.data();
    std::uint32_t debut = 0;
    for (std::size_t i = 0; i < lot.lignes; ++i) {
      ++numero_ligne;
      if (lot.sans_equivalent[i] > 0 && etat.Trace.ouvert())
        etat.Trace.Ecrit_Ligne("- Ligne " + std::to_string(numero_ligne) + " : " +
                               std::to_string(lot.sans_equivalent[i]) +
                               std::string(" caractère(s) sans équivalent Windows-1252 remplacé(s) par \"?\"."_t));
      if (valeur < maximum) {
        ++valeur;
        plateforme.Sablier_Avance();
      }
      const std::int32_t ligne = etat.Nouvel_Individu();
      // A new row is empty: an empty field has nothing to store.
      for (const int c : mappes) {
        if (*fin > debut) etat.Individus.ecrit(ligne, c, std::string_view(lot.octets.data() + debut, *fin - debut));
        debut = *fin++;
      }
      plateforme.Evenements();
      if (etat.Abandon_Demande) return abandon();
    }
    if (lot.erreur) std::rethrow_exception(lot.erreur);
    fini = lot.dernier;
  }
  avance.Arrete();
  // A file appended to by two programs: say how each part was read.
  if (source.lignes_utf8() > 0 && source.lignes_cp1252() > 0 && etat.Trace.ouvert())
    etat.Trace.Ecrit_Ligne("- Lignes lues en UTF-8 : " + std::to_string(source.lignes_utf8()) +
                           " ; lues en Windows-1252 : " + std::to_string(source.lignes_cp1252()) + ".");
}

}  // namespace arbrelio
