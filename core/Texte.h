#pragma once

// Text values are UTF-8 in Normalisation Form C: a name keeps its letters in
// any script, and one text has one spelling, so comparisons and hashes work
// on bytes where they can. A source is made so as it is read (Lecteur_Texte,
// the workbook reader); files of a fixed code are converted where they are
// written (GEDCOM, trace, mapping file). Widths count characters (code
// points), never bytes. Normalisation, case and character properties come
// from utf8proc.
//
// Where Windows-1252 gave an answer (upper case, case-blind equality), the
// answer stays, so the files of a Windows-1252 source do not move: ß and µ
// keep no capital, ƒ stays as it is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arbrelio {

using namespace std::string_view_literals;

// ---- Windows-1252 ------------------------------------------------------------

// Unicode code point of a Windows-1252 byte; 0xFFFD for the five unused bytes.
char32_t Cp1252_Vers_Unicode(unsigned char octet);
// Windows-1252 byte of a code point, or nothing when it has none.
std::optional<unsigned char> Unicode_Vers_Cp1252(char32_t point);

std::string Cp1252_Vers_Utf8(std::string_view texte);
// The same, appended to `sortie`.
void Ajoute_Cp1252_En_Utf8(std::string_view texte, std::string& sortie);
// The same written at `sortie`, which has room for 3 * texte.size() + 8
// bytes (it stores whole words); returns the end of what it wrote. For a
// buffer reused from line to line, so that nothing clears it each time.
char* Cp1252_En_Utf8_Dans(std::string_view texte, char* sortie);

// UTF-8 to Windows-1252: characters without a Windows-1252 form become '?'
// and are counted, never dropped silently.
struct Conversion {
  std::string texte;
  std::size_t sans_equivalent = 0;  // characters replaced by '?'
  std::size_t invalides = 0;        // bytes that were no valid UTF-8
};
Conversion Utf8_Vers_Cp1252(std::string_view utf8);
// The same appended to `sortie`; returns the characters replaced by '?'.
std::size_t Ajoute_Utf8_En_Cp1252(std::string_view utf8, std::string& sortie);
// The same written at `sortie`, which has room for utf8.size() + 8 bytes;
// returns the end of what it wrote and counts into `compte` (its texte unused).
char* Utf8_En_Cp1252_Dans(std::string_view utf8, char* sortie, Conversion& compte);

// ---- UTF-8 ---------------------------------------------------------------------

// True when the bytes are valid UTF-8 holding at least one non-ASCII character.
bool Semble_Utf8(std::string_view octets);
// Length of the ASCII start of the bytes (all of them when they are ASCII).
std::size_t Debut_Ascii(std::string_view octets);
// Decodes the UTF-8 sequence at `i`: its length, 0 when it is not UTF-8
// (overlong forms, surrogates and values past Unicode included).
std::size_t Decode_Utf8(std::string_view s, std::size_t i, char32_t& point);
// The code point at `i` and its length; an invalid byte reads as itself
// (Windows-1252), length 1, so a walk over any bytes ends.
// The code point of a two-byte UTF-8 character, from its bytes (the caller
// has checked them), for loops that take Latin-1's letters on the spot.
constexpr char32_t Point_Deux_Octets(unsigned char tete, unsigned char suite) {
  return static_cast<char32_t>(((tete & 0x1Fu) << 6) | (suite & 0x3Fu));
}
std::size_t Lit_Caractere(std::string_view s, std::size_t i, char32_t& point);
void Ajoute_Utf8(std::string& sortie, char32_t point);
std::string En_Utf8(char32_t point);
// A path or an argument of the system as UTF-8: valid UTF-8 as it is, any
// other bytes read as Windows-1252, as a source line is.
std::string Utf8_Valide(std::string_view octets);

// ---- Normalisation -------------------------------------------------------------

// True when the text is certainly NFC already (no character that
// normalisation could change: the case of almost every line), without
// allocating.
bool Nfc_Certain(std::string_view utf8);
// The NFC form of valid UTF-8 text: `utf8` itself when it already is,
// else the form written into `tampon`.
std::string_view Nfc_Dans(std::string& tampon, std::string_view utf8);
std::string En_Nfc(std::string_view utf8);

// ---- Characters --------------------------------------------------------------

