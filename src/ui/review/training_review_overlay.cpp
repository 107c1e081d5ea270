/*
 * Builds the card once from fixed parts, then refills it whenever the cubit reports a new state.
 * The constructor makes the widgets from top to bottom, and onStateChanged later puts a review
 * into them through showReview (the figures) and showMistakes (the contact lists). The list itself
 * is rebuilt whenever its contents change, and listing_ says which of the two lists is open, if
 * one is. Closing goes through the cubit: Escape, the Close button and a replay call its close(),
 * and the overlay hides when a state without a review comes back. Any step that changes the card's
 * content ends in placeCard, because the height of the card follows what it holds.
 */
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
#include <algorithm>

#include "audio/listen_again_player.h"
#include "common/time_format.h"
#include "settings/app_settings.h"
#include "training/review_figures.h"
#include "training/session_replay.h"
#include "ui/review/export_menu.h"
#include "ui/review/session_log_exporter.h"
#include "ui/widgets/review_icons.h"
#include "ui/widgets/rounded_surface.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

QLabel* styledLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("textStyle", style);
  return label;
}

// Gives an empty string for an end reason that is not listed here, and showReview then hides the
// line altogether.
QString endReasonLine(const QString& endReason) {
  if (endReason == TrainingRunReview::kEndReplayCompleted) {
    return u"Replay completed. All recorded answers have been replayed."_s;
  }
  if (endReason == TrainingRunReview::kEndCallsignPoolExhausted) {
    return u"Training completed. All available stations have been used."_s;
  }
  if (endReason == TrainingRunReview::kEndInterrupted) {
    return u"This session was cut short: the program ended before it was stopped."_s;
  }
  return {};
}

// One statistics block: the caption above the value.
QWidget* statBlock(const QString& caption, const QString& value, QWidget* parent) {
  // The fixed width has to stay kStatWidth, since showReview works out from it how many blocks fit
  // on one line. The accessible name joins both labels, as in "Score: 1200", so a screen reader
  // gets the caption and the value together.
  auto* block = new QWidget(parent);
  block->setObjectName(u"stat:"_s + caption);
  block->setFixedWidth(TrainingReviewOverlay::kStatWidth);
  block->setAccessibleName(caption + u": "_s + value);
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* captionLabel = styledLabel(caption, u"bodySmall"_s, block);
  captionLabel->setObjectName(u"statCaption"_s);
  auto* valueLabel = new QLabel(value, block);
  valueLabel->setObjectName(u"statValue"_s);
  column->addWidget(captionLabel);
  column->addWidget(valueLabel);
  return block;
}

// The text with its marked characters set off: `markStyle` for a marked run of characters. An
// empty text shows as a dash, marked as missing when `markEmpty`.
QString markedHtml(const MarkedText& marked, const QString& markStyle, bool markEmpty) {
  // An empty logged field is itself a mistake, so its dash carries the mark; an empty sent field
  // gets a plain dash. This returns early because there is no character to hang a mark on.
  if (marked.text.isEmpty()) {
    return markEmpty ? u"<span style=\"%1\">&#8212;</span>"_s.arg(markStyle) : u"&#8212;"_s;
  }
  QString html;
  bool open = false;
  for (qsizetype i = 0; i < marked.text.size(); ++i) {
    // Opens a span only where a run of marks begins and closes it where the run ends. With the
    // middle two of "K1AB" marked, the result is K, one span around 1A, then B.
    const bool mark = marked.marked.value(i);
    if (mark && !open) html += u"<span style=\"%1\">"_s.arg(markStyle);
    if (!mark && open) html += u"</span>"_s;
    open = mark;
    // Escaped one character at a time, after the marks are looked up: escaping the whole text
    // first would lengthen it and shift the marks away from their characters.
    html += QString(marked.text[i]).toHtmlEscaped();
  }
  // A run of marks that reaches the last character is still open when the loop ends.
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
  // Set to rich text explicitly, so a cell is not left to Qt's guess on whether its text is
  // markup. Callers must therefore pass text that is already escaped.
  label->setTextFormat(Qt::RichText);
  label->setText(html);
  if (monospace) label->setFont(theme::monospaceFont(16));
  if (muted) label->setProperty("colorRole", u"onSurfaceVariant"_s);
  return label;
}

