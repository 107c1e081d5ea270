// `voxpile --verify` of a 60-minute session (target: at most 5 s): a session worked by the scripted
// operator until its clock ran out, exported, then replayed and compared through the real engine in
// virtual time, as the console command does it (reading the file included).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/verify_command.h"
#include "support/exported_session.h"

namespace voxpile {
namespace {

void BM_VerifySixtyMinuteSession(benchmark::State& state) {
  const WorkedSession worked =
      workAndExport({.durationMinutes = 60},
                    {ScriptedOperator::Mistake::WrongCallCharacter,
                     ScriptedOperator::Mistake::WrongExchange, ScriptedOperator::Mistake::Duplicate},
                    0);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hour.voxsession"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(worked.bytes) != worked.bytes.size()) {
    state.SkipWithError("could not write the session file");
    return;
  }
  file.close();
  for (auto _ : state) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    if (verifySessionFile(path, outStream, errStream) != kVerifiedStatus) {
      state.SkipWithError((out + err).toStdString().c_str());
      return;
    }
  }
  state.counters["contacts"] = double(worked.file.contacts.size());
  state.counters["inputs"] = double(worked.file.inputs.size());
  state.counters["file_kb"] = double(worked.bytes.size()) / 1024.0;
}
BENCHMARK(BM_VerifySixtyMinuteSession)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace voxpile
