#include "ui/review/training_review_overlay.h"

#include <QAccessible>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "common/time_format.h"
#include "settings/app_settings.h"
#include "training/session_replay.h"
#include "ui/review/export_menu.h"
#include "ui/review/session_log_exporter.h"
#include "ui/widgets/review_icons.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/rounded_surface.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

QLabel* styledLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("textStyle", style);
  return label;
}

QString endReasonLine(const QString& endReason) {
  if (endReason == TrainingRunReview::kEndReplayCompleted) {
    return u"Replay completed. All recorded answers have been replayed."_s;
  }
  if (endReason == TrainingRunReview::kEndCallsignPoolExhausted) {
    return u"Training completed. All available stations have been used."_s;
  }
  return {};
}

// One statistics block: the caption above the value.
QWidget* statBlock(const QString& caption, const QString& value, QWidget* parent) {
  auto* block = new QWidget(parent);
  block->setObjectName(u"stat:"_s + caption);
  block->setFixedWidth(TrainingReviewOverlay::kStatWidth);
  block->setAccessibleName(caption + u": "_s + value);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* captionLabel = new QLabel(caption, block);
  captionLabel->setStyleSheet(u"color: %1; %2"_s.arg(theme::css(theme::kOnSurfaceVariant),
                                                     theme::css(theme::TextStyle::BodySmall)));
  auto* valueLabel = new QLabel(value, block);
  valueLabel->setStyleSheet(u"color: %1; font-size: 20px; font-weight: 600;"_s.arg(
      theme::css(theme::kOnSurface)));
  column->addWidget(captionLabel);
  column->addWidget(valueLabel);
  return block;
}

// The text with its marked characters set off: `markStyle` for a marked run of characters. An
// empty text shows as a dash, marked as missing when `markEmpty`.
QString markedHtml(const MarkedText& marked, const QString& markStyle, bool markEmpty) {
  if (marked.text.isEmpty()) {
    return markEmpty ? u"<span style=\"%1\">&#8212;</span>"_s.arg(markStyle) : u"&#8212;"_s;
  }
  QString html;
  bool open = false;
  for (qsizetype i = 0; i < marked.text.size(); ++i) {
    const bool mark = marked.marked.value(i);
    if (mark && !open) html += u"<span style=\"%1\">"_s.arg(markStyle);
    if (!mark && open) html += u"</span>"_s;
    open = mark;
    html += QString(marked.text[i]).toHtmlEscaped();
  }
  if (open) html += u"</span>"_s;
  return html;
}

QString loggedMarkStyle() {
  return u"color: %1; font-weight: 700; text-decoration: underline;"_s.arg(
      theme::css(theme::kError));
}

QString sentMarkStyle() {
  return u"color: %1; font-weight: 700; background-color: %2;"_s.arg(
      theme::css(theme::kOnPrimaryContainer), theme::css(theme::kPrimaryContainer));
}

QLabel* cellLabel(const QString& html, bool monospace, bool muted, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::RichText);
  label->setText(html);
  if (monospace) label->setFont(theme::monospaceFont(16));
  label->setStyleSheet(
      u"color: %1;"_s.arg(theme::css(muted ? theme::kOnSurfaceVariant : theme::kOnSurface)));
  return label;
}

}  // namespace