// The statistics of `review`, caption and value, in display order.
QList<std::pair<QString, QString>> statistics(const TrainingRunReview& review) {
  // Gives six entries, or seven when the session has duplicates; the grid in showReview copes with
  // either number.
  QList<std::pair<QString, QString>> stats;
  stats.append({u"QSOs"_s, QString::number(review.qsoCount())});
  if (review.duplicateCount() > 0) {
    stats.append({u"Duplicates"_s, QString::number(review.duplicateCount())});
  }
  stats.append({u"Accuracy"_s, reviewAccuracyText(review) + u"%"_s});
  stats.append({u"Rate"_s, reviewRateText(review) + u"/h"_s});
  stats.append({u"Score"_s, QString::number(review.score())});
  stats.append({u"Call errors"_s, QString::number(review.callsignErrors())});
  stats.append({u"Exchange errors"_s, QString::number(review.exchangeErrors())});
  return stats;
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

  // The build order is the order on the card, since each step appends to the same column. It must
  // be complete before onStateChanged runs, which writes to widgets from all the steps;
  // setListBody, for example, needs export_ for the Tab order.
  QVBoxLayout* column = buildCard();
  buildSummary(*column);
  column->addSpacing(10);
  buildMistakes(*column);
  column->addSpacing(12);
  buildActions(*column);

  connect(&cubit_, &TrainingReviewCubit::changed, this, &TrainingReviewOverlay::onStateChanged);
  // Takes up a review that the cubit already holds, for which no signal will come. Without a
  // review this hides the overlay explicitly, so showing the parent does not bring it up as well.
  onStateChanged(cubit_.state());
}

// Makes the card and returns its empty column. The layout belongs to the card, and
// setGraphicsEffect hands it the shadow too, so nothing here needs deleting by hand.
QVBoxLayout* TrainingReviewOverlay::buildCard() {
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
  // The card's width is its own (placeCard) and its height follows its content there: the layout
  // sets no limits, which would replace that width whenever its widest row is narrower.
  column->setSizeConstraint(QLayout::SetNoConstraint);
  return column;
}

// Title, end reason, contest line, the statistics and the practice seed.
void TrainingReviewOverlay::buildSummary(QVBoxLayout& column) {
  column.addWidget(styledLabel(u"Session review"_s, u"headlineSmall"_s, card_));
  endReason_ = styledLabel({}, u"titleSmall"_s, card_);
  endReason_->setObjectName(u"reviewEndReason"_s);
  endReason_->setProperty("colorRole", u"primary"_s);
  // The line can hold two sentences, the end reason and the notice about an unsaved record, so it
  // has to wrap within the card.
  endReason_->setWordWrap(true);
  column.addWidget(endReason_);
  column.addSpacing(8);
  subtitle_ = styledLabel({}, u"bodyMedium"_s, card_);
  subtitle_->setProperty("colorRole", u"onSurfaceVariant"_s);
  column.addWidget(subtitle_);
  column.addSpacing(16);

  statsBox_ = new QWidget(card_);
  statsBox_->setObjectName(u"reviewStats"_s);
  statsGrid_ = new QGridLayout(statsBox_);
  statsGrid_->setContentsMargins(0, 0, 0, 0);
  statsGrid_->setHorizontalSpacing(kStatSpacing);
  statsGrid_->setVerticalSpacing(kStatLineSpacing);
  statsGrid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The grid starts out empty: showReview fills it anew for each review.
  column.addWidget(statsBox_);
  column.addSpacing(14);
  seed_ = styledLabel({}, u"bodySmall"_s, card_);
  seed_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column.addWidget(seed_);
}

