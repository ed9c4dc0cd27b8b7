#include "ui/fChamps.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTableWidget>

#include "core/Erreur.h"
#include "core/Etat.h"
#include "core/Plateforme.h"
#include "core/Texte.h"
#include "import/Import.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"

namespace arbrelio {

namespace {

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
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + Twips_Y(60));
  g->setColumnWidth(0, Twips_X(largeur_0));
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Whole rows per scroll step, so the top visible row is always entire.
  g->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setSelectionBehavior(QAbstractItemView::SelectItems);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setTabKeyNavigation(false);
  g->setWordWrap(false);
  Marque_Focus(g);
  for (QWidget* w : {g->viewport(), titres->viewport()}) {
    w->setAcceptDrops(true);
    w->installEventFilter(filtre);
  }
  g->installEventFilter(filtre);
}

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

// The outline that follows the pointer during a drag, with the title moved.
QPixmap Contour(const QSize& taille, const QString& titre, const QFont& police) {
  QPixmap p(taille);
  p.fill(Qt::transparent);
  QPainter peintre(&p);
  peintre.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
  peintre.drawRect(p.rect().adjusted(0, 0, -1, -1));
  peintre.setFont(police);
  peintre.setPen(Qt::black);
  peintre.drawText(p.rect().adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(police).elidedText(titre, Qt::ElideRight, taille.width() - 6));
  return p;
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
constexpr int Largeur_Fenetre = 14280;

// Hands the check what the dialog's platform does, except what an import
// asks of the user: an ambiguous parent is counted, never asked, and the
// main window (its browser, its Annuler) stays as the running import left it.
class Plateforme_Verification : public Plateforme {
 public:
  explicit Plateforme_Verification(Plateforme& p) : p_(p) {}
  Reponse Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) override {
    return p_.Message(texte, icone, boutons, titre);
  }
  std::string Saisie(std::string_view, std::string_view, std::string_view) override { return "0"; }
  bool Saisie_Sans_Question() const override { return true; }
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
  void Choix_Source(Etat&) override {}
  void Correspondance_Champs(Etat&) override {}
  void Bouton_Annuler(bool) override {}
  void Navigateur_Visible(bool) override {}
  void Panneau(std::string_view, std::string_view) override {}
  void Remplit_Navigateur(Etat&, std::string_view) override {}
  std::optional<std::filesystem::path> Programme_Associe(const std::filesystem::path&) override { return {}; }
  std::int64_t Lance_Programme(const std::filesystem::path&, const std::filesystem::path&) override { return 0; }
  Horodatage Maintenant() override { return p_.Maintenant(); }

 private:
  Plateforme& p_;
};

// Role of a problem's source line in lvProblemes (0: none, or a kind's row).
constexpr int Role_Ligne = Qt::UserRole + 1;
// Role of the field a problem is in (0: none).
constexpr int Role_Champ = Qt::UserRole + 2;

// The explanations of the buttons: a bold name, a plain description.
struct Explication {
  const char* cadre;
  const char* nom;
  const char* description;
};
const Explication Explications[] = {
    {"frInfoGauche", "Précédent :", "Sélection du champ Source précédent."},
    {"frInfoGauche", "Suivant :", "Sélection du champ Source suivant."},
    {"frInfoDroite", "Effacer :", "Effacement des liens avec tous les champs Source"},
    {"frInfoDroite", "Synchroniser :", "Synchronisation des liens de noms identiques"},
    {"frInfoDroite", "Appliquer :", "Application des correspondances affichées"},
};

// Cells longer than this are cut in the table; their tooltip holds what
// the preview kept of them.
constexpr std::size_t Caracteres_Montres = 200;

QString Coupe(const std::string& texte) {
  const std::size_t n = Debut_En_Caracteres(texte, Caracteres_Montres);
  return n < texte.size() ? Vers_Qt(std::string_view(texte).substr(0, n)) + QStringLiteral("…") : Vers_Qt(texte);
}

}  // namespace

