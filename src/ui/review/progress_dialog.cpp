/*
 * Loads the training history in the background and shows it as four charts over the sessions and a
 * map of what was misheard. The constructor builds every page and both tabs, then starts the load;
 * its outcome picks the page of the stack to show. Once history_ is set, the filters are filled
 * from it and each filter change redraws its own tab from the same stored history, without loading
 * again. The stack's page order and the chart order have to match the Page and Plot enums, because
 * both are used as indexes.
 */
#include "ui/review/progress_dialog.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QScatterSeries>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "common/fire_and_forget.h"
#include "contest_type/contest_registry.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"
#include "training/training_difficulty.h"
#include "ui/review/confusion_heat_map.h"
#include "ui/widgets/loading_indicator.h"
#include "ui/widgets/settings_controls.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Sets both how many labels are built and how many confusions are asked for, so the two cannot
// drift apart.
constexpr int kMostFrequentShown = 3;
// The accents the calling stations speak with, as the filter lists them.
const QList<std::pair<QString, QString>> kAccents = {{u"US"_s, u"US and others"_s},
                                                     {u"UK"_s, u"British"_s},
                                                     {u"JP"_s, u"Japanese"_s},
                                                     {u"RU"_s, u"Russian"_s},
                                                     {u"IN"_s, u"Indian"_s}};

QLabel* styledLabel(const QString& text, const QString& textStyle, QWidget* parent,
                    const QString& colorRole = {}) {
  auto* label = new QLabel(text, parent);
  label->setProperty("textStyle", textStyle);
  // Without a role the property is left unset instead of being set to an empty name.
  if (!colorRole.isEmpty()) label->setProperty("colorRole", colorRole);
  return label;
}

Dropdown* filter(const QString& name, QWidget* parent) {
  auto* box = new Dropdown(parent);
  // The object name and the accessible name are the same text, so each filter in the dialog is
  // given a name of its own, even where two fields carry the same visible label.
  box->setObjectName(name);
  box->setAccessibleName(name);
  // Wide enough for the longest entry before the entries are known.
  box->setMinimumContentsLength(12);
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return box;
}

// The value an "All" entry stands for: no filter.
std::optional<QString> filterValue(const QComboBox* box) {
  const QVariant data = box->currentData();
  // The "All" entries are added without data, and a box with no entries has none either; both come
  // out as no filter.
  if (!data.isValid()) return std::nullopt;
  return data.toString();
}

QString difficultyName(const QString& id) {
  if (id.isEmpty()) return u"Not recorded"_s;
  for (const TrainingDifficulty& difficulty : TrainingDifficulty::values()) {
    if (difficulty.id() == id) return difficulty.label();
  }
  // An id that no known difficulty has is shown as it is stored, so such a session still gets a
  // name.
  return id;
}

QString contestName(const QString& id) {
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    if (definition->id() == id) return definition->name();
  }
  // As with difficulties, a contest missing from the registry goes by its id.
  return id;
}

// The local day a session started on: "4 May 2024".
QString sessionDay(qint64 startedAtUtc) {
  return QDateTime::fromMSecsSinceEpoch(startedAtUtc, Qt::UTC)
      .toLocalTime()
      .date()
      .toString(u"d MMM yyyy"_s);
}

// One chart's fixed properties. `value` is a plain function pointer, so the lambdas given for it
// must not capture anything; a result of nullopt means the session gets no point.
struct PlotSpec {
  QString title;
  QString axisTitle;
  // After a value, as a point's tooltip says it.
  QString unit;
  // Picks a fixed vertical scale made for percentages instead of one fitted to the data.
  bool percent;
  std::optional<double> (*value)(const SessionSummaryTableData&);
};