// A toggle and, when open, the list of mistakes beneath it.
void TrainingReviewOverlay::buildMistakes(QVBoxLayout& column) {
  // A drill's confusions against their rates before it, then what was misheard most, in words,
  // above the list it comes from.
  drillBox_ = titledText(u"Drill"_s, u"reviewDrill"_s, drill_);
  column.addWidget(drillBox_);
  misheardBox_ = titledText(u"Misheard most"_s, u"reviewMisheard"_s, misheard_);
  column.addWidget(misheardBox_);
  auto* mistakesRow = new QHBoxLayout;
  mistakesRow->setContentsMargins(0, 0, 0, 0);
  mistakesToggle_ = new QPushButton(card_);
  mistakesToggle_->setObjectName(u"mistakesToggle"_s);
  mistakesToggle_->setProperty("variant", u"text"_s);
  contactsToggle_ = new QPushButton(card_);
  contactsToggle_->setObjectName(u"contactsToggle"_s);
  contactsToggle_->setProperty("variant", u"text"_s);
  noMistakes_ = styledLabel(u"Every contact was right."_s, u"titleSmall"_s, card_);
  noMistakes_->setProperty("colorRole", u"primary"_s);
  mistakesRow->addWidget(mistakesToggle_);
  mistakesRow->addWidget(noMistakes_);
  mistakesRow->addStretch(1);
  mistakesRow->addWidget(contactsToggle_);
  column.addLayout(mistakesRow);
  mistakesArea_ = new QScrollArea(card_);
  mistakesArea_->setObjectName(u"mistakesList"_s);
  mistakesArea_->setWidgetResizable(true);
  mistakesArea_->setFrameShape(QFrame::NoFrame);
  mistakesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mistakesArea_->hide();
  column.addWidget(mistakesArea_);
  // Both toggles work on the single listing_, so at most one list is open. Clicking a toggle
  // closes its own list, but switches straight over if the other one is open.
  connect(mistakesToggle_, &QPushButton::clicked, this, [this] {
    setListing(listing_ == Listing::Mistakes ? Listing::None : Listing::Mistakes);
  });
  connect(contactsToggle_, &QPushButton::clicked, this, [this] {
    setListing(listing_ == Listing::All ? Listing::None : Listing::All);
  });
}

// The box stays hidden until showMistakes has lines for it. The label is written into the caller's
// pointer, and `name` goes to that label, not to the box.
QWidget* TrainingReviewOverlay::titledText(const QString& title, const QString& name,
                                           QLabel*& text) {
  auto* box = new QWidget(card_);
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(0, 4, 0, 6);
  lines->setSpacing(2);
  lines->addWidget(styledLabel(title, u"titleSmall"_s, box));
  text = styledLabel({}, u"bodyMedium"_s, box);
  text->setObjectName(name);
  text->setWordWrap(true);
  lines->addWidget(text);
  box->hide();
  return box;
}

