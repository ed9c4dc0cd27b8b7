#include <cstdio>
#include <string>
#include <vector>

#include "cli/Convertisseur.h"

#include "core/Fichiers.h"

int main(int argc, char** argv) {
  arbrelio::Prepare_Processus();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return arbrelio::Convertit(arguments, stdin, stdout, stderr);
}
