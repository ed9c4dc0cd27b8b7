#include "bench/Banc_Fenetres.h"

#include <QtGlobal>
#include <cstdio>

namespace arbrelio::banc {

Bac_A_Sable::Bac_A_Sable() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", execution_.path().toLocal8Bit());
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, contexte, message)));
  });
}

QString Bac_A_Sable::verrou() const { return config_.filePath(QStringLiteral("arbrelio.lock")); }

std::filesystem::path Dossier_Banc(int argc, char** argv, const std::string& nom) {
  const std::filesystem::path dossier =
      std::filesystem::path(argc > 2 ? argv[2] : std::filesystem::temp_directory_path()) / nom;
  std::filesystem::create_directories(dossier);
  return dossier;
}

}  // namespace arbrelio::banc
