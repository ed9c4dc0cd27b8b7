// The line splitter and the source reader on arbitrary bytes.
//
// Input: one byte of options, then the bytes of the source file.
//   bit 0: ';' separator instead of a tab
//   bit 1, 2: surnames, towns upper-cased
//   bits 3, 6 and 7 together: the source starts with a title of almost 1 MiB,
//          so the fuzzed lines straddle the reader's first block (the lower
//          5 bits of the next byte shift the boundary)
// The splitter is compared with a plain reference; the reader's line count
// with a reference cut at CR LF, LF and lone CR, and, for ASCII sources,
// every stored cell of a few columns with the reference split. The reading
// of a text source, which splits each line where it lies, is compared cell
// by cell with a reading of the same file split by Decoupe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Catalogue.h"
#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Fichiers.h"
#include "core/Lecture.h"
#include "core/Source.h"
#include "core/Texte.h"
#include "fuzz/Commun.h"

using namespace arbrelio;

namespace {

std::vector<std::string> Decoupe_Reference(std::string_view ligne, char separateur) {
  std::vector<std::string> champs(1);
  for (const char c : ligne) {
    if (c == separateur) champs.emplace_back();
    else if (c == ',') champs.back() += ' ';
    else if (c != '"') champs.back() += c;
  }
  for (auto& champ : champs)
    champ.erase(0, champ.find_first_not_of(' ') == std::string::npos ? champ.size() : champ.find_first_not_of(' '));
  return champs;
}

std::vector<std::string> Lignes_Reference(std::string_view octets) {
  std::vector<std::string> lignes;
  std::string courante;
  bool ouverte = false;
  for (std::size_t i = 0; i < octets.size(); ++i) {
    const char c = octets[i];
    if (c == '\r' || c == '\n') {
      lignes.push_back(courante);
      courante.clear();
      ouverte = false;
      if (c == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') ++i;
    } else {
      courante += c;
      ouverte = true;
    }
  }
  if (ouverte) lignes.push_back(courante);
  return lignes;
}

bool Ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void Verifie_Decoupe(Etat& etat, std::string_view ligne) {
  etat.Ligne_Courante.assign(ligne);
  Decoupe_Ligne(etat);
  const auto attendu = Decoupe_Reference(ligne, etat.Separateur);
  FUZZ_VERIFIE(etat.Nb_Champs_Ligne == static_cast<std::int32_t>(attendu.size()),
               std::to_string(etat.Nb_Champs_Ligne) + " champs au lieu de " + std::to_string(attendu.size()));
  FUZZ_VERIFIE(etat.Ligne_Source.capacite() >= etat.Nb_Champs_Ligne, "tampon trop petit");
  for (std::int32_t i = 1; i <= etat.Ligne_Source.capacite(); ++i) {
    const std::string& lu = etat.Ligne_Source[i];
    if (i <= etat.Nb_Champs_Ligne)
      FUZZ_VERIFIE(lu == attendu[static_cast<std::size_t>(i - 1)], "champ " + std::to_string(i) + " : " + lu);
    else FUZZ_VERIFIE(lu.empty(), "champ " + std::to_string(i) + " non vidé");
  }
}

// A text source read through Decoupe, as a workbook's rows are: it gives
// no whole lines.
class Source_Decoupee final : public Source_Texte {
 public:
  using Source_Texte::Source_Texte;
  bool Lignes_Brutes() const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille < 1) return 0;
  const std::uint8_t options = donnees[0];
  std::string_view contenu(reinterpret_cast<const char*>(donnees + 1), taille - 1);

  {
    Etat decoupe;
    decoupe.Separateur = (options & 1) ? ';' : '\t';
    // The splitter on the raw bytes (line ends included), then on a grown buffer.
    Verifie_Decoupe(decoupe, contenu);
    Verifie_Decoupe(decoupe, contenu.substr(contenu.size() / 2));
  }

  // The padding holds no line end: it only lengthens the title line, which
  // is neither split nor stored, so the references below work on `contenu`.
  std::string fichier;
  if ((options & 0xC8) == 0xC8 && !contenu.empty()) {
    const std::size_t decalage = static_cast<std::uint8_t>(contenu[0]) % 32;
    fichier.assign((std::size_t{1} << 20) - 16 + decalage, 'T');
    contenu.remove_prefix(1);
  }
  fichier.append(contenu);
  const auto chemin = fuzz::Dossier_Travail() / "source.txt";
  fuzz::Ecrit_Fichier(chemin, fichier);

  // A handful of fields, one beyond the initial buffer, one read from the
  // column of another, one past any line.
  const std::pair<int, int> liens[] = {
      {champ::No_Individu, 1},     {champ::Nom, 2},          {champ::Prenom, 3},  {champ::Sexe, 4},
      {champ::Ville_Naissance, 5}, {champ::No_Pere, 6},      {champ::No_Mere, 7}, {champ::Note_Individu, 12},
      {champ::Note_Naissance, 2},  {champ::Profession, 1000}};
  const auto prepare = [&](Etat& etat, const std::filesystem::path& source) {
    etat.Separateur = (options & 1) ? ';' : '\t';
    etat.Nom_Majuscules = (options & 2) != 0;
    etat.Ville_Majuscules = (options & 4) != 0;
    for (const auto& [c, rang] : liens) etat.Correspondance[static_cast<std::size_t>(c)] = rang;
    etat.Nb_Champs_Ligne = 7;
    etat.Chemin_Source = source;
    etat.Trace.Ouvre_Memoire();
  };
  Etat etat;
  prepare(etat, chemin);
  fuzz::Plateforme_Fuzz plateforme;
  try {
    Lecture_Source(etat, plateforme);
  } catch (const Erreur& e) {
    // A NUL byte makes a binary file (decoded from UTF-16 or not).
    FUZZ_VERIFIE(e.numero() == erreur::Fichier_Binaire, std::to_string(e.numero()));
    return 0;
  }
  {
    const auto decoupee = fuzz::Dossier_Travail() / "decoupee.ods";
    fuzz::Ecrit_Fichier(decoupee, fichier);
    Lecteur_Classeurs = [](const std::filesystem::path& c, Genre_Source) -> std::unique_ptr<Source_Lignes> {
      return std::make_unique<Source_Decoupee>(c);
    };
    Etat reference;
    prepare(reference, decoupee);
    Lecture_Source(reference, plateforme);
    Lecteur_Classeurs = nullptr;
    FUZZ_VERIFIE(reference.NbIndividus == etat.NbIndividus, std::to_string(reference.NbIndividus));
    for (std::int32_t l = 1; l <= etat.NbIndividus; ++l)
      for (const auto& [c, rang] : liens)
        FUZZ_VERIFIE(etat.Individus.texte(l, c) == reference.Individus.texte(l, c),
                     "ligne " + std::to_string(l) + ", champ " + std::to_string(c) + " : " +
                         std::string(etat.Individus.texte(l, c)) + " au lieu de " +
                         std::string(reference.Individus.texte(l, c)));
    FUZZ_VERIFIE(etat.Trace.lignes() == reference.Trace.lignes(), "trace");
  }
  // Whatever the bytes and their encoding, every text stored is valid UTF-8,
  // in NFC where no upper case was applied, a sex one character at most.
  for (std::int32_t l = 1; l <= etat.NbIndividus; ++l) {
    for (const int c : {champ::Nom, champ::Prenom, champ::Sexe, champ::Note_Individu}) {
      const std::string_view v = etat.Individus.texte(l, c);
      FUZZ_VERIFIE(Debut_Ascii(v) == v.size() || Semble_Utf8(v), "UTF-8 invalide ligne " + std::to_string(l));
      if (c == champ::Prenom || c == champ::Note_Individu)
        FUZZ_VERIFIE(En_Nfc(v) == v, "hors NFC ligne " + std::to_string(l));
    }
    FUZZ_VERIFIE(Nb_Caracteres(etat.Individus.texte(l, champ::Sexe)) <= 1, "sexe de plus d'un caractère");
  }
  // A UTF-16 file is decoded: the byte references below do not apply.
  if (fichier.starts_with("\xFF\xFE") || fichier.starts_with("\xFE\xFF")) return 0;
  FUZZ_VERIFIE(contenu.find('\0') == std::string_view::npos, "octet nul accepté");

  const auto lignes = Lignes_Reference(contenu);
  const auto attendues = static_cast<std::int32_t>(lignes.empty() ? 0 : lignes.size() - 1);
  FUZZ_VERIFIE(etat.NbIndividus == attendues,
               std::to_string(etat.NbIndividus) + " lignes lues au lieu de " + std::to_string(attendues));
  FUZZ_VERIFIE(etat.Individus.capacite() >= etat.NbIndividus, "table trop petite");

  const auto& t = etat.Individus;
  const bool ascii = Ascii(contenu);
  for (std::int32_t l = 1; l <= etat.NbIndividus; ++l) {
    FUZZ_VERIFIE(!t.texte(l, champ::Nom).empty(), "nom vide ligne " + std::to_string(l));
    if (!ascii) continue;
    const auto champs = Decoupe_Reference(lignes[static_cast<std::size_t>(l)], etat.Separateur);
    const auto champ_ref = [&](std::size_t rang) { return rang <= champs.size() ? champs[rang - 1] : std::string(); };
    const std::string numero = champ_ref(1).empty() ? "0" : champ_ref(1);
    FUZZ_VERIFIE(t.texte(l, champ::No_Individu) == numero, "numéro ligne " + std::to_string(l));
    FUZZ_VERIFIE(t.texte(l, champ::Prenom) == champ_ref(3), "prénom ligne " + std::to_string(l));
    std::string nom = champ_ref(2).empty() ? "inconnu" : champ_ref(2);
    if (etat.Nom_Majuscules && !champ_ref(2).empty()) nom = Majuscules(nom);
    FUZZ_VERIFIE(t.texte(l, champ::Nom) == nom, "nom ligne " + std::to_string(l));
    FUZZ_VERIFIE(t.texte(l, champ::Note_Individu) == champ_ref(12), "note ligne " + std::to_string(l));
  }
  return 0;
}
