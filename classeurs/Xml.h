#pragma once

// libxml2's SAX parser behind a small interface: a part of a workbook is
// pulled through it as it leaves the archive, and the handlers below see
// each element and attribute by its local name (the prefixes vary between
// programs).

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

struct _xmlParserCtxt;

namespace arbrelio::classeur {

class Archive;

// The attributes of a start tag, as the parser hands them over: five
// pointers each (local name, prefix, namespace, value, end of the value).
class Attributs {
 public:
  Attributs(const unsigned char** a, int n) : a_(a), n_(n) {}
  // The value of an attribute by local name.
  std::optional<std::string_view> operator()(std::string_view nom) const {
    for (int i = 0; i < n_; ++i) {
      const unsigned char* const* p = a_ + 5 * i;
      if (Egal(p[0], nom))
        return std::string_view(reinterpret_cast<const char*>(p[3]), static_cast<std::size_t>(p[4] - p[3]));
    }
    return std::nullopt;
  }
  // Each attribute's local name and value, to `f`.
  template <typename F>
  void Pour_Chaque(F&& f) const {
    for (int i = 0; i < n_; ++i) {
      const unsigned char* const* p = a_ + 5 * i;
      f(std::string_view(reinterpret_cast<const char*>(p[0])),
        std::string_view(reinterpret_cast<const char*>(p[3]), static_cast<std::size_t>(p[4] - p[3])));
    }
  }

 private:
  // A NUL-terminated name against a view, without measuring the name first.
  static bool Egal(const unsigned char* nom, std::string_view attendu) {
    for (const char c : attendu)
      if (*nom++ != static_cast<unsigned char>(c)) return false;
    return *nom == '\0';
  }
  const unsigned char** a_;
  int n_;
};

class Lecteur_Xml {
 public:
  Lecteur_Xml() = default;
  virtual ~Lecteur_Xml() = default;
  Lecteur_Xml(const Lecteur_Xml&) = delete;
  Lecteur_Xml& operator=(const Lecteur_Xml&) = delete;

  // Up to n bytes of the part into the buffer; 0 at its end.
  using Lecture = std::function<std::size_t(char* tampon, std::size_t n)>;
  // Parses the part read by `lit`. A malformed part throws through
  // `archive` naming `partie`; what `lit` or a handler throws comes out
  // as it was thrown.
  void Analyse(const Lecture& lit, const Archive& archive, std::string_view partie);
  // Stops at once: the rest of the part is not needed.
  void Arrete();
  bool arrete() const { return arrete_; }

  virtual void Debut(std::string_view nom, const Attributs& attributs) = 0;
  virtual void Fin(std::string_view nom) = 0;
  virtual void Texte(std::string_view texte) = 0;

  // For the parser's callbacks, which no exception may cross.
  struct Appels;

 private:
  _xmlParserCtxt* analyseur_ = nullptr;
  const Lecture* lit_ = nullptr;
  std::exception_ptr echec_;
  bool arrete_ = false;
  bool doctype_ = false;
};

// A whole part read through a reader.
void Analyse_Partie(Archive& archive, std::string_view partie, Lecteur_Xml& lecteur);

}  // namespace arbrelio::classeur
