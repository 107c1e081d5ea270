/*
 * Lists the stored sessions and turns clicks on a row into a replay, a review or an export. The
 * dialog reads the history once in its constructor and builds one row per session; a row keeps its
 * own review and only emits signals, which the dialog ties to the row's index or to the row
 * itself. Replaying and reviewing both close the dialog before telling the outside, while
 * exporting leaves it open. Rows are added only during construction, so an index into the history
 * is also an index into rows_.
 */
#include "ui/review/past_sessions_dialog.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "settings/app_settings.h"
#include "training/review_figures.h"
#include "training/session_history.h"
#include "training/session_replay.h"
#include "ui/review/export_menu.h"
#include "ui/review/session_log_exporter.h"
#include "ui/widgets/review_icons.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(u"divider"_s);
  line->setFixedHeight(1);
  return line;
}

// A label in `textStyle` and the onSurfaceVariant colour.
QLabel* supportingLabel(const QString& text, const QString& textStyle, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("textStyle", textStyle);
  label->setProperty("colorRole", u"onSurfaceVariant"_s);
  return label;
}

}  // namespace

PastSessionRow::PastSessionRow(const TrainingRunReview& review, bool exportable, QWidget* parent)
    : QFrame(parent), review_(review) {
  setObjectName(u"pastSessionRow"_s);
  // Lets the row take the keyboard focus by Tab or click, which keyPressEvent() needs and
  // paintEvent() makes visible.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setToolTip(u"Replay this session"_s);
  const TrainingRunMetadata& metadata = review.metadata();
  const QString accuracy = reviewAccuracyText(review);
  setAccessibleName(metadata.contestName() + u", "_s + accuracy + u" percent accuracy"_s);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 8, 10);
  row->setSpacing(12);
  buildTexts(*row);
  buildReview(*row);
  if (exportable) {
    buildExport(*row);
  } else {
    // Without the export button the review button would sit closer to the edge, since the right
    // margin is only 8.
    row->addSpacing(8);
  }
}

// Contest and mode over the summary; the score at the end.
void PastSessionRow::buildTexts(QHBoxLayout& row) {
  const TrainingRunMetadata& metadata = review_.metadata();
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(metadata.contestName() + u" · "_s + metadata.modeId(), this);
  title_->setObjectName(u"pastSessionTitle"_s);
  const QString summary = u"%1 QSOs · %2% · %3/h · seed %4"_s.arg(
      QString::number(review_.qsoCount()), reviewAccuracyText(review_), reviewRateText(review_),
      QString::number(metadata.questionSeed()));
  subtitle_ = supportingLabel(summary, u"bodyMedium"_s, this);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row.addLayout(texts, 1);
  trailing_ = supportingLabel(QString::number(review_.score()) + u" pts"_s, u"labelLarge"_s, this);
  row.addWidget(trailing_);
  // The labels cover most of the row; letting the mouse through them makes a click on the text
  // count as a click on the row.
  for (QLabel* label : {title_, subtitle_, trailing_}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

void PastSessionRow::buildReview(QHBoxLayout& row) {
  reviewButton_ = new QPushButton(u"Review"_s, this);
  reviewButton_->setObjectName(u"rowReview"_s);
  reviewButton_->setProperty("variant", u"text"_s);
  reviewButton_->setToolTip(u"Open this session's review: its mistakes, and every contact to hear again"_s);
  reviewButton_->setAccessibleName(u"Review of "_s + review_.metadata().contestName());
  reviewButton_->setCursor(Qt::ArrowCursor);
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // this one instead of activating a row.
  reviewButton_->setAutoDefault(false);
  connect(reviewButton_, &QPushButton::clicked, this, &PastSessionRow::reviewRequested);
  row.addWidget(reviewButton_);
}

// Called only for exportable rows; in the others export_ and exportMenu_ stay null, and the
// accessors return that.
void PastSessionRow::buildExport(QHBoxLayout& row) {
  export_ = new QPushButton(review_icons::download(theme::kOnSurfaceVariant), QString(), this);
  export_->setObjectName(u"rowExport"_s);
  export_->setIconSize(QSize(18, 18));
  export_->setFixedSize(36, 36);
  export_->setToolTip(u"Export this session's log, or the session for verification"_s);
  export_->setAccessibleName(u"Export log of "_s + review_.metadata().contestName());
  export_->setCursor(Qt::ArrowCursor);
  // The signals carry no session: the dialog, which knows the row, adds the review when it starts
  // the export.
  exportMenu_ = addExportMenu(
      *export_, [this](const LogFormat& format) { emit exportRequested(format); },
      [this] { emit sessionExportRequested(); });
  row.addWidget(export_);
}

QString PastSessionRow::title() const { return title_->text(); }
QString PastSessionRow::subtitle() const { return subtitle_->text(); }
QString PastSessionRow::trailing() const { return trailing_->text(); }

void PastSessionRow::mouseReleaseEvent(QMouseEvent* event) {
  // Acting on the release, and only inside the row, lets the user back out of a click by dragging
  // off before letting go.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    emit activated();
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void PastSessionRow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
      event->key() == Qt::Key_Space) {
    // An accepted key stops here; passed on, Enter would reach the dialog, which uses it for its
    // default button.
    event->accept();
    emit activated();
    return;
  }
  QFrame::keyPressEvent(event);
}

void PastSessionRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QFrame::enterEvent(event);
}

void PastSessionRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QFrame::leaveEvent(event);
}

void PastSessionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (hovered_ || hasFocus()) {
    QColor layer = theme::kOnSurface;
    // Focus wins over hover when both hold, so the row the keyboard is on stays the more visible
    // one under the pointer.
    layer.setAlphaF(hasFocus() ? 0.10f : 0.06f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(layer);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
  }
}

PastSessionsDialog::PastSessionsDialog(AppSettings& settings, SessionLogExporter* exporter,
                                       Scheduler& scheduler, QWidget* parent)
    : QDialog(parent), settings_(settings), exporter_(exporter), scheduler_(scheduler) {
  setObjectName(u"pastSessions"_s);
  setWindowTitle(u"Past sessions"_s);
  setModal(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(0);
  auto* title = new QLabel(u"Past sessions"_s, this);
  title->setProperty("textStyle", u"headlineSmall"_s);
  column->addWidget(title);
  column->addSpacing(16);

  const QList<TrainingRunReview> history = sessionHistory(settings_);
  if (history.isEmpty()) {
    // empty_ is set only on this branch, and emptyText() relies on it being null when there are
    // rows.
    column->addWidget(emptyLabel());
  } else {
    column->addWidget(sessionList(history));
  }

  column->addSpacing(16);
  close_ = new QPushButton(u"Close"_s, this);
  close_->setProperty("variant", u"text"_s);
  close_->setAutoDefault(false);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(close_, 0, Qt::AlignRight);
  // The dialog is held at its layout's size hint and cannot be resized by hand, which is why the
  // list below settles its own width and height.
  column->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* PastSessionsDialog::emptyLabel() {
  empty_ = supportingLabel(u"No completed sessions yet."_s, u"bodyMedium"_s, this);
  empty_->setFixedWidth(kContentWidth);
  return empty_;
}

QScrollArea* PastSessionsDialog::sessionList(const QList<TrainingRunReview>& history) {
  auto* body = new QWidget;
  body->setObjectName(u"pastSessionsBody"_s);
  auto* list = new QVBoxLayout(body);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  for (qsizetype i = 0; i < history.size(); ++i) {
    if (i > 0) list->addWidget(divider(body));
    PastSessionRow* row = addRow(history[i], *list, body);
    // Capturing the index works because addRow() appends to rows_ in the same order as this loop.
    connect(row, &PastSessionRow::activated, this, [this, i] { replay(i); });
    connect(row, &PastSessionRow::reviewRequested, this, [this, i] { review(i); });
  }
  list->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"pastSessionsList"_s);
  scroll->setWidget(body);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The rows' fonts come from style sheets: measure them once those apply.
  body->ensurePolished();
  // Gives the body its final size before the scroll area's own size is derived from it.
  body->adjustSize();
  // As tall as its rows, scrolling within the dialog past that; as wide as the widest row
  // (long seeds and rates), so that no row is cut off at the right.
  const bool scrolls = body->sizeHint().height() > kListMaxHeight;
  // Rows 300 high give a list 300 high without a scroll bar; rows 900 high give one of 420 that
  // scrolls.
  scroll->setFixedHeight(std::min(body->sizeHint().height(), kListMaxHeight));
  if (!scrolls) scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int scrollBarWidth = scrolls ? scroll->verticalScrollBar()->sizeHint().width() : 0;
  // A vertical scroll bar takes its width out of the viewport, and the horizontal one is off, so
  // that width is added to what the rows need.
  scroll->setFixedWidth(std::max(kContentWidth, body->minimumSizeHint().width() + scrollBarWidth));
  return scroll;
}

// `body` becomes the row's parent and so its owner; rows_ holds plain pointers for lookup by
// index.
PastSessionRow* PastSessionsDialog::addRow(const TrainingRunReview& review, QVBoxLayout& list,
                                           QWidget* body) {
  // Without an exporter the row gets no export button, so the null checks in the handlers below
  // are a second guard.
  auto* row = new PastSessionRow(review, exporter_ != nullptr, body);
  rows_.append(row);
  list.addWidget(row);
  connect(row, &PastSessionRow::exportRequested, this, [this, row](const LogFormat& format) {
    if (exporter_) exporter_->startExport(row->review(), format, this);
  });
  connect(row, &PastSessionRow::sessionExportRequested, this, [this, row] {
    if (exporter_) exporter_->startSessionExport(row->review(), this);
  });
  return row;
}

void PastSessionsDialog::review(qsizetype index) {
  if (index < 0 || index >= rows_.size()) return;
  // Taken by value, so that what is emitted no longer depends on the row once the dialog has
  // closed.
  const TrainingRunReview chosen = rows_[index]->review();
  // Closing first means that a listener opening the review does not put it over this modal dialog.
  accept();
  emit reviewRequested(chosen);
}

QString PastSessionsDialog::emptyText() const { return empty_ ? empty_->text() : QString(); }

void PastSessionsDialog::replay(qsizetype index) {
  if (index < 0 || index >= rows_.size()) return;
  const TrainingRunReview review = rows_[index]->review();
  // The replay is stored before anything closes or is announced, so a listener to replayArranged()
  // finds the settings already changed.
  arrangeReplay(settings_, review);
  const QString notice = replayNotice(review);
  QWidget* beneath = parentWidget();
  accept();
  // The notice belongs to the parent because the dialog is gone from view by now. Without a parent
  // no snack bar appears, and the signal alone carries the text.
  if (beneath) SnackBar::show(*beneath, notice, scheduler_);
  emit replayArranged(notice);
}

}  // namespace voxpile
