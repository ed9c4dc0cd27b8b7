#pragma once

// Whole files read and written byte for byte, for the tests.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace arbrelio::test {

// The file's bytes; "" when it cannot be read.
inline std::string Lit_Fichier(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Creates or replaces the file, and the folders on its way.
inline void Ecrit_Fichier(const std::filesystem::path& chemin, std::string_view contenu) {
  std::error_code ec;
  if (chemin.has_parent_path()) std::filesystem::create_directories(chemin.parent_path(), ec);
  std::ofstream(chemin, std::ios::binary) << contenu;
}

}  // namespace arbrelio::test
