// The mapping dialog's Vérifier: its controls, the check run on a scratch
// state under the assignment on screen, and the problems it lists. Start at
// `fChamps::Verifier`; the rest of the dialog is ui/fChamps.cpp.

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "core/Etat.h"
#include "core/Plateforme_Muette.h"
#include "import/Import.h"
#include "ui/Modele_Apercu.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"
#include "ui/fChamps.h"

namespace arbrelio {

namespace {

// Hands the check what the dialog's platform does, except what an import
// asks of the user: an ambiguous parent is counted, never asked, and the
// main window (its browser, its Annuler) stays as the running import left it.
class Plateforme_Verification : public Plateforme_Muette {
 public:
  explicit Plateforme_Verification(Plateforme& p) : p_(p) {}
  Reponse Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) override {
    return p_.Message(texte, icone, boutons, titre);
  }
  void Sablier_Affiche() override { p_.Sablier_Affiche(); }
  void Sablier_Ferme() override { p_.Sablier_Ferme(); }
  void Sablier_Titre(std::string_view titre) override { p_.Sablier_Titre(titre); }
  void Sablier_Action(std::string_view action) override { p_.Sablier_Action(action); }
  void Sablier_Barre(std::int32_t minimum, std::int32_t maximum, std::int32_t valeur) override {
    p_.Sablier_Barre(minimum, maximum, valeur);
  }
  void Sablier_Avance() override { p_.Sablier_Avance(); }
  void Sablier_Rafraichit() override { p_.Sablier_Rafraichit(); }
  void Evenements() override { p_.Evenements(); }
  Horodatage Maintenant() override { return p_.Maintenant(); }

 private:
  Plateforme& p_;
};

// Role of a problem's source line in lvProblemes (0: none, or a kind's row).
constexpr int Role_Ligne = Qt::UserRole + 1;
// Role of the field a problem is in (0: none).
constexpr int Role_Champ = Qt::UserRole + 2;

}  // namespace

void fChamps::Cree_Verification() {
  frVerification_ = Enfant<QGroupBox>(this, "frVerification");
  bVerifier_ = new QPushButton(QStringLiteral("&Vérifier"), frVerification_);
  bVerifier_->setObjectName(QStringLiteral("bVerifier"));
  bVerifier_->setAccessibleName(QStringLiteral("Vérifier"));
  bVerifier_->setAccessibleDescription(QStringLiteral(
      "Lit toute la source avec l'affectation à l'écran et liste les problèmes, sans écrire de fichier"));
  bVerifier_->setAutoDefault(false);
  bVerifier_->setGeometry(Twips(120, 240, 1215, 375));
  bVerifier_->resize(bVerifier_->size().expandedTo(bVerifier_->sizeHint()));
  lVerification_ = new QLabel(frVerification_);
  lVerification_->setObjectName(QStringLiteral("lVerification"));
  Style_Normal(lVerification_);
  lVerification_->setGeometry(Twips(120, 660, 4695, 615));
  lVerification_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lVerification_->setWordWrap(true);
  lVerification_->setText(QStringLiteral("Aucune vérification faite."));
  lvProblemes_ = new QListWidget(frVerification_);
  lvProblemes_->setObjectName(QStringLiteral("lvProblemes"));
  Style_Normal(lvProblemes_);
  lvProblemes_->setGeometry(Twips(120, 1320, 4695, 7155));
  lvProblemes_->setAccessibleName(QStringLiteral("Problèmes trouvés"));
  lvProblemes_->setAccessibleDescription(
      QStringLiteral("Les problèmes par genre, avec leur nombre, puis les premiers de chaque genre et leur ligne ; "
                     "Ctrl+C copie le bilan"));
  Marque_Focus(lvProblemes_);
  // The summary to paste into a note or a message, as the converter prints it.
  auto* copier = new QAction(QStringLiteral("Copier le bilan"), lvProblemes_);
  copier->setObjectName(QStringLiteral("aCopierBilan"));
  copier->setShortcut(QKeySequence::Copy);
  copier->setShortcutContext(Qt::WidgetShortcut);
  lvProblemes_->addAction(copier);
  lvProblemes_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(copier, &QAction::triggered, this, [this] {
    if (!texte_bilan_.isEmpty()) QGuiApplication::clipboard()->setText(texte_bilan_);
  });
  lProbleme_ = new QLabel(frVerification_);
  lProbleme_->setObjectName(QStringLiteral("lProbleme"));
  Style_Normal(lProbleme_);
  lProbleme_->setGeometry(Twips(120, 8520, 4695, 615));
  lProbleme_->setWordWrap(true);
  lProbleme_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTabOrder(tvApercu_, bVerifier_);
  setTabOrder(bVerifier_, lvProblemes_);
  connect(bVerifier_, &QPushButton::clicked, this, &fChamps::Verifier);
  connect(lvProblemes_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { Montre_Probleme(item); });
}

