// The rows of the QSO log under their header: five equal columns, the newest contact kept in view.
#pragma once

#include <QList>
#include <QTableView>

#include "ui/training/qso_result.h"

namespace voxpile {

class QsoRecordModel;

class QsoRecordList : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kRowGap = 4;

  explicit QsoRecordList(QWidget* parent = nullptr);

  // Shows `results`: only the rows that changed are redrawn, and the list jumps to its end, so the
  // newest contact is visible.
  void setResults(const QList<QsoResult>& results);
  QsoRecordModel& recordModel() const { return *model_; }

 private:
  QsoRecordModel* model_;
};

}  // namespace voxpile
