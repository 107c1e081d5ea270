// The owner of the training sessions: starts a session when RUN is pressed, stops it on STOP, when
// its time is up or when no station is left, and keeps its record: the session's row, every answer
// served (the event log of the run, written as the session goes, at least once a second, and
// completed at the stop) and the review of the session. A session cut short keeps what was written.
//
// The four streams below are delivered on a later turn of the event loop, in publication order,
// whatever the connection.
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "contest_run/contest_data_manager.h"
#include "contest_run/contest_running_manager.h"
#include "db/table_rows.h"
#include "training/operator_input_event.h"
#include "training/training_run_event.h"
#include "training/training_run_metadata.h"
#include "training/training_run_review.h"

namespace voxpile {

class AnswerSource;
class DrillPlan;
class ContestAnswer;
class ContestTimer;
class ContestType;
struct ContestStartPlan;

class ContestManager : public QObject {
  Q_OBJECT

 public:
  enum class Lifecycle { Idle, Starting, Running, Stopping };

  // Where the stations of the current session come from.
  static constexpr QStringView kLiveSource = u"live";
  static constexpr QStringView kSeedReplaySource = u"seed-replay";
  static constexpr QStringView kRecordedReplaySource = u"recorded-replay";

  // Makes the running session of a start; ContestRunningManager::start unless a test puts in its
  // own, to see how the manager meets a session that cannot be made.
  using SessionFactory = std::function<std::shared_ptr<ContestRunningManager>(
      const ContestDataManager&, ContestTimer&, ContestRunningManager::Config)>;

  // The services in `data` must outlive the manager.
  explicit ContestManager(const ContestDataManager& data, QObject* parent = nullptr);
  ~ContestManager() override;

  // Starts a session. Does nothing while one is starting or running. Refuses (with a warning, and
  // nothing published) when a live session would have no station to call. When the running
  // session cannot be made, everything started for it is taken down again and the error ends
  // the task.
  QCoro::Task<void> startContest();
  // Stops the running session for `reason` ("stopped", "duration_elapsed", or the answer source's
  // reason); does nothing when no session runs.
  void stopContest(const QString& reason = QStringLiteral("stopped"));

  Lifecycle lifecycle() const { return lifecycle_; }
  bool isContestRunning() const { return lifecycle_ == Lifecycle::Running; }
  ContestTimer& contestTimer();
  // The services every session is made with.
  const ContestDataManager& dataManager() const { return data_; }
  // The current (or last) run id; empty before the first start.
  const QString& contestRunId() const { return runId_; }
  // The current (or last) running session; null before the first start.
  std::shared_ptr<ContestRunningManager> contestRunningManager() const { return running_; }
  const std::optional<TrainingRunMetadata>& metadata() const { return metadata_; }
  QString answerSourceLabel() const { return answerSourceLabel_; }
  // The current session's event log so far: answers served and messages sent from recordings.
  const QList<TrainingRunEvent>& recordedEvents() const { return recordedEvents_; }
  // Its "answer" events alone.
  QList<TrainingRunEvent> recordedAnswers() const;
  void setSessionFactoryForTesting(SessionFactory factory) { sessionFactory_ = std::move(factory); }
  // When the sessions started from now on make their own transitions (a replay paces them as they
  // were made when the session ran); none for at once.
  void setTransitionGate(std::function<void(std::function<void()> make)> gate) {
    transitionGate_ = std::move(gate);
  }

  // Session-clock seconds of the latest unique contacts of the current run (as many as the rate
  // looks at, kQsoRateWindow), oldest first.
  QCoro::Task<QList<qint64>> recentCurrentRunQsoTimes();

 signals:
  void contestRunIdStream(const QString& runId);
  void isContestRunningStream(bool running);
  void contestTypeStream(std::shared_ptr<const voxpile::ContestType> contestType);
  // The review of a session that ended, once it is in the history and the session's record is
  // written; `recordStored` is false when part of that record (its row, a contact, its event log)
  // could not be stored, so that the session cannot be replayed as it ran.
  void reviewStream(const voxpile::TrainingRunReview& review, bool recordStored);
  // The first failure of a session to store part of its record; at most once per session.
  void storageFailedStream(const QString& runId);
  // A contact of the running session that the log could not store, as the operator logged it.
  void unstoredContactStream(const voxpile::QsoTableData& row);
  // What a session that starts should tell the operator first, in words (what a drill drills).
  void sessionNoticeStream(const QString& notice);

