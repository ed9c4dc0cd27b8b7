#pragma once

// Everything an import needs from the outside world, and nothing else.
// The windowed program, the converter and the tests each implement it.
// Every text crossing this seam is Windows-1252.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Horloge.h"

namespace arbrelio {

struct Etat;

enum class Icone { Information, Avertissement, Erreur, Question };
enum class Boutons { Ok, Oui_Non };
enum class Reponse { Ok, Oui, Non };

class Plateforme {
 public:
  virtual ~Plateforme() = default;

  // Modal message box; '\n' starts a new line.
  virtual Reponse Message(std::string_view texte, Icone icone, Boutons boutons = Boutons::Ok,
                          std::string_view titre = {}) = 0;
  // Modal input box; an empty text when the user cancels.
  virtual std::string Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) = 0;
  // True when the last Saisie answered "0" without asking anyone (a policy,
  // a tick "answer 0 from now on"): the trace then keeps what was not asked.
  virtual bool Saisie_Sans_Question() const { return false; }

  // Progress window fSablier. Sablier_Avance adds 1 only below the maximum.
  virtual void Sablier_Affiche() = 0;
  virtual void Sablier_Ferme() = 0;
  virtual void Sablier_Titre(std::string_view titre) = 0;
  virtual void Sablier_Action(std::string_view action) = 0;
  virtual void Sablier_Barre(std::int32_t minimum, std::int32_t maximum, std::int32_t valeur) = 0;
  virtual void Sablier_Avance() = 0;
  virtual void Sablier_Rafraichit() = 0;
  // Once per record: where Annuler, answered, raises Abandon_Demande, and
  // where a signal received stops the import.
  virtual void Evenements() = 0;

  // Modal steps of the import: the chooser sets Chemin_Source ("" = none);
  // the mapping dialog raises Affectation_Appliquee on Appliquer.
  virtual void Choix_Source(Etat& etat) = 0;
  virtual void Correspondance_Champs(Etat& etat) = 0;

  // Main window.
  virtual void Bouton_Annuler(bool visible) = 0;
  // Hidden just before the tables are released: whatever reads them (the
  // family chart) closes with it.
  virtual void Navigateur_Visible(bool visible) = 0;
  virtual void Panneau(std::string_view cle, std::string_view texte) = 0;
  // Active_Lettres, then Affiche_Patronymes with the given initial.
  virtual void Remplit_Navigateur(Etat& etat, std::string_view lettre) = 0;
  virtual void Pointeur_Normal() {}

  // The program the desktop associates with the file's type, if any.
  virtual std::optional<std::filesystem::path> Programme_Associe(const std::filesystem::path& fichier) = 0;
  // Starts a program detached with one argument, never through a shell;
  // returns its process identifier, 0 when it could not start.
  virtual std::int64_t Lance_Programme(const std::filesystem::path& programme,
                                       const std::filesystem::path& argument) = 0;

  virtual Horodatage Maintenant() = 0;
};

}  // namespace arbrelio