// Export on the left; replay and close on the right.
void TrainingReviewOverlay::buildActions(QVBoxLayout& column) {
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(0, 0, 0, 0);
  actions->setSpacing(8);
  export_ = new QPushButton(review_icons::download(theme::kPrimary), u"Export log"_s, card_);
  export_->setProperty("variant", u"text"_s);
  export_->setIconSize(QSize(18, 18));
  // Both callbacks read the review when an entry is chosen, not when the menu is built, so they
  // export the one shown at that moment and do nothing if it has gone.
  exportMenu_ = addExportMenu(*export_, [this](const LogFormat& format) {
    const std::optional<TrainingRunReview>& review = cubit_.state().review;
    if (exporter_ && review) exporter_->startExport(*review, format, this);
  }, [this] {
    const std::optional<TrainingRunReview>& review = cubit_.state().review;
    if (exporter_ && review) exporter_->startSessionExport(*review, this);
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
  column.addLayout(actions);
  connect(replay_, &QPushButton::clicked, this, &TrainingReviewOverlay::replay);
  // Only the cubit is told. The overlay disappears through onStateChanged, by the same path as for
  // any other close.
  connect(close_, &QPushButton::clicked, &cubit_, &TrainingReviewCubit::close);
}

QString TrainingReviewOverlay::endReasonText() const {
  // isVisibleTo asks whether the label would show if the card did. Plain isVisible would be false
  // whenever the overlay or its window is not on screen, even with a line set.
  return endReason_->isVisibleTo(card_) ? endReason_->text() : QString();
}

QString TrainingReviewOverlay::subtitleText() const { return subtitle_->text(); }

QString TrainingReviewOverlay::practiceSeedText() const { return seed_->text(); }

QString TrainingReviewOverlay::noMistakesText() const {
  return noMistakes_->isVisibleTo(card_) ? noMistakes_->text() : QString();
}

void TrainingReviewOverlay::setListenAgainPlayer(ListenAgainPlayer* player) {
  // Cuts every connection from the old player to this overlay, so it can no longer refresh the
  // controls or raise messages here. The QPointer turns null by itself if the player is destroyed.
  if (listener_) disconnect(listener_, nullptr, this, nullptr);
  listener_ = player;
  if (player) {
    connect(player, &ListenAgainPlayer::changed, this, &TrainingReviewOverlay::refreshPlayControls);
    connect(player, &ListenAgainPlayer::failed, this,
            [this](const QString& message) { SnackBar::show(*this, message, scheduler_); });
  }
  // Play controls are made only while the list is being built and only with a player set, so a
  // change of player needs a new list.
  showMistakes(cubit_.state());
}

void TrainingReviewOverlay::onStateChanged(const TrainingReviewState& state) {
  if (!state.review) {
    // Nothing of a review that has gone goes on sounding.
    if (listener_) listener_->stop();
    shownRunId_.clear();
    hide();
    return;
  }
  // The cubit reports the same run again when its contacts arrive. That is not a new review, so
  // the open list and the focus stay as they are. The isHidden test covers a run whose id equals
  // the remembered one while nothing is on show, such as an empty id after shownRunId_ was
  // cleared.
  const bool newReview = state.review->metadata().runId() != shownRunId_ || isHidden();
  if (newReview) {
    if (listener_) listener_->stop();
    shownRunId_ = state.review->metadata().runId();
    // Reset before showMistakes, which otherwise would open the new review with the list chosen
    // for the last one.
    listing_ = Listing::None;
    showReview(*state.review, state.recordStored);
  }
  showMistakes(state);
  placeCard();
  if (newReview) {
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
    // Focus has to be inside the overlay for Escape to arrive at keyPressEvent; keys that the
    // button does not use travel up to it.
    close_->setFocus(Qt::OtherFocusReason);
    // Announced when it appears, as a live region would be.
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
  }
}

void TrainingReviewOverlay::showReview(const TrainingRunReview& review, bool recordStored) {
  const TrainingRunMetadata& metadata = review.metadata();
  QString reason = endReasonLine(review.endReason());
  if (!recordStored) {
    // Both notices can apply. An interrupted session with an incomplete record shows two lines,
    // while one with no reason text shows only the second, without a blank line before it.
    if (!reason.isEmpty()) reason += u"\n"_s;
    reason += u"Part of this session could not be saved (the disk may be full), so it cannot be "
              u"replayed."_s;
  }
  replay_->setVisible(recordStored);
  endReason_->setText(reason);
  endReason_->setVisible(!reason.isEmpty());
  subtitle_->setText(metadata.contestName() + u" · "_s + metadata.modeId() + u" · "_s +
                     metadata.difficultyId());

  // takeAt hands over the layout item but not the widget in it, so each is disposed of separately.
  // Leaving the old blocks would put the new figures on top of them.
  while (QLayoutItem* item = statsGrid_->takeAt(0)) {
    if (QWidget* old = item->widget()) old->deleteLater();
    delete item;
  }
  // Blocks flow left to right and wrap at the card's content width.
  const int contentWidth = kCardMaxWidth - 2 * kCardPadding;
  // The last block on a line needs no gap after it, hence the one spacing added to the width. With
  // 510 - 48 = 462 this is (462 + 24) / (125 + 24) = 486 / 149, so 3 blocks per line, and seven
  // statistics take three lines.
  const int perLine = std::max(1, (contentWidth + kStatSpacing) / (kStatWidth + kStatSpacing));
  const QList<std::pair<QString, QString>> stats = statistics(review);
  for (qsizetype i = 0; i < stats.size(); ++i) {
    statsGrid_->addWidget(statBlock(stats[i].first, stats[i].second, statsBox_), int(i / perLine),
                          int(i % perLine));
  }
  seed_->setText(u"Practice seed: "_s + QString::number(metadata.questionSeed()));
  // Also brings the toggle texts and the card size up to date, as setListing does both even when
  // the list is already closed.
  setExpanded(false);
}

void TrainingReviewOverlay::showMistakes(const TrainingReviewState& state) {
  const qint64 qsoCount = state.review->qsoCount();
  using Status = TrainingReviewState::Mistakes;
  // Kept as members because updateToggleTexts runs on later clicks too. They must be set before
  // the setListing call at the end, which writes them into the buttons.
  mistakeCount_ = state.mistakes.size();
  contactCount_ = state.contacts.size();
  // True only once the contacts have been read and none was wrong. While they load, or if they
  // cannot be read, the toggle stays in view but disabled, so the card never claims a faultless
  // session too early. A session without contacts gets neither the toggle nor the praise.
  const bool none = state.mistakesStatus == Status::Loaded && state.mistakes.isEmpty();
  mistakesToggle_->setVisible(qsoCount > 0 && !none);
  noMistakes_->setVisible(qsoCount > 0 && none);
  mistakesToggle_->setEnabled(state.mistakesStatus == Status::Loaded);
  contactsToggle_->setVisible(!state.contacts.isEmpty());
  // A list that can no longer be filled is closed here, before the body is built, so the body, the
  // toggles and the area agree on what is open.
  if (listing_ == Listing::All && state.contacts.isEmpty()) listing_ = Listing::None;
  if (listing_ == Listing::Mistakes && !mistakesToggle_->isEnabled()) listing_ = Listing::None;
  mistakesToggle_->setToolTip(state.mistakesStatus == Status::Unavailable
                                  ? u"The contacts of this session could not be read."_s
                                  : QString());

  drill_->setText(state.drillOutcomes.join(u'\n'));
  drillBox_->setVisible(!state.drillOutcomes.isEmpty());
  misheard_->setText(state.mostMisheard.join(u'\n'));
  misheardBox_->setVisible(!state.mostMisheard.isEmpty());

  // Setting the new list deletes the old one.
  mistakesBody_ = mistakeList(listing_ == Listing::All ? state.contacts : state.mistakes);
  setListBody(mistakesBody_);
  // Passing the current value builds nothing again; it only renews the play controls, the toggle
  // texts, the height and the place of the card.
  setListing(listing_);
}

QWidget* TrainingReviewOverlay::mistakeList(const QList<ReviewMistake>& mistakes) {
  // The old buttons go with the old body as soon as setListBody installs the new one. Clearing
  // first keeps refreshPlayControls from reaching deleted widgets.
  playButtons_.clear();
  // Made without a parent: the caller must pass it to setListBody, where the scroll area takes
  // ownership.
  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(12, 8, 12, 8);
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(6);
  const auto header = [&](const QString& text, int col, int span) {
    grid->addWidget(styledLabel(text, u"bodySmall"_s, body), 0, col, 1, span);
  };
  header(u"Time"_s, 0, 1);
  header(u"You logged"_s, 1, 2);
  header(u"Station sent"_s, 3, 2);
  for (qsizetype i = 0; i < mistakes.size(); ++i) {
    const ReviewMistake& mistake = mistakes[i];
    const bool callRight = !mistake.callsign.differs();
    const bool exchangeRight = !mistake.exchange.differs();
    // Row 0 holds the headings, so contact 0 goes into row 1.
    const int row = int(i) + 1;
    const auto cell = [&](const QString& html, bool monospace, bool muted, int col) {
      grid->addWidget(cellLabel(html, monospace, muted, body), row, col);
    };
    // A duplicate is listed for what was logged wrong, marked as the log table marks it.
    const QString time = formatDuration(mistake.utcInSeconds).toHtmlEscaped();
    cell(mistake.duplicate ? time + u" <b>DUPE</b>"_s : time, false, true, 0);
    // The logged and the sent half share their muting: a field that was right is greyed on both
    // sides, which leaves the wrong ones standing out.
    cell(markedHtml(mistake.callsign.logged, loggedMarkStyle(), true), true, callRight, 1);
    cell(markedHtml(mistake.exchange.logged, loggedMarkStyle(), true), true, exchangeRight, 2);
    cell(markedHtml(mistake.callsign.correct, sentMarkStyle(), false), true, callRight, 3);
    cell(markedHtml(mistake.exchange.correct, sentMarkStyle(), false), true, exchangeRight, 4);
    if (QPushButton* play = playControl(mistake, body)) {
      grid->addWidget(play, row, 5, Qt::AlignVCenter);
    }
  }
  // Known only after the rows are made; when no contact has kept sound, the column has no heading
  // either.
  if (!playButtons_.isEmpty()) header(u"Listen"_s, 5, 1);
  grid->setColumnStretch(2, 1);
  grid->setColumnStretch(4, 1);
  // An empty row below the last contact takes up spare height, so a short list stays packed at the
  // top.
  grid->setRowStretch(int(mistakes.size()) + 1, 1);
  return body;
}

// Returns null when there is no player or no kept sound for this contact. The sound is looked up
// by the call that was really sent, not by the one logged, which may be wrong.
QPushButton* TrainingReviewOverlay::playControl(const ReviewMistake& contact, QWidget* parent) {
  const TrainingReviewState& state = cubit_.state();
  if (!listener_ || !state.review) return nullptr;
  const std::optional<ListenWindow> window =
      state.listen.windowFor(contact.callsign.correct.text, contact.utcInSeconds);
  if (!window) return nullptr;
  auto* play = new QPushButton(parent);
  play->setObjectName(u"listenAgain"_s);
  play->setProperty("variant", u"text"_s);
  // refreshPlayControls reads this back to name the contact in the accessible text.
  play->setProperty("contact", contact.callsign.correct.text);
  play->setFixedSize(32, 26);
  QFont glyph = play->font();
  glyph.setPixelSize(15);
  play->setFont(glyph);
  play->setCursor(Qt::PointingHandCursor);
  // Must be formed exactly as in refreshPlayControls, which compares it with the player's key to
  // find the button that is sounding.
  const QString key = QString::number(contact.id);
  const QString runId = state.review->metadata().runId();
  connect(play, &QPushButton::clicked, this,
          [this, key, runId, window = *window] {
            if (listener_) listener_->toggle(key, runId, window);
          });
  playButtons_.insert(contact.id, play);
  return play;
}

void TrainingReviewOverlay::setListBody(QWidget* body) {
  // Comes before the Tab order is set, since setTabOrder only links widgets of the same window and
  // the body has no parent until now.
  mistakesArea_->setWidget(body);
  // Tab reaches the list's play controls, top to bottom, before the actions below the list.
  QWidget* previous = mistakesArea_;
  // Made row by row, so found in the order of the rows.
  const QList<QPushButton*> plays = body->findChildren<QPushButton*>(u"listenAgain"_s);
  for (QPushButton* play : std::as_const(plays)) {
    setTabOrder(previous, play);
    previous = play;
  }
  // Closes the chain to the actions. With no play controls it leads straight from the list to the
  // export button.
  setTabOrder(previous, export_);
}

void TrainingReviewOverlay::refreshPlayControls() {
  // The player's state is read afresh for all buttons each time, so starting one contact while
  // another sounds turns the first back to play without any record of the previous one.
  const bool sounding = listener_ && listener_->status() != ListenAgainPlayer::Status::Idle;
  for (auto it = playButtons_.cbegin(); it != playButtons_.cend(); ++it) {
    QPushButton* play = it.value();
    const bool mine = sounding && listener_->key() == QString::number(it.key());
    const QString call = play->property("contact").toString();
    play->setText(mine ? u"\u25A0"_s : u"\u25B6"_s);
    play->setToolTip(mine ? u"Stop"_s : u"Listen again: hear this contact as it sounded"_s);
    play->setAccessibleName((mine ? u"Stop listening to "_s : u"Listen again to "_s) + call);
  }
}

void TrainingReviewOverlay::setExpanded(bool expanded) {
  setListing(expanded ? Listing::Mistakes : Listing::None);
}

void TrainingReviewOverlay::updateToggleTexts() {
  // The count is left out at zero, so a toggle reads "Show mistakes" while the contacts load and
  // "Show mistakes (4)" once four are known.
  const QString count = mistakeCount_ > 0 ? u" (%1)"_s.arg(mistakeCount_) : QString();
  mistakesToggle_->setText((listing_ == Listing::Mistakes ? u"\u25BE  Hide mistakes"_s
                                                          : u"\u25B8  Show mistakes"_s) +
                           count);
  const QString all = contactCount_ > 0 ? u" (%1)"_s.arg(contactCount_) : QString();
  contactsToggle_->setText((listing_ == Listing::All ? u"\u25BE  Hide all contacts"_s
                                                     : u"\u25B8  Show all contacts"_s) +
                           all);
}

void TrainingReviewOverlay::setListing(Listing listing) {
  const bool switched = listing != listing_ && listing != Listing::None &&
                        listing_ != Listing::None;
  const bool opened = listing != Listing::None && listing != listing_;
  listing_ = listing;
  // Builds a list only on opening one or changing to the other. With the same listing the body is
  // already right: showMistakes has just made it, and a resize needs only a new height.
  if (opened || switched) {
    const TrainingReviewState& state = cubit_.state();
    if (state.review) {
      mistakesBody_ = mistakeList(listing == Listing::All ? state.contacts : state.mistakes);
      setListBody(mistakesBody_);
    }
  }
  // Must follow the building of the list, because new play buttons have no symbol or tooltip until
  // this runs.
  refreshPlayControls();
  updateToggleTexts();
  const bool expanded = listing != Listing::None;
  mistakesArea_->setVisible(expanded);
  if (expanded && mistakesBody_) {
    mistakesBody_->adjustSize();
    const int wanted = mistakesBody_->sizeHint().height() + 2;
    // The list is as high as its rows need, up to the room there is. Rows wanting 300 pixels in a
    // room of 196 get 196, and the rest is reached by scrolling.
    mistakesArea_->setFixedHeight(std::min(wanted, mistakesRoom()));
  }
  placeCard();
}

int TrainingReviewOverlay::mistakesRoom() const {
  // Without a height yet there is nothing to measure against, so the full maximum is assumed;
  // resizeEvent works it out again later.
  if (height() <= 0) return kMistakesMaxHeight;
  // A drill's lines take room of their own.
  const int drill = drillBox_->isVisibleTo(card_) ? drillBox_->sizeHint().height() : 0;
  const int room =
      height() - 2 * theme::metrics::kOverlayMargin - kCardHeightWithoutMistakes - drill;
  // The minimum wins in a low window. In an overlay 500 high, the card alone takes 470 and at most
  // 30 remain, yet the list still gets 80.
  return std::clamp(room, kMistakesMinHeight, kMistakesMaxHeight);
}

void TrainingReviewOverlay::replay() {
  // A copy, so the review holds whatever happens to the cubit's state while the replay is
  // arranged. The notice is made before close() as well, when the overlay is still on its review.
  const std::optional<TrainingRunReview> review = cubit_.state().review;
  if (!review) return;
  arrangeReplay(settings_, *review);
  const QString notice = replayNotice(*review);
  cubit_.close();
  SnackBar::show(*this, notice, scheduler_);
  // Sent last, when the settings are arranged and the review has been closed.
  emit replayArranged(notice);
}

void TrainingReviewOverlay::placeCard() {
  const int width =
      std::min(kCardMaxWidth, std::max(0, this->width() - 2 * theme::metrics::kOverlayMargin));
  // The width is fixed first, because wrapped lines decide the height from it. Activating the
  // layout then makes adjustSize use the current content rather than a stale size. An overlay
  // without usable width falls back to the full card width.
  card_->setFixedWidth(width > 0 ? width : kCardMaxWidth);
  card_->layout()->activate();
  card_->adjustSize();
  // Centred, but never above the top edge: a card higher than the overlay runs off at the bottom,
  // and its heading stays in view.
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
  // An open list takes its height from the window, so it is measured again. With no list open,
  // only the card has to be moved.
  if (listing_ != Listing::None) setListing(listing_);
  placeCard();
}

// The scrim takes every click, so nothing beneath it reacts.
void TrainingReviewOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TrainingReviewOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
// An event left unaccepted would pass on to the parent, so turning the wheel over the scrim could
// scroll what lies beneath.
void TrainingReviewOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

void TrainingReviewOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cubit_.close();
    event->accept();
    return;
  }
  // Other keys keep the default handling, which leaves them to the parent widget, unlike the mouse
  // events above.
  QWidget::keyPressEvent(event);
}

}  // namespace voxpile
