// Whole imports through the main window, the import on its own thread:
// Annuler in each phase, held at the record where it was clicked; Non then
// the end; the window closed and a signal received during an import.
// Offscreen, with a settings store of the test's own.

#include <csignal>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/Etat.h"
#include "core/Texte.h"
#include "import/Import.h"
#include "mapping/Modele_Champs.h"
#include "ui/Navigateur.h"
#include "ui/Outils_Fenetres.h"
#include "ui/PlateformeQt.h"
#include "ui/fArbrelio.h"
#include "ui/fSablier.h"

using namespace arbrelio;

namespace {

constexpr int Nb_Lignes = 400;  // 80 parents, 320 children, 40 unions

// 40 couples (1, 2), (3, 4)... then their children, 8 each.
std::string Source_Genealogie() {
  std::ostringstream s;
  s << "No_Individu;Nom;Prénom;Sexe;No_Père;No_Mère\r\n";
  for (int i = 1; i <= Nb_Lignes; ++i) {
    const int pere = i > 80 ? 1 + 2 * ((i - 81) % 40) : 0;
    s << i << ";NOM" << (i * 3 % 7) << ";P" << i << ";" << (i % 2 == 1 ? "M" : "F") << ";" << pere << ";"
      << (pere > 0 ? pere + 1 : 0) << "\r\n";
  }
  return s.str();
}

std::string Lit(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A box of this text is the test's gesture. Carried by the relay as any
// box, it is made on the window thread after every call carried before it,
// while the import's thread waits: through the relay's own hand-over, the
// one ThreadSanitizer must see.
constexpr std::string_view Texte_Geste = "(geste du test)";

// The platform the import's thread gets, between it and the window's relay:
// the chooser and the mapping dialog answered here, and the gesture asked
// for at the Nth record of a phase, just before that record's turn of
// events.
class Pilote : public Plateforme {
 public:
  Pilote(Plateforme& p, std::filesystem::path source) : p_(p), source_(std::move(source)) {}

  std::string phase;  // the action text of the phase
  int au_record = 0;
  int records_vus = 0;  // of the phase, when the gesture was made

  Reponse Message(std::string_view t, Icone i, Boutons b, std::string_view titre) override {
    return p_.Message(t, i, b, titre);
  }
  std::string Saisie(std::string_view i, std::string_view t, std::string_view d) override { return p_.Saisie(i, t, d); }
  bool Saisie_Sans_Question() const override { return p_.Saisie_Sans_Question(); }
  void Sablier_Affiche() override { p_.Sablier_Affiche(); }
  void Sablier_Ferme() override { p_.Sablier_Ferme(); }
  void Sablier_Titre(std::string_view t) override { p_.Sablier_Titre(t); }
  void Sablier_Action(std::string_view a) override {
    action_ = a;
    compte_ = 0;
    p_.Sablier_Action(a);
  }
  void Sablier_Barre(std::int32_t mn, std::int32_t mx, std::int32_t v) override { p_.Sablier_Barre(mn, mx, v); }
  void Sablier_Avance() override { p_.Sablier_Avance(); }
  void Sablier_Rafraichit() override { p_.Sablier_Rafraichit(); }
  void Evenements() override {
    if (action_ == phase && ++compte_ == au_record) {
      records_vus = compte_;
      p_.Message(Texte_Geste, Icone::Information, Boutons::Ok, {});
    }
    p_.Evenements();
  }
  void Choix_Source(Etat& e) override { e.Chemin_Source = source_; }
  void Correspondance_Champs(Etat& e) override {
    Modele_Champs m;
    if (!m.Charge(e, *this)) return;
    m.Synchroniser(*this);
    m.Appliquer(e);
  }
  void Bouton_Annuler(bool v) override { p_.Bouton_Annuler(v); }
  void Navigateur_Visible(bool v) override { p_.Navigateur_Visible(v); }
  void Panneau(std::string_view c, std::string_view t) override { p_.Panneau(c, t); }
  void Remplit_Navigateur(Etat& e, std::string_view l) override { p_.Remplit_Navigateur(e, l); }
  std::optional<std::filesystem::path> Programme_Associe(const std::filesystem::path& f) override {
    return p_.Programme_Associe(f);
  }
  std::int64_t Lance_Programme(const std::filesystem::path& p, const std::filesystem::path& a) override {
    return p_.Lance_Programme(p, a);
  }
  Horodatage Maintenant() override { return p_.Maintenant(); }

 private:
  Plateforme& p_;
  std::filesystem::path source_;
  std::string action_;
  int compte_ = 0;
};

}  // namespace

class Tst_Import_Fenetre : public QObject {
  Q_OBJECT

