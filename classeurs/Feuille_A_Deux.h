#pragma once

// A sheet's XML parsed on two threads. Parsing is most of what reading a
// large workbook costs, and one parser keeps one core busy: the `feuille-2`
// thread cuts the text, as it leaves the archive, into pieces given as they
// are and spans of whole rows, handed over in order through a Passage. A
// span is parsed apart by whichever thread is free (the Passage's Acheve
// step), while the first parser reads the rest with, in place of each span,
// a processing instruction at which it takes the span's rows.
//
// A cut is made only where the text is sure to hold a start tag of a row:
// once a comment, a CDATA section, a processing instruction or a document
// type appears anywhere (the XML declaration apart), no more spans are cut,
// since a row's name inside one of them is no tag. A span the second parser
// finds to be anything but whole rows (the end of the table, a group of
// rows, malformed XML) is given back to the first parser as it was, which
// then reads it, or reports it, exactly as it would have alone.
//
// Start reading at Lit (the first parser's side), then Coupe::Remplit.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace arbrelio {
template <class Lot>
class Passage;
}

namespace arbrelio::classeur {

class Feuille_A_Deux {
 public:
  // The next block of the part, empty at its end.
  using Bloc_Suivant = std::function<std::string_view()>;
  // Parses a span wrapped in a document of its own; what its rows gave,
  // or nothing when the span is not rows alone.
  using Analyse = std::function<std::optional<std::string>(std::string_view document)>;

  // The target of the instruction put in place of a span.
  static constexpr std::string_view Marque = "arbrelio-rangees";

  // `balise`: how a row's start tag begins, "<table:table-row".
  Feuille_A_Deux(Bloc_Suivant suivant, std::string balise, Analyse analyse);
  ~Feuille_A_Deux();  // stops the second thread and waits for it
  Feuille_A_Deux(const Feuille_A_Deux&) = delete;
  Feuille_A_Deux& operator=(const Feuille_A_Deux&) = delete;

  // For the first parser: up to n bytes of its text; 0 at the end.
  std::size_t Lit(char* tampon, std::size_t n);
  // At the first parser's instruction: what the span's rows gave.
  std::string Prend();

  // How many bytes of text between two spans, and in a span. Made small by
  // the tests, so that a small sheet is cut too; 0 cuts nothing.
  struct Tailles {
    std::size_t brut;
    std::size_t rangees;
  };
  static void Fixe_Tailles(Tailles tailles);
  static Tailles Tailles_Actuelles();
  // Spans parsed apart so far, by every sheet read.
  static std::size_t Morceaux_A_Part();

  // A piece of the part, as the second thread hands it over.
  struct Morceau {
    // Text given as is; for a span, the span wrapped in its document.
    std::string texte;
    bool rangees = false;                 // a span
    std::size_t debut = 0, taille = 0;    // of the span in texte
    std::optional<std::string> resultat;  // what its rows gave, once parsed
    std::size_t lignes = 0;               // its line breaks, once parsed
  };

 private:
  class Coupe;

  void Acheve(Morceau& morceau) const;

  const Analyse analyse_;
  const std::unique_ptr<Coupe> coupe_;               // used by the second thread alone
  std::string courant_;                              // an instruction Lit is giving
  std::string_view reste_;                           // of what Lit is giving, not given yet
  std::deque<std::string> prets_;                    // spans' results, in order, for Prend
  const std::unique_ptr<Passage<Morceau>> passage_;  // last: its thread stops first
};

}  // namespace arbrelio::classeur
