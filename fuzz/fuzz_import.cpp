// A whole import of an arbitrary source under a fixed mapping: reading,
// parent search with scripted answers, GEDCOM file, all in a scratch folder.
//
// Input: one byte of options, eight bytes of answers, then the source.
//   options bit 0: a .csv source (';'), else .txt (tab)
//   bits 1-2: character set 1..4 (ANSI, ANSEL, IBMPC, MACINTOSH)
//   bits 3, 4: surnames, towns upper-cased
//   bit 5: UTF-8 instead (the file then holds every character: valid UTF-8,
//   no bidirectional control)
// Each answer byte (low 4 bits) picks an answer to the parent questions:
// "0" to "9", "" (cancel), "x", "1.5", "-1", "99", " 2"; after the eighth,
// every question is answered "0".
// Checks: the import ends without a failure report; a finished import
// leaves a GEDCOM file that the independent checker accepts (but for a
// source value that looks like a pointer, see below), a cancelled
// one leaves none; no temporary file is left behind.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/Catalogue.h"
#include "core/Etat.h"
#include "core/Texte.h"
#include "fuzz/Commun.h"
#include "import/Import.h"
#include "tests/core/Verif_Gedcom.h"

using namespace arbrelio;

namespace {

constexpr std::array<int, 26> Champs_Mappes = {champ::No_Individu,      champ::Nom,
                                               champ::Prenom,           champ::Sexe,
                                               champ::Date_Naissance,   champ::Ville_Naissance,
                                               champ::Note_Individu,    champ::Date_Deces,
                                               champ::No_Pere,          champ::No_Mere,
                                               champ::Nom_Pere,         champ::Prenom_Pere,
                                               champ::Nom_Mere,         champ::Prenom_Mere,
                                               champ::Date_Union,       champ::Ville_Union,
                                               champ::Source_Naissance, champ::Departement_Naissance,
                                               champ::Autres_Prenoms,   champ::No_Sosa,
                                               champ::Profession,       champ::Date_Bapteme,
                                               champ::Note_Union,       champ::Date_Divorce,
                                               champ::Pays_Deces,       champ::Lieu_Dit_Sepulture};

constexpr std::array<std::string_view, 16> Reponses = {"0", "1", "2", "3", "4",   "5",  "6",  "7",
                                                       "8", "9", "",  "x", "1.5", "-1", "99", " 2"};

class Plateforme_Import : public fuzz::Plateforme_Fuzz {
 public:
  std::filesystem::path source;
  void Choix_Source(Etat& etat) override { etat.Chemin_Source = source; }
  void Correspondance_Champs(Etat& etat) override {
    etat.Correspondance.fill(0);
    for (std::size_t k = 0; k < Champs_Mappes.size(); ++k) {
      const auto c = static_cast<std::size_t>(Champs_Mappes[k]);
      etat.Correspondance[c] = static_cast<std::int32_t>(k + 1);
      etat.Titre_Source[c] = Libelle_Champ(Champs_Mappes[k]);
    }
    etat.Nb_Champs_Ligne = static_cast<std::int32_t>(Champs_Mappes.size());
    etat.Affectation_Appliquee = true;
  }
};

std::string Liste(const std::vector<std::string>& problemes) {
  std::string r;
  for (const auto& p : problemes) r += std::string(p) + "\n";
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille < 9) return 0;
  const std::uint8_t options = donnees[0];
  const std::string_view source(reinterpret_cast<const char*>(donnees + 9), taille - 9);

  const auto& dossier = fuzz::Dossier_Travail();
  const auto ged = dossier / "ged";
  std::error_code ec;
  std::filesystem::remove_all(ged, ec);
  std::filesystem::create_directories(ged);

  Plateforme_Import plateforme;
  plateforme.source = dossier / ((options & 1) ? "source.csv" : "source.txt");
  fuzz::Ecrit_Fichier(plateforme.source, source);
  for (std::size_t k = 1; k <= 8; ++k) plateforme.saisies.emplace_back(Reponses[donnees[k] & 15]);

  Etat etat;
  etat.Dossier_Gedcom = ged;
  etat.Code_Caracteres = static_cast<std::int16_t>((options & 32) ? 5 : ((options >> 1) & 3) + 1);
  etat.Nom_Majuscules = (options & 8) != 0;
  etat.Ville_Majuscules = (options & 16) != 0;

  const Fin_Import fin = Lance_Import(etat, plateforme);
  // A NUL byte makes a binary file, refused with the error report.
  if (fin == Fin_Import::Erreur && source.find('\0') != std::string_view::npos &&
      plateforme.dernier_message.find("contient un octet nul") != std::string::npos) {
    FUZZ_VERIFIE(!etat.Trace.ouvert(), "trace restée ouverte");
    return 0;
  }
  FUZZ_VERIFIE(fin == Fin_Import::Terminee || fin == Fin_Import::Abandon,
               "fin " + std::to_string(static_cast<int>(fin)) + " : " + std::string(plateforme.dernier_message));
  FUZZ_VERIFIE(!etat.Trace.ouvert(), "trace restée ouverte");

  const bool ecrit = std::filesystem::exists(etat.Chemin_Gedcom);
  if (fin == Fin_Import::Terminee) {
    FUZZ_VERIFIE(ecrit, "pas de fichier GEDCOM");
    std::string contenu = fuzz::Lit_Fichier(etat.Chemin_Gedcom);
    if (options & 32) {
      FUZZ_VERIFIE(contenu.starts_with("\xEF\xBB\xBF"), "UTF-8 sans marque d'ordre");
      contenu.erase(0, 3);
      FUZZ_VERIFIE(Debut_Ascii(contenu) == contenu.size() || Semble_Utf8(contenu), "UTF-8 invalide");
      for (const std::string_view bidi :
           {"\u202A", "\u202B", "\u202C", "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069"})
        FUZZ_VERIFIE(contenu.find(bidi) == std::string::npos, "contrôle bidirectionnel écrit");
    }
    const auto problemes = test::Verifie_Gedcom(contenu);
    FUZZ_VERIFIE(problemes.empty(), Liste(problemes));
  } else {
    FUZZ_VERIFIE(!ecrit, "fichier GEDCOM après un abandon");
  }
  for (const auto& f : std::filesystem::directory_iterator(ged))
    FUZZ_VERIFIE(f.path() == etat.Chemin_Gedcom, "fichier laissé : " + f.path().string());
  return 0;
}
