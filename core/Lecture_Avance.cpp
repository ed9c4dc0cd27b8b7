// The `lecture` thread's work (see core/Lecture_Avance.h): `Lit_Lot` reads
// a lot on the thread, `Decoupe_Lot` splits it on whichever thread is free.

#include "core/Lecture_Avance.h"

#include <algorithm>
#include <cstring>

#include "core/Champs_Bruts.h"

namespace arbrelio::lecture {

Lecture_En_Avance::Lecture_En_Avance(Source_Lignes& source, Regles_Lecture regles, Ligne_Decoupee& tampon)
    : source_(source), regles_(std::move(regles)), tampon_(tampon) {
  for (std::size_t k = 0; k < regles_.mappes.size(); ++k) {
    const std::int32_t rang = regles_.rangs[k];
    // Two fields read from one column: each form is made on a copy.
    const bool partage = rang > 0 && std::count(regles_.rangs.begin(), regles_.rangs.end(), rang) > 1;
    champs_lus_.push_back({Forme_De(regles_, regles_.mappes[k]), rang, partage});
    nb_partages_ += partage;
    voulus_ = std::max<std::size_t>(voulus_, static_cast<std::size_t>(std::max(rang, 0)) + 1);
  }
  source_.Champs_Voulus(static_cast<std::int32_t>(voulus_ - 1));
  // A text file's lines are split after reading, only as far as the
  // mapped fields; a workbook's rows come split.
  brutes_ = source_.Lignes_Brutes();
  lecture_.Separateur = regles_.separateur;
  lecture_.Ligne_Source = std::move(tampon_);
  try {
    passage_.emplace(
        "lecture", Nb_Lots,
        [this](Lot& lot) {
          if (fini_) return false;
          fini_ = Lit_Lot(lot, brutes_);
          return true;
        },
        brutes_ ? Passage<Lot>::Acheve([this](Lot& lot) { Decoupe_Lot(lot); }) : Passage<Lot>::Acheve());
  } catch (...) {
    tampon_ = std::move(lecture_.Ligne_Source);
    throw;
  }
}

void Lecture_En_Avance::Arrete() {
  passage_->Arrete();
  if (!rendu_) {
    tampon_ = std::move(lecture_.Ligne_Source);
    rendu_ = true;
  }
}

bool Lecture_En_Avance::Lit_Lot(Lot& lot, bool brutes) {
  lot.illisibles.clear();
  lot.remarques.clear();
  lot.lignes_brutes.clear();
  lot.lignes = 0;
  lot.erreur = nullptr;
  bool fini = false;
  // Each line is copied into the lot and its fields made their forms
  // there: no field is copied on its own. octets is only ever grown.
  if (lot.octets.size() < Vides.size()) lot.octets.assign(Vides);
  std::size_t ecrit = Vides.size();
  const auto place = [&lot, &ecrit](std::size_t n) {
    if (lot.octets.size() - ecrit < n) lot.octets.resize(std::max(lot.octets.size() * 2, ecrit + n));
    return lot.octets.data();
  };
  // Sized once: the places of a line's forms are written without checks.
  if (lot.bornes.size() < Lignes_Par_Lot * 2 * champs_lus_.size())
    lot.bornes.resize(Lignes_Par_Lot * 2 * champs_lus_.size());
  std::uint32_t* borne = lot.bornes.data();
  try {
    while (lot.lignes < Lignes_Par_Lot && ecrit < Octets_Par_Lot && !(fini = source_.Fin())) {
      if (brutes) {
        const std::string_view ligne = source_.Lit_Ligne_Brute();
        const std::size_t n = ligne.size();
        char* const octets = place(n * (1 + nb_partages_));
        std::memcpy(octets + ecrit, ligne.data(), n);
        lot.lignes_brutes.push_back(ecrit);
        lot.lignes_brutes.push_back(ecrit + n);
        ecrit += n * (1 + nb_partages_);
      } else {
        source_.Lit_Ligne(lecture_);
        const auto& champs = lecture_.Ligne_Source;
        for (const Champ_Lu& lu : champs_lus_) {
          // A rank beyond the buffer cannot come from the mapping
          // dialog; read it as an empty field rather than outside it.
          const std::string& texte = lu.rang <= champs.capacite() ? champs[lu.rang] : champs[0];
          char* const octets = place(texte.size());
          std::memcpy(octets + ecrit, texte.data(), texte.size());
          // Split by the field rules already: no quote or comma is left.
          const auto forme = Forme_Sur_Place(lu.forme, octets, ecrit, ecrit + texte.size(), false);
          ecrit += texte.size();
          *borne++ = forme[0];
          *borne++ = forme[1];
        }
      }
      lot.illisibles.push_back(source_.illisibles());
      if (!brutes)
        for (const std::string& remarque : source_.Remarques()) lot.remarques.emplace_back(lot.lignes, remarque);
      ++lot.lignes;
    }
  } catch (...) {
    lot.erreur = std::current_exception();
    fini = true;
  }
  lot.dernier = fini;
  return fini;
}

void Lecture_En_Avance::Decoupe_Lot(Lot& lot) const {
  thread_local Champs_Bruts champs;
  char* const octets = lot.octets.data();
  std::uint32_t* borne = lot.bornes.data();
  std::size_t i = 0;
  try {
    for (; i < lot.lignes; ++i) {
      const std::size_t debut = lot.lignes_brutes[2 * i];
      const std::string_view ligne(octets + debut, lot.lignes_brutes[2 * i + 1] - debut);
      std::size_t copies = debut + ligne.size();  // room for the columns read twice
      const auto trouves = champs.Trouve(ligne, regles_.separateur, voulus_);
      for (const Champ_Lu& lu : champs_lus_) {
        auto [d, f, speciaux] = trouves.Champ(lu.rang);
        if (lu.partage) {
          // Such a column is never changed in place: its text is the line's.
          std::memcpy(octets + copies, ligne.data() + d, f - d);
          f = copies + f - d;
          d = copies;
          copies = f;
        } else {
          d += debut;
          f += debut;
        }
        const auto forme = Forme_Sur_Place(lu.forme, octets, d, f, speciaux);
        *borne++ = forme[0];
        *borne++ = forme[1];
      }
    }
  } catch (...) {
    // The lines split so far are stored, then the failure is met.
    lot.lignes = i;
    lot.erreur = std::current_exception();
    lot.dernier = true;
  }
}

}  // namespace arbrelio::lecture
