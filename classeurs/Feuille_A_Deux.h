#pragma once

// A sheet's XML parsed on two threads. Parsing is most of what reading a
// large workbook costs, and one parser keeps one core busy: spans of whole
// rows are cut out of the text as it leaves the archive and parsed on a
// second thread, while the first parser reads the rest with, in place of
// each span, a processing instruction at which it takes the span's rows.
//
// A cut is made only where the text is sure to hold a start tag of a row:
// once a comment, a CDATA section, a processing instruction or a document
// type appears anywhere (the XML declaration apart), no more spans are cut,
// since a row's name inside one of them is no tag. A span the second parser
// finds to be anything but whole rows (the end of the table, a group of
// rows, malformed XML) is given back to the first parser as it was, which
// then reads it, or reports it, exactly as it would have alone.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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

 private:
  struct Travail {
    std::string texte;  // the span, as in the part
    bool fait = false;
    std::optional<std::string> resultat;
    std::size_t lignes = 0;  // its line breaks
  };
  struct Morceau {
    std::string texte;                 // given as is, when no travail
    std::shared_ptr<Travail> travail;  // a span sent to the second thread
  };

  void Prepare();  // cuts the next pieces, sends spans ahead
  bool Remplit();  // one more block into en_attente_; false at the end
  void Examine();
  std::optional<std::size_t> Coupe_Apres(std::size_t position);
  std::string Extrait(std::size_t jusqua);
  bool Envoie(const std::shared_ptr<Travail>& travail);
  void Travaille();

  Bloc_Suivant suivant_;
  const std::string balise_;
  const Analyse analyse_;
  const Tailles tailles_;

  // Text of the part read, not yet cut: en_attente_ from debut_.
  std::string en_attente_;
  std::size_t debut_ = 0;
  std::size_t examine_ = 0;  // examined for comments and the like up to here
  char precedent_ = '\0';    // the byte before examine_
  std::string declaration_;  // the part's XML declaration, for the spans
  bool premier_bloc_ = true;
  bool fin_part_ = false;
  bool sequentiel_ = false;   // no more cuts
  std::exception_ptr echec_;  // of the archive, given after the text before it

  std::deque<Morceau> morceaux_;
  std::size_t en_vol_ = 0;         // spans in morceaux_
  std::string courant_;            // what Lit is giving
  std::string_view reste_;         // of it, not given yet
  std::deque<std::string> prets_;  // spans' results, in order, for Prend

  // The second thread and its work, in order.
  std::mutex verrou_;
  std::condition_variable change_;
  std::deque<std::shared_ptr<Travail>> file_;
  bool arret_ = false;
  std::thread fil_;
};

}  // namespace arbrelio::classeur