TrainingReviewOverlay::TrainingReviewOverlay(TrainingReviewCubit& cubit, AppSettings& settings,
                                             SessionLogExporter* exporter, Scheduler& scheduler,
                                             QWidget* parent)
    : QWidget(parent),
      cubit_(cubit),
      settings_(settings),
      exporter_(exporter),
      scheduler_(scheduler) {
  setObjectName(u"trainingReview"_s);
  setAccessibleName(u"Training review"_s);
  setFocusPolicy(Qt::StrongFocus);

  card_ = new RoundedSurface(16, this);
  card_->setObjectName(u"reviewCard"_s);
  auto* shadow = new QGraphicsDropShadowEffect(card_);
  shadow->setBlurRadius(28);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 90));
  card_->setGraphicsEffect(shadow);

  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  column->setSpacing(0);
  column->setSizeConstraint(QLayout::SetMinAndMaxSize);

  column->addWidget(styledLabel(u"Session review"_s, u"headlineSmall"_s, card_));
  endReason_ = new QLabel(card_);
  endReason_->setWordWrap(true);
  endReason_->setStyleSheet(u"color: %1; %2 padding-top: 4px;"_s.arg(
      theme::css(theme::kPrimary), theme::css(theme::TextStyle::TitleSmall)));
  column->addWidget(endReason_);
  column->addSpacing(8);
  subtitle_ = new QLabel(card_);
  subtitle_->setStyleSheet(u"color: %1; %2"_s.arg(theme::css(theme::kOnSurfaceVariant),
                                                  theme::css(theme::TextStyle::BodyMedium)));
  column->addWidget(subtitle_);
  column->addSpacing(16);

  statsBox_ = new QWidget(card_);
  statsGrid_ = new QGridLayout(statsBox_);
  statsGrid_->setContentsMargins(0, 0, 0, 0);
  statsGrid_->setHorizontalSpacing(24);
  statsGrid_->setVerticalSpacing(12);
  statsGrid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(statsBox_);
  column->addSpacing(14);
  seed_ = styledLabel({}, u"bodySmall"_s, card_);
  seed_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(seed_);

  // The mistakes: a toggle and, when open, the list beneath it.
  column->addSpacing(10);
  auto* mistakesRow = new QHBoxLayout;
  mistakesRow->setContentsMargins(0, 0, 0, 0);
  mistakesToggle_ = new QPushButton(card_);
  mistakesToggle_->setObjectName(u"mistakesToggle"_s);
  mistakesToggle_->setProperty("variant", u"text"_s);
  mistakesToggle_->setStyleSheet(u"QPushButton { padding: 0 8px; }"_s);
  noMistakes_ = new QLabel(u"Every contact was right."_s, card_);
  noMistakes_->setStyleSheet(u"color: %1; %2"_s.arg(theme::css(theme::kPrimary),
                                                    theme::css(theme::TextStyle::TitleSmall)));
  mistakesRow->addWidget(mistakesToggle_);
  mistakesRow->addWidget(noMistakes_);
  mistakesRow->addStretch(1);
  column->addLayout(mistakesRow);
  mistakesArea_ = new QScrollArea(card_);
  mistakesArea_->setObjectName(u"mistakesList"_s);
  mistakesArea_->setWidgetResizable(true);
  mistakesArea_->setFrameShape(QFrame::NoFrame);
  mistakesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mistakesArea_->setStyleSheet(
      u"QScrollArea#mistakesList { background: %1; border: 1px solid %2; border-radius: 8px; }"
      " QScrollArea#mistakesList > QWidget > QWidget { background: transparent; }"_s.arg(
          theme::css(theme::kSurfaceContainer), theme::css(theme::kOutlineVariant)));
  mistakesArea_->hide();
  column->addWidget(mistakesArea_);
  connect(mistakesToggle_, &QPushButton::clicked, this, [this] { setExpanded(!expanded_); });

  // Actions: export on the left; replay and close on the right.
  column->addSpacing(12);
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(8);
  export_ = new QPushButton(review_icons::download(theme::kPrimary), u"Export log"_s, card_);
  export_->setProperty("variant", u"text"_s);
  export_->setIconSize(QSize(18, 18));
  exportMenu_ = addExportMenu(*export_, [this](const LogFormat& format) {
    const std::optional<TrainingRunReview>& review = cubit_.state().review;
    if (exporter_ && review) exporter_->startExport(*review, format, this);
  });
  export_->setVisible(exporter_ != nullptr);
  actions->addWidget(export_);
  actions->addStretch(1);
  replay_ = new QPushButton(review_icons::replay(theme::kPrimary), u"Replay this session"_s, card_);
  replay_->setProperty("variant", u"text"_s);
  replay_->setIconSize(QSize(18, 18));
  close_ = new QPushButton(u"Close"_s, card_);
  close_->setProperty("variant", u"filled"_s);
  close_->setDefault(true);
  actions->addWidget(replay_);
  actions->addWidget(close_);
  column->addLayout(actions);
  connect(replay_, &QPushButton::clicked, this, &TrainingReviewOverlay::replay);
  connect(close_, &QPushButton::clicked, &cubit_, &TrainingReviewCubit::close);

  connect(&cubit_, &TrainingReviewCubit::changed, this, &TrainingReviewOverlay::onStateChanged);
  onStateChanged(cubit_.state());
}

