#pragma once

// libxml2's SAX parser behind a small interface: a part of a workbook is
// pulled through it as it leaves the archive, and the handlers below see
// each element and attribute by its local name (the prefixes vary between
// programs).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct _xmlParserCtxt;

namespace arbrelio::classeur {

class Archive;

// A name as written, without its prefix.
inline std::string_view Nom_Local(const unsigned char* nom) {
  const char* debut = reinterpret_cast<const char*>(nom);
  const char* p = debut;
  for (; *p != '\0'; ++p)
    if (*p == ':') debut = p + 1;
  return {debut, static_cast<std::size_t>(p - debut)};
}

// Without namespaces the parser gives each element and attribute name from
// its dictionary: the same pointer for the same name, as long as the parser
// lives. Its local part is then found once per name, not once per tag.
class Noms_Locaux {
 public:
  std::string_view operator()(const unsigned char* nom) {
    Entree& e = entrees_[(reinterpret_cast<std::uintptr_t>(nom) >> 3) % entrees_.size()];
    if (e.nom != nom) e = {nom, Nom_Local(nom)};
    return e.local;
  }
  void Oublie() { entrees_ = {}; }

 private:
  struct Entree {
    const unsigned char* nom = nullptr;
    std::string_view local;
  };
  std::array<Entree, 64> entrees_{};
};

// The attributes of a start tag, in either of the parser's two layouts:
// with namespaces, five pointers each (local name, prefix, namespace, value,
// end of the value); without, a name as written and a value, until a null.
class Attributs {
 public:
  Attributs(const unsigned char** a, int n) : a_(a), n_(n) {}
  Attributs(const unsigned char** a, Noms_Locaux& noms) : a_(a), n_(-1), noms_(&noms) {}
  // The value of an attribute by local name.
  std::optional<std::string_view> operator()(std::string_view nom) const {
    if (n_ < 0) return Sans_Espaces(nom);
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
    if (n_ < 0) {
      if (a_ == nullptr) return;
      for (const unsigned char* const* p = a_; p[0] != nullptr; p += 2)
        f((*noms_)(p[0]), p[1] != nullptr ? std::string_view(reinterpret_cast<const char*>(p[1])) : std::string_view());
      return;
    }
    for (int i = 0; i < n_; ++i) {
      const unsigned char* const* p = a_ + 5 * i;
      f(std::string_view(reinterpret_cast<const char*>(p[0])),
        std::string_view(reinterpret_cast<const char*>(p[3]), static_cast<std::size_t>(p[4] - p[3])));
    }
  }

 private:
  std::optional<std::string_view> Sans_Espaces(std::string_view nom) const;
  // A NUL-terminated name against a view, without measuring the name first.
  static bool Egal(const unsigned char* nom, std::string_view attendu) {
    for (const char c : attendu)
      if (*nom++ != static_cast<unsigned char>(c)) return false;
    return *nom == '\0';
  }
  const unsigned char** a_;
  int n_;  // -1: without namespaces, null-terminated
  Noms_Locaux* noms_ = nullptr;
};

class Lecteur_Xml {
 public:
  // Without namespaces the parser does less for each name (one lookup
  // instead of two, no namespace bindings); names are still given by
  // their local part. For the large parts whose handlers ask no namespace.
  enum class Espaces { Resolus, Ignores };
  explicit Lecteur_Xml(Espaces espaces = Espaces::Resolus) : espaces_(espaces) {}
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
  // A processing instruction: its target, then what follows it.
  virtual void Instruction(std::string_view /*cible*/, std::string_view /*donnees*/) {}

  // For the parser's callbacks, which no exception may cross.
  struct Appels;

 private:
  Espaces espaces_;
  Noms_Locaux noms_;
  _xmlParserCtxt* analyseur_ = nullptr;
  const Lecture* lit_ = nullptr;
  std::exception_ptr echec_;
  bool arrete_ = false;
  bool doctype_ = false;
};

// Up to n bytes of `reste` into a parser's buffer, taken off its front.
inline std::size_t Donne(std::string_view& reste, char* tampon, std::size_t n) {
  n = std::min(n, reste.size());
  std::memcpy(tampon, reste.data(), n);
  reste.remove_prefix(n);
  return n;
}

// OOXML writes the characters XML cannot hold as _xHHHH_, and those past
// the first 65,536 as two such escapes (a surrogate pair): the text they
// stand for, in UTF-8. A lone half of a pair becomes U+FFFD.
std::string Sans_Echappements(std::string texte);

// A whole part read through a reader.
void Analyse_Partie(Archive& archive, std::string_view partie, Lecteur_Xml& lecteur);

}  // namespace arbrelio::classeur
