#include "ui/review/training_review_cubit.h"

#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "training/drill_plan.h"
#include "training/stored_drill_plan.h"
#include "training/training_mode.h"

namespace voxpile {
namespace {

// How the drill of `runId` went, from the plan it stored and its contacts; nothing when the plan
// cannot be read.
QCoro::Task<QStringList> drillOutcomesOfRun(AppDatabase& database, QString runId,
                                            QList<QsoTableData> rows) {
  std::optional<DrillPlan> plan;
  try {
    QCoro::Task<std::optional<DrillPlan>> reading = storedDrillPlan(database, runId);
    plan = co_await std::move(reading);
  } catch (const std::exception& e) {
    log().warn(u"Reading the reviewed drill's plan failed", u"ui",
               {{QStringLiteral("runId"), runId}}, QString::fromStdString(e.what()));
  }
  if (!plan) co_return QStringList();
  if (plan->isFallback()) co_return QStringList{kDrillFallbackReviewLine.toString()};
  QStringList lines;
  for (const DrillOutcome& outcome : drillOutcomes(*plan, rows)) {
    lines.append(drillOutcomeInWords(outcome));
  }
  co_return lines;
}

}  // namespace

TrainingReviewCubit::TrainingReviewCubit(ContestManager& manager, AppDatabase& database,
                                         QObject* parent)
    : QObject(parent), database_(database) {
  connect(&manager, &ContestManager::reviewStream, this, &TrainingReviewCubit::show);
}

TrainingReviewCubit::~TrainingReviewCubit() { *alive_ = false; }

void TrainingReviewCubit::show(const TrainingRunReview& review, bool recordStored) {
  const quint64 generation = ++generation_;
  TrainingReviewState loading;
  loading.review = review;
  loading.recordStored = recordStored;
  // Without a contact there is nothing to read.
  loading.mistakesStatus = review.qsoCount() == 0 ? TrainingReviewState::Mistakes::Loaded
                                                  : TrainingReviewState::Mistakes::Loading;
  setState(std::move(loading));
  const bool drill = TrainingMode::fromId(review.metadata().modeId()).isDrill();
  if (review.qsoCount() == 0 && !drill) return;

  fireAndForget(
      [](TrainingReviewCubit* self, std::weak_ptr<bool> alive, quint64 generation, QString runId,
         bool readContacts, bool drill) -> QCoro::Task<void> {
        AppDatabase& database = self->database_;
        std::optional<QList<QsoTableData>> rows;
        QString error;
        try {
          if (readContacts) {
            QCoro::Task<QList<QsoTableData>> reading = database.qsosOfRun(runId);
            rows = co_await std::move(reading);
          } else {
            rows.emplace();
          }
        } catch (const std::exception& e) {
          error = QString::fromStdString(e.what());
        }
        QStringList drillOutcomes;
        if (drill && rows) {
          QCoro::Task<QStringList> reading = drillOutcomesOfRun(database, runId, *rows);
          drillOutcomes = co_await std::move(reading);
        }
        if (alive.expired() || generation != self->generation_) co_return;
        TrainingReviewState next = self->state_;
        next.drillOutcomes = std::move(drillOutcomes);
        if (!readContacts) {
          self->setState(std::move(next));
          co_return;
        }
        // A review with contacts whose rows are gone (a log kept in memory only) has nothing
        // to list, which is not the same as having no mistakes.
        if (rows && !rows->isEmpty()) {
          next.mistakes = reviewMistakes(*rows);
          next.mostMisheard = mostMisheard(*rows, kMostMisheardShown);
          next.mistakesStatus = TrainingReviewState::Mistakes::Loaded;
        } else {
          if (!rows) {
            log().warn(u"Reading the reviewed session's contacts failed", u"ui",
                       {{QStringLiteral("runId"), runId}}, error);
          }
          next.mistakesStatus = TrainingReviewState::Mistakes::Unavailable;
        }
        self->setState(std::move(next));
      }(this, alive_, generation, review.metadata().runId(), review.qsoCount() > 0, drill),
      QStringLiteral("training review mistakes"));
}

void TrainingReviewCubit::close() {
  ++generation_;
  setState({});
}

void TrainingReviewCubit::setState(TrainingReviewState state) {
  state_ = std::move(state);
  emit changed(state_);
}

}  // namespace voxpile
