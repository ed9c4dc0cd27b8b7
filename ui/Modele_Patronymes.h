#pragma once

// The surnames of one letter button as a list model, for the browser's
// lbNoms. Start at `Montre`.

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace arbrelio {

// Shows `noms` in the order of `ordre` (positions in `noms`) without
// copying them: a row's text is made only when the view asks for it, so a
// letter of thousands of surnames is shown in constant time. Qt::UserRole
// gives a row's position in `noms`. Both vectors belong to the browser,
// which empties the model before either changes or goes.
class Modele_Patronymes : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  void Montre(const std::vector<std::string>& noms, const std::vector<int>& ordre);
  void Vide();
  // Position in `noms` of row `ligne`, -1 outside the list.
  int Rang(int ligne) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const std::vector<std::string>* noms_ = nullptr;
  const std::vector<int>* ordre_ = nullptr;
};

}  // namespace arbrelio
