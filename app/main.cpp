#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Fichiers.h"
#include "ui/Outils_Fenetres.h"
#include "ui/fArbrelio.h"

namespace {

const char Sans_Ecran[] =
    "Arbrelio a besoin d'une session graphique : aucun \xC3\xA9"
    "cran n'est accessible ici.\n"
    "Pour convertir sans fen\xC3\xAAtres : ./run convert SOURCE (ou arbrelio-convert SOURCE).\n";

// Whether the platform Qt will take can reach a display; a platform named
// in QT_QPA_PLATFORM other than X11 or Wayland (offscreen...) is believed.
bool Ecran_Annonce() {
  const QByteArray plateforme = qgetenv("QT_QPA_PLATFORM");
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (plateforme.isEmpty()) return x11 || wayland;
  if (plateforme.startsWith("xcb")) return x11;
  if (plateforme.startsWith("wayland")) return wayland;
  return true;
}

// A display named but out of reach: Qt would abort with an English advice
// to reinstall; the user is told in French instead, with status 1.
// Qt's own lines while it looks for the display are kept back: shown once
// the display answers, dropped when the French message takes their place.
QtMessageHandler message_qt = nullptr;
struct Message_Retenu {
  QtMsgType type;
  QByteArray categorie;
  QString texte;
};
std::vector<Message_Retenu> retenus;
void Message_Demarrage(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
  if (type == QtFatalMsg) {
    std::fputs(Sans_Ecran, stderr);
    std::_Exit(1);
  }
  retenus.push_back({type, contexte.category, texte});
}

}  // namespace

int main(int argc, char** argv) {
  arbrelio::Prepare_Processus();
  if (!Ecran_Annonce()) {
    std::fputs(Sans_Ecran, stderr);
    return 1;
  }
  message_qt = qInstallMessageHandler(Message_Demarrage);
  QApplication application(argc, argv);
  qInstallMessageHandler(message_qt);
  for (const auto& m : retenus)
    if (message_qt != nullptr)
      message_qt(m.type, QMessageLogContext(nullptr, 0, nullptr, m.categorie.constData()), m.texte);
  retenus.clear();
  QApplication::setOrganizationName(QStringLiteral("Arbrelio"));
  QApplication::setApplicationName(QStringLiteral("Arbrelio"));

  // The program speaks French whatever the machine's language: Qt's own
  // texts (standard buttons, context menus of text boxes) too.
  arbrelio::Installe_Traductions_Qt();

  arbrelio::fArbrelio fenetre;
  if (!fenetre.Charge()) return 0;
  fenetre.show();
  return QApplication::exec();
}
