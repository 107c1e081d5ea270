// The QSO log of a long session. Target: with 499 contacts logged, adding the 500th (judging the
// whole run again, as every delivery of the live query does) and repainting the list takes at most
// 2 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QList>

#include "db/table_rows.h"
#include "ui/training/qso_record_list.h"
#include "ui/training/qso_record_model.h"
#include "ui/training/qso_result.h"
#include "support/discard_output.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

// A run of `count` contacts, every seventh callsign logged wrong and every fifth station worked
// twice.
QList<QsoTableData> run(int count) {
  QList<QsoTableData> rows;
  for (int i = 0; i < count; ++i) {
    QsoTableData row;
    row.id = i + 1;
    row.runId = QStringLiteral("run");
    row.utcInSeconds = i * 14;
    row.callsignCorrect = QStringLiteral("W%1AB%2").arg(i % 10).arg(i % 5 == 4 ? i - 1 : i);
    row.callsign = i % 7 == 0 ? row.callsignCorrect + QStringLiteral("X") : row.callsignCorrect;
    row.exchangeCorrect = QString::number(i + 1);
    row.exchange = row.exchangeCorrect;
    rows.append(row);
  }
  return rows;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs what the event loop has to do now: the layout of new rows, the scroll to the newest one
// and the repaint it asks for.
void runEventLoopTurns() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The list as the program shows it: in the theme, with the log's monospace face. Done once; the
// log lines of loading the fonts go nowhere.
void applyTheme() {
  static const bool applied = [] {
    auto previous = replaceLog(AppLogger::fileBacked(std::make_shared<DiscardOutput>()));
    theme::loadFonts();
    theme::apply(*qApp);
    replaceLog(std::move(previous));
    return true;
  }();
  benchmark::DoNotOptimize(applied);
}

void BM_QsoLogAdd500thRowAndRepaint(benchmark::State& state) {
  applyTheme();
  const QList<QsoTableData> full = run(500);
  const QList<QsoResult> before = qsoResultsFromRecords(full.mid(0, 499));
  QsoRecordList list;
  list.resize(1100, 520);
  list.show();
  list.setResults(before);
  runEventLoopTurns();
  PaintCounter counter;
  list.viewport()->installEventFilter(&counter);

  int iterations = 0;
  for (auto _ : state) {
    list.setResults(qsoResultsFromRecords(full));
    runEventLoopTurns();

    state.PauseTiming();
    ++iterations;
    list.setResults(before);
    runEventLoopTurns();
    state.ResumeTiming();
  }
  if (list.recordModel().rowCount() != 499) state.SkipWithError("the list lost rows");
  // Each addition and each removal repaints the list at least once.
  if (counter.paints < 2 * iterations) state.SkipWithError("the list was not repainted");
}
BENCHMARK(BM_QsoLogAdd500thRowAndRepaint)->Unit(benchmark::kMicrosecond);

// The part of the above that judges the run: every delivery turns the whole run into rows.
void BM_QsoLogJudge500Contacts(benchmark::State& state) {
  const QList<QsoTableData> full = run(500);
  for (auto _ : state) benchmark::DoNotOptimize(qsoResultsFromRecords(full));
}
BENCHMARK(BM_QsoLogJudge500Contacts)->Unit(benchmark::kMicrosecond);

// The part that draws: the whole visible list painted once.
void BM_QsoLogRepaint(benchmark::State& state) {
  applyTheme();
  QsoRecordList list;
  list.resize(1100, 520);
  list.show();
  list.setResults(qsoResultsFromRecords(run(500)));
  QApplication::processEvents();
  for (auto _ : state) list.viewport()->repaint();
}
BENCHMARK(BM_QsoLogRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
