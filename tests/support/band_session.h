// A whole session recorded as it sounds, and the figures that say whether it sounds like a real
// SSB band: where the received energy lies, clicks at clip edges, clipping, how far apart the
// stations' levels and voices are, and how long stations take to answer.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

#include "support/band_analysis.h"
#include "support/session_harness.h"

namespace voxpile::band {

struct Recording {
  int rate = 24000;
  std::vector<float> output;  // everything the sound card was given
  QList<HeardClip> clips;     // every clip, as handed to the engine
  QList<TrainingRunEvent> answers;
  QHash<QString, QString> accents;  // of every caller, by callsign
  qint64 audioSeed = 0;
  TrainingDifficulty difficulty;
  BandConditions conditions;
  int contacts = 0;
};

// Runs a session of `options` (its output rate is the recording's) with a scripted operator that
// copies every station, until it ends. With `muteBed` the noise bed plays silent.
Recording recordSession(SessionHarness::Options options, bool muteBed = false);
// The same with an operator of the caller's own: `operate` runs once the session has started and
// returns when it is done.
Recording recordSession(SessionHarness::Options options, bool muteBed,
                        const std::function<void(SessionHarness&)>& operate);
// An operator who cuts stations short: `times` times, once a station has spoken for a while, it
// presses F1 (CQ) over it, then stops the session.
void cutStationsShort(SessionHarness& h, int times);

struct Figures {
  SpectrumShares received;         // over the output while the operator does not transmit
  double largestClipEdge = 0.0;    // the largest first or last sample of any clip
  int clampedRuns = 0;             // in the whole output
  double levelSpreadDb = 0.0;      // loudest minus weakest received transmission (active level)
  int transmissions = 0;           // received transmissions measured
  int replies = 0;                 // stations answering the operator
  double fastestReplyMs = 0.0;
  double slowestReplyMs = 0.0;
  int largestPileup = 0;           // callers of the largest pile-up
  int distinctVoicesInIt = 0;      // of them, speaking in voices told apart (accent, pitch, tract)
  double lowestPitchHz = 0.0;      // of single stations' transmissions
  double highestPitchHz = 0.0;
};
Figures measure(const Recording& recording);

// How often the operator cut a station short, and the largest step in the output just after such
// a cut beyond the largest step of the station's own speech just before: positive when cutting
// clicks. Meant for a recording with the bed muted.
struct Cuts {
  int count = 0;
  double largestExcess = 0.0;
};
Cuts measureCuts(const Recording& recording);

}  // namespace voxpile::band
