#include "ui/PlateformeQt.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextStream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "core/Etat.h"
#include "core/Interruption.h"
#include "core/Texte.h"
#include "ui/Navigateur.h"
#include "ui/Outils_Fenetres.h"
#include "ui/Twips.h"
#include "ui/fArbrelio.h"
#include "ui/fChamps.h"
#include "ui/fDialog.h"
#include "ui/fSablier.h"
#include "ui/fSaisie.h"

namespace arbrelio {

namespace fs = std::filesystem;

namespace {

QMessageBox::Icon Icone_Qt(Icone icone) {
  switch (icone) {
    case Icone::Information: return QMessageBox::Information;
    case Icone::Avertissement: return QMessageBox::Warning;
    case Icone::Erreur: return QMessageBox::Critical;
    case Icone::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Standard output of a helper command, started directly (never through a
// shell) in the C locale so that its messages are not translated; "" when
// it is missing or fails.
QString Sortie(const QString& programme, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(programme).isEmpty()) return {};
  QProcess processus;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  processus.setProcessEnvironment(env);
  processus.start(programme, arguments, QIODevice::ReadOnly);
  if (!processus.waitForFinished(5000) || processus.exitStatus() != QProcess::NormalExit || processus.exitCode() != 0) {
    processus.kill();
    processus.waitForFinished(1000);
    return {};
  }
  return QString::fromUtf8(processus.readAllStandardOutput()).trimmed();
}

// The Exec line of a desktop entry (group [Desktop Entry]), and whether
// the program needs a terminal (Terminal=true).
struct Entree_Bureau {
  QString exec;
  bool terminal = false;
};
Entree_Bureau Lit_Entree_Bureau(const QString& entree) {
  Entree_Bureau r;
  const QString chemin = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entree);
  QFile fichier(chemin);
  if (chemin.isEmpty() || !fichier.open(QIODevice::ReadOnly | QIODevice::Text)) return r;
  QTextStream flux(&fichier);
  bool dans_entree = false;
  while (!flux.atEnd()) {
    const QString ligne = flux.readLine().trimmed();
    if (ligne.startsWith(QLatin1Char('['))) {
      dans_entree = ligne == QStringLiteral("[Desktop Entry]");
      continue;
    }
    const qsizetype egal = ligne.indexOf(QLatin1Char('='));
    if (!dans_entree || egal <= 0) continue;
    const QString cle = ligne.left(egal).trimmed(), valeur = ligne.mid(egal + 1).trimmed();
    if (cle == QStringLiteral("Exec")) r.exec = valeur;
    if (cle == QStringLiteral("Terminal")) r.terminal = valeur == QStringLiteral("true");
  }
  return r;
}

}  // namespace

QString Question_Abandon() { return QStringLiteral("Voulez-vous abandonner l'import en cours ?"); }

PlateformeQt::PlateformeQt(fArbrelio& fenetre) : fenetre_(fenetre) {}

PlateformeQt::~PlateformeQt() {
  // Shown before the main window, the box has no parent to take it along.
  if (saisie_ != nullptr && saisie_->parentWidget() == nullptr) delete saisie_;
}

QWidget* PlateformeQt::Parent_Boite() const {
  // Over the main window once it shows; before that (the message of a
  // second copy), centred on the screen rather than at its corner.
  return fenetre_.isVisible() ? &fenetre_ : nullptr;
}

void PlateformeQt::Nouvel_Import() {
  zero_pour_la_suite_ = false;
  silence_ = false;
}

Reponse PlateformeQt::Message(std::string_view texte, Icone icone, Boutons boutons, std::string_view titre) {
  return Message_Sur(Parent_Boite(), texte, icone, boutons, titre);
}

Reponse PlateformeQt::Message_Sur(QWidget* parent, std::string_view texte, Icone icone, Boutons boutons,
                                  std::string_view titre) {
  // The user closing the program has answered the last question there was.
  if (silence_) return boutons == Boutons::Ok ? Reponse::Ok : Reponse::Non;
  if (boite_) return boite_(texte, icone, boutons);
  QMessageBox boite(Icone_Qt(icone), titre.empty() ? QStringLiteral("Arbrelio") : Vers_Qt(titre), Vers_Qt(texte),
                    QMessageBox::NoButton, parent);
  boite.setObjectName(QStringLiteral("fMessage"));
  if (boutons == Boutons::Oui_Non) {
    QAbstractButton* oui = boite.addButton(QMessageBox::Yes);
    oui->setText(QStringLiteral("Oui"));
    oui->setObjectName(QStringLiteral("bOui"));
    QAbstractButton* non = boite.addButton(QMessageBox::No);
    non->setText(QStringLiteral("Non"));
    non->setObjectName(QStringLiteral("bNon"));
    boite.setDefaultButton(QMessageBox::Yes);
    boite.setEscapeButton(QMessageBox::No);
    return boite.exec() == QMessageBox::Yes ? Reponse::Oui : Reponse::Non;
  }
  boite.addButton(QMessageBox::Ok)->setObjectName(QStringLiteral("bOK"));
  boite.exec();
  return Reponse::Ok;
}

std::string PlateformeQt::Saisie(std::string_view invite, std::string_view titre, std::string_view defaut) {
  // The question answered with the tick comes back when its answer was
  // refused: it is not one of the following ones.
  const QString question = Vers_Qt(titre) + QLatin1Char('\n') + Vers_Qt(invite);
  sans_question_ = silence_ || (zero_pour_la_suite_ && question != question_cochee_);
  if (sans_question_) return "0";
  QWidget* parent = Parent_Boite();
  if (saisie_ != nullptr && saisie_->parentWidget() != parent) {
    delete saisie_;
    saisie_ = nullptr;
  }
  if (saisie_ == nullptr)
    saisie_ = new fSaisie(
        [this] {
          return Message_Sur(saisie_, Depuis_Qt(Question_Abandon()), Icone::Question, Boutons::Oui_Non, {}) ==
                 Reponse::Oui;
        },
        parent);
  const QPointer<fSaisie> boite = saisie_;
  boite->Pose(Vers_Qt(invite), Vers_Qt(titre), Vers_Qt(defaut), zero_pour_la_suite_);
  // The window going under the question takes the box along.
  if (boite->exec() != QDialog::Accepted || boite == nullptr) return {};
  if (boite->zero_pour_la_suite()) {
    zero_pour_la_suite_ = true;
    question_cochee_ = question;
  }
  return Depuis_Qt(boite->texte());
}

void PlateformeQt::Sablier_Affiche() { fenetre_.sablier()->Affiche(); }
void PlateformeQt::Sablier_Ferme() { fenetre_.sablier()->Ferme(); }
void PlateformeQt::Sablier_Titre(std::string_view titre) { fenetre_.sablier()->Titre(Vers_Qt(titre)); }
void PlateformeQt::Sablier_Action(std::string_view action) { fenetre_.sablier()->Action(Vers_Qt(action)); }
void PlateformeQt::Sablier_Barre(std::int32_t minimum, std::int32_t maximum, std::int32_t valeur) {
  fenetre_.sablier()->Barre(minimum, maximum, valeur);
}
void PlateformeQt::Sablier_Avance() { fenetre_.sablier()->Avance(); }
void PlateformeQt::Sablier_Rafraichit() { fenetre_.sablier()->Rafraichit(); }
void PlateformeQt::Sablier_Valeur(std::int32_t valeur) {
  fSablier* s = fenetre_.sablier();
  if (s->valeur() != valeur) s->Barre(s->minimum(), s->maximum(), valeur);
}

void PlateformeQt::Evenements() {
  Verifie_Interruption();  // the session ending under an import
  if (minuteur_.isValid() && minuteur_.elapsed() < Intervalle_Evenements_Ms) return;
  ++tours_;
  QCoreApplication::processEvents();
  // Counted from the end of the turn: a question answered inside it does
  // not make the next record pay for another turn at once.
  minuteur_.start();
}

void PlateformeQt::Choix_Source(Etat& etat) { fDialog::Choisit(etat, &fenetre_); }

void PlateformeQt::Correspondance_Champs(Etat& etat) {
  fChamps dialogue(etat, *this, &fenetre_);
  dialogue.exec();
}

void PlateformeQt::Bouton_Annuler(bool visible) { fenetre_.bouton_annuler()->setVisible(visible); }
void PlateformeQt::Navigateur_Visible(bool visible) {
  if (!visible) fenetre_.Ferme_Fiche();
  fenetre_.navigateur()->setVisible(visible);
}

void PlateformeQt::Panneau(std::string_view cle, std::string_view texte) {
  if (QLabel* panneau = fenetre_.panneau(QString::fromLatin1(cle.data(), static_cast<qsizetype>(cle.size()))))
    panneau->setText(Vers_Qt(texte));
}

void PlateformeQt::Remplit_Navigateur(Etat&, std::string_view lettre) {
  fenetre_.navigateur()->Active_Lettres();
  fenetre_.navigateur()->Affiche_Patronymes(lettre);
}

Index_Navigation PlateformeQt::Remplit_Navigateur(Index_Navigation index, std::string_view lettre,
                                                  std::vector<int> ordre) {
  Index_Navigation ancien =
      fenetre_.navigateur()->Active_Lettres(std::move(index), Bouton_Lettre(lettre), std::move(ordre));
  fenetre_.navigateur()->Affiche_Patronymes(lettre);
  return ancien;
}

void PlateformeQt::Pointeur_Normal() {
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

QString PlateformeQt::Programme_De_Exec(const QString& exec) {
  // Desktop entry quoting: double quotes group, a backslash escapes.
  QStringList mots;
  QString mot;
  bool guillemets = false, dans_mot = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
      mot += exec[++i];
      dans_mot = true;
    } else if (c == QLatin1Char('"')) {
      guillemets = !guillemets;
      dans_mot = true;
    } else if (c.isSpace() && !guillemets) {
      if (dans_mot) mots << mot;
      mot.clear();
      dans_mot = false;
    } else {
      mot += c;
      dans_mot = true;
    }
  }
  if (dans_mot) mots << mot;
  // "env VAR=valeur programme ...": the program is after the assignments.
  qsizetype i = 0;
  if (i < mots.size() && QFileInfo(mots[i]).fileName() == QStringLiteral("env")) {
    ++i;
    while (i < mots.size() && (mots[i].contains(QLatin1Char('=')) || mots[i].startsWith(QLatin1Char('-')))) ++i;
  }
  if (i >= mots.size() || mots[i].startsWith(QLatin1Char('%'))) return {};
  const QString programme = mots[i];
  if (QFileInfo(programme).isAbsolute()) {
    const QFileInfo info(programme);
    return info.isFile() && info.isExecutable() ? programme : QString();
  }
  return QStandardPaths::findExecutable(programme);
}

QString PlateformeQt::Application_De_Gio(const QString& sortie) {
  for (const QString& ligne : sortie.split(QLatin1Char('\n'))) {
    if (!ligne.startsWith(QStringLiteral("Default application"))) continue;
    const qsizetype deux_points = ligne.lastIndexOf(QLatin1Char(':'));
    if (deux_points < 0) return {};
    const QString entree = ligne.mid(deux_points + 1).trimmed();
    return entree.endsWith(QStringLiteral(".desktop")) ? entree : QString();
  }
  return {};
}

std::optional<fs::path> PlateformeQt::Programme_Associe(const fs::path& fichier) {
  const QString chemin = QString::fromStdString(fichier.string());
  // The desktop's MIME type of the file, then its broader types (a log
  // file is a plain text file too).
  QString type = Sortie(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), chemin});
  const QMimeDatabase mimes;
  if (type.isEmpty()) type = mimes.mimeTypeForFile(chemin).name();
  QStringList types{type};
  types << mimes.mimeTypeForName(type).allAncestors();
  for (const QString& t : types) {
    QString entree = Sortie(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), t});
    entree = entree.section(QLatin1Char(';'), 0, 0).trimmed();
    if (entree.isEmpty()) entree = Application_De_Gio(Sortie(QStringLiteral("gio"), {QStringLiteral("mime"), t}));
    if (entree.isEmpty()) continue;
    const Entree_Bureau lue = Lit_Entree_Bureau(entree);
    const QString programme = Programme_De_Exec(lue.exec);
    if (programme.isEmpty()) continue;
    // A program that needs a terminal runs in the user's terminal emulator;
    // without one, a broader type's program may need none.
    if (lue.terminal && Terminal().isEmpty()) continue;
    if (lue.terminal) en_terminal_.insert(programme);
    else en_terminal_.remove(programme);
    return fs::path(programme.toStdString());
  }
  return std::nullopt;
}

