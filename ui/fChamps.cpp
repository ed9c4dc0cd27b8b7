// The mapping dialog: its controls, both lists drawn from Modele_Champs,
// its buttons and its preview. The mouse and drag and drop are in
// ui/fChamps_Glisse.cpp, Vérifier in ui/fChamps_Verification.cpp. Start at
// the constructor, then `Affiche`.

#include "ui/fChamps.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Plateforme.h"
#include "ui/Modele_Apercu.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"

namespace arbrelio {

namespace {

// Gives a grid two columns, where the first keeps its width in twips and the second stretches to
// the right edge. It installs the filter on the grid and on both of its viewports. The viewports
// receive the mouse and drag events, and the grid receives the keys.
void Regle_Grille(QTableWidget* g, const QString& titre_colonne_1, int largeur_0, QObject* filtre) {
  g->setColumnCount(2);
  g->setHorizontalHeaderLabels({QStringLiteral("Champs"), titre_colonne_1});
  QHeaderView* titres = g->horizontalHeader();
  titres->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  titres->setSectionsClickable(false);
  titres->setHighlightSections(false);
  titres->setSectionResizeMode(QHeaderView::Interactive);
  titres->setStretchLastSection(true);
  g->verticalHeader()->hide();
  // Each row is the font's height plus 60 twips of padding, and every row is this height.
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + Twips_Y(60));
  // The titles column is 1500 twips wide in the source list and 1800 in the destination list, as
  // the constructor passes them.
  g->setColumnWidth(0, Twips_X(largeur_0));
  // The last column stretches to fill the width, so nothing is ever wider than the view.
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Whole rows per scroll step, so the top visible row is always entire.
  g->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Cells are never edited in place: every assignment goes through the model and is redrawn by
  // Affiche.
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the grid for the next control instead of walking its cells, so the keyboard reaches
  // the buttons.
  g->setTabKeyNavigation(false);
  g->setWordWrap(false);
  Marque_Focus(g);
  // The header's viewport takes drops too, so a drop on the title row reaches eventFilter, and
  // Depose_Destination measures y with the title row included.
  for (QWidget* w : {g->viewport(), titres->viewport()}) {
    w->setAcceptDrops(true);
    w->installEventFilter(filtre);
  }
  // The grid itself is filtered for its key presses: Return in gListeDe assigns the current
  // source.
  g->installEventFilter(filtre);
}

// Reuses the cell's item when it exists and creates it on first use, selectable but not editable.
// Only the text and the rank change on a redraw.
void Cellule(QTableWidget* g, int ligne, int colonne, std::string_view texte, std::int32_t rang) {
  QTableWidgetItem* item = g->item(ligne, colonne);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    g->setItem(ligne, colonne, item);
  }
  item->setText(Vers_Qt(texte));
  item->setData(Qt::UserRole, rang);  // the hidden rank of the row
}

// The design of the window, in its tab order.
const Controle_Def Plan[] = {
    {Genre::Cadre, "frDe", "Source", 120, 240, 4455, 4215},
    {Genre::Grille, "gListeDe", "", 120, 480, 4215, 2895, "frDe"},
    {Genre::Bouton, "bPrecedent", "< Précédent", 960, 3600, 1215, 375, "frDe"},
    {Genre::Bouton, "bSuivant", "Suivant >", 2400, 3600, 1215, 375, "frDe"},
    {Genre::Cadre, "frVers", "Destination", 4680, 240, 4455, 4215},
    {Genre::Grille, "gListeA", "", 120, 480, 4215, 2895, "frVers"},
    {Genre::Bouton, "bEffacer", "Effacer", 120, 3600, 1215, 375, "frVers"},
    {Genre::Bouton, "bSynchroniser", "Synchroniser", 1560, 3600, 1215, 375, "frVers"},
    {Genre::Bouton, "bAppliquer", "Appliquer", 3000, 3600, 1215, 375, "frVers"},
    {Genre::Cadre, "frInfoGauche", "", 120, 4440, 4455, 1935},
    {Genre::Cadre, "frInfoDroite", "", 4680, 4440, 4455, 1935},
    {Genre::Cadre, "frInfo", "", 120, 6360, 9015, 855},
    {Genre::Etiquette, "lInfo",
     "Sélectionner un champ destinataire et double cliquer sur un champ source pour l'affecter ou glisser le champ "
     "source vers le champ destinataire. A la fin, faire Appliquer.",
     120, 120, 8775, 615, "frInfo"},
    {Genre::Etiquette, "lChamp", "lChamp", 4920, 6720, 1095, 255},
    {Genre::Cadre, "frApercu", "Aperçu des premières lignes, tel que le fichier GEDCOM les écrira", 120, 7260, 9015,
     2235},
    {Genre::Cadre, "frVerification", "Vérification de toute la source, sans rien écrire", 9240, 240, 4935, 9255},
};

