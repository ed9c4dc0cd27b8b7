// Whether LibreOffice saved a workbook (see Source_Classeur.h); the source
// itself is in the header, its thread's work in Analyse_Feuille.

#include "classeurs/Source_Classeur.h"

namespace arbrelio::classeur {

namespace {

// The text of the first element named `nom` in a small part.
class Lecteur_Element final : public Lecteur_Xml {
 public:
  explicit Lecteur_Element(std::string_view nom) : nom_(nom) {}
  std::string texte;
  void Debut(std::string_view nom, const Attributs&) override { dedans_ = nom == nom_; }
  void Fin(std::string_view nom) override {
    if (dedans_ && nom == nom_) Arrete();
  }
  void Texte(std::string_view t) override {
    if (dedans_ && texte.size() < 4096) texte.append(t);
  }

 private:
  std::string_view nom_;
  bool dedans_ = false;
};

}  // namespace

bool Par_LibreOffice(Archive& archive, std::string_view partie, std::string_view nom) {
  if (!archive.Contient(partie)) return false;
  Lecteur_Element programme(nom);
  Analyse_Partie(archive, partie, programme);
  for (const std::string_view famille : {"LibreOffice", "OpenOffice", "StarOffice", "NeoOffice", "Collabora"})
    if (programme.texte.find(famille) != std::string::npos) return true;
  return false;
}

}  // namespace arbrelio::classeur