  QTemporaryDir dossier_;
  std::unique_ptr<fArbrelio> f_;
  QStringList vues_;         // the boxes shown, in order
  QList<Reponse> reponses_;  // answers to the Yes/No ones
  std::function<void()> geste_;
  Fin_Import fin_ = Fin_Import::Erreur;
  int records_vus_ = 0;

  std::filesystem::path Chemin(const char* nom) const {
    return std::filesystem::path(dossier_.path().toStdString()) / nom;
  }

  // Fichier - Importer... on the genealogy, `geste` at record `au_record`
  // of phase `phase`; waits for the end.
  void Importe(const std::string& phase, int au_record, std::function<void()> geste) {
    geste_ = std::move(geste);
    f_->Remplace_Import([this, phase, au_record](Etat& etat, Plateforme& plateforme) {
      Pilote pilote(plateforme, Chemin("famille.csv"));
      pilote.phase = phase;
      pilote.au_record = au_record;
      fin_ = Lance_Import(etat, pilote);
      records_vus_ = pilote.records_vus;
    });
    f_->Importer();
    QVERIFY(f_->import_en_cours());
    QVERIFY(f_->Attend_Import(30000));
  }
  void Clique_Annuler() { QTest::mouseClick(f_->bouton_annuler(), Qt::LeftButton); }
  // Written in Windows-1252, whose accented letters are those of Latin-1.
  QString Trace() const { return QString::fromLatin1(Lit(Chemin("famille_Trace_AR.txt"))); }
  bool Gedcom_Ecrit() const { return std::filesystem::exists(Chemin("ged/famille.ged")); }

 private slots:
  void init() {
    std::filesystem::remove_all(Chemin("ged"));
    std::filesystem::create_directories(Chemin("ged"));
    for (const char* nom : {"famille_Trace_AR.txt", "famille_Liens_AR.txt"}) std::filesystem::remove(Chemin(nom));
    { std::ofstream(Chemin("famille.csv"), std::ios::binary) << Source_Genealogie(); }
    f_ = std::make_unique<fArbrelio>();
    QVERIFY(f_->Charge(dossier_.filePath(QStringLiteral("verrou"))));
    f_->etat().Dossier_Gedcom = Chemin("ged");
    f_->show();
    vues_.clear();
    reponses_.clear();
    f_->plateforme().Remplace_Messages([this](std::string_view t, Icone, Boutons b) {
      if (t == Texte_Geste) {
        geste_();
        return Reponse::Ok;
      }
      vues_ << Vers_Qt(t);
      if (b == Boutons::Ok) return Reponse::Ok;
      return reponses_.isEmpty() ? Reponse::Non : reponses_.takeFirst();
    });
  }
  void cleanup() { f_.reset(); }

  // Oui in each phase stops it at the record where Annuler was clicked,
  // with the phase's own message; the last line of the reading included.
  void annuler_dans_chaque_phase_data() {
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("trace_offerte");  // and the browser shown
    const QString lecture = QStringLiteral("Abandon de l'import pendant la lecture de la source...");
    const QString liens = QStringLiteral("Abandon de l'import pendant le traitement des unions...");
    const QString ecriture = QStringLiteral("Abandon de l'import pendant l'écriture GedCom...");
    QTest::addRow("lecture") << "Importation des individus..." << 123 << lecture << false;
    QTest::addRow("lecture, derniere ligne") << "Importation des individus..." << Nb_Lignes << lecture << false;
    QTest::addRow("liens") << "Recherche des parents..." << 200 << liens << true;
    QTest::addRow("ecriture des individus") << "Ecriture des individus du fichier GedCom..." << 50 << ecriture << true;
    QTest::addRow("ecriture des unions") << "Ecriture des unions du fichier GedCom..." << 10 << ecriture << true;
  }
  void annuler_dans_chaque_phase() {
    QFETCH(QString, phase);
    QFETCH(int, record);
    QFETCH(QString, message);
    QFETCH(bool, trace_offerte);
    reponses_ = {Reponse::Oui, Reponse::Non};  // abandon; do not open the trace
    Importe(phase.toStdString(), record, [this] { Clique_Annuler(); });
    QCOMPARE(records_vus_, record);
    QCOMPARE(fin_, Fin_Import::Abandon);
    const qsizetype question = vues_.indexOf(QStringLiteral("Voulez-vous abandonner l'import en cours ?"));
    QVERIFY2(question >= 0, qPrintable(vues_.join(QLatin1Char('|'))));
    // Held there: the phase's message is the next box.
    QCOMPARE(vues_.value(question + 1), message);
    QCOMPARE(vues_.count(message), 1);
    QCOMPARE(vues_.last().startsWith(QStringLiteral("Voulez-vous visualiser")), trace_offerte);
    QCOMPARE(f_->navigateur()->isVisible(), trace_offerte);
    QVERIFY(!f_->sablier()->isVisible());
    QVERIFY(!f_->bouton_annuler()->isVisible());
    const QString trace = Trace();
    if (phase.startsWith(QStringLiteral("Importation"))) {
      // The records before the click, and the one it was clicked at.
      QVERIFY2(trace.endsWith(QStringLiteral("Nombre de lignes : %1\r\n").arg(record)), qPrintable(trace.right(200)));
      QCOMPARE(f_->etat().NbIndividus, record);
    } else {
      QCOMPARE(f_->etat().NbIndividus, Nb_Lignes);
    }
    if (phase.startsWith(QStringLiteral("Recherche"))) {
      QVERIFY(trace.endsWith(message + QStringLiteral("\r\n")));
      QVERIFY(!Gedcom_Ecrit());
    }
    if (phase.startsWith(QStringLiteral("Ecriture"))) QVERIFY(trace.contains(QStringLiteral("Ecriture GedCom")));
    // A new import can start at once.
    QVERIFY(f_->findChild<QAction*>(QStringLiteral("mFichierImporter"))->isEnabled());
  }

