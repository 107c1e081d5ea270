/*
 * Shows a session's contacts in a read-only table that follows the newest row. QsoRecordListCubit
 * reports a list of results through changed(), the handler puts it in the model, and the view
 * draws the cells through QsoRowDelegate with the model's colours. The scroll to the end waits for
 * a later turn of the event loop, and changes that arrive before then share it. Row height and gap
 * come from the class constants, so the delegate and the vertical header agree.
 */
#include "ui/qso_record_table.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/qso_record_list_cubit.h"
#include "ui/qso_record_model.h"
#include "ui/theme.h"

namespace voxpile {

namespace {

// The log's font: Iosevka 14 with one pixel between letters.
QFont logFont() {
  QFont font = theme::monospaceFont(14);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  return font;
}

// Draws a row as a 20-pixel band (shaded when the model gives a background) with a 4-pixel gap
// below it, each cell's text on one line cut with an ellipsis.
class QsoRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Does not call the base class, so no selection, focus or hover look is drawn. The text takes
  // the palette's colour when the model gives none.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // A 24-pixel row gets a 20-pixel band at its top; the lowest 4 pixels stay unpainted and form
    // the gap.
    const QRect band(option.rect.left(), option.rect.top(), option.rect.width(),
                     QsoRecordTable::kRowHeight);
    if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid()) {
      painter->fillRect(band, background.value<QColor>());
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.isValid() ? foreground.value<QColor>()
                                         : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    // The text is elided to the same width it is drawn in: a 100-pixel cell leaves 92 after 4
    // pixels on either side.
    const QRect textRect = band.adjusted(kPadding, 0, -kPadding, 0);
    const QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                       textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }

  // The width can be 0 because the header stretches the columns instead of fitting them to their
  // content.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {0, QsoRecordTable::kRowHeight + QsoRecordTable::kRowGap};
  }

 private:
  static constexpr int kPadding = 4;
};

}  // namespace

QsoRecordTable::QsoRecordTable(AppDatabase& database, ContestManager& manager, QWidget* parent)
    : QFrame(parent),
      cubit_(new QsoRecordListCubit(database, manager, this)),
      model_(new QsoRecordModel(this)),
      view_(new QTableView(this)) {
  setObjectName(QStringLiteral("qsoRecordTable"));
  setAccessibleName(QStringLiteral("QSO log"));
  setStyleSheet(QStringLiteral(
                    "QFrame#qsoRecordTable { border: 1px solid %1; border-radius: 4px; }"
                    "QTableView { border: none; background: transparent; }"
                    "QHeaderView { border: none; background: transparent; }"
                    "QHeaderView::section { border: none; border-bottom: 1px solid %2;"
                    " background: transparent; color: %3; padding: 0 4px 6px 4px; %4 }")
                    .arg(theme::css(theme::kSecondary), theme::css(theme::kOutlineVariant),
                         theme::css(theme::kPrimary), theme::css(theme::TextStyle::BodyMedium)));

  view_->setModel(model_);
  view_->setItemDelegate(new QsoRowDelegate(view_));
  view_->setFont(logFont());
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  // Clicking or tabbing never moves the keyboard focus to the log, so it stays where the operator
  // is typing.
  view_->setFocusPolicy(Qt::NoFocus);
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Has to equal the delegate's band plus gap, 20 + 4 = 24, or the bands and gaps no longer fit
  // the rows.
  view_->verticalHeader()->setDefaultSectionSize(kRowHeight + kRowGap);
  view_->verticalHeader()->setMinimumSectionSize(1);
  view_->setFrameShape(QFrame::NoFrame);

  // Five equal columns under a header row; the header's bottom border is the rule above the list.
  QHeaderView* header = view_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Stretch);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  header->setFont(theme::font(theme::TextStyle::BodyMedium));
  header->setTextElideMode(Qt::ElideRight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(0);
  layout->addWidget(view_);

  connect(cubit_, &QsoRecordListCubit::changed, this, [this](const QList<QsoResult>& results) {
    model_->setResults(results);
    scheduleScrollToNewest();
  });
}

QsoRecordTable::~QsoRecordTable() = default;

// Scrolling right after setResults() could use a scroll range from before the new rows were laid
// out, so the call is queued. With the table as its context, Qt drops the call if the table is
// destroyed first.
void QsoRecordTable::scheduleScrollToNewest() {
  if (scrollPending_) return;
  scrollPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before scrolling, so a change from here on queues a scroll of its own.
        scrollPending_ = false;
        view_->scrollToBottom();
      },
      Qt::QueuedConnection);
}

}  // namespace voxpile
