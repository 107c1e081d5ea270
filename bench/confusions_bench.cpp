// What the operator mishears: the confusion table over a long history.
// Target: 100,000 logged contacts counted (aligned, and split by accent and difficulty) in at most
// 200 ms.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "training/copy_confusions.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

void BM_ConfusionTableOf100000Contacts(benchmark::State& state) {
  // Sent and typed calls of the kinds a history holds: right, one replaced, one dropped, one added.
  const QStringList sent = {u"DL1MN"_s, u"K5ABC"_s, u"W1AW"_s, u"JA1ABC"_s, u"VK2XYZ"_s};
  const QStringList typed = {u"DL1NN"_s, u"K5ABC"_s, u"W1W"_s, u"JA11ABC"_s, u"VK2XYZ"_s};
  const QStringList accents = {u"US"_s, u"JP"_s, u"UK"_s, u"IN"_s, u"RU"_s, u"Global"_s};
  const QStringList difficulties = {u"easy"_s, u"standard"_s, u"hard"_s};
  for (auto _ : state) {
    ConfusionTable table;
    for (int i = 0; i < 100'000; ++i) {
      table.add(sent[i % sent.size()], typed[i % typed.size()], accents[i % accents.size()],
                difficulties[i % difficulties.size()]);
    }
    benchmark::DoNotOptimize(table.overall().mostFrequent(3));
  }
}
BENCHMARK(BM_ConfusionTableOf100000Contacts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voxpile