// The preview as a table: a screen reader reads each cell, and a value
// that cannot be read says so in words, with the trace's words as its
// tooltip and description.
class Modele_Apercu : public QAbstractTableModel {
 public:
  explicit Modele_Apercu(const Apercu& apercu, QObject* parent) : QAbstractTableModel(parent), apercu_(apercu) {}
  void Recharge() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : apercu_.nb_lignes(); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : apercu_.nb_colonnes();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const Cellule_Apercu& c = apercu_.cellule(index.row(), index.column());
    const bool illisible = !c.probleme.empty();
    switch (role) {
      case Qt::DisplayRole: return illisible ? QStringLiteral("⚠ illisible : ") + Coupe(c.texte) : Coupe(c.texte);
      case Qt::ToolTipRole:
      case Qt::AccessibleDescriptionRole:
        if (illisible) return Vers_Qt(c.probleme);
        return Nb_Caracteres(c.texte) > Caracteres_Montres ? Vers_Qt(c.texte) : QVariant();
      case Qt::ForegroundRole:
        if (illisible) return QColor(Qt::darkRed);
        return {};
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (orientation == Qt::Horizontal) return Vers_Qt(apercu_.titre(section));
    return QStringLiteral("Ligne ") + QString::number(apercu_.numero_ligne(section));
  }

 private:
  const Apercu& apercu_;
};

QString fChamps::Format_Jeton() { return QStringLiteral("application/x-arbrelio-lchamp"); }

fChamps::fChamps(Etat& etat, Plateforme& plateforme, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      etat_(etat),
      plateforme_(plateforme) {
  setObjectName(QStringLiteral("fChamps"));
  setWindowTitle(QStringLiteral("Correspondance des champs"));
  setFixedSize(Twips(Largeur_Fenetre, Hauteur_Fenetre));
  setAcceptDrops(true);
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
    QRect r(QPoint(), b->size().expandedTo(b->sizeHint()));
    r.moveCenter(b->geometry().center());
    b->setGeometry(r);
  }
  // The frames' backgrounds take no drop: the pointer says so.
  for (QGroupBox* f : {frDe_, frVers_}) {
    f->setAcceptDrops(true);
    f->installEventFilter(this);
  }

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
    d->setGeometry(Twips(1740, 240 + r * 540, 2595, 480));
    ++r;
  }

  lInfo_->setWordWrap(true);
  lInfo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lChamp_->setFrameShape(QFrame::Box);
  lChamp_->setAttribute(Qt::WA_TransparentForMouseEvents);
  lChamp_->hide();

  connect(bPrecedent_, &QPushButton::clicked, this, &fChamps::Precedent);
  connect(bSuivant_, &QPushButton::clicked, this, &fChamps::Suivant);
  connect(bEffacer_, &QPushButton::clicked, this, &fChamps::Effacer);
  connect(bSynchroniser_, &QPushButton::clicked, this, &fChamps::Synchroniser);
  connect(bAppliquer_, &QPushButton::clicked, this, &fChamps::Appliquer);
  connect(gListeDe_, &QTableWidget::currentCellChanged, this,
          [this](int ligne, int colonne) { Source_Courante(ligne, colonne); });
  connect(gListeA_, &QTableWidget::currentCellChanged, this, [this](int ligne) { Destination_Courante(ligne); });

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
  construit_ = true;
}

// The preview's view reads apercu_ until it goes: it goes first.
fChamps::~fChamps() { delete tvApercu_; }

bool fChamps::Charge() {
  charge_ = true;
  Prepare_Grilles();
  const bool conforme = modele_.Charge(etat_, plateforme_);
  if (conforme) Lit_Apercu();
  Affiche();
  return conforme;
}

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
  gListeA_->setRowCount(Nb_Champs);
  for (int c = 1; c <= Nb_Champs; ++c) {
    const auto& d = modele_.destination(c);
    Cellule(gListeA_, c - 1, 0, Libelle_Champ(c), d.rang);
    Cellule(gListeA_, c - 1, 1, d.affectation, d.rang);
  }
  gListeDe_->setCurrentCell(modele_.source_courante() - 1, 0);
  if (colonne_destination < 0) colonne_destination = gListeA_->currentColumn() >= 0 ? gListeA_->currentColumn() : 1;
  gListeA_->setCurrentCell(modele_.destination_courante() - 1, colonne_destination);
  affichage_ = false;
  Affiche_Apercu();
}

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