QString TrainingReviewOverlay::endReasonText() const {
  return endReason_->isVisibleTo(card_) ? endReason_->text() : QString();
}

QString TrainingReviewOverlay::subtitleText() const { return subtitle_->text(); }

QList<std::pair<QString, QString>> TrainingReviewOverlay::statistics() const { return stats_; }

QString TrainingReviewOverlay::practiceSeedText() const { return seed_->text(); }

QString TrainingReviewOverlay::noMistakesText() const {
  return noMistakes_->isVisibleTo(card_) ? noMistakes_->text() : QString();
}

void TrainingReviewOverlay::onStateChanged(const TrainingReviewState& state) {
  if (!state.review) {
    shownRunId_.clear();
    hide();
    return;
  }
  const bool newReview = state.review->metadata().runId() != shownRunId_ || isHidden();
  if (newReview) {
    shownRunId_ = state.review->metadata().runId();
    expanded_ = false;
    showReview(*state.review);
  }
  showMistakes(state);
  placeCard();
  if (newReview) {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
    close_->setFocus(Qt::OtherFocusReason);
    // Announced when it appears, as a live region would be.
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
  }
}

void TrainingReviewOverlay::showReview(const TrainingRunReview& review) {
  const TrainingRunMetadata& metadata = review.metadata();
  const QString reason = endReasonLine(review.endReason());
  endReason_->setText(reason);
  endReason_->setVisible(!reason.isEmpty());
  subtitle_->setText(metadata.contestName() + u" · "_s + metadata.modeId() + u" · "_s +
                     metadata.difficultyId());

  stats_.clear();
  stats_.append({u"QSOs"_s, QString::number(review.qsoCount())});
  if (review.duplicateCount() > 0) {
    stats_.append({u"Duplicates"_s, QString::number(review.duplicateCount())});
  }
  stats_.append({u"Accuracy"_s, reviewAccuracyText(review) + u"%"_s});
  stats_.append({u"Rate"_s, reviewRateText(review) + u"/h"_s});
  stats_.append({u"Score"_s, QString::number(review.score())});
  stats_.append({u"Call errors"_s, QString::number(review.callsignErrors())});
  stats_.append({u"Exchange errors"_s, QString::number(review.exchangeErrors())});

  while (QLayoutItem* item = statsGrid_->takeAt(0)) {
    if (QWidget* old = item->widget()) old->deleteLater();
    delete item;
  }
  // Blocks flow left to right and wrap at the card's content width.
  const int contentWidth = kCardMaxWidth - 2 * kCardPadding;
  const int perLine = std::max(1, (contentWidth + 24) / (kStatWidth + 24));
  for (qsizetype i = 0; i < stats_.size(); ++i) {
    statsGrid_->addWidget(statBlock(stats_[i].first, stats_[i].second, statsBox_),
                          int(i / perLine), int(i % perLine));
  }
  seed_->setText(u"Practice seed: "_s + QString::number(metadata.questionSeed()));
  setExpanded(false);
}

