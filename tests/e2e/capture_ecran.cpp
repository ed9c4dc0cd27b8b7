// Saves a picture of the whole X screen (the root window), or of the
// rectangle given, as PNG, for the end-to-end test:
//   capture_ecran FILE.png [X Y LARGEUR HAUTEUR]

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "Usage : capture_ecran FICHIER.png [X Y LARGEUR HAUTEUR]\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  QScreen* ecran = QGuiApplication::primaryScreen();
  if (ecran == nullptr) return 1;
  int r[4] = {0, 0, -1, -1};
  for (int i = 0; argc == 6 && i < 4; ++i) r[i] = std::atoi(argv[i + 2]);
  return ecran->grabWindow(0, r[0], r[1], r[2], r[3]).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