void fChamps::Affiche_Apercu() {
  if (!apercu_lu_) return;
  Correspondances rangs{};
  for (int c = 1; c <= Nb_Champs; ++c) Case_De(rangs, c) = modele_.destination(c).rang;
  if (rangs == rangs_apercu_) return;
  rangs_apercu_ = rangs;
  apercu_.Calcule(etat_, rangs);
  modele_apercu_->Recharge();
  QString vide;
  if (!apercu_erreur_.empty()) vide = Vers_Qt(apercu_erreur_);
  else if (apercu_.nb_colonnes() == 0)
    vide = QStringLiteral("Aucun champ affecté : l'aperçu montrera chaque champ affecté.");
  else if (apercu_.nb_lignes() == 0) vide = QStringLiteral("La source n'a pas de ligne après celle des titres.");
  lApercu_->setText(vide);
  lApercu_->setVisible(!vide.isEmpty());
  tvApercu_->setVisible(vide.isEmpty());
  if (vide.isEmpty()) tvApercu_->resizeColumnsToContents();
}

void fChamps::Source_Courante(int ligne, int colonne) {
  if (affichage_ || ligne < 0) return;
  modele_.Choisit_Source(ligne + 1);
  // A cell of "Contenu" hands the current cell to the title of its row,
  // once the view has finished with the press.
  if (colonne != 0)
    QMetaObject::invokeMethod(
        this,
        [this, ligne] {
          if (ligne < gListeDe_->rowCount()) gListeDe_->setCurrentCell(ligne, 0);
        },
        Qt::QueuedConnection);
}

void fChamps::Destination_Courante(int ligne) {
  if (affichage_ || ligne < 0) return;
  modele_.Choisit_Destination(ligne + 1);
}

void fChamps::Precedent() {
  modele_.Precedent();
  Affiche();
}

void fChamps::Suivant() {
  modele_.Suivant();
  Affiche();
}

void fChamps::Effacer() {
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
  Modele_Champs::Annonce_Synchronisation(plateforme_, n, modele_.deja_synchronises());
}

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

void fChamps::Double_Clic_Source(int ligne, int colonne) {
  if (modele_.Double_Clic_Source(ligne, colonne)) Affiche();
}

bool fChamps::Appui(QTableWidget* grille, const QPoint& position) {
  grille_appui_ = nullptr;
  const QModelIndex index = grille->indexAt(position);
  if (!index.isValid()) return false;
  const bool glisse = grille == gListeDe_ ? modele_.Appui_Source(index.row() + 1, index.column())
                                          : modele_.Appui_Destination(index.row() + 1, index.column());
  if (glisse) {
    grille_appui_ = grille;
    point_appui_ = position;
    largeur_appui_ = grille->columnWidth(index.column());
  }
  return glisse;
}

void fChamps::Commence_Glisse(QTableWidget* grille, const QPoint& position) {
  grille_appui_ = nullptr;
  const QPoint coin = grille->viewport()->mapTo(this, position);
  lChamp_->setGeometry(coin.x(), coin.y(), largeur_appui_, Twips_Y(255));
  lChamp_->show();
  lChamp_->raise();
  auto* donnees = new QMimeData;
  donnees->setData(Format_Jeton(), QByteArray());
  auto* glisse = new QDrag(this);
  glisse->setMimeData(donnees);
  glisse->setPixmap(Contour(lChamp_->size(), Vers_Qt(modele_.champ_glisse()), font()));
  glisse->setHotSpot(QPoint(0, 0));
  glisse->exec(Qt::MoveAction);
}

