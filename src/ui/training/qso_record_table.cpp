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
  setStyleSheet(QStringLiteral(
                    "QFrame#qsoRecordTable { border: 1px solid %1; border-radius: 4px; }"
                    "QTableView { border: none; background: transparent; color: %4; }"
                    "QHeaderView { border: none; background: transparent; }"
                    "QHeaderView::section { border: none; border-bottom: 1px solid %2;"
                    " background: transparent; color: %3; padding: 0 4px 6px 4px; %5 }")
                    .arg(theme::css(theme::kSecondary), theme::css(theme::kOutlineVariant),
                         theme::css(theme::kPrimary), theme::css(theme::kOnSurface),
                         theme::css(theme::TextStyle::BodyMedium)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(0);
  layout->addWidget(list_);
  list_->setResults(cubit_->state());
  connect(cubit_, &QsoRecordListCubit::changed, list_, &QsoRecordList::setResults);
}

QsoRecordTable::~QsoRecordTable() = default;

QsoRecordModel& QsoRecordTable::model() { return list_->recordModel(); }

}  // namespace voxpile
