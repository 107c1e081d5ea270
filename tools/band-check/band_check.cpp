// Renders 10-minute pile-up sessions in virtual time, plain and as a band, at every difficulty, and
// prints what they sound like in figures: the energy below, inside and above the receiver's
// passband, the largest clip edge, clamped runs, the spread of the stations' levels and pitches,
// how many voices the largest pile-up holds and how long stations take to answer. Writes
// spectrograms of the first minute of the standard session, plain and as a band, beside them.
//
//   voxpile_band_check [OUTPUT_DIR]   (default: band-check)
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "support/band_session.h"

using namespace voxpile;

namespace {

SessionHarness::Options sessionAt(const QString& difficulty, BandConditions band) {
  SessionHarness::Options options;
  options.modeId = QStringLiteral("pileup");
  options.difficultyId = difficulty;
  options.durationMinutes = 10;
  options.audioSeed = 20261217;
  options.outputRate = 24000;
  options.band = band;
  return options;
}

void print(const char* label, const band::Recording& r, const band::Figures& f) {
  std::printf(
      "%-18s %5d  %6.2f%% %6.2f%% %6.2f%%  %8.4f %7d  %6.1f dB  %5.0f-%-5.0f Hz  %2d of %-2d  "
      "%4.0f-%-4.0f ms\n",
      label, r.contacts, f.received.below * 100.0, f.received.passband * 100.0,
      f.received.above * 100.0, f.largestClipEdge, f.clampedRuns, f.levelSpreadDb,
      f.lowestPitchHz, f.highestPitchHz, f.distinctVoicesInIt, f.largestPileup, f.fastestReplyMs,
      f.slowestReplyMs);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("band-check");
  QDir().mkpath(out);

  std::printf("%-18s %5s  %7s %7s %7s  %8s %7s  %9s  %15s  %8s  %s\n", "session", "QSOs",
              "<300", "300-2.7k", ">2.7k", "edge", "clamped", "levels", "pitches", "voices",
              "replies");
  for (const QString& difficulty : {QStringLiteral("beginner"), QStringLiteral("standard"),
                                    QStringLiteral("advanced")}) {
    for (const bool plain : {true, false}) {
      const band::Recording r =
          band::recordSession(sessionAt(difficulty, plain ? BandConditions::allOff() : BandConditions{}));
      const QByteArray label = (difficulty + (plain ? QStringLiteral(" plain") : QStringLiteral(" band"))).toUtf8();
      print(label.constData(), r, band::measure(r));
      if (difficulty == QStringLiteral("standard")) {
        const std::span<const float> minute(r.output.data(),
                                            std::min<std::size_t>(r.output.size(), 60 * 24000));
        const QString file = out + (plain ? QStringLiteral("/pileup-plain.png")
                                          : QStringLiteral("/pileup-band.png"));
        band::spectrogram(minute, 24000).save(file);
      }
    }
  }

  const band::Recording cut =
      band::recordSession(sessionAt(QStringLiteral("standard"), BandConditions{}), true,
                          [](SessionHarness& h) { band::cutStationsShort(h, 10); });
  const band::Cuts cuts = band::measureCuts(cut);
  std::printf("\nstations cut short by F1: %d; largest step after a cut beyond the speech before it: "
              "%.4f\n",
              cuts.count, cuts.largestExcess);
  const band::Recording first = band::recordSession(sessionAt(QStringLiteral("standard"), BandConditions{}));
  const band::Recording again = band::recordSession(sessionAt(QStringLiteral("standard"), BandConditions{}));
  std::printf("replay of the standard band session sample-identical: %s\n",
              first.output == again.output ? "yes" : "NO");
  std::printf("spectrograms of the first minute: %s/pileup-plain.png, %s/pileup-band.png\n",
              out.toLocal8Bit().constData(), out.toLocal8Bit().constData());
  return first.output == again.output ? 0 : 1;
}
