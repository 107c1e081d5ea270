#include "contest_run/session_file_replay.h"

#include <QObject>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "common/wait_task.h"
#include "contest_run/contest_running_manager.h"
#include "contest_run/contest_timer.h"
#include "contest_run/operation_event.h"
#include "contest_run/virtual_session.h"
#include "training/session_replay.h"

namespace voxpile {
namespace {

// Time allowed after the last input for the session to end and its record to be written.
constexpr qint64 kSettleLimitMs = 120'000;

// The stations of the file, kept as the event log of its run, which the next session then serves
// as a replay.
void storeAnswers(VirtualSession& session, const SessionFile& file) {
  const QString sourceRunId = file.review.metadata().runId();
  QList<EventLogTableData> rows;
  for (const TrainingRunEvent& answer : file.answers) {
    EventLogTableData row;
    row.runId = sourceRunId;
    row.elapsedMs = answer.elapsedMs();
    row.eventType = answer.type();
    row.payload = answer.encode();
    rows.append(row);
  }
  waitOrThrow(session.database().insertEvents(std::move(rows)));
  session.settle();
}

void apply(VirtualSession& session, const OperatorInputEvent& input) {
  ContestManager& manager = session.manager();
  const std::shared_ptr<ContestRunningManager> running = manager.contestRunningManager();
  switch (input.kind()) {
    case OperatorInputEvent::Kind::Entry:
      session.input().setText(input.name() == OperatorInputEvent::kCallField
                                  ? ContestInputHandler::Field::Call
                                  : ContestInputHandler::Field::Exchange,
                              input.text());
      return;
    case OperatorInputEvent::Kind::Stop:
      manager.stopContest(input.name());
      return;
    case OperatorInputEvent::Kind::Key:
      if (input.name() == OperatorInputEvent::kSwitchFieldsKey) {
        running->switchFields();
        return;
      }
      if (const std::optional<OperationEvent> event = operationEventFromName(input.name())) {
        running->operate(*event);
        return;
      }
      throw std::runtime_error("the file holds a key this version does not know: " +
                               input.name().toStdString());
  }
}

}  // namespace

ReplayedSession replaySessionFile(VirtualSession& session, const SessionFile& file) {
  storeAnswers(session, file);
  // The session's seeds, contest, mode and difficulty, and its stations, as a replay from the past
  // sessions arranges them; then the settings the station had.
  arrangeReplay(session.settings(), file.review);
  file.station.applyTo(session.settings(), file.review.metadata().contestId());

  ContestManager& manager = session.manager();
  std::optional<TrainingRunReview> review;
  const QMetaObject::Connection reviewed =
      QObject::connect(&manager, &ContestManager::reviewStream,
                       [&review](const TrainingRunReview& published) { review = published; });
  session.start();
  if (!manager.isContestRunning()) {
    QObject::disconnect(reviewed);
    throw std::runtime_error("the session did not start");
  }

  QList<OperatorInputEvent> inputs = file.inputs;
  std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) {
    return a.elapsedMs() < b.elapsedMs();
  });
  ContestTimer& timer = manager.contestTimer();
  for (const OperatorInputEvent& input : inputs) {
    if (!manager.isContestRunning()) break;
    const qint64 wait = input.elapsedMs() - timer.sessionTimeMs();
    if (wait > 0) session.advance(wait);
    if (!manager.isContestRunning()) break;
    apply(session, input);
    session.settle();
  }
  const qint64 sessionLimitMs = file.station.durationMinutes * 60'000 + kSettleLimitMs;
  const bool ended = session.advanceUntil([&] { return review.has_value(); }, sessionLimitMs, 1000);
  QObject::disconnect(reviewed);
  if (!ended) throw std::runtime_error("the replayed session never ended");

  ReplayedSession replayed;
  replayed.contacts = waitOrThrow(session.database().qsosOfRun(review->metadata().runId()));
  session.settle();
  replayed.score = review->score();
  replayed.qsoCount = review->qsoCount();
  replayed.endReason = review->endReason();
  return replayed;
}

}  // namespace voxpile