// The order sets each chart's place in the grid, and points() finds a chart by using its Plot as
// an index, so entries cannot be moved on their own.
const PlotSpec kPlots[] = {
    {u"Score per hour"_s, u"points per hour"_s, u" points per hour"_s, false,
     [](const SessionSummaryTableData& s) -> std::optional<double> { return s.scorePerHour; }},
    {u"Contacts per hour"_s, u"QSOs per hour"_s, u" QSOs per hour"_s, false,
     [](const SessionSummaryTableData& s) -> std::optional<double> { return s.qsosPerHour; }},
    {u"Callsign accuracy"_s, u"callsigns right (%)"_s, u"% of callsigns right"_s, true,
     [](const SessionSummaryTableData& s) -> std::optional<double> {
       // A session without this figure is left out instead of being plotted as zero; a share of
       // 0.925 is plotted as 92.5.
       if (!s.callsignAccuracy) return std::nullopt;
       return *s.callsignAccuracy * 100.0;
     }},
    {u"Exchange accuracy"_s, u"exchanges right (%)"_s, u"% of exchanges right"_s, true,
     [](const SessionSummaryTableData& s) -> std::optional<double> {
       if (!s.exchangeAccuracy) return std::nullopt;
       return *s.exchangeAccuracy * 100.0;
     }},
};

// Makes the frame of a chart without series or axes; plotSessions() adds those anew on each
// redraw. The view takes ownership of the chart.
QChartView* emptyPlot(const PlotSpec& spec, QWidget* parent) {
  auto* chart = new QChart;
  chart->setTitle(spec.title);
  chart->setTitleFont(theme::font(theme::TextStyle::TitleSmall));
  chart->setTitleBrush(theme::kOnSurface);
  chart->setBackgroundBrush(theme::kSurfaceContainer);
  chart->setBackgroundRoundness(theme::metrics::kCornerSmall);
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 8, 4));
  auto* view = new QChartView(chart, parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  view->setBackgroundBrush(Qt::NoBrush);
  view->setStyleSheet(u"background: transparent"_s);
  view->setAccessibleName(spec.title);
  view->setMinimumSize(300, 200);
  return view;
}

QValueAxis* axis(const QString& title, QChart& chart, Qt::Alignment alignment) {
  auto* axis = new QValueAxis(&chart);
  axis->setTitleText(title);
  axis->setTitleFont(theme::font(theme::TextStyle::BodySmall));
  axis->setTitleBrush(theme::kOnSurfaceVariant);
  axis->setLabelsFont(theme::font(theme::TextStyle::BodySmall));
  axis->setLabelsBrush(theme::kOnSurfaceVariant);
  axis->setGridLineColor(theme::kOutlineVariant);
  axis->setLinePenColor(theme::kOutline);
  // An axis has to be part of the chart before a series can be attached to it, which
  // plotSessions() does last.
  chart.addAxis(axis, alignment);
  return axis;
}

