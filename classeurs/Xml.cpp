// libxml2's SAX callbacks turned into Lecteur_Xml calls (see Xml.h).
// Start reading at Lecteur_Xml::Analyse.

#include "classeurs/Xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <charconv>
#include <new>
#include <string>

#include "classeurs/Archive.h"
#include "core/Texte.h"

namespace arbrelio::classeur {

namespace {
std::string_view Vue(const xmlChar* texte) { return reinterpret_cast<const char*>(texte); }

}  // namespace

// Each callback keeps what its handler throws and stops the parser: the
// exception is thrown again once the parser has returned.
struct Lecteur_Xml::Appels {
  template <typename F>
  static void Protege(void* donnees, F&& f) {
    auto* l = static_cast<Lecteur_Xml*>(donnees);
    if (l->echec_) return;
    try {
      f(*l);
    } catch (...) {
      l->echec_ = std::current_exception();
      l->Arrete();
    }
  }
  static void Debut(void* d, const xmlChar* nom, const xmlChar*, const xmlChar*, int, const xmlChar**, int n, int,
                    const xmlChar** attributs) {
    Protege(d, [&](Lecteur_Xml& l) { l.Debut(Vue(nom), Attributs(attributs, n)); });
  }
  static void Fin(void* d, const xmlChar* nom, const xmlChar*, const xmlChar*) {
    Protege(d, [&](Lecteur_Xml& l) { l.Fin(Vue(nom)); });
  }
  static void Debut_Sans_Espaces(void* d, const xmlChar* nom, const xmlChar** attributs) {
    Protege(d, [&](Lecteur_Xml& l) { l.Debut(l.noms_(nom), Attributs(attributs, l.noms_)); });
  }
  static void Fin_Sans_Espaces(void* d, const xmlChar* nom) {
    Protege(d, [&](Lecteur_Xml& l) { l.Fin(l.noms_(nom)); });
  }
  static void Texte(void* d, const xmlChar* texte, int n) {
    Protege(d, [&](Lecteur_Xml& l) {
      l.Texte(std::string_view(reinterpret_cast<const char*>(texte), static_cast<std::size_t>(n)));
    });
  }
  static void Instruction(void* d, const xmlChar* cible, const xmlChar* donnees) {
    Protege(d,
            [&](Lecteur_Xml& l) { l.Instruction(Vue(cible), donnees != nullptr ? Vue(donnees) : std::string_view()); });
  }
  // No workbook part has a document type: one that declares one is
  // refused before its declarations are read, so no entity is ever defined.
  static void Doctype(void* d, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* l = static_cast<Lecteur_Xml*>(d);
    l->doctype_ = true;
    l->Arrete();
  }
  static int Lit(void* d, char* tampon, int n) {
    auto* l = static_cast<Lecteur_Xml*>(d);
    if (l->echec_ || l->arrete_) return 0;
    try {
      return static_cast<int>((*l->lit_)(tampon, static_cast<std::size_t>(n)));
    } catch (...) {
      l->echec_ = std::current_exception();
      return -1;
    }
  }
  static int Ferme(void*) { return 0; }
  // Messages are taken from the context once it is parsed, not printed.
  static void Sans_Message(void*, xmlErrorPtr) {}
  static void Sans_Texte(void*, const char*, ...) {}
};

std::optional<std::string_view> Attributs::Sans_Espaces(std::string_view nom) const {
  std::optional<std::string_view> r;
  Pour_Chaque([&](std::string_view n, std::string_view v) {
    if (!r && n == nom) r = v;
  });
  return r;
}

void Lecteur_Xml::Arrete() {
  if (arrete_) return;
  arrete_ = true;
  if (analyseur_ != nullptr) xmlStopParser(analyseur_);
}

void Lecteur_Xml::Analyse(const Lecture& lit, const Archive& archive, std::string_view partie) {
  static const bool initialise = (xmlInitParser(), true);
  (void)initialise;
  xmlSAXHandler g{};
  // Without the second interface's magic number the parser keeps to the
  // first one, which knows no namespaces; its messages go to the
  // unstructured handlers.
  if (espaces_ == Espaces::Resolus) {
    g.initialized = XML_SAX2_MAGIC;
    g.startElementNs = &Appels::Debut;
    g.endElementNs = &Appels::Fin;
    g.serror = &Appels::Sans_Message;
  } else {
    g.initialized = 1;
    g.startElement = &Appels::Debut_Sans_Espaces;
    g.endElement = &Appels::Fin_Sans_Espaces;
    g.warning = &Appels::Sans_Texte;
    g.error = &Appels::Sans_Texte;
    g.fatalError = &Appels::Sans_Texte;
  }
  g.characters = &Appels::Texte;
  g.ignorableWhitespace = &Appels::Texte;
  g.cdataBlock = &Appels::Texte;
  g.processingInstruction = &Appels::Instruction;
  g.internalSubset = &Appels::Doctype;
  lit_ = &lit;
  noms_.Oublie();  // the names of a parser gone
  analyseur_ = xmlCreateIOParserCtxt(&g, this, &Appels::Lit, &Appels::Ferme, this, XML_CHAR_ENCODING_NONE);
  if (analyseur_ == nullptr) throw std::bad_alloc();
  struct Liberation {
    Lecteur_Xml& l;
    ~Liberation() {
      xmlFreeParserCtxt(l.analyseur_);
      l.analyseur_ = nullptr;
    }
  } liberation{*this};
  // NOENT gives attribute values with "&amp;" as "&"; with the document
  // type refused there is no entity to expand. No network, and the
  // default limits on names, values and depth are kept.
  xmlCtxtUseOptions(analyseur_, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOWARNING);
  if (!arrete_) xmlParseDocument(analyseur_);
  if (echec_) std::rethrow_exception(echec_);
  if (doctype_)
    archive.Echec(std::string("n'est pas lu : ") + Utf8_Valide(partie) +
                  std::string(" déclare un type de document, ce qu'un classeur ne fait pas."sv));
  if (arrete_ || analyseur_->wellFormed != 0) return;
  // Namespace faults (an undeclared prefix) are not fatal: names are
  // compared by their local part anyway.
  const xmlError* e = xmlCtxtGetLastError(analyseur_);
  std::string detail = e != nullptr && e->message != nullptr ? e->message : "XML mal formé";
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
  if (detail.size() > 120) detail = detail.substr(0, 120) + "...";
  archive.Echec(std::string("est endommagé ("sv) + Utf8_Valide(partie) + ", ligne " +
                std::to_string(e != nullptr ? e->line : 0) + " : " + Utf8_Valide(detail) +
                std::string(") : ouvrez-le dans votre tableur, enregistrez-le de nouveau, puis recommencez."sv));
}

void Analyse_Partie(Archive& archive, std::string_view partie, Lecteur_Xml& lecteur) {
  Archive::Flux flux(archive, partie);
  lecteur.Analyse([&](char* tampon, std::size_t n) { return flux.Lit(tampon, n); }, archive, partie);
}

namespace {

// The code of an escape _xHHHH_ at `i`, or nothing.
std::optional<unsigned> Echappement(std::string_view texte, std::size_t i) {
  unsigned code = 0;
  if (texte.compare(i, 2, "_x") != 0 || i + 7 > texte.size() || texte[i + 6] != '_') return std::nullopt;
  const char* fin = texte.data() + i + 6;
  if (std::from_chars(texte.data() + i + 2, fin, code, 16).ptr != fin) return std::nullopt;
  return code;
}

void Ajoute_Utf8(std::string& r, unsigned code) {
  if (code < 0x80) {
    r += static_cast<char>(code);
  } else if (code < 0x800) {
    r += static_cast<char>(0xC0 | (code >> 6));
    r += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    r += static_cast<char>(0xE0 | (code >> 12));
    r += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (code >> 18));
    r += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string Sans_Echappements(std::string texte) {
  if (texte.find("_x") == std::string::npos) return texte;
  std::string r;
  for (std::size_t i = 0; i < texte.size();) {
    const auto code = Echappement(texte, i);
    if (!code) {
      r += texte[i++];
      continue;
    }
    i += 7;
    unsigned c = *code;
    if (c >= 0xD800 && c < 0xDC00) {
      const auto bas = Echappement(texte, i);
      if (bas && *bas >= 0xDC00 && *bas < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (*bas - 0xDC00);
        i += 7;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xDC00 && c < 0xE000) {
      c = 0xFFFD;
    }
    Ajoute_Utf8(r, c);
  }
  return r;
}

}  // namespace arbrelio::classeur