bool fChamps::Depose_Destination(int y) {
  const int T = gListeA_->rowAt(0) + 1;
  if (T < 1) return false;
  const int haut = gListeA_->viewport()->mapTo(gListeA_, QPoint(0, gListeA_->rowViewportPosition(T - 1))).y();
  modele_.Choisit_Destination(T);
  const int cible = Modele_Champs::Ligne_Depot(T, y, haut, gListeA_->rowHeight(T - 1));
  if (cible == 0) {
    Affiche();
    return false;
  }
  modele_.Choisit_Destination(cible);
  const bool affecte = modele_.Depose(cible);
  lChamp_->hide();
  Affiche(1);  // the target is in column 1
  return affecte;
}

bool fChamps::eventFilter(QObject* objet, QEvent* evenement) {
  if (!construit_) return QDialog::eventFilter(objet, evenement);
  const bool source = objet == gListeDe_->viewport() || objet == gListeDe_->horizontalHeader()->viewport();
  const bool destination = objet == gListeA_->viewport() || objet == gListeA_->horizontalHeader()->viewport();
  const bool cadre = objet == frDe_ || objet == frVers_;
  switch (evenement->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      if (!source && !destination && !cadre) break;
      auto* e = static_cast<QDragMoveEvent*>(evenement);
      if (!cadre && e->mimeData()->hasFormat(Format_Jeton())) e->acceptProposedAction();
      else e->ignore();  // the no-drop pointer
      return true;
    }
    case QEvent::DragLeave:
      if (source || destination || cadre) return true;
      break;
    case QEvent::Drop: {
      if (!source && !destination && !cadre) break;
      auto* e = static_cast<QDropEvent*>(evenement);
      if (!destination || !e->mimeData()->hasFormat(Format_Jeton())) {
        e->ignore();
        return true;
      }
      Depose_Destination(static_cast<QWidget*>(objet)->mapTo(gListeA_, e->position().toPoint()).y());
      e->acceptProposedAction();
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(evenement);
      if (e->button() != Qt::LeftButton) break;
      if (objet == gListeDe_->viewport()) Appui(gListeDe_, e->position().toPoint());
      if (objet == gListeA_->viewport()) Appui(gListeA_, e->position().toPoint());
      break;  // the list still makes the pressed cell current
    }
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(evenement);
      if (objet != gListeDe_->viewport() || e->button() != Qt::LeftButton) break;
      const QModelIndex index = gListeDe_->indexAt(e->position().toPoint());
      if (index.isValid()) Double_Clic_Source(index.row() + 1, index.column());
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(evenement);
      if (grille_appui_ != nullptr && objet == grille_appui_->viewport() && (e->buttons() & Qt::LeftButton) &&
          (e->position().toPoint() - point_appui_).manhattanLength() >= QApplication::startDragDistance()) {
        Commence_Glisse(grille_appui_, point_appui_);
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: grille_appui_ = nullptr; break;
    case QEvent::KeyPress: {
      auto* e = static_cast<QKeyEvent*>(evenement);
      if (objet == gListeDe_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        Double_Clic_Source(modele_.source_courante(), 0);
        return true;
      }
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(objet, evenement);
}

// Anywhere else in the window a drop is taken and does nothing.
void fChamps::dragEnterEvent(QDragEnterEvent* evenement) {
  if (evenement->mimeData()->hasFormat(Format_Jeton())) evenement->acceptProposedAction();
}

void fChamps::dragMoveEvent(QDragMoveEvent* evenement) {
  if (evenement->mimeData()->hasFormat(Format_Jeton())) evenement->acceptProposedAction();
}

void fChamps::dropEvent(QDropEvent* evenement) {
  if (evenement->mimeData()->hasFormat(Format_Jeton())) evenement->acceptProposedAction();
}

void fChamps::showEvent(QShowEvent* evenement) {
  QDialog::showEvent(evenement);
  if (!centre_) {
    centre_ = true;
    Centre_Ecran(this);
  }
}

}  // namespace arbrelio