void fChamps::Verifier() {
  // Pressed again while the check runs (the check lets events through):
  // it stops at its next look.
  if (verification_) {
    verification_->Abandon_Demande = true;
    return;
  }
  // A scratch state holds the assignment on screen: the one in force, the
  // tables and the mapping file stay as they are whatever the user does next.
  auto copie = std::make_unique<Etat>();
  copie->Chemin_Source = etat_.Chemin_Source;
  copie->Separateur = etat_.Separateur;
  copie->Codage_Gedcom = etat_.Codage_Gedcom;
  copie->Code_Caracteres = etat_.Code_Caracteres;
  copie->Nom_Majuscules = etat_.Nom_Majuscules;
  copie->Ville_Majuscules = etat_.Ville_Majuscules;
  copie->Dossier_Source = etat_.Dossier_Source;
  copie->Dossier_Gedcom = etat_.Dossier_Gedcom;
  modele_.Appliquer(*copie, false);
  Plateforme_Verification plateforme(plateforme_);
  Bilan_Verification bilan;
  verification_ = copie.get();
  bVerifier_->setText(QStringLiteral("&Arrêter"));
  bVerifier_->setAccessibleName(QStringLiteral("Arrêter la vérification"));
  lVerification_->setText(QStringLiteral("Vérification en cours..."));
  lvProblemes_->clear();
  lProbleme_->clear();
  texte_bilan_.clear();
  const Fin_Import fin = Verifie_Affectation(*copie, plateforme, bilan);
  verification_ = nullptr;
  bVerifier_->setText(QStringLiteral("&Vérifier"));
  bVerifier_->setAccessibleName(QStringLiteral("Vérifier"));
  copie.reset();  // its tables may be large

  if (fin == Fin_Import::Abandon) {
    lVerification_->setText(QStringLiteral("Vérification arrêtée avant la fin."));
    return;
  }
  if (fin != Fin_Import::Terminee) {
    lVerification_->setText(QStringLiteral("La vérification n'a pas pu aller à son terme."));
    return;
  }
  texte_bilan_ = QString::fromStdString(Texte_Bilan(bilan));
  QString resume = texte_bilan_.section(QLatin1Char('\n'), 0, 0);
  if (!bilan.complet) resume += QStringLiteral(" Elle s'est arrêtée avant la fin.");
  lVerification_->setText(resume);
  if (bilan.total() == 0) {
    auto* i = new QListWidgetItem(QStringLiteral("Aucun problème trouvé."), lvProblemes_);
    i->setData(Role_Ligne, 0);
    return;
  }
  for (const Bilan_Verification::Genre& g : bilan.genres) {
    auto* titre = new QListWidgetItem(QString::fromStdString(g.nom) + QStringLiteral(" : ") + QString::number(g.nombre),
                                      lvProblemes_);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    titre->setData(Role_Ligne, 0);
    for (std::size_t n = 0; n < g.premiers.size(); ++n) {
      const QString texte = QString::fromStdString(g.premiers[n]).trimmed();
      auto* i = new QListWidgetItem(QStringLiteral("    ") + texte, lvProblemes_);
      i->setData(Qt::AccessibleTextRole, texte);
      i->setData(Role_Ligne, QVariant::fromValue<qlonglong>(n < g.numeros.size() ? g.numeros[n] : 0));
      i->setData(Role_Champ, g.champ);
    }
    const auto reste = g.nombre - static_cast<std::int64_t>(g.premiers.size());
    if (reste > 0) {
      auto* i = new QListWidgetItem(QStringLiteral("    (et ") + QString::number(reste) + QStringLiteral(" autre(s))"),
                                    lvProblemes_);
      i->setData(Role_Ligne, 0);
    }
  }
}

void fChamps::Montre_Probleme(QListWidgetItem* item) {
  const qlonglong numero = item ? item->data(Role_Ligne).toLongLong() : 0;
  if (numero <= 0) {
    lProbleme_->clear();
    return;
  }
  const qlonglong ligne = numero - apercu_.numero_ligne(0);
  if (ligne >= 0 && ligne < apercu_.nb_lignes() && apercu_.nb_colonnes() > 0) {
    // The offending cell when the preview shows its field.
    int colonne = 0;
    const int champ = item->data(Role_Champ).toInt();
    for (int c = 0; c < apercu_.nb_colonnes(); ++c)
      if (champ > 0 && apercu_.champ(c) == champ) colonne = c;
    const QModelIndex index = modele_apercu_->index(static_cast<int>(ligne), colonne);
    tvApercu_->setCurrentIndex(index);
    tvApercu_->scrollTo(index);
    lProbleme_->setText(QStringLiteral("Ligne ") + QString::number(numero) +
                        QStringLiteral(" sélectionnée dans l'aperçu."));
  } else {
    lProbleme_->setText(QStringLiteral("La ligne ") + QString::number(numero) +
                        QStringLiteral(" est au-delà des lignes montrées dans l'aperçu."));
  }
}

}  // namespace arbrelio
