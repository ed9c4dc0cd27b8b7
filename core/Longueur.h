#pragma once

#include <cstddef>

namespace arbrelio {

// A length written before the bytes it counts: 7 bits a byte, low bits
// first, the high bit set on every byte but the last, so a short text costs
// one byte. At most 10 bytes.
inline char* Ecrit_Longueur(char* o, std::size_t n) {
  do {
    auto c = static_cast<unsigned char>(n & 0x7Fu);
    n >>= 7;
    if (n != 0) c |= 0x80u;
    *o++ = static_cast<char>(c);
  } while (n != 0);
  return o;
}

// Reads a length written by Ecrit_Longueur; returns what follows it.
inline const char* Lit_Longueur(const char* p, std::size_t& n) {
  n = 0;
  for (int decalage = 0;; decalage += 7) {
    const auto c = static_cast<unsigned char>(*p++);
    n |= static_cast<std::size_t>(c & 0x7Fu) << decalage;
    if ((c & 0x80u) == 0) return p;
  }
}

}  // namespace arbrelio
