#include "contest_run/session_file_replay.h"

#include <QObject>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "common/wait_task.h"
#include "contest_run/contest_running_manager.h"
#include "contest_run/contest_timer.h"
#include "contest_run/operation_event.h"
#include "contest_run/spoken_command.h"
#include "contest_run/virtual_session.h"
#include "training/session_replay.h"

namespace voxpile {
namespace {

// Time allowed after the last input for the session to end and its record to be written.
constexpr qint64 kSettleLimitMs = 120'000;

// The stations of the file and the operator's recordings it sent, kept as the event log of its
// run, which the next session then serves and sends as a replay.
void storeEvents(VirtualSession& session, const SessionFile& file) {
  const QString sourceRunId = file.review.metadata().runId();
  QList<EventLogTableData> rows;
  for (const QList<TrainingRunEvent>* events : {&file.answers, &file.recordings}) {
    for (const TrainingRunEvent& event : *events) {
      EventLogTableData row;
      row.runId = sourceRunId;
      row.elapsedMs = event.elapsedMs();
      row.eventType = event.type();
      row.payload = event.encode();
      rows.append(row);
    }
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
      if (const std::optional<OperationEvent> event = spokenKeyFromName(input.name())) {
        running->operate(*event, true);
        return;
      }
      throw std::runtime_error("the file holds a key this version does not know: " +
                               input.name().toStdString());
  }
}

// Puts the operator's inputs back among the session's own transitions in the order they had: an
// input that acted after `turn` state changes comes after the turn-th change and before the next
// one. The session's own steps (a clip heard, the station's answer) take a few milliseconds less
// here than when it ran; a transition that would come before an input it followed is held back
// until that input has acted, and an input waits for the changes that came before it.
class Pacer {
 public:
  Pacer(VirtualSession& session, QList<OperatorInputEvent> inputs)
      : session_(session), inputs_(std::move(inputs)) {
    std::stable_sort(inputs_.begin(), inputs_.end(), [](const auto& a, const auto& b) {
      return a.elapsedMs() < b.elapsedMs();
    });
  }

  void gate(std::function<void()> make) {
    if (mustWait()) {
      held_.append(std::move(make));
    } else {
      make();
    }
  }

  void run() {
    ContestManager& manager = session_.manager();
    ContestTimer& timer = manager.contestTimer();
    while (next_ < inputs_.size()) {
      const OperatorInputEvent& input = inputs_[next_];
      if (!manager.isContestRunning()) break;
      const qint64 wait = input.elapsedMs() - timer.sessionTimeMs();
      if (wait > 0) session_.advance(wait);
      if (input.kind() != OperatorInputEvent::Kind::Entry) {
        session_.advanceUntil(
            [&] { return !manager.isContestRunning() || transitionCount() >= input.turn(); },
            kCatchUpLimitMs, kCatchUpStepMs);
      }
      if (!manager.isContestRunning()) break;
      ++next_;
      apply(session_, input);
      session_.settle();
      releaseHeld();
    }
    next_ = inputs_.size();
    releaseHeld();
  }

 private:
  static constexpr qint64 kCatchUpLimitMs = 10'000;
  static constexpr qint64 kCatchUpStepMs = 5;

  qint64 transitionCount() const {
    const auto running = session_.manager().contestRunningManager();
    return running ? running->transitionCount() : 0;
  }

  // True while an input still to come acted before the session's next own transition.
  bool mustWait() const {
    for (qsizetype i = next_; i < inputs_.size(); ++i) {
      if (inputs_[i].kind() == OperatorInputEvent::Kind::Entry) continue;
      return inputs_[i].turn() <= transitionCount();
    }
    return false;
  }

  void releaseHeld() {
    while (!held_.isEmpty() && !mustWait()) {
      const std::function<void()> make = held_.takeFirst();
      make();
      session_.settle();
    }
  }

  VirtualSession& session_;
  QList<OperatorInputEvent> inputs_;
  qsizetype next_ = 0;
  QList<std::function<void()>> held_;
};

}  // namespace

ReplayedSession replaySessionFile(VirtualSession& session, const SessionFile& file) {
  storeEvents(session, file);
  // The session's seeds, contest, mode and difficulty, and its stations, as a replay from the past
  // sessions arranges them; then the settings the station had.
  arrangeReplay(session.settings(), file.review);
  file.station.applyTo(session.settings(), file.review.metadata().contestId());

  ContestManager& manager = session.manager();
  Pacer pacer(session, file.inputs);
  manager.setTransitionGate([&pacer](std::function<void()> make) { pacer.gate(std::move(make)); });
  std::optional<TrainingRunReview> review;
  const QMetaObject::Connection reviewed =
      QObject::connect(&manager, &ContestManager::reviewStream,
                       [&review](const TrainingRunReview& published) { review = published; });
  const auto cleanUp = [&] {
    QObject::disconnect(reviewed);
    manager.setTransitionGate({});
  };
  try {
    session.start();
    if (!manager.isContestRunning()) throw std::runtime_error("the session did not start");
    pacer.run();
    const qint64 sessionLimitMs = file.station.durationMinutes * 60'000 + kSettleLimitMs;
    if (!session.advanceUntil([&] { return review.has_value(); }, sessionLimitMs, 1000)) {
      throw std::runtime_error("the replayed session never ended");
    }
  } catch (...) {
    if (manager.isContestRunning()) manager.stopContest();
    session.settle();
    cleanUp();
    throw;
  }
  cleanUp();

  ReplayedSession replayed;
  replayed.contacts = waitOrThrow(session.database().qsosOfRun(review->metadata().runId()));
  session.settle();
  replayed.score = review->score();
  replayed.qsoCount = review->qsoCount();
  replayed.endReason = review->endReason();
  return replayed;
}

}  // namespace voxpile
