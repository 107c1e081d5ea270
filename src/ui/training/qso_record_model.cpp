/*
 * Holds the log rows and answers the view's requests for text, colour, tooltip and shading. A new
 * list is compared with the held one position by position, and just the differences are announced.
 * Each change in the number of rows happens between its begin and end calls, as Qt requires of a
 * model whose views read it directly.
 */
#include "ui/training/qso_record_model.h"

#include <QColor>
#include <QStringList>

#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

// The order must match the Column enum, because headerData() looks a text up by its section
// number.
const QStringList& headers() {
  static const QStringList texts{QStringLiteral("UTC"), QStringLiteral("Call"),
                                 QStringLiteral("Rst"), QStringLiteral("Exchange"),
                                 QStringLiteral("Corrections")};
  return texts;
}

}  // namespace

QsoRecordModel::QsoRecordModel(QObject* parent) : QAbstractTableModel(parent) {}

void QsoRecordModel::setResults(const QList<QsoResult>& results) {
  // Positions that both lists have are compared in place, and the rest is a tail to add or remove.
  // Going from 5 rows to 7, common is 5 and rows 5 to 6 are inserted; going from 7 to 5, rows 5 to
  // 6 are removed.
  const qsizetype common = qMin(results_.size(), results.size());
  // Rows changed in place: one notification over the span they cover.
  qsizetype firstChanged = -1;
  qsizetype lastChanged = -1;
  for (qsizetype row = 0; row < common; ++row) {
    // Rows are matched by position, not by contact, so one merged into the middle makes the
    // shifted rows after it count as changed.
    if (results_[row] == results[row]) continue;
    results_[row] = results[row];
    if (firstChanged < 0) firstChanged = row;
    lastChanged = row;
  }
  // Changes in rows 2 and 6 give one signal for rows 2 to 6; -1 means that no row differed.
  if (firstChanged >= 0) {
    emit dataChanged(index(static_cast<int>(firstChanged), 0),
                     index(static_cast<int>(lastChanged), ColumnCount - 1));
  }
  if (results.size() > common) {
    beginInsertRows({}, static_cast<int>(common), static_cast<int>(results.size() - 1));
    results_.append(results.mid(common));
    endInsertRows();
  } else if (results_.size() > common) {
    beginRemoveRows({}, static_cast<int>(common), static_cast<int>(results_.size() - 1));
    results_.resize(common);
    endRemoveRows();
  }
}

int QsoRecordModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a cell has no children, so a valid parent gets 0 rows.
  return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

int QsoRecordModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant QsoRecordModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= results_.size()) return {};
  const QsoResult& result = results_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      switch (index.column()) {
        case Utc:
          return result.utc;
        case Call:
          return result.call.text;
        case Rst:
          return result.rst;
        case Exchange:
          return result.exchange.text;
        case Corrections:
          return result.corrections;
        default:
          return {};
      }
    case Qt::ForegroundRole:
      switch (index.column()) {
        case Call:
          return result.call.correct ? theme::kOnSurface : theme::kError;
        case Exchange:
          return result.exchange.correct ? theme::kOnSurface : theme::kError;
        case Rst:
          return theme::kOnSurface;
        case Corrections:
          // The error colour here goes with the "NOT SAVED" mark; corrections of a stored contact
          // keep the view's colour.
          if (!result.stored) return theme::kError;
          return {};
        default:
          return {};  // the view's own text colour
      }
    case Qt::ToolTipRole:
      if (!result.stored) {
        return QStringLiteral("This contact could not be saved: the data folder cannot be "
                              "written (the disk may be full).");
      }
      return {};
    case Qt::BackgroundRole:
      // Rows count from 0, so shading starts with the second one.
      if (index.row() % 2 == 1) return theme::kSurfaceContainerHighest;
      return {};
    default:
      return {};
  }
}

QVariant QsoRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return headers().at(section);
  return {};
}

}  // namespace voxpile
