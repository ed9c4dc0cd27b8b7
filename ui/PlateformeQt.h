#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/Plateforme.h"

class QWidget;

namespace arbrelio {

class fArbrelio;
class fSaisie;
class Index_Navigation;

// The question of the main window's Annuler, asked too before a question
// of the import is left empty.
QString Question_Abandon();

// The platform of the windowed program: Qt boxes, the progress window and
// the main window's controls, the desktop's MIME database.
class PlateformeQt : public Plateforme {
 public:
  explicit PlateformeQt(fArbrelio& fenetre);
  ~PlateformeQt() override;

  Reponse Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) override;
  // The same box over another window than the main one (the chart, a
  // question), which gets the focus back once it closes.
  Reponse Message_Sur(QWidget* parent, std::string_view texte, Icone icone, Boutons boutons = Boutons::Ok,
                      std::string_view titre = {});
  std::string Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) override;
  bool Saisie_Sans_Question() const override { return sans_question_; }

  void Sablier_Affiche() override;
  void Sablier_Ferme() override;
  void Sablier_Titre(std::string_view titre) override;
  void Sablier_Action(std::string_view action) override;
  void Sablier_Barre(std::int32_t minimum, std::int32_t maximum, std::int32_t valeur) override;
  void Sablier_Avance() override;
  void Sablier_Rafraichit() override;
  // The bar's value alone, as an import's thread last counted it.
  void Sablier_Valeur(std::int32_t valeur);
  void Evenements() override;

  void Choix_Source(Etat& etat) override;
  void Correspondance_Champs(Etat& etat) override;

  void Bouton_Annuler(bool visible) override;
  void Navigateur_Visible(bool visible) override;
  void Panneau(std::string_view cle, std::string_view texte) override;
  void Remplit_Navigateur(Etat& etat, std::string_view lettre) override;
  // The same with the index an import's thread built, and the letter's
  // surnames it put in order.
  // Gives back the index of the import shown before, to be freed by the caller.
  Index_Navigation Remplit_Navigateur(Index_Navigation index, std::string_view lettre, std::vector<int> ordre);
  void Pointeur_Normal() override;

  std::optional<std::filesystem::path> Programme_Associe(const std::filesystem::path& fichier) override;
  std::int64_t Lance_Programme(const std::filesystem::path& programme, const std::filesystem::path& argument) override;

  Horodatage Maintenant() override;

  // Pending events run at most once per this many milliseconds, however
  // often a phase asks: a million records do not cost a million turns, and
  // a step of up to 30 ms between two asks still leaves the window a turn
  // within 50 ms.
  static constexpr int Intervalle_Evenements_Ms = 20;
  long tours_evenements() const { return tours_; }

  // Each import starts asking again: the "0 for the rest" of the input box
  // and the silence below last for one import.
  void Nouvel_Import();
  // Once the user has chosen to close the program during an import, its
  // last boxes are answered unseen: OK, Non, and 0 to a question.
  void Silence() { silence_ = true; }

  // Tests answer the message boxes without a modal loop.
  using Boite_Message = std::function<Reponse(std::string_view texte, Icone, Boutons)>;
  void Remplace_Messages(Boite_Message boite) { boite_ = std::move(boite); }

  // Terminal emulators tried in this order, each taking "-e PROGRAM ARG"
  // (Debian's x-terminal-emulator is the user's choice); tests replace them.
  void Remplace_Terminaux(QStringList terminaux) { terminaux_ = std::move(terminaux); }
  QString Terminal() const;

  // The program a desktop entry's Exec line starts ("" when none of PATH).
  static QString Programme_De_Exec(const QString& exec);
  // The default desktop entry named by `gio mime TYPE` (run under LC_ALL=C).
  static QString Application_De_Gio(const QString& sortie);

 private:
  fArbrelio& fenetre_;
  QElapsedTimer minuteur_;
  long tours_ = 0;
  Boite_Message boite_;
  bool zero_pour_la_suite_ = false;
  bool sans_question_ = false;  // the last Saisie answered unasked
  QString question_cochee_;
  QPointer<fSaisie> saisie_;  // built at the first question, then given each one
  bool silence_ = false;
  QStringList terminaux_{QStringLiteral("x-terminal-emulator"), QStringLiteral("xterm")};
  QSet<QString> en_terminal_;  // associated programs that need a terminal

  QWidget* Parent_Boite() const;
};

}  // namespace arbrelio