// The bidirectional overrides and isolates, which make a text read backwards
// in every program that shows it.
bool Est_Controle_Bidi(char32_t point);
// A noncharacter (U+FDD0..U+FDEF, U+xxFFFE, U+xxFFFF): for a program's own
// use, never interchanged.
bool Est_Non_Caractere(char32_t point);
// A combining mark (categories Mn, Mc, Me).
bool Est_Marque(char32_t point);
// The Latin capital under which an initial is filed (É, Ł, Ø, Đ -> E, L, O,
// D), or 0 for a character that is no Latin letter.
char Lettre_Latine(char32_t point);
// "U+0141" and the character, for a trace line.
std::string Nom_Caractere(char32_t point);

// ---- Case ------------------------------------------------------------------------

// Unicode's simple upper case, Windows-1252's answer where it had one.
char32_t Majuscule(char32_t point);
// The key that case-blind comparisons and hashes use: Unicode's simple case
// folding, and Windows-1252's upper case for its own characters, so two
// texts of that code compare as they always did.
char32_t Pli(char32_t point);
// What a hash mixes for a character: its Windows-1252 byte once folded when
// it has one, as when texts were held in that code, else the folded point.
std::uint32_t Cle_Pli(char32_t point);
std::string Majuscules(std::string_view texte);
// The same into a buffer the caller reuses; returns a view of it.
std::string_view Majuscules_Dans(std::string& tampon, std::string_view texte);
// The text [debut, fin) upper-cased where it is; returns its new end. A
// capital that takes fewer bytes moves the rest down; the few lower-case
// letters whose capital takes more bytes in UTF-8 (ɐ, ɑ, ɫ ... of phonetic
// alphabets) stay, as they do in Majuscules, since a form made in place has
// no room to grow.
char* Majuscules_Sur_Place(char* debut, char* fin);
// The first character of [debut, fin) upper-cased where it is; returns the
// end of that character.
char* Premiere_Majuscule_Sur_Place(char* debut, char* fin);
bool Egal_Sans_Casse_Ailleurs(std::string_view a, std::string_view b);
// Inline, as it is asked millions of times (a date's words against the
// keywords): texts of different lengths whose first letters are different
// ASCII letters are told apart here.
inline bool Egal_Sans_Casse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    if (a.empty() || b.empty()) return false;
    const auto x = static_cast<unsigned char>(a[0]), y = static_cast<unsigned char>(b[0]);
    const auto bas = static_cast<unsigned char>(x | 0x20);
    if ((x | y) < 0x80 && x != y && !(bas == (y | 0x20) && bas >= 'a' && bas <= 'z')) return false;
  }
  return Egal_Sans_Casse_Ailleurs(a, b);
}
// The text with case folded and accents dropped (every combining mark of its
// decomposition, and Ł Ø Đ as L O D): what a search that ignores both compares.
std::string Sans_Casse_Ni_Accents(std::string_view texte);

// ---- Widths ------------------------------------------------------------------------

// Characters (code points) of a text.
std::size_t Nb_Caracteres(std::string_view utf8);
// Bytes of the longest start of `utf8` of at most `n` characters that ends
// neither inside a character nor between a character and its combining
// marks; only a run of marks longer than `n` is cut inside, after `n`.
std::size_t Debut_En_Caracteres(std::string_view utf8, std::size_t n);

// The cut at byte `i` of `utf8` moved back before the character whose
// combining marks it would separate from it; `i` itself when there is none
// or when the text up to `i` is one character and its marks.
std::size_t Coupe_Hors_Marques(std::string_view utf8, std::size_t i);

// ---- Numbers ---------------------------------------------------------------------

// "Reads as a number": optional blanks, an optional sign, decimal digits with
// at most one decimal point (at least one digit), optional blanks. Neither
// exponents nor grouping are accepted: "12/03" or "1e5" are no numbers.
bool Est_Numerique(std::string_view texte);
// Value of a text that Est_Numerique accepts.
double Valeur_Numerique(std::string_view texte);
// Whole decimal digits with blanks around them, and nothing else.
bool Est_Entier(std::string_view texte);

std::string En_Texte(long long n);

// The text without its leading and trailing blanks.
std::string_view Sans_Blancs(std::string_view texte);

}  // namespace arbrelio
