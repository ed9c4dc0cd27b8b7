// The preview's cells as the table shows and a screen reader reads them.
// Start at `Modele_Apercu::data`.

#include "ui/Modele_Apercu.h"

#include <QColor>

#include "core/Texte.h"
#include "ui/Outils_Fenetres.h"

namespace arbrelio {

namespace {

// Cells longer than this are cut in the table; their tooltip holds what
// the preview kept of them.
constexpr std::size_t Caracteres_Montres = 200;

QString Coupe(const std::string& texte) {
  const std::size_t n = Debut_En_Caracteres(texte, Caracteres_Montres);
  return n < texte.size() ? Vers_Qt(std::string_view(texte).substr(0, n)) + QStringLiteral("…") : Vers_Qt(texte);
}

}  // namespace

QVariant Modele_Apercu::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Cellule_Apercu& c = apercu_.cellule(index.row(), index.column());
  const bool illisible = !c.probleme.empty();
  switch (role) {
    case Qt::DisplayRole: return illisible ? QStringLiteral("⚠ illisible : ") + Coupe(c.texte) : Coupe(c.texte);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      if (illisible) return Vers_Qt(c.probleme);
      return Nb_Caracteres(c.texte) > Caracteres_Montres ? Vers_Qt(c.texte) : QVariant();
    case Qt::ForegroundRole:
      if (illisible) return QColor(Qt::darkRed);
      return {};
    default: return {};
  }
}

QVariant Modele_Apercu::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  if (orientation == Qt::Horizontal) return Vers_Qt(apercu_.titre(section));
  return QStringLiteral("Ligne ") + QString::number(apercu_.numero_ligne(section));
}

}  // namespace arbrelio
