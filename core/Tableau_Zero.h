#pragma once

// A growable array of plain values whose new elements are zero bytes, in
// memory mapped straight from the system. Growing it moves its pages
// (mremap) rather than copying its elements, and the system zero-fills
// fresh pages only as they are first written: an array of a million rows
// grows in microseconds, where a vector's copy would hold the event loop
// for tens of milliseconds.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace arbrelio {

template <class T>
class Tableau_Zero {
  static_assert(std::is_trivially_copyable_v<T>, "moved as bytes");

 public:
  Tableau_Zero() = default;
  ~Tableau_Zero() { libere(); }
  Tableau_Zero(Tableau_Zero&& autre) noexcept { swap(autre); }
  Tableau_Zero& operator=(Tableau_Zero&& autre) noexcept {
    Tableau_Zero(std::move(autre)).swap(*this);
    return *this;
  }
  Tableau_Zero(const Tableau_Zero&) = delete;
  Tableau_Zero& operator=(const Tableau_Zero&) = delete;

  std::size_t size() const { return taille_; }
  bool empty() const { return taille_ == 0; }
  T& operator[](std::size_t i) { return donnees_[i]; }
  const T& operator[](std::size_t i) const { return donnees_[i]; }
  T& at(std::size_t i) {
    if (i >= taille_) throw std::out_of_range("indice hors du tableau");
    return donnees_[i];
  }
  const T& at(std::size_t i) const { return const_cast<Tableau_Zero&>(*this).at(i); }
  T* begin() { return donnees_; }
  T* end() { return donnees_ + taille_; }
  const T* begin() const { return donnees_; }
  const T* end() const { return donnees_ + taille_; }

  // Elements past the old size are zero bytes; those cut off are zeroed,
  // so that they read as zero if the array grows back.
  void resize(std::size_t n) {
    if (n < taille_) std::memset(static_cast<void*>(donnees_ + n), 0, (taille_ - n) * sizeof(T));
    if (n > octets_ / sizeof(T)) Etend(n);
    taille_ = n;
  }

  // The memory back to the system.
  void libere() noexcept {
    if (donnees_ != nullptr) ::munmap(donnees_, octets_);
    donnees_ = nullptr;
    taille_ = octets_ = 0;
  }

  void swap(Tableau_Zero& autre) noexcept {
    std::swap(donnees_, autre.donnees_);
    std::swap(taille_, autre.taille_);
    std::swap(octets_, autre.octets_);
  }

 private:
  static constexpr std::size_t Page = 4096;
  static constexpr std::size_t Taille_Pages_Enormes = std::size_t{4} << 20;

  // Room for at least n elements, at least twice the room there was.
  void Etend(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_alloc();
    std::size_t voulus = std::max(n * sizeof(T), 2 * octets_);
    voulus = (voulus + Page - 1) / Page * Page;
    void* p = donnees_ == nullptr ? ::mmap(nullptr, voulus, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : ::mremap(donnees_, octets_, voulus, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // A large array on huge pages: one fault for 2 MiB instead of 512.
    if (voulus >= Taille_Pages_Enormes) ::madvise(p, voulus, MADV_HUGEPAGE);  // advice only
    donnees_ = static_cast<T*>(p);
    octets_ = voulus;
  }

  T* donnees_ = nullptr;
  std::size_t taille_ = 0;
  std::size_t octets_ = 0;  // mapped
};

}  // namespace arbrelio