void TrainingReviewOverlay::showMistakes(const TrainingReviewState& state) {
  const qint64 qsoCount = state.review->qsoCount();
  using Status = TrainingReviewState::Mistakes;
  mistakeCount_ = state.mistakes.size();
  const bool none = state.mistakesStatus == Status::Loaded && state.mistakes.isEmpty();
  mistakesToggle_->setVisible(qsoCount > 0 && !none);
  noMistakes_->setVisible(qsoCount > 0 && none);
  mistakesToggle_->setEnabled(state.mistakesStatus == Status::Loaded);
  mistakesToggle_->setToolTip(state.mistakesStatus == Status::Unavailable
                                  ? u"The contacts of this session could not be read."_s
                                  : QString());

  lines_.clear();
  for (const ReviewMistake& mistake : state.mistakes) {
    MistakeLine line;
    line.time = formatDuration(mistake.utcInSeconds);
    line.loggedCall = mistake.callsign.logged.text;
    line.loggedExchange = mistake.exchange.logged.text;
    line.sentCall = mistake.callsign.correct.text;
    line.sentExchange = mistake.exchange.correct.text;
    line.loggedCallHtml = markedHtml(mistake.callsign.logged, loggedMarkStyle(), true);
    line.loggedExchangeHtml = markedHtml(mistake.exchange.logged, loggedMarkStyle(), true);
    line.sentCallHtml = markedHtml(mistake.callsign.correct, sentMarkStyle(), false);
    line.sentExchangeHtml = markedHtml(mistake.exchange.correct, sentMarkStyle(), false);
    lines_.append(line);
  }

  // The list: time, then what was logged beside what the station sent.
  // Setting the new list deletes the old one.
  mistakesBody_ = new QWidget;
  auto* grid = new QGridLayout(mistakesBody_);
  grid->setContentsMargins(12, 8, 12, 8);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(6);
  const auto header = [&](const QString& text, int col, int span) {
    auto* label = new QLabel(text, mistakesBody_);
    label->setStyleSheet(u"color: %1; %2"_s.arg(theme::css(theme::kOnSurfaceVariant),
                                                theme::css(theme::TextStyle::BodySmall)));
    grid->addWidget(label, 0, col, 1, span);
  };
  header(u"Time"_s, 0, 1);
  header(u"You logged"_s, 1, 2);
  header(u"Station sent"_s, 3, 2);
  for (qsizetype i = 0; i < state.mistakes.size(); ++i) {
    const ReviewMistake& mistake = state.mistakes[i];
    const MistakeLine& line = lines_[i];
    const int row = int(i) + 1;
    grid->addWidget(cellLabel(line.time.toHtmlEscaped(), false, true, mistakesBody_), row, 0);
    grid->addWidget(cellLabel(line.loggedCallHtml, true, !mistake.callsign.differs(),
                              mistakesBody_),
                    row, 1);
    grid->addWidget(cellLabel(line.loggedExchangeHtml, true, !mistake.exchange.differs(),
                              mistakesBody_),
                    row, 2);
    grid->addWidget(cellLabel(line.sentCallHtml, true, !mistake.callsign.differs(),
                              mistakesBody_),
                    row, 3);
    grid->addWidget(cellLabel(line.sentExchangeHtml, true, !mistake.exchange.differs(),
                              mistakesBody_),
                    row, 4);
  }
  grid->setColumnStretch(2, 1);
  grid->setColumnStretch(4, 1);
  grid->setRowStretch(int(state.mistakes.size()) + 1, 1);
  mistakesArea_->setWidget(mistakesBody_);
  setExpanded(expanded_ && mistakesToggle_->isEnabled());
}

void TrainingReviewOverlay::setExpanded(bool expanded) {
  expanded_ = expanded;
  const QString count = mistakeCount_ > 0 ? u" (%1)"_s.arg(mistakeCount_) : QString();
  mistakesToggle_->setText((expanded ? u"\u25BE  Hide mistakes"_s : u"\u25B8  Show mistakes"_s) +
                           count);
  mistakesArea_->setVisible(expanded);
  if (expanded && mistakesBody_) {
    mistakesBody_->adjustSize();
    const int wanted = mistakesBody_->sizeHint().height() + 2;
    int room = kMistakesMaxHeight;
    if (height() > 0) room = std::min(room, std::max(80, height() - 2 * 24 - 470));
    mistakesArea_->setFixedHeight(std::min(wanted, std::max(room, 80)));
  }
  placeCard();
}

void TrainingReviewOverlay::replay() {
  const std::optional<TrainingRunReview> review = cubit_.state().review;
  if (!review) return;
  arrangeReplay(settings_, *review);
  const QString notice = replayNotice(*review);
  cubit_.close();
  SnackBar::show(*this, notice, scheduler_);
  emit replayArranged(notice);
}

void TrainingReviewOverlay::placeCard() {
  const int width = std::min(kCardMaxWidth, std::max(0, this->width() - 2 * 24));
  card_->setFixedWidth(width > 0 ? width : kCardMaxWidth);
  card_->layout()->activate();
  card_->adjustSize();
  card_->move((this->width() - card_->width()) / 2,
              std::max(0, (this->height() - card_->height()) / 2));
}

void TrainingReviewOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QColor scrim = theme::kScrim;
  scrim.setAlpha(kScrimAlpha);
  painter.fillRect(rect(), scrim);
}

void TrainingReviewOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (expanded_) setExpanded(true);
  placeCard();
}

// The scrim takes every click, so nothing beneath it reacts.
void TrainingReviewOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TrainingReviewOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void TrainingReviewOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

void TrainingReviewOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cubit_.close();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace voxpile
