#pragma once

// Ctrl-C, SIGTERM and SIGHUP during an import. The first one is noted; the
// import stops at its next pending-events turn (or the driver's next step)
// by throwing Interruption, which removes its temporary files on the way
// and closes the trace with a line saying so. A second one ends the process
// at once, after removing the temporary files it was writing.

#include <csignal>
#include <exception>

namespace arbrelio {

class Interruption : public std::exception {
 public:
  explicit Interruption(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "import interrompu"; }

 private:
  int signal_;
};

// Watches the three signals while it lives (the converter's whole run, the
// window's imports) and puts the earlier handlers back afterwards; a signal
// received is forgotten then.
class Interruptions_Surveillees {
 public:
  Interruptions_Surveillees();
  ~Interruptions_Surveillees();
  Interruptions_Surveillees(const Interruptions_Surveillees&) = delete;
  Interruptions_Surveillees& operator=(const Interruptions_Surveillees&) = delete;

 private:
  struct sigaction anciens_[3]{};
};

// Called first on a thread the import starts: the watched signals go to
// the thread that watches them, and `nom` (15 characters at most) tells the
// thread apart in top and perf.
void Fil_Auxiliaire(const char* nom) noexcept;

// The signal received while watched, 0 when none.
int Signal_Recu() noexcept;
// Throws Interruption when a signal was received.
void Verifie_Interruption();
// The signal's name for the trace ("SIGTERM").
const char* Nom_Signal(int signal) noexcept;

}  // namespace arbrelio
