// The QSO log of the training screen: the contacts of the latest session, newest at the bottom,
// wrong callsigns and exchanges in the error colour and their corrections in the last column.
#pragma once

#include <QFrame>

class QTableView;

namespace voxpile {

class AppDatabase;
class ContestManager;

class QsoRecordListCubit;
class QsoRecordModel;

class QsoRecordTable : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kRowGap = 4;

  QsoRecordTable(AppDatabase& database, ContestManager& manager, QWidget* parent = nullptr);
  ~QsoRecordTable() override;

  QsoRecordListCubit& cubit() { return *cubit_; }
  QsoRecordModel& model() { return *model_; }
  QTableView& view() { return *view_; }

 private:
  // Once the rows have been laid out, shows the newest one at the bottom.
  void scheduleScrollToNewest();

  QsoRecordListCubit* cubit_;
  QsoRecordModel* model_;
  QTableView* view_;
  bool scrollPending_ = false;
};

}  // namespace voxpile