// Redraws `view` with one point per session that has a value, numbered 1... in time order.
void plotSessions(QChartView& view, const PlotSpec& spec,
                  const QList<SessionSummaryTableData>& sessions) {
  QChart& chart = *view.chart();
  // This deletes the old series as well, and with the dots goes their hover connection, so
  // handlers do not pile up over redraws.
  chart.removeAllSeries();
  for (QAbstractAxis* old : chart.axes()) {
    // Unlike the series, a removed axis is handed back to the caller and would stay alive as a
    // child of the chart, hence the delete.
    chart.removeAxis(old);
    delete old;
  }
  auto* line = new QLineSeries(&chart);
  auto* dots = new QScatterSeries(&chart);
  QPen pen(theme::kPrimary);
  pen.setWidthF(2.0);
  line->setPen(pen);
  dots->setColor(theme::kPrimary);
  dots->setBorderColor(theme::kSurface);
  // Smaller dots once there are more than 60 sessions, so that they crowd each other less.
  dots->setMarkerSize(sessions.size() > 60 ? 5.0 : 8.0);
  double highest = 0;
  for (qsizetype i = 0; i < sessions.size(); ++i) {
    const std::optional<double> value = spec.value(sessions[i]);
    // The number is the place in the list, not a count of points. If session 2 of 3 has no value,
    // the points lie at 1 and 3 and the line runs straight between them, so the hover text still
    // names the right session.
    if (!value) continue;
    line->append(double(i + 1), *value);
    dots->append(double(i + 1), *value);
    highest = std::max(highest, *value);
  }
  chart.addSeries(line);
  chart.addSeries(dots);
  // Pointing at a session says which it was.
  QObject::connect(
      dots, &QScatterSeries::hovered, &view,
      [&view, spec, sessions](const QPointF& point, bool entered) {
        // Undoes the i + 1 used for plotting. The handler has its own copies of the list and the
        // spec, so the index always refers to the sessions this chart was drawn from, even after
        // the caller's list is gone.
        const qsizetype index = qRound(point.x()) - 1;
        // Also called with `entered` false when the pointer leaves a dot, which takes the tooltip
        // away.
        if (!entered || index < 0 || index >= sessions.size()) {
          QToolTip::hideText();
          return;
        }
        const SessionSummaryTableData& s = sessions[index];
        QToolTip::showText(
            QCursor::pos(),
            u"Session %1, %2\n%3 · %4 · %5 QSOs\n%6%7"_s.arg(
                QString::number(index + 1), sessionDay(s.startedAtUtc), contestName(s.contestId),
                difficultyName(s.difficultyId), QString::number(s.qsoCount),
                QString::number(point.y(), 'f', 1), spec.unit),
            &view);
      });
  QValueAxis* x = axis(u"session, oldest first"_s, chart, Qt::AlignBottom);
  QValueAxis* y = axis(spec.axisTitle, chart, Qt::AlignLeft);
  // Half a session of room at each end, ticks on whole sessions.
  const qsizetype count = sessions.size();
  x->setLabelFormat(u"%d"_s);
  // Twelve sessions give a range of 0.5 to 12.5, which keeps the first and last dots clear of the
  // edges.
  x->setRange(0.5, double(count) + 0.5);
  x->setTickType(QValueAxis::TicksDynamic);
  x->setTickAnchor(1);
  // Keeps the axis to about eight labels: 20 sessions give an interval of 3, with ticks at 1, 4, 7
  // and so on to 19. The lower bound of 1 covers short and empty lists, where the quotient would
  // round to 1 or 0.
  x->setTickInterval(std::max<double>(1, std::ceil(double(count) / 8.0)));
  y->setLabelFormat(u"%d"_s);
  if (spec.percent) {
    // The extra 5 leaves room for a whole dot at 100, while the ticks fall on 0, 25, 50, 75 and
    // 100.
    y->setRange(0, 105);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(25);
  } else {
    // A tenth of headroom above the highest value, or a plain 0 to 10 when there are no points or
    // all are zero, since an axis needs some extent. The nice numbers then round the range and
    // ticks.
    y->setRange(0, highest <= 0 ? 10 : highest * 1.1);
    y->applyNiceNumbers();
  }
  // Attaching works only after both the series and the axes were added to the chart. Both series
  // share the same two axes, or the dots would not lie on the line.
  for (QXYSeries* series : {static_cast<QXYSeries*>(line), static_cast<QXYSeries*>(dots)}) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

// The column of a tab's page, below the tab bar.
QVBoxLayout* tabColumn(QWidget& tab) {
  auto* layout = new QVBoxLayout(&tab);
  layout->setContentsMargins(0, 12, 0, 0);
  layout->setSpacing(12);
  return layout;
}

QString rateText(const ContactErrors& errors) {
  // With no contacts there is no rate to speak of, so a sentence takes its place.
  if (errors.contacts == 0) return u"No contacts in this selection."_s;
  return u"%1% of contacts with the callsign or the exchange wrong (%2 of %3)"_s.arg(
      QString::number(errors.rate() * 100.0, 'f', 1), QString::number(errors.wrong),
      QString::number(errors.contacts));
}

}  // namespace

