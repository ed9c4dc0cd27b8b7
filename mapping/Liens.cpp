/*
 * Writes and reads the mapping file, which has two semicolon-separated lines: the Nb_Champs field
 * labels, then their column ranks. Ecrit_Liens either writes and validates the file at once or,
 * when Liens_Differes is set, prepares it in the Etat's own writer. Lit_Liens returns the ranks by
 * field. It gives nullopt when the file is missing or has a different label count, and throws an
 * Erreur when the file is malformed.
 */
#include "mapping/Liens.h"

#include <algorithm>
#include <charconv>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Plateforme.h"
#include "core/Texte.h"

namespace arbrelio {

void Ecrit_Liens(Etat& etat) {
  std::string libelles;
  std::string rangs;
  for (int c = 1; c <= Nb_Champs; ++c) {
    // A separator goes before every field but the first: "a;b;c".
    if (c > 1) {
      libelles += ';';
      rangs += ';';
    }
    libelles += Libelle_Champ(c);
    rangs += std::to_string(etat.Rang(c));
  }
  Ecrivain_Texte seul;
  // When deferred, the Etat's writer is used and only Termine is called here; otherwise a local
  // writer is validated before it goes out of scope.
  Ecrivain_Texte& fichier = etat.Liens_Differes ? etat.Liens_Prepares : seul;
  fichier.Ouvre_Remplacement(etat.Chemin_Liens);
  // The file stays in Windows-1252, the code it has always had.
  fichier.Ecrit_Ligne(Utf8_Vers_Cp1252(libelles).texte);
  // Ranks are digits only, so they need no conversion.
  fichier.Ecrit_Ligne(rangs);
  if (etat.Liens_Differes) fichier.Termine();
  else fichier.Valide();
}

namespace {
// Every ';' splits, and empty pieces are kept: "a;;b" gives 3 pieces and "" gives one empty piece.
// The views point into ligne, so ligne must outlive them.
std::vector<std::string_view> Coupe(std::string_view ligne) {
  std::vector<std::string_view> r;
  std::size_t debut = 0;
  for (;;) {
    const auto p = ligne.find(';', debut);
    r.push_back(ligne.substr(debut, p == std::string_view::npos ? std::string_view::npos : p - debut));
    if (p == std::string_view::npos) return r;
    debut = p + 1;
  }
}

Erreur Erreur_Liens(const std::filesystem::path& chemin, std::string_view quoi) {
  return Erreur(erreur::Format_Liens,
                std::string("Le fichier de correspondances « ") + Texte_Chemin(chemin) + " » " + std::string(quoi) +
                    std::string(" Supprimez-le ou réaffectez les champs puis faites Appliquer."sv));
}
}  // namespace

std::optional<Correspondances> Lit_Liens(const Etat& etat, Plateforme& plateforme) {
  std::error_code ec;
  if (!std::filesystem::exists(etat.Chemin_Liens, ec)) return std::nullopt;
  // Two short lines: anything bigger is no mapping file of ours.
  const std::vector<std::string> lignes = Lit_Lignes(etat.Chemin_Liens, 2, 64 * 1024);
  // An empty file gets a count of 1 only to skip the description check; the two-line check below
  // then throws.
  const std::size_t nb_libelles = lignes.empty() ? 1 : Coupe(lignes[0]).size();
  if (!lignes.empty() && nb_libelles != Nb_Champs) {
    plateforme.Message("La description du fichier \"Source\" : " + Texte_Chemin(etat.Chemin_Source) +
                           std::string(" est différente de la fois précédente, vous devez réaffecter les champs."sv),
                       Icone::Avertissement);
    return std::nullopt;
  }
  if (lignes.size() < 2) throw Erreur_Liens(etat.Chemin_Liens, "n'a pas ses deux lignes."sv);
  const auto rangs = Coupe(lignes[1]);
  // Extra ranks are ignored; fewer than Nb_Champs throws.
  if (rangs.size() < Nb_Champs)
    throw Erreur_Liens(etat.Chemin_Liens, "compte " + std::to_string(rangs.size()) + " rangs au lieu de 65.");
  Correspondances r{};
  for (int c = 1; c <= Nb_Champs; ++c) {
    const std::string_view rang = Case_De(rangs, c - 1);
    // "0" marks an unassigned field, which r{} already holds as zero.
    if (rang == "0") continue;
    // A rank is a whole number of at most 9 digits, maybe negative (the
    // dialog then reports a column that does not exist); anything else
    // (letters, blanks, a huge number) is a file we cannot trust.
    const std::string_view chiffres = rang.starts_with('-') ? rang.substr(1) : rang;
    // Nine digits at most keeps the value within int32: "-12" passes, while " 5", "1e3" and "-"
    // are rejected.
    if (chiffres.empty() || chiffres.size() > 9 ||
        !std::all_of(chiffres.begin(), chiffres.end(), [](char x) { return x >= '0' && x <= '9'; }))
      throw Erreur_Liens(etat.Chemin_Liens, "contient le rang \"" + std::string(rang) + "\" pour le champ \"" +
                                                std::string(Libelle_Champ(c)) + "\", qui n'est pas un nombre.");
    // from_chars takes the leading '-' itself, so the whole rank is parsed.
    std::from_chars(rang.data(), rang.data() + rang.size(), Case_De(r, c));
  }
  return r;
}

}  // namespace arbrelio