// Its grids and buttons, then the preview; the check beside them, so that
// the window still fits the 700 lines of a netbook's screen.
constexpr int Hauteur_Fenetre = 9600;
// 9240 + 4935 = 14175 twips is the right edge of frVerification, and 7260 + 2235 = 9495 is the
// bottom edge of frApercu; both stay inside this size.
constexpr int Largeur_Fenetre = 14280;

// The explanations of the buttons: a bold name, a plain description.
struct Explication {
  // The object name of the frame, as given in Plan, looked up with Enfant.
  const char* cadre;
  const char* nom;
  const char* description;
};
// Within one frame, the order sets the row: each entry is placed 540 twips below the one before.
const Explication Explications[] = {
    {"frInfoGauche", "Précédent :", "Sélection du champ Source précédent."},
    {"frInfoGauche", "Suivant :", "Sélection du champ Source suivant."},
    {"frInfoDroite", "Effacer :", "Effacement des liens avec tous les champs Source"},
    {"frInfoDroite", "Synchroniser :", "Synchronisation des liens de noms identiques"},
    {"frInfoDroite", "Appliquer :", "Application des correspondances affichées"},
};

}  // namespace

// Every drag handler of the dialog checks this type. The drag carries an empty payload, so only
// the type marks it as a field dragged from this dialog.
QString fChamps::Format_Jeton() { return QStringLiteral("application/x-arbrelio-lchamp"); }

