#include "ui/Modele_Patronymes.h"

#include "ui/Outils_Fenetres.h"

namespace arbrelio {

void Modele_Patronymes::Montre(const std::vector<std::string>& noms, const std::vector<int>& ordre) {
  beginResetModel();
  noms_ = &noms;
  ordre_ = &ordre;
  endResetModel();
}

void Modele_Patronymes::Vide() {
  if (ordre_ == nullptr) return;
  beginResetModel();
  noms_ = nullptr;
  ordre_ = nullptr;
  endResetModel();
}

int Modele_Patronymes::Rang(int ligne) const {
  if (ordre_ == nullptr || ligne < 0 || ligne >= rowCount()) return -1;
  const int rang = (*ordre_)[static_cast<std::size_t>(ligne)];
  return rang >= 0 && static_cast<std::size_t>(rang) < noms_->size() ? rang : -1;
}

int Modele_Patronymes::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || ordre_ == nullptr ? 0 : static_cast<int>(ordre_->size());
}

QVariant Modele_Patronymes::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int rang = Rang(index.row());
  if (rang < 0) return {};
  switch (role) {
    case Qt::DisplayRole: return Vers_Qt((*noms_)[static_cast<std::size_t>(rang)]);
    case Qt::UserRole: return rang;
    default: return {};
  }
}

}  // namespace arbrelio
