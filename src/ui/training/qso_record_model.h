// The QSO log as a table model: five columns (UTC, Call, Rst, Exchange, Corrections), one row per
// contact, with the colours of a wrong callsign or exchange and the shading of every other row.
#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "ui/training/qso_result.h"

namespace voxpile {

class QsoRecordModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { Utc, Call, Rst, Exchange, Corrections, ColumnCount };

  explicit QsoRecordModel(QObject* parent = nullptr);

  // Takes a new list of rows. Only what changed is announced: rows added at the end are inserted,
  // changed rows are updated, rows gone from the end are removed; unchanged rows are not touched.
  void setResults(const QList<QsoResult>& results);
  const QList<QsoResult>& results() const { return results_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  QList<QsoResult> results_;
};

}  // namespace voxpile