// A fixed-size dialog with only a title and a close button.
fChamps::fChamps(Etat& etat, Plateforme& plateforme, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      etat_(etat),
      plateforme_(plateforme) {
  setObjectName(QStringLiteral("fChamps"));
  setWindowTitle(QStringLiteral("Correspondance des champs"));
  setFixedSize(Twips(Largeur_Fenetre, Hauteur_Fenetre));
  // The window itself accepts drops, so a drop outside the lists is taken by dropEvent and changes
  // nothing.
  setAcceptDrops(true);
  // The lookups below use the names in Plan, so renaming an entry there means renaming it here
  // too.
  Cree_Controles(this, Plan);

  frDe_ = Enfant<QGroupBox>(this, "frDe");
  gListeDe_ = Enfant<QTableWidget>(this, "gListeDe");
  bPrecedent_ = Enfant<QPushButton>(this, "bPrecedent");
  bSuivant_ = Enfant<QPushButton>(this, "bSuivant");
  frVers_ = Enfant<QGroupBox>(this, "frVers");
  gListeA_ = Enfant<QTableWidget>(this, "gListeA");
  bEffacer_ = Enfant<QPushButton>(this, "bEffacer");
  bSynchroniser_ = Enfant<QPushButton>(this, "bSynchroniser");
  bAppliquer_ = Enfant<QPushButton>(this, "bAppliquer");
  frInfoGauche_ = Enfant<QGroupBox>(this, "frInfoGauche");
  frInfoDroite_ = Enfant<QGroupBox>(this, "frInfoDroite");
  frInfo_ = Enfant<QGroupBox>(this, "frInfo");
  lInfo_ = Enfant<QLabel>(this, "lInfo");
  lChamp_ = Enfant<QLabel>(this, "lChamp");
  frApercu_ = Enfant<QGroupBox>(this, "frApercu");

  Regle_Grille(gListeDe_, QStringLiteral("Contenu"), 1500, this);
  gListeDe_->setAccessibleName(QStringLiteral("Source"));
  Regle_Grille(gListeA_, QStringLiteral("Affectation"), 1800, this);
  gListeA_->setAccessibleName(QStringLiteral("Destination"));
  // Around its designed centre, no smaller than its text needs. None is
  // the default: a button looks focused only when it has the focus, and
  // Return in a grid never presses one.
  for (QPushButton* b : {bPrecedent_, bSuivant_, bEffacer_, bSynchroniser_, bAppliquer_}) {
    b->setAutoDefault(false);
    // The button grows to the larger of its designed size and its text's needs, and it is
    // recentred on the designed centre. A 1215-twip button whose text needs more widens by the
    // same amount on each side.
    QRect r(QPoint(), b->size().expandedTo(b->sizeHint()));
    r.moveCenter(b->geometry().center());
    b->setGeometry(r);
  }
  // The frames' backgrounds take no drop: the pointer says so.
  for (QGroupBox* f : {frDe_, frVers_}) {
    // A frame accepts drops only so that the filter receives DragEnter and ignores it. Without
    // this, the window would accept the drop there.
    f->setAcceptDrops(true);
    f->installEventFilter(this);
  }
  // This runs after the lookups, because Cree_Explications compares each frame with frInfoDroite_.
  Cree_Explications();

  lInfo_->setWordWrap(true);
  lInfo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lChamp_->setFrameShape(QFrame::Box);
  // The drag outline lets the mouse through to the list beneath it. It stays hidden until
  // Commence_Glisse places it.
  lChamp_->setAttribute(Qt::WA_TransparentForMouseEvents);
  lChamp_->hide();

  connect(bPrecedent_, &QPushButton::clicked, this, &fChamps::Precedent);
  connect(bSuivant_, &QPushButton::clicked, this, &fChamps::Suivant);
  connect(bEffacer_, &QPushButton::clicked, this, &fChamps::Effacer);
  connect(bSynchroniser_, &QPushButton::clicked, this, &fChamps::Synchroniser);
  connect(bAppliquer_, &QPushButton::clicked, this, &fChamps::Appliquer);
  connect(gListeDe_, &QTableWidget::currentCellChanged, this,
          [this](int ligne, int colonne) { Source_Courante(ligne, colonne); });
  // The destination takes only the row: either column of a row picks the same field.
  connect(gListeA_, &QTableWidget::currentCellChanged, this, [this](int ligne) { Destination_Courante(ligne); });

  // The preview is created before the check, because Cree_Verification puts tvApercu_ in the tab
  // order ahead of bVerifier.
  Cree_Apercu();
  Cree_Verification();
  // Until this flag is raised, eventFilter passes every event through untouched and never reads
  // the control pointers it compares against.
  construit_ = true;
}

// Keeps one row counter per frame, and any frame other than frInfoDroite_ counts in rang[0]. Each
// entry's name and description sit at y = 240 + r × 540 twips. For example, Appliquer is the third
// entry of frInfoDroite, so r = 2 and y = 1320.
void fChamps::Cree_Explications() {
  int rang[2] = {0, 0};
  for (const Explication& e : Explications) {
    auto* cadre = Enfant<QGroupBox>(this, e.cadre);
    int& r = rang[cadre == frInfoDroite_ ? 1 : 0];
    auto* n = new QLabel(QString::fromUtf8(e.nom), cadre);
    QFont gras = n->font();
    gras.setBold(true);
    n->setFont(gras);
    n->setGeometry(Twips(120, 240 + r * 540, 1560, 255));
    auto* d = new QLabel(QString::fromUtf8(e.description), cadre);
    d->setWordWrap(true);
    d->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The description starts at 1740 = 120 + 1560 + 60 twips, just past the name. It is 480 twips
    // tall, room for a wrapped second line.
    d->setGeometry(Twips(1740, 240 + r * 540, 2595, 480));
    ++r;
  }
}

// The table and the label take the same rectangle in frApercu, and Affiche_Apercu shows only one
// of them at a time. The table's model reads apercu_.
void fChamps::Cree_Apercu() {
  modele_apercu_ = new Modele_Apercu(apercu_, this);
  tvApercu_ = new QTableView(frApercu_);
  tvApercu_->setObjectName(QStringLiteral("tvApercu"));
  tvApercu_->setModel(modele_apercu_);
  Style_Normal(tvApercu_);
  tvApercu_->setGeometry(Twips(120, 240, 8775, 1875));
  tvApercu_->setAccessibleName(QStringLiteral("Aperçu"));
  tvApercu_->setAccessibleDescription(
      QStringLiteral("Les premières lignes de la source telles que le fichier GEDCOM les écrira"));
  tvApercu_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvApercu_->setSelectionMode(QAbstractItemView::SingleSelection);
  tvApercu_->setSelectionBehavior(QAbstractItemView::SelectItems);
  tvApercu_->setTabKeyNavigation(false);
  tvApercu_->setWordWrap(false);
  tvApercu_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  tvApercu_->horizontalHeader()->setSectionsClickable(false);
  // Caps resizeColumnsToContents at 3600 twips, so one long value cannot push the other columns
  // out of sight.
  tvApercu_->horizontalHeader()->setMaximumSectionSize(Twips_X(3600));
  tvApercu_->verticalHeader()->setDefaultSectionSize(tvApercu_->fontMetrics().height() + Twips_Y(60));
  Marque_Focus(tvApercu_);
  lApercu_ = new QLabel(frApercu_);
  lApercu_->setObjectName(QStringLiteral("lApercu"));
  Style_Normal(lApercu_);
  lApercu_->setGeometry(Twips(120, 240, 8775, 1875));
  lApercu_->setWordWrap(true);
  lApercu_->setAlignment(Qt::AlignCenter);
  lApercu_->hide();
}

// The preview's view reads apercu_ until it goes: it goes first.
fChamps::~fChamps() { delete tvApercu_; }

// charge_ is raised before the model loads, so exec() never calls Charge() a second time, whether
// this call returns false or throws.
bool fChamps::Charge() {
  charge_ = true;
  // Empties both lists and hides the drag outline, so Affiche rebuilds everything from the model.
  Prepare_Grilles();
  const bool conforme = modele_.Charge(etat_, plateforme_);
  // The preview rows are read only for a conforming source. Otherwise apercu_lu_ stays as it was,
  // and Affiche_Apercu draws nothing on a first load.
  if (conforme) Lit_Apercu();
  Affiche();
  return conforme;
}

// Loads on the first call when Charge() has not run. When the loading returns false, the window is
// never shown and the result is Rejected. An Erreur from Charge() propagates.
int fChamps::exec() {
  if (!charge_ && !Charge()) {
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  return QDialog::exec();
}

void fChamps::Prepare_Grilles() {
  gListeDe_->setRowCount(0);
  gListeA_->setRowCount(0);
  lChamp_->hide();
}

void fChamps::Affiche(int colonne_destination) {
  // While this flag is raised, Source_Courante and Destination_Courante ignore the
  // currentCellChanged signals that this redraw emits. The model already holds those positions.
  affichage_ = true;
  const auto& sources = modele_.sources();
  gListeDe_->setRowCount(static_cast<int>(sources.size()));
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const int ligne = static_cast<int>(k);
    Cellule(gListeDe_, ligne, 0, sources[k].titre, sources[k].rang);
    Cellule(gListeDe_, ligne, 1, sources[k].contenu, sources[k].rang);
    // A screen reader reads the sample with the title.
    gListeDe_->item(ligne, 0)->setData(Qt::AccessibleDescriptionRole,
                                       QStringLiteral("Contenu : ") + Vers_Qt(sources[k].contenu));
  }
  // There is one row per field. Fields are numbered from 1, so field c is row c − 1.
  gListeA_->setRowCount(Nb_Champs);
  for (int c = 1; c <= Nb_Champs; ++c) {
    const auto& d = modele_.destination(c);
    Cellule(gListeA_, c - 1, 0, Libelle_Champ(c), d.rang);
    Cellule(gListeA_, c - 1, 1, d.affectation, d.rang);
  }
  // The model's positions count from 1. A current source of 3 becomes row 2.
  gListeDe_->setCurrentCell(modele_.source_courante() - 1, 0);
  // With no column given, the current column stays, or column 1 is used when there is none (-1).
  // For example, Affiche() with column 0 current keeps 0.
  if (colonne_destination < 0) colonne_destination = gListeA_->currentColumn() >= 0 ? gListeA_->currentColumn() : 1;
  gListeA_->setCurrentCell(modele_.destination_courante() - 1, colonne_destination);
  affichage_ = false;
  // The preview is redrawn after the flag drops, from the ranks just shown.
  Affiche_Apercu();
}

// On an Erreur, the preview keeps no rows and keeps the reason, which Affiche_Apercu shows in
// place of the table.
void fChamps::Lit_Apercu() {
  apercu_lu_ = true;
  apercu_erreur_.clear();
  try {
    apercu_.Lit(etat_);
  } catch (const Erreur& e) {
    // The lists were read a moment ago: the file went, or changed.
    apercu_.Lit_Rien();
    apercu_erreur_ = "Aperçu indisponible : " + e.description();
  }
  rangs_apercu_.fill(-1);  // redrawn whatever the assignment
}

// Collects each field's assigned rank, and recomputes the preview from the rows already read,
// never from the file, only when those ranks differ from the ones shown. It then shows either the
// table or one message, in this order: a reading error, then no field assigned, then no data row.
void fChamps::Affiche_Apercu() {
  // The preview is not drawn before the rows have been read.
  if (!apercu_lu_) return;
  Correspondances rangs{};
  for (int c = 1; c <= Nb_Champs; ++c) Case_De(rangs, c) = modele_.destination(c).rang;
  // A redraw that changes no assignment, such as Precedent or Suivant, costs nothing here.
  if (rangs == rangs_apercu_) return;
  rangs_apercu_ = rangs;
  apercu_.Calcule(etat_, rangs);
  // The view reloads after Calcule, so it reads the new rows and columns.
  modele_apercu_->Recharge();
  QString vide;
  if (!apercu_erreur_.empty()) vide = Vers_Qt(apercu_erreur_);
  else if (apercu_.nb_colonnes() == 0)
    vide = QStringLiteral("Aucun champ affecté : l'aperçu montrera chaque champ affecté.");
  else if (apercu_.nb_lignes() == 0) vide = QStringLiteral("La source n'a pas de ligne après celle des titres.");
  lApercu_->setText(vide);
  lApercu_->setVisible(!vide.isEmpty());
  tvApercu_->setVisible(vide.isEmpty());
  // Columns are sized only when the table is the one shown.
  if (vide.isEmpty()) tvApercu_->resizeColumnsToContents();
}

// Ignores the signals of a redraw, and row −1, which the list reports when its rows are removed.
// The model's rows count from 1.
void fChamps::Source_Courante(int ligne, int colonne) {
  if (affichage_ || ligne < 0) return;
  modele_.Choisit_Source(ligne + 1);
  // A cell of "Contenu" hands the current cell to the title of its row,
  // once the view has finished with the press.
  if (colonne != 0)
    QMetaObject::invokeMethod(
        this,
        [this, ligne] {
          // The rows may have been emptied, for example by Prepare_Grilles, before this queued
          // call runs.
          if (ligne < gListeDe_->rowCount()) gListeDe_->setCurrentCell(ligne, 0);
        },
        Qt::QueuedConnection);
}

// Same rules as Source_Courante; the column never matters here.
void fChamps::Destination_Courante(int ligne) {
  if (affichage_ || ligne < 0) return;
  modele_.Choisit_Destination(ligne + 1);
}

// The model moves the current source, and the whole window is redrawn from it.
void fChamps::Precedent() {
  modele_.Precedent();
  Affiche();
}

void fChamps::Suivant() {
  modele_.Suivant();
  Affiche();
}

void fChamps::Effacer() {
  // When the model reports a failure, the dialog closes with Rejected.
  if (!modele_.Effacer(etat_, plateforme_)) {
    reject();
    return;
  }
  Lit_Apercu();  // the source was read again: it may have changed
  Affiche();
}

void fChamps::Synchroniser() {
  // The lists show the assignments before the message speaks of them.
  const int n = modele_.Synchronise();
  Affiche();
  // n is the count the model returned, and it is announced after the redraw.
  Modele_Champs::Annonce_Synchronisation(plateforme_, n, modele_.deja_synchronises());
}

// The dialog is accepted only after the model has applied the assignment without an Erreur.
void fChamps::Appliquer() {
  try {
    modele_.Appliquer(etat_);
  } catch (const Erreur& e) {
    // The mapping in force is unchanged; the user may retry or close.
    plateforme_.Message(e.description(), Icone::Erreur);
    return;
  }
  accept();
}

// Centres the window on its first showing only; later showings keep wherever the user moved it.
void fChamps::showEvent(QShowEvent* evenement) {
  QDialog::showEvent(evenement);
  if (!centre_) {
    centre_ = true;
    Centre_Ecran(this);
  }
}

}  // namespace arbrelio
