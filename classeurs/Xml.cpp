#include "classeurs/Xml.h"

#include <expat.h>

#include <string>

#include "classeurs/Archive.h"
#include "core/Texte.h"

namespace arbrelio::classeur {

namespace {

void Sur_Debut(void* donnees, const XML_Char* nom, const XML_Char** attributs) {
  static_cast<Lecteur_Xml*>(donnees)->Debut(Lecteur_Xml::Local(nom), attributs);
}
void Sur_Fin(void* donnees, const XML_Char* nom) { static_cast<Lecteur_Xml*>(donnees)->Fin(Lecteur_Xml::Local(nom)); }
void Sur_Texte(void* donnees, const XML_Char* texte, int n) {
  static_cast<Lecteur_Xml*>(donnees)->Texte(std::string_view(texte, static_cast<std::size_t>(n)));
}
// No workbook part has a document type: one that declares one is refused
// rather than have its entities expanded.
void Sur_Doctype(void* donnees, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<Lecteur_Xml*>(donnees)->Refuse_Doctype();
}

}  // namespace

// Without namespace processing: element names keep their prefixes, which
// are compared away (see Local), and expat builds no "uri|name" string for
// each element of a sheet.
Lecteur_Xml::Lecteur_Xml() : analyseur_(XML_ParserCreate(nullptr)) {
  if (analyseur_ == nullptr) throw std::bad_alloc();
  XML_SetUserData(analyseur_, this);
  XML_SetElementHandler(analyseur_, &Sur_Debut, &Sur_Fin);
  XML_SetCharacterDataHandler(analyseur_, &Sur_Texte);
  XML_SetStartDoctypeDeclHandler(analyseur_, &Sur_Doctype);
}

Lecteur_Xml::~Lecteur_Xml() { XML_ParserFree(analyseur_); }

void Lecteur_Xml::Arrete() {
  if (arrete_) return;
  arrete_ = true;
  XML_StopParser(analyseur_, XML_FALSE);
}

void Lecteur_Xml::Pousse(const char* octets, std::size_t n, bool dernier, const Archive& archive,
                         std::string_view partie) {
  if (arrete_) return;
  const XML_Status etat = XML_Parse(analyseur_, octets, static_cast<int>(n), dernier ? XML_TRUE : XML_FALSE);
  if (doctype_)
    archive.Echec(std::string("n'est pas lu : ") + Utf8_Vers_Cp1252(partie).texte +
                  std::string(" déclare un type de document, ce qu'un classeur ne fait pas."_t));
  if (etat == XML_STATUS_ERROR && XML_GetErrorCode(analyseur_) != XML_ERROR_ABORTED)
    archive.Echec(std::string("est endommagé ("_t) + Utf8_Vers_Cp1252(partie).texte + ", ligne " +
                  std::to_string(XML_GetCurrentLineNumber(analyseur_)) + " : " +
                  XML_ErrorString(XML_GetErrorCode(analyseur_)) +
                  std::string(") : ouvrez-le dans votre tableur, enregistrez-le de nouveau, puis recommencez."_t));
}

const char* Lecteur_Xml::Attribut(const char** attributs, std::string_view nom) {
  for (const char** a = attributs; *a != nullptr; a += 2)
    if (Local(a[0]) == nom) return a[1];
  return nullptr;
}

std::string_view Lecteur_Xml::Local(const char* nom) {
  // One pass: this runs for every element and attribute of a sheet.
  const char* debut = nom;
  const char* p = nom;
  for (; *p != '\0'; ++p)
    if (*p == ':') debut = p + 1;
  return std::string_view(debut, static_cast<std::size_t>(p - debut));
}

void Analyse_Partie(Archive& archive, std::string_view partie, Lecteur_Xml& lecteur) {
  Archive::Flux flux(archive, partie);
  char tampon[1 << 16];
  for (;;) {
    const std::size_t n = flux.Lit(tampon, sizeof tampon);
    lecteur.Pousse(tampon, n, n == 0, archive, partie);
    if (n == 0 || lecteur.arrete()) return;
  }
}

}  // namespace arbrelio::classeur
