// The QSO log of a long session. Target: with 499 contacts logged, adding the 500th (judging the
// whole run again, as every delivery of the live query does) and repainting the list takes at most
// 2 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QList>

#include "db/table_rows.h"
#include "ui/qso_record_list.h"
#include "ui/qso_record_model.h"
#include "ui/qso_result.h"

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

void BM_QsoLogAdd500thRowAndRepaint(benchmark::State& state) {
  const QList<QsoTableData> full = run(500);
  const QList<QsoResult> before = qsoResultsFromRecords(full.mid(0, 499));
  QsoRecordList list;
  list.resize(1100, 520);
  list.show();
  list.setResults(before);
  QApplication::processEvents();
  list.viewport()->repaint();

  for (auto _ : state) {
    list.setResults(qsoResultsFromRecords(full));
    // The layout, the scroll to the newest row and the repaint.
    QApplication::processEvents();
    list.viewport()->repaint();

    state.PauseTiming();
    list.setResults(before);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  if (list.recordModel().rowCount() != 499) state.SkipWithError("the list lost rows");
}
BENCHMARK(BM_QsoLogAdd500thRowAndRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace voxpile
