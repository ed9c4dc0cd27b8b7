/*
 * Writes the trace of an import. Fichier_Trace sends each line to memory, straight to the file, or
 * through a reused Windows-1252 conversion buffer. Ecrit_Entete_Trace settles the character set
 * before writing anything: it sets Codage_Gedcom and the trace's encoding, then writes the header
 * blocks and one Ligne_Correspondance per field. Code_Utf8 has to come before the first line, or
 * the byte-order mark lands in the middle of the file.
 */
#include "core/Trace.h"

#include "Version.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Jeux_Caracteres.h"
#include "core/Plateforme.h"
#include "core/Texte.h"

namespace arbrelio {

void Fichier_Trace::Ferme() {
  // Clearing the memory mode here means the next Ouvre writes to disk again.
  memoire_ = false;
  fichier_.Valide();
}

void Fichier_Trace::Ecrit_Ligne(std::string_view ligne) {
  if (memoire_) {
    lignes_.emplace_back(ligne);
    return;
  }
  // A line that is all ASCII has the same bytes in both encodings, so it skips the conversion.
  if (utf8_ || Debut_Ascii(ligne) == ligne.size()) {
    fichier_.Ecrit_Ligne(ligne);
    return;
  }
  // The buffer is cleared rather than rebuilt, so its capacity carries over from line to line.
  converti_.clear();
  Ajoute_Utf8_En_Cp1252(ligne, converti_);
  fichier_.Ecrit_Ligne(converti_);
}

void Fichier_Trace::Code_Utf8(bool utf8) {
  // The byte-order mark says the file is UTF-8 to the editor that opens it.
  if (utf8 && !utf8_ && !memoire_ && fichier_.ouvert()) fichier_.Ecrit("\xEF\xBB\xBF");
  utf8_ = utf8;
}

void Fichier_Trace::Titre_Trace(std::string_view titre) {
  const std::string tirets(Nb_Caracteres(titre), '-');
  Ecrit_Ligne(tirets);
  Ecrit_Ligne(titre);
  Ecrit_Ligne(tirets);
}

namespace {

// A column of the table: the text's first `largeur` characters, filled out
// to that many.
std::string Colonne(std::string_view texte, std::size_t largeur, char remplissage) {
  // The cut is made at a character count, not a byte count, so a multibyte UTF-8 character is
  // never split.
  std::string c(texte.substr(0, Debut_En_Caracteres(texte, largeur)));
  // The min keeps the subtraction from wrapping. For example, "Nom" at width 25 gets 22 fill
  // characters.
  c.append(largeur - std::min(largeur, Nb_Caracteres(c)), remplissage);
  return c;
}

}  // namespace

std::string Ligne_Correspondance(const Etat& etat, int champ) {
  std::string ligne(5, ' ');
  ligne += Colonne(Libelle_Champ(champ), 25, ' ');
  ligne += '\t';
  const std::int32_t rang = etat.Rang(champ);
  // A rank of 0 means the field has no source column.
  if (rang == 0) {
    ligne += "[non défini]"sv;
    return ligne;
  }
  ligne += Colonne(Case_De(etat.Titre_Source, champ), 25, '.');
  // The five leading dots make the string at least six long, so the substr stays in range. Rank 42
  // gives ".....42", and its last five characters are "...42".
  const std::string nombre = "....." + std::to_string(rang);
  ligne += nombre.substr(nombre.size() - 5);
  return ligne;
}

void Ecrit_Entete_Trace(Etat& etat, Fichier_Trace& trace, Plateforme& plateforme) {
  // The code is known before the first line: the trace follows the GEDCOM's.
  const Jeu_Caracteres* jeu = Jeu_Du_Code(etat.Code_Caracteres);
  if (jeu == nullptr) {
    plateforme.Message("Choix du codage des caractères non proposé."sv, Icone::Avertissement);
    jeu = &Jeu_Par_Defaut;
  }
  etat.Codage_Gedcom = jeu->nom;
  trace.Code_Utf8(jeu == &Jeu_Utf8);
  const std::string titre = "Arbrelio " + std::to_string(VersionMajeure) + "." + std::to_string(VersionMineure) + "." +
                            std::to_string(VersionRevision) + std::string(" - Création d'un fichier GedCom"sv);
  trace.Ecrit_Ligne(titre);
  trace.Ecrit_Ligne(std::string(Nb_Caracteres(titre), '-'));
  trace.Ecrit_Ligne("Date");
  trace.Ecrit_Ligne("----");
  const Horodatage h = plateforme.Maintenant();
  trace.Ecrit_Ligne(h.Date_Courte() + " " + h.Heure());

  trace.Titre_Trace("Fichiers");
  trace.Ecrit_Ligne("- Source :  " + Texte_Chemin(etat.Chemin_Source));
  trace.Ecrit_Ligne("- GedCom :  " + Texte_Chemin(etat.Chemin_Gedcom));
  trace.Ecrit_Ligne("- Liens :   " + Texte_Chemin(etat.Chemin_Liens));

  trace.Titre_Trace("Préférences"sv);
  trace.Ecrit_Ligne(std::string("- Sélection code :                 "sv) + etat.Codage_Gedcom);
  trace.Ecrit_Ligne(std::string("- Nom patronymique en majuscules : ") + (etat.Nom_Majuscules ? "Oui" : "Non"));
  trace.Ecrit_Ligne(std::string("- Nom des villes en majuscules :   ") + (etat.Ville_Majuscules ? "Oui" : "Non"));

  trace.Titre_Trace("Correspondances");
  trace.Ecrit_Ligne(std::string(5, ' ') + "Champs \"Arbrelio\"" + std::string(8, ' ') + '\t' + "Champs \"Source\"" +
                    std::string(10, ' ') + "Rang \"Source\"");
  for (int c = 1; c <= Nb_Champs; ++c) trace.Ecrit_Ligne(Ligne_Correspondance(etat, c));
}

}  // namespace arbrelio
