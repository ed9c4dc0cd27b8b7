#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace arbrelio {

// Exit statuses of arbrelio-convert.
inline constexpr int Sortie_Ok = 0;
inline constexpr int Sortie_Echec = 1;
inline constexpr int Sortie_Usage = 2;
inline constexpr int Sortie_Abandon = 3;
inline constexpr int Sortie_Problemes = 4;  // --verifier found something

// The whole converter: arguments (without the program name) to exit status.
// Help, questions or messages that could not all be written out make a
// failure of a run that would have succeeded.
int Convertit(const std::vector<std::string>& arguments, std::FILE* entree, std::FILE* sortie, std::FILE* erreurs);

}  // namespace arbrelio
