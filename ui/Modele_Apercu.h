#pragma once

// The mapping dialog's preview (import/Apercu) as a Qt table model, for
// fChamps's tvApercu. Start at `data`.

#include <QAbstractTableModel>

#include "import/Apercu.h"

namespace arbrelio {

// The preview as a table: a screen reader reads each cell, and a value
// that cannot be read says so in words, with the trace's words as its
// tooltip and description.
class Modele_Apercu : public QAbstractTableModel {
 public:
  explicit Modele_Apercu(const Apercu& apercu, QObject* parent) : QAbstractTableModel(parent), apercu_(apercu) {}
  void Recharge() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : apercu_.nb_lignes(); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : apercu_.nb_colonnes();
  }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const Apercu& apercu_;
};

}  // namespace arbrelio