 private:
  QCoro::Task<QList<TrainingRunEvent>> loadEvents(QString replayRunId);
  void startRunningSession(quint64 generation, const ContestStartPlan& plan,
                           std::unique_ptr<AnswerSource> replaySource,
                           std::shared_ptr<KeyerRecordings> recordings);
  void abandonStart(std::exception_ptr error);
  // What has been stored of one session's record; shared with the writes still under way after
  // the session ended.
  struct SessionRecord {
    QString runId;
    bool incomplete = false;
  };
  void recordAnswer(const ContestAnswer& answer);
  // An input of the operator; kept only while a session starts or runs.
  void recordInput(const OperatorInputEvent& input);
  // A message went out from the operator's recording: logged with the recording the first time,
  // and again only when the recording differs from the one logged.
  void recordKeyerMessage(KeyerMessage message, const QByteArray& recording);
  void recordEvent(qint64 elapsedMs, const QString& type, const QString& payload);
  // The event-log rows not yet handed to the database, marked as handed.
  QList<EventLogTableData> takeUnstoredEvents();
  // Writes the events recorded since the last write; called every second of a session.
  void storePendingEvents();
  // Awaits one write of the session's record; a failure is logged as `failure` and noted.
  QCoro::Task<void> storeRecordPart(std::shared_ptr<SessionRecord> record,
                                    QCoro::Task<void> writing, QString failure);
  QCoro::Task<void> storeEvents(std::shared_ptr<SessionRecord> record,
                                QList<EventLogTableData> rows);
  void noteStorageFailure(SessionRecord& record);
  // Completes the event log, stores the review, marks the run ended and publishes the review.
  QCoro::Task<void> finishSession(std::shared_ptr<SessionRecord> record,
                                  QList<EventLogTableData> lastEvents, TrainingRunMetadata metadata,
                                  std::shared_ptr<const ContestType> contestType, QString reason);
  // The plan a drill replaying `replayRunId` drills: the one that session stored; none when it
  // stored none or it cannot be read.
  QCoro::Task<std::optional<DrillPlan>> replayedDrillPlan(QString replayRunId);
  // The plan of a drill from every contact logged so far, and the notice that says it; a drill
  // that cannot read them runs as a normal run.
  QCoro::Task<std::pair<DrillPlan, QString>> planDrillFromHistory(TrainingDifficulty difficulty);
  // Delivers `emitter` on a later turn of the event loop.
  template <typename Fn>
  void publish(Fn emitter) {
    QMetaObject::invokeMethod(this, std::move(emitter), Qt::QueuedConnection);
  }

  ContestDataManager data_;
  std::unique_ptr<ContestTimer> contestTimer_;
  Lifecycle lifecycle_ = Lifecycle::Idle;
  // Goes up at every start: callbacks of an earlier session carry an older value and do nothing.
  quint64 generation_ = 0;
  QString runId_;
  std::shared_ptr<ContestRunningManager> running_;
  std::optional<TrainingRunMetadata> metadata_;
  std::shared_ptr<const ContestType> contestType_;
  // Answers served and messages sent from recordings, in the order recorded.
  QList<TrainingRunEvent> recordedEvents_;
  qsizetype answerCount_ = 0;
  QHash<KeyerMessage, QByteArray> loggedRecordings_;
  // The session's event log (answers, the station's settings, the operator's inputs, the
  // recordings sent) not yet handed to the database, in the order recorded.
  QList<EventLogTableData> unstoredEvents_;
  std::shared_ptr<SessionRecord> record_;
  QString answerSourceLabel_ = kLiveSource.toString();
  SessionFactory sessionFactory_ = &ContestRunningManager::start;
  std::function<void(std::function<void()> make)> transitionGate_;
};

}  // namespace voxpile
