#include "ui/training/qso_record_list.h"

#include <QHeaderView>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>

#include "ui/training/qso_record_model.h"
#include "ui/widgets/theme.h"

namespace voxpile {

namespace {

// The log's font: Iosevka 14 with one pixel between letters.
QFont logFont() {
  QFont font = theme::monospaceFont(14);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  return font;
}

// Draws a row as a 20-pixel band (shaded when the model gives a background) with a 4-pixel gap
// below it, each cell's text on one line cut with an ellipsis. The laid-out texts are kept, so a
// repaint (after every contact, for every visible row) shapes only texts it has not drawn before.
class QsoRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect band(option.rect.left(), option.rect.top(), option.rect.width(),
                     QsoRecordList::kRowHeight);
    if (const QVariant background = index.data(Qt::BackgroundRole); background.isValid()) {
      painter->fillRect(band, background.value<QColor>());
    }
    const QVariant foreground = index.data(Qt::ForegroundRole);
    painter->setPen(foreground.isValid() ? foreground.value<QColor>()
                                         : option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const QRect textRect = band.adjusted(kPadding, 0, -kPadding, 0);
    const QString text = index.data().toString();
    if (text.isEmpty()) return;
    const QStaticText& laidOut = staticText(text, option.font);
    const QPointF topLeft(textRect.left(),
                          textRect.top() + (textRect.height() - laidOut.size().height()) / 2);
    if (laidOut.size().width() <= textRect.width()) {
      painter->drawStaticText(topLeft, laidOut);
    } else {
      const QString elided =
          option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
      painter->drawStaticText(topLeft, staticText(elided, option.font));
    }
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {0, QsoRecordList::kRowHeight + QsoRecordList::kRowGap};
  }

 private:
  static constexpr int kPadding = 4;
  // A session has a few thousand distinct cell texts at most; past this the cache starts over.
  static constexpr qsizetype kMaxCachedTexts = 8192;

  const QStaticText& staticText(const QString& text, const QFont& font) const {
    if (font != cachedFont_) {
      cache_.clear();
      cachedFont_ = font;
    }
    auto found = cache_.find(text);
    if (found != cache_.end()) return *found;
    if (cache_.size() >= kMaxCachedTexts) cache_.clear();
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    laidOut.prepare(QTransform(), font);
    return *cache_.insert(text, laidOut);
  }

  mutable QHash<QString, QStaticText> cache_;
  mutable QFont cachedFont_;
};

}  // namespace

QsoRecordList::QsoRecordList(QWidget* parent) : QTableView(parent), model_(new QsoRecordModel(this)) {
  setObjectName(QStringLiteral("qsoRecordList"));
  setModel(model_);
  setItemDelegate(new QsoRowDelegate(this));
  setFont(logFont());
  setShowGrid(false);
  setWordWrap(false);
  // The log is only read: it never takes the focus from the entry fields.
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kRowHeight + kRowGap);

  // Five equal columns under a header row; the header's bottom border is the rule above the rows.
  QHeaderView* header = horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Stretch);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  header->setFont(theme::font(theme::TextStyle::BodyMedium));
  header->setTextElideMode(Qt::ElideRight);
}

void QsoRecordList::setResults(const QList<QsoResult>& results) {
  model_->setResults(results);
  // The scroll range follows the new rows at once, so the newest row is shown in the very paint
  // that shows it first.
  updateGeometries();
  scrollToBottom();
}

}  // namespace voxpile