std::int64_t PlateformeQt::Lance_Programme(const fs::path& programme, const fs::path& argument) {
  // The path is one argument of its own, byte for byte: no shell ever reads
  // it, and a name that is not UTF-8 (which a QString, hence QProcess,
  // would turn into another name) reaches the program unchanged. A name
  // starting with '-' goes as "./-..." so that no program takes it for an
  // option.
  std::string mot = argument.string();
  if (mot.starts_with('-')) mot = "./" + mot;
  std::string nom = programme.string();
  std::string terminal = Terminal().toStdString(), option = "-e";
  char* seul[] = {nom.data(), mot.data(), nullptr};
  char* dans_terminal[] = {terminal.data(), option.data(), nom.data(), mot.data(), nullptr};
  char** arguments = en_terminal_.contains(QString::fromStdString(nom)) && !terminal.empty() ? dans_terminal : seul;

  // Detached as QProcess::startDetached does it: a child starts the program
  // in a session of its own and exits at once, so the program is adopted by
  // init and never left a zombie here. Both report through a pipe that an
  // exec closes: the program's pid, or why it could not start.
  struct Compte_Rendu {
    char genre;  // 'p' pid, 'e' errno of a failed exec or fork
    std::int64_t valeur;
  };
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return 0;
  const pid_t enfant = ::fork();
  if (enfant == 0) {
    ::setsid();
    const pid_t petit = ::fork();
    if (petit == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      ::execvp(arguments[0], arguments);
      const Compte_Rendu echec{'e', errno};
      (void)!::write(tube[1], &echec, sizeof echec);
      ::_exit(127);
    }
    const Compte_Rendu r{petit > 0 ? 'p' : 'e', petit > 0 ? petit : errno};
    (void)!::write(tube[1], &r, sizeof r);
    ::_exit(0);
  }
  ::close(tube[1]);
  std::int64_t pid = 0;
  if (enfant > 0) {
    while (::waitpid(enfant, nullptr, 0) < 0 && errno == EINTR) {
    }
    Compte_Rendu r{};
    ssize_t n;
    while ((n = ::read(tube[0], &r, sizeof r)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        pid = 0;
        break;
      }
      if (n != sizeof r || r.genre == 'e') {
        pid = 0;
        break;
      }
      pid = r.valeur;
    }
  }
  ::close(tube[0]);
  return pid;
}

QString PlateformeQt::Terminal() const {
  for (const QString& t : terminaux_)
    if (const QString chemin = QStandardPaths::findExecutable(t); !chemin.isEmpty()) return chemin;
  return {};
}

Horodatage PlateformeQt::Maintenant() { return Horodatage::Maintenant(); }

}  // namespace arbrelio