// Builds the whole dialog before the load starts. `load` is called once, from loadHistory(), and
// its result feeds both tabs.
ProgressDialog::ProgressDialog(Load load, QWidget* parent) : QDialog(parent) {
  setObjectName(u"progress"_s);
  setWindowTitle(u"Progress"_s);
  setModal(true);
  resize(kDefaultWidth, kDefaultHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  column->addWidget(styledLabel(u"Progress"_s, u"headlineSmall"_s, this));

  pages_ = new QStackedWidget(this);
  // Pages must be added in the order of the Page enum, since page() casts the stack's index
  // straight to it. The first one added is current from the start, so the loading page shows
  // without being selected.
  pages_->addWidget(statusPage(loadingText_, true));
  pages_->addWidget(statusPage(emptyText_, false));
  pages_->addWidget(statusPage(failedText_, false));
  // The labels exist only now: statusPage() creates them and sets the members through its
  // reference parameter.
  loadingText_->setText(u"Loading your history…"_s);
  emptyText_->setText(
      u"No sessions yet. Finish a training session and your progress is plotted here."_s);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(u"progressTabs"_s);
  tabs_->addTab(buildSessionsTab(), u"Sessions"_s);
  tabs_->addTab(buildConfusionsTab(), u"What you mishear"_s);
  pages_->addWidget(tabs_);
  column->addWidget(pages_, 1);

  auto* close = new QPushButton(u"Close"_s, this);
  close->setProperty("variant", u"text"_s);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  column->addWidget(close, 0, Qt::AlignRight);

  // Comes last because the coroutine runs at once up to its first suspension, and a load that
  // never suspends would fill pages, filters and charts from inside this call.
  fireAndForget(loadHistory(std::move(load)), u"ui.progress"_s);
}

// Makes a page with one centred message and stores its label in `label` for the caller. The
// stretches of 1 above and 2 below put the message a little above the middle.
QWidget* ProgressDialog::statusPage(QLabel*& label, bool spinner) {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addStretch(1);
  if (spinner) layout->addWidget(new LoadingIndicator(page), 0, Qt::AlignHCenter);
  label = styledLabel(QString(), u"bodyMedium"_s, page, u"onSurfaceVariant"_s);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addStretch(2);
  return page;
}

// Waits for the history and then shows either it or the error. `load` is taken by value so that it
// lives in the coroutine for as long as the wait lasts.
QCoro::Task<void> ProgressDialog::loadHistory(Load load) {
  // The user may close the dialog during the wait and its owner may delete it; the guarded pointer
  // turns null then.
  const QPointer<ProgressDialog> self(this);
  std::optional<ProgressHistory> loaded;
  QString failure;
  try {
    QCoro::Task<ProgressHistory> loading = load();
    ProgressHistory history = co_await std::move(loading);
    loaded = std::move(history);
  } catch (...) {
    // Covers both a `load` that throws when called and one that fails while awaited. The failure
    // is logged here, before the check below, so it is recorded even when the dialog no longer
    // exists.
    const ErrorInfo info = describeException(std::current_exception());
    log().error(u"failed to load the progress history", u"ui", {}, info.text, info.stackTrace);
    failure = info.text;
  }
  // From here on members are used, so the coroutine ends without touching them, and without
  // loadFinished(), if the dialog is gone.
  if (!self) co_return;
  if (loaded) {
    // Logged before the history is moved out of `loaded`, since the counts are read from it.
    log().info(u"Progress history shown", u"ui",
               {{u"sessions"_s, qint64(loaded->sessions.size())},
                {u"copies"_s, qint64(loaded->copies.callsigns().overall().copies())}});
    showHistory(std::move(*loaded));
  } else {
    failedText_->setText(u"Your history could not be read: "_s + failure);
    pages_->setCurrentIndex(int(Page::Failed));
  }
  // Sent after success and failure alike, once the final page is showing; page() tells which it
  // was.
  emit loadFinished();
}

void ProgressDialog::showHistory(ProgressHistory history) {
  // Worked out before the move below empties `history`. Copies without any session still count as
  // something to show: the charts then stay hidden, but the confusions have data.
  const bool empty =
      history.sessions.isEmpty() && history.copies.callsigns().overall().copies() == 0;
  history_ = std::move(history);
  if (empty) {
    pages_->setCurrentIndex(int(Page::Empty));
    return;
  }
  // The filters have to be filled first, because both show functions read their current entries.
  // Filling them causes no redraw of its own: `activated` is sent only when the user picks an
  // entry.
  fillFilters();
  showSessions();
  showConfusions();
  pages_->setCurrentIndex(int(Page::History));
}

ProgressDialog::Page ProgressDialog::page() const { return Page(pages_->currentIndex()); }

QString ProgressDialog::statusText() const {
  switch (page()) {
    case Page::Loading:
      return loadingText_->text();
    case Page::Empty:
      return emptyText_->text();
    case Page::Failed:
      return failedText_->text();
    case Page::History:
      break;
  }
  // The history page has no status message, so it yields an empty text.
  return QString();
}

QWidget* ProgressDialog::buildSessionsTab() {
  auto* tab = new QWidget(this);
  QVBoxLayout* layout = tabColumn(*tab);
  auto* filters = new QHBoxLayout;
  filters->setSpacing(12);
  contest_ = filter(u"Contest"_s, tab);
  difficulty_ = filter(u"Difficulty"_s, tab);
  const FieldSurface surface = FieldSurface::ContainerHigh;
  filters->addWidget(new OutlinedField(u"Contest"_s, contest_, surface, tab));
  filters->addWidget(new OutlinedField(u"Difficulty"_s, difficulty_, surface, tab));
  sessionsCaption_ = styledLabel(QString(), u"bodyMedium"_s, tab, u"onSurfaceVariant"_s);
  filters->addWidget(sessionsCaption_, 1, Qt::AlignVCenter);
  layout->addLayout(filters);
  auto* grid = new QGridLayout;
  grid->setSpacing(12);
  // The index runs along the rows of a two-column grid: chart 2 goes to row 1, column 0.
  for (int i = 0; i < 4; ++i) {
    plots_.append(emptyPlot(kPlots[i], tab));
    grid->addWidget(plots_.last(), i / 2, i % 2);
  }
  layout->addLayout(grid, 1);
  for (QComboBox* box : {contest_, difficulty_}) {
    // Connected to the user's choice rather than to every change of the index, so that clearing
    // and refilling the box in fillFilters() does not call showSessions() halfway through.
    connect(box, &QComboBox::activated, this, &ProgressDialog::showSessions);
  }
  return tab;
}

QWidget* ProgressDialog::buildConfusionsTab() {
  auto* tab = new QWidget(this);
  QVBoxLayout* layout = tabColumn(*tab);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(12);
  callsigns_ = new QPushButton(u"Callsigns"_s, tab);
  numbers_ = new QPushButton(u"Exchange numbers"_s, tab);
  // The group is exclusive by default, so exactly one of the two buttons stays checked and
  // showConfusions() needs to ask only one of them.
  auto* which = new QButtonGroup(tab);
  for (QAbstractButton* button : {callsigns_, numbers_}) {
    button->setCheckable(true);
    button->setProperty("variant", u"segment"_s);
    which->addButton(button);
    controls->addWidget(button);
  }
  callsigns_->setObjectName(u"callsignsButton"_s);
  numbers_->setObjectName(u"exchangeNumbersButton"_s);
  callsigns_->setChecked(true);
  accent_ = filter(u"Accent"_s, tab);
  // Named apart from the "Difficulty" filter of the other tab, though the field around it shows
  // the same label.
  copyDifficulty_ = filter(u"Difficulty of the copies"_s, tab);
  const FieldSurface surface = FieldSurface::ContainerHigh;
  controls->addSpacing(12);
  controls->addWidget(new OutlinedField(u"Accent"_s, accent_, surface, tab));
  controls->addWidget(new OutlinedField(u"Difficulty"_s, copyDifficulty_, surface, tab));
  controls->addStretch(1);
  layout->addLayout(controls);

  auto* body = new QHBoxLayout;
  body->setSpacing(24);
  auto* mapColumn = new QVBoxLayout;
  heatMap_ = new ConfusionHeatMap(tab);
  heatMapNote_ = styledLabel(QString(), u"bodyMedium"_s, tab, u"onSurfaceVariant"_s);
  heatMapNote_->setWordWrap(true);
  mapColumn->addWidget(heatMap_, 0, Qt::AlignLeft | Qt::AlignTop);
  mapColumn->addWidget(heatMapNote_, 0, Qt::AlignTop);
  mapColumn->addStretch(1);
  body->addLayout(mapColumn, 3);

  auto* side = new QVBoxLayout;
  side->setSpacing(8);
  side->addWidget(styledLabel(u"Misheard most"_s, u"titleMedium"_s, tab));
  // A fixed set of labels, reused on each redraw; showConfusions() fills them by index and hides
  // the ones it does not need.
  for (int i = 0; i < kMostFrequentShown; ++i) {
    mostFrequent_.append(styledLabel(QString(), u"bodyMedium"_s, tab));
    mostFrequent_.last()->setWordWrap(true);
    side->addWidget(mostFrequent_.last());
  }
  side->addSpacing(12);
  side->addWidget(styledLabel(u"Contacts logged wrong"_s, u"titleMedium"_s, tab));
  errorRate_ = styledLabel(QString(), u"bodyMedium"_s, tab);
  errorRate_->setWordWrap(true);
  side->addWidget(errorRate_);
  side->addSpacing(12);
  QLabel* legend = styledLabel(
      u"Rows are what the station sent, columns what you typed; each cell gives how often, and "
      "the share of that character's occurrences. The darker the cell, the more often it "
      "happens."_s,
      u"bodySmall"_s, tab, u"onSurfaceVariant"_s);
  legend->setWordWrap(true);
  side->addWidget(legend);
  side->addStretch(1);
  body->addLayout(side, 2);
  layout->addLayout(body, 1);

  // Reacts to clicks only, so checking a button from code changes the selection without redrawing.
  connect(which, &QButtonGroup::buttonClicked, this, &ProgressDialog::showConfusions);
  for (QComboBox* box : {accent_, copyDifficulty_}) {
    connect(box, &QComboBox::activated, this, &ProgressDialog::showConfusions);
  }
  return tab;
}

// Rebuilds the four menus from history_, which must be set. Each begins with an "All" entry that
// carries no data, which filterValue() reads as no filter; clearing and refilling leaves that
// entry selected.
void ProgressDialog::fillFilters() {
  contest_->clear();
  difficulty_->clear();
  accent_->clear();
  copyDifficulty_->clear();
  contest_->addItem(u"All contests"_s);
  difficulty_->addItem(u"All difficulties"_s);
  accent_->addItem(u"All accents"_s);
  copyDifficulty_->addItem(u"All difficulties"_s);
  // Only what the history holds, in the menus' own order.
  QSet<QString> contests;
  QSet<QString> difficulties;
  for (const SessionSummaryTableData& session : history_->sessions) {
    contests.insert(session.contestId);
    difficulties.insert(session.difficultyId);
  }
  for (const ContestDefinition* definition : ContestRegistry::all()) {
    // remove() answers whether the id was present and takes it out in the same step, so afterwards
    // the set holds only contests the registry does not know.
    if (contests.remove(definition->id())) contest_->addItem(definition->name(), definition->id());
  }
  // Those leftovers still get an entry, named by their id, and follow the registered contests in
  // no fixed order.
  for (const QString& other : contests) contest_->addItem(contestName(other), other);
  const auto& copyDifficulties = history_->copies.callsigns().byDifficulty();
  for (const TrainingDifficulty& d : TrainingDifficulty::values()) {
    // The two difficulty menus are filled separately: one from the sessions, the other from the
    // callsign copies, which may cover different difficulties.
    if (difficulties.contains(d.id())) difficulty_->addItem(d.label(), d.id());
    if (copyDifficulties.contains(d.id())) copyDifficulty_->addItem(d.label(), d.id());
  }
  if (copyDifficulties.contains(QString())) {
    copyDifficulty_->addItem(difficultyName(QString()), QString(u""_s));
  }
  const auto& accents = history_->copies.callsigns().byAccent();
  // Walking the fixed table instead of the history gives the menu the table's order and its
  // readable names.
  for (const auto& [id, name] : kAccents) {
    if (accents.contains(id)) accent_->addItem(name, id);
  }
}

void ProgressDialog::showSessions() {
  // No history is held until the load has succeeded, so there is nothing to draw before that.
  if (!history_) return;
  const QList<SessionSummaryTableData> sessions =
      filterSessions(history_->sessions, filterValue(contest_), filterValue(difficulty_));
  for (int i = 0; i < 4; ++i) {
    // Drawn even when no session matches: the chart is hidden in that case, but the redraw clears
    // the earlier points, so points() does not return those of a former selection.
    plotSessions(*plots_[i], kPlots[i], sessions);
    plots_[i]->setVisible(!sessions.isEmpty());
  }
  if (sessions.isEmpty()) {
    sessionsCaption_->setText(
        history_->sessions.isEmpty()
            ? u"No sessions yet: only contacts of older sessions are stored."_s
            : u"No sessions match these filters."_s);
    return;
  }
  sessionsCaption_->setText(
      sessions.size() == 1
          ? u"1 session, on %1"_s.arg(sessionDay(sessions.first().startedAtUtc))
          : u"%1 sessions, %2 to %3"_s.arg(QString::number(sessions.size()),
                                           sessionDay(sessions.first().startedAtUtc),
                                           sessionDay(sessions.last().startedAtUtc)));
}

// Redraws the second tab for the chosen kind of copy, accent and difficulty. The map, its note and
// the "Misheard most" list share one set of counts.
void ProgressDialog::showConfusions() {
  if (!history_) return;
  const CopyHistory& copies = history_->copies;
  const CopyKind kind = numbers_->isChecked() ? CopyKind::ExchangeNumbers : CopyKind::Callsigns;
  const std::optional<QString> accent = filterValue(accent_);
  const std::optional<QString> difficulty = filterValue(copyDifficulty_);
  const ConfusionCounts counts = copies.counts(kind, accent, difficulty);
  // Not given the kind of copy: the share of wrong contacts covers callsign and exchange together,
  // so switching between the two buttons leaves it as it is.
  const ContactErrors errors = copies.errorsOf(accent, difficulty);
  heatMap_->setCounts(counts);
  // Read back from the map, so setCounts() has to come first.
  const bool nothing = heatMap_->cells().isEmpty();
  heatMap_->setVisible(!nothing);
  // Tested before `nothing`, because a selection without copies leaves the map empty too and would
  // otherwise be praised as all correct.
  if (counts.copies() == 0) {
    heatMapNote_->setText(u"No copies in this selection."_s);
  } else if (nothing) {
    heatMapNote_->setText(
        counts.copies() == 1
            ? u"Nothing misheard: the one copy in this selection was right."_s
            : u"Nothing misheard: all %1 copies in this selection were right."_s.arg(
                  counts.copies()));
  } else {
    heatMapNote_->setText(u"From %1 copies, %2 of them wrong."_s.arg(
        QString::number(counts.copies()), QString::number(counts.wrongCopies())));
  }
  const QList<std::pair<Confusion, int>> top = counts.mostFrequent(kMostFrequentShown);
  for (int i = 0; i < kMostFrequentShown; ++i) {
    QLabel* label = mostFrequent_[i];
    // The first label stays visible even without a confusion, to carry "Nothing yet."; the others
    // are hidden and emptied. With two confusions, labels 0 and 1 are filled and label 2
    // disappears.
    label->setVisible(i < top.size() || i == 0);
    if (i < top.size()) {
      label->setText(confusionInWords(top[i].first, top[i].second));
    } else {
      label->setText(i == 0 ? u"Nothing yet."_s : QString());
    }
  }
  errorRate_->setText(rateText(errors));
}

QList<QPointF> ProgressDialog::points(Plot which) const {
  const QList<QAbstractSeries*> series = plots_[int(which)]->chart()->series();
  if (series.isEmpty()) return {};
  // Relies on plotSessions() adding the line before the dots. Both hold the same points, with the
  // session number as x and the plotted figure as y.
  return static_cast<QXYSeries*>(series.first())->points();
}

QString ProgressDialog::sessionsCaption() const { return sessionsCaption_->text(); }

QStringList ProgressDialog::mostFrequentTexts() const {
  QStringList texts;
  for (const QLabel* label : mostFrequent_) {
    // Unused labels hold an empty text and are left out, so the list is as long as what is shown;
    // with no confusions it holds just the "Nothing yet." line.
    if (!label->text().isEmpty()) texts.append(label->text());
  }
  return texts;
}

QString ProgressDialog::errorRateText() const { return errorRate_->text(); }
QString ProgressDialog::heatMapNote() const { return heatMapNote_->text(); }

}  // namespace voxpile