  // Non: the import goes on from the next record to its end, the progress
  // window brought back in front.
  void non_puis_fin() {
    reponses_ = {Reponse::Non, Reponse::Non};
    bool sablier_devant = false;
    Importe("Recherche des parents...", 17, [this, &sablier_devant] {
      Clique_Annuler();
      sablier_devant = f_->sablier()->isVisible();
    });
    QCOMPARE(fin_, Fin_Import::Terminee);
    QVERIFY(sablier_devant);
    QCOMPARE(vues_.count(QStringLiteral("Voulez-vous abandonner l'import en cours ?")), 1);
    QVERIFY(!vues_.join(QLatin1Char('|')).contains(QStringLiteral("Abandon de l'import")));
    QVERIFY(Gedcom_Ecrit());
    QCOMPARE(f_->etat().NbIndividus, Nb_Lignes);
    QCOMPARE(f_->etat().NbUnions, 40);
    QVERIFY(Trace().contains(QStringLiteral("Nombre d'unions : 40\r\n")));
    QCOMPARE(f_->panneau(QStringLiteral("nbIndividu"))->text(), QStringLiteral("400 individus"));
    QVERIFY(f_->navigateur()->isVisible());
    // Row 1's initial listed, its surnames put in order by the import's thread.
    const QAbstractItemModel* noms = f_->navigateur()->findChild<QListView*>(QStringLiteral("lbNoms"))->model();
    QStringList listes;
    for (int i = 0; i < noms->rowCount(); ++i) listes << noms->index(i, 0).data().toString();
    QCOMPARE(listes, (QStringList{QStringLiteral("NOM0"), QStringLiteral("NOM1"), QStringLiteral("NOM2"),
                                  QStringLiteral("NOM3"), QStringLiteral("NOM4"), QStringLiteral("NOM5"),
                                  QStringLiteral("NOM6")}));
  }

  // The close box during an import asks the same question; Oui stops the
  // import as a cancel does, answers its last boxes unseen, then closes.
  void fermeture_pendant_l_import() {
    reponses_ = {Reponse::Oui};
    Importe("Recherche des parents...", 100, [this] { f_->close(); });
    QCOMPARE(fin_, Fin_Import::Abandon);
    QCOMPARE(vues_.last(), QStringLiteral("Voulez-vous abandonner l'import en cours ?"));
    QVERIFY(!vues_.join(QLatin1Char('|')).contains(QStringLiteral("Abandon de l'import")));
    QVERIFY(!f_->isVisible());
    QVERIFY(Trace().endsWith(QStringLiteral("Abandon de l'import pendant le traitement des unions...\r\n")));
  }

  // A session ending under the import: the import stops at its next record,
  // says why, keeps no new GEDCOM file, and the window closes.
  void signal_pendant_l_import_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("nom");
    QTest::addRow("SIGTERM") << SIGTERM << "SIGTERM";
    QTest::addRow("SIGINT") << SIGINT << "SIGINT";
  }
  void signal_pendant_l_import() {
    QFETCH(int, signal);
    QFETCH(QString, nom);
    Importe("Ecriture des individus du fichier GedCom...", 30, [signal] { ::kill(::getpid(), signal); });
    QCOMPARE(fin_, Fin_Import::Interrompu);
    QVERIFY(vues_.contains(QStringLiteral("Import interrompu par le signal %1.").arg(nom)));
    QVERIFY(Trace().contains(
        QStringLiteral("Import interrompu par le signal %1 : le fichier GEDCOM précédent est conservé.").arg(nom)));
    QVERIFY(!Gedcom_Ecrit());
    QVERIFY(!f_->isVisible());
  }
};

int main(int argc, char** argv) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication application(argc, argv);
  Tst_Import_Fenetre test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_import_fenetre.moc"
