#include "core/Interruption.h"

#include <pthread.h>

#include <atomic>
#include <unistd.h>

#include "core/Fichiers.h"

namespace arbrelio {

namespace {

constexpr int Signaux[3] = {SIGINT, SIGTERM, SIGHUP};
// Written by the handler, read by the import's thread: lock-free, so safe
// in a handler and between threads.
std::atomic<int> recu{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void Gestionnaire(int signal) {
  if (recu.load() != 0) {
    Supprime_Temporaires_Vivants();
    ::_exit(128 + signal);
  }
  recu.store(signal);
}

}  // namespace

Interruptions_Surveillees::Interruptions_Surveillees() {
  recu.store(0);
  struct sigaction action {};
  action.sa_handler = &Gestionnaire;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of the terminal waiting for an answer returns, so
  // the import notices the signal.
  action.sa_flags = 0;
  for (int i = 0; i < 3; ++i) ::sigaction(Signaux[i], &action, &anciens_[i]);
}

Interruptions_Surveillees::~Interruptions_Surveillees() {
  for (int i = 0; i < 3; ++i) ::sigaction(Signaux[i], &anciens_[i], nullptr);
  recu.store(0);
}

void Fil_Auxiliaire(const char* nom) noexcept {
  sigset_t signaux;
  sigemptyset(&signaux);
  for (const int s : Signaux) sigaddset(&signaux, s);
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
  pthread_setname_np(pthread_self(), nom);
}

int Signal_Recu() noexcept { return recu.load(); }

void Verifie_Interruption() {
  if (const int s = recu.load(std::memory_order_relaxed)) throw Interruption(s);
}

const char* Nom_Signal(int signal) noexcept {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "?";
  }
}

}  // namespace arbrelio
