/*
 * Frames the QSO log and joins the cubit that gathers its rows to the list that shows them. The
 * list gets the cubit's state once at construction, then again with each change.
 */
#include "ui/training/qso_record_table.h"

#include <QVBoxLayout>

#include "ui/training/qso_record_list.h"
#include "ui/training/qso_record_list_cubit.h"
#include "ui/widgets/theme.h"

namespace voxpile {

QsoRecordTable::QsoRecordTable(AppDatabase& database, ContestManager& manager, QWidget* parent)
    : QFrame(parent),
      cubit_(new QsoRecordListCubit(database, manager, this)),
      list_(new QsoRecordList(this)) {
  setObjectName(QStringLiteral("qsoRecordTable"));
  setAccessibleName(QStringLiteral("QSO log"));
  auto* layout = new QVBoxLayout(this);
  const int padding = theme::metrics::kSpacingLarge;
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(0);
  layout->addWidget(list_);
  list_->setResults(cubit_->state());
  connect(cubit_, &QsoRecordListCubit::changed, list_, &QsoRecordList::setResults);
}

// The cubit and the list are children of this frame, so Qt deletes them with it.
QsoRecordTable::~QsoRecordTable() = default;

QsoRecordModel& QsoRecordTable::model() { return list_->recordModel(); }

}  // namespace voxpile
