#pragma once

// Expat behind a small push interface: the parts of a workbook are fed to it
// block by block as they leave the archive, and the handlers below see each
// element by its local name (the prefixes vary between programs).

#include <cstddef>
#include <string_view>

struct XML_ParserStruct;

namespace arbrelio::classeur {

class Archive;

class Lecteur_Xml {
 public:
  Lecteur_Xml();
  virtual ~Lecteur_Xml();
  Lecteur_Xml(const Lecteur_Xml&) = delete;
  Lecteur_Xml& operator=(const Lecteur_Xml&) = delete;

  // Feeds a block; `dernier` for the end of the part. A malformed part
  // throws through `archive` naming `partie`.
  void Pousse(const char* octets, std::size_t n, bool dernier, const Archive& archive, std::string_view partie);
  // Stops at the end of the current block: the rest of the part is not needed.
  void Arrete();
  bool arrete() const { return arrete_; }
  // A document type declaration: the part is refused.
  void Refuse_Doctype() {
    doctype_ = true;
    Arrete();
  }

  // attributs: name, value, name, value, ..., nullptr (local names).
  virtual void Debut(std::string_view nom, const char** attributs) = 0;
  virtual void Fin(std::string_view nom) = 0;
  virtual void Texte(std::string_view texte) = 0;

  // The value of an attribute by local name, or nullptr.
  static const char* Attribut(const char** attributs, std::string_view nom);
  // The local part of "prefixe:nom".
  static std::string_view Local(const char* nom);

 private:
  XML_ParserStruct* analyseur_;
  bool arrete_ = false;
  bool doctype_ = false;
};

// A whole part read through a reader.
void Analyse_Partie(Archive& archive, std::string_view partie, Lecteur_Xml& lecteur);

}  // namespace arbrelio::classeur
