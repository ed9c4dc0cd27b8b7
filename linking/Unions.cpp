/*
 * Finds or creates the union of a child's two parents in Etat, and records the child in it.
 * Index_Couples keeps a dictionary from (Mari, Femme) to union row and, on each look-up, adds any
 * unions written since its last call. Creation_Unions asks it for the couple; if none is found, it
 * creates the union with its dates and lists it for each spouse, otherwise it appends the child. A
 * couple's 21st child raises Abandon_Demande instead of being stored.
 */
#include "linking/Unions.h"

#include <algorithm>
#include <string>

#include "core/Etat.h"
#include "core/Plateforme.h"
#include "core/Texte.h"

namespace arbrelio {

namespace {

// F goes in the high 32 bits and M in the low ones, each cast through uint32 so a negative row
// cannot sign-extend over the other half: F=3, M=5 gives 0x0000000300000005.
std::uint64_t Cle_Couple(std::int32_t F, std::int32_t M) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(F)) << 32) | static_cast<std::uint32_t>(M);
}

// Only a bucket hash: couples that share one are still told apart by the egal predicate passed
// with it.
std::uint32_t Hache(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return static_cast<std::uint32_t>(x);
}

constexpr int Max_Unions_Individu = 20;

void Ajoute_Union_Individu(Table_Individus& individus, std::int32_t ligne, std::int32_t u) {
  auto& nb = individus.Nb_Unions_Individu(ligne);
  // Slots are 1-based: a spouse's third union is written at slot 3.
  if (nb >= Max_Unions_Individu) return;  // the union exists, it is only not listed for this spouse
  ++nb;
  individus.Unions_Individu.ecrit(ligne, nb, u);
}

void Compte_Enfant(Table_Individus& individus, std::int32_t F, std::int32_t M) {
  if (F != 0) ++individus.Nb_Enfants(F);
  if (M != 0) ++individus.Nb_Enfants(M);
}

// Gives "Prénom Nom", or a lone space for both parts when ligne is 0.
std::string Prenom_Nom(const Table_Individus& individus, std::int32_t ligne) {
  std::string r;
  if (ligne != 0) r = individus.texte(ligne, champ::Prenom);
  r += ' ';
  if (ligne != 0) r += individus.texte(ligne, champ::Nom);
  return r;
}

// A 21st child for one couple ends the import.
void Limite_Enfants(Etat& etat, Plateforme& plateforme, std::int32_t F, std::int32_t M) {
  std::string texte = "Le nombre d'enfants de ";
  texte += Prenom_Nom(etat.Individus, F);
  texte += " et de ";
  texte += Prenom_Nom(etat.Individus, M);
  texte += " est supérieur à 20"sv;
  plateforme.Message(texte + " ?\nAbandon du traitement.", Icone::Erreur, Boutons::Ok);
  etat.Trace.Ecrit_Ligne(texte + ".");
  etat.Abandon_Demande = true;
}

}  // namespace

// ---- Index_Couples ----------------------------------------------------------

std::int32_t Index_Couples::Cherche(const Etat& etat, std::int32_t F, std::int32_t M) {
  const Table_Unions& unions = etat.Unions;
  // Both spouses must match, so (3,0) and (3,5) are different couples.
  const auto egal = [&unions](std::int32_t f, std::int32_t m) {
    return [&unions, f, m](std::int32_t u) { return unions.Mari(u) == f && unions.Femme(u) == m; };
  };
  // Rows beyond the table's storage are never read, even if NbUnions counts them.
  const std::int32_t nb = std::min(etat.NbUnions, unions.capacite());
  // Fewer unions than already indexed means the table was restarted, so the index is emptied and
  // rebuilt from row 1.
  if (nb < indexees_) {
    couples_.Vide();
    indexees_ = 0;
  }
  for (; indexees_ < nb; ++indexees_) {
    // Union rows are 1-based.
    const std::int32_t u = indexees_ + 1;
    const std::int32_t f = unions.Mari(u), m = unions.Femme(u);
    bool nouvelle = false;
    // The first union of a couple stays the one found.
    if (f != 0 || m != 0) couples_.Place(Hache(Cle_Couple(f, m)), u, egal(f, m), nouvelle);
  }
  const auto* e = couples_.Trouve(Hache(Cle_Couple(F, M)), egal(F, M));
  return e == nullptr ? 0 : e->ligne;
}

// ---- Creation_Unions --------------------------------------------------------

void Creation_Unions(Etat& etat, Plateforme& plateforme, Index_Couples& couples, std::int32_t j, std::int32_t F,
                     std::int32_t M) {
  // A child with no parent gets no union, and its Union_Parents is left as it was.
  if (F == 0 && M == 0) return;
  Table_Individus& individus = etat.Individus;
  Table_Unions& unions = etat.Unions;
  // A row named "SP" (any case) still gets its parents' union, but is neither listed nor counted
  // as a child.
  const bool sp = Egal_Sans_Casse(individus.texte(j, champ::Nom), "SP");

  std::int32_t u = couples.Cherche(etat, F, M);
  if (u == 0) {
    u = etat.Nouvelle_Union();
    unions.Mari(u) = F;
    unions.Femme(u) = M;
    if (!sp) {
      unions.Nb_Enfants_Union(u) = 1;
      unions.Enfants_Union(u)[0] = j;
    }
    // Dates are taken only from the child that creates the union, and only for fields present in
    // both tables; later children's dates are ignored.
    for (int c = champ::Date_Union; c <= champ::Date_Divorce; ++c)
      if (unions.existe(c) && individus.existe(c)) unions.ecrit(u, c, individus.texte(j, c));
    if (F != 0) Ajoute_Union_Individu(individus, F, u);
    if (M != 0) Ajoute_Union_Individu(individus, M, u);
    if (!sp) Compte_Enfant(individus, F, M);
  } else if (!sp) {
    // With 20 children stored, the 21st returns before Union_Parents is set.
    auto& nb = unions.Nb_Enfants_Union(u);
    // The refused child is not counted: the union keeps 20 valid slots for
    // whoever reads it after the abandon.
    if (nb >= Table_Unions::Max_Enfants) {
      Limite_Enfants(etat, plateforme, F, M);
      return;
    }
    ++nb;
    // The count is 1-based, the slots 0-based: the 5th child goes to slot 4.
    Case_De(unions.Enfants_Union(u), nb - 1) = j;
    Compte_Enfant(individus, F, M);
  }
  // Every path that did not return links the child to the union, SP rows included.
  individus.Union_Parents(j) = u;
}

}  // namespace arbrelio
