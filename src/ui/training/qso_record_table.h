// The QSO log of the training screen: the contacts of the latest session, newest at the bottom,
// wrong callsigns and exchanges in the error colour and their corrections in the last column.
#pragma once

#include <QFrame>

namespace voxpile {

class AppDatabase;
class ContestManager;
class QsoRecordList;
class QsoRecordListCubit;
class QsoRecordModel;

class QsoRecordTable : public QFrame {
  Q_OBJECT

 public:
  QsoRecordTable(AppDatabase& database, ContestManager& manager, QWidget* parent = nullptr);
  ~QsoRecordTable() override;

  QsoRecordListCubit& cubit() { return *cubit_; }
  QsoRecordList& list() { return *list_; }
  QsoRecordModel& model();

 private:
  QsoRecordListCubit* cubit_;
  QsoRecordList* list_;
};

}  // namespace voxpile
