/*
 * Turns each finished run announced by the contest manager into a review state, published at once
 * and completed as background reads end. One read gathers the contacts, mistakes and kept sound,
 * and another, for drills only, gathers the drill outcomes. They can finish in either order, so
 * each copies the current state after its last wait and fills in just its own fields. A generation
 * number, raised by every new review and by closing, makes late results for an earlier review fall
 * away.
 */
#include "ui/review/training_review_cubit.h"

#include "common/fire_and_forget.h"
#include "contest_run/contest_manager.h"
#include "db/app_database.h"
#include "logging/app_logger.h"
#include "training/drill_plan.h"
#include "training/stored_drill_plan.h"
#include "training/training_mode.h"

namespace voxpile {

TrainingReviewCubit::TrainingReviewCubit(ContestManager& manager, AppDatabase& database,
                                         QObject* parent)
    : QObject(parent), database_(database) {
  connect(&manager, &ContestManager::reviewStream, this, &TrainingReviewCubit::show);
}

// Releasing `alive_` is what expires the weak pointers held by reads still under way.
TrainingReviewCubit::~TrainingReviewCubit() { *alive_ = false; }

void TrainingReviewCubit::show(const TrainingRunReview& review, bool recordStored) {
  const quint64 generation = ++generation_;
  TrainingReviewState loading;
  loading.review = review;
  loading.recordStored = recordStored;
  // Without a contact there is nothing to read.
  loading.mistakesStatus = review.qsoCount() == 0 ? TrainingReviewState::Mistakes::Loaded
                                                  : TrainingReviewState::Mistakes::Loading;
  // Must precede the reads: QCoro tasks start running at once and build on `state_`, so setting
  // the loading state later could overwrite their results.
  setState(std::move(loading));
  // Placed before the return for zero contacts, so a drill in which nothing was logged still gets
  // its outcomes read.
  if (TrainingMode::fromId(review.metadata().modeId()).isDrill()) {
    showDrillOutcomes(generation, review.metadata().runId());
  }
  if (review.qsoCount() == 0) return;

  fireAndForget(
      [](TrainingReviewCubit* self, std::weak_ptr<bool> alive, quint64 generation,
         QString runId) -> QCoro::Task<void> {
        AppDatabase& database = self->database_;
        // Stays without a value if the read throws, which keeps a failed read distinct from one
        // that found no rows. Both end as Unavailable, but only the failure is logged below.
        std::optional<QList<QsoTableData>> rows;
        QString error;
        try {
          QCoro::Task<QList<QsoTableData>> reading = database.qsosOfRun(runId);
          rows = co_await std::move(reading);
        } catch (const std::exception& e) {
          error = QString::fromStdString(e.what());
        }
        // If review 5 is being read when another is shown, `generation_` becomes 6 and the rows
        // for 5 are dropped here instead of appearing under the new review.
        if (alive.expired() || generation != self->generation_) co_return;
        // What was kept of the sound; a session recorded before it was kept has none.
        ListenIndex listen;
        if (rows && !rows->isEmpty()) {
          // Has its own try block so that a failure here costs only the sound: `listen` stays
          // empty and the mistakes are still shown.
          try {
            QCoro::Task<ListenIndex> readingIndex = loadListenIndex(database, runId);
            listen = co_await std::move(readingIndex);
          } catch (const std::exception& e) {
            log().warn(u"Reading what was kept of the reviewed session's sound failed", u"ui",
                       {{QStringLiteral("runId"), runId}}, QString::fromStdString(e.what()));
          }
          // The second wait gives the operator another chance to close or switch the review, so
          // the earlier check no longer counts.
          if (alive.expired() || generation != self->generation_) co_return;
        }
        // Copied only now, after the last wait. A copy taken earlier would erase drill outcomes
        // that arrived in the meantime.
        TrainingReviewState next = self->state_;
        next.listen = std::move(listen);
        // A review with contacts whose rows are gone (a log kept in memory only) has nothing
        // to list, which is not the same as having no mistakes.
        if (rows && !rows->isEmpty()) {
          next.mistakes = reviewMistakes(*rows);
          next.contacts = reviewContacts(*rows);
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
      }(this, alive_, generation, review.metadata().runId()),
      QStringLiteral("training review mistakes"));
}

// Raising the generation first makes pending reads discard their results, so they can't refill the
// state that is cleared here.
void TrainingReviewCubit::close() {
  ++generation_;
  setState({});
}

// Every state change goes through here; `state_` is already the new one when `changed` is emitted.
void TrainingReviewCubit::setState(TrainingReviewState state) {
  state_ = std::move(state);
  emit changed(state_);
}

void TrainingReviewCubit::showDrillOutcomes(quint64 generation, const QString& runId) {
  fireAndForget(
      [](TrainingReviewCubit* self, std::weak_ptr<bool> alive, quint64 generation,
         QString runId) -> QCoro::Task<void> {
        QStringList lines;
        try {
          QCoro::Task<std::optional<DrillPlan>> readingPlan =
              storedDrillPlan(self->database_, runId);
          const std::optional<DrillPlan> plan = co_await std::move(readingPlan);
          // A fallback plan gives this single line and its contacts are not read; any other plan
          // gives one line per outcome. Without a stored plan `lines` stays empty.
          if (plan && plan->isFallback()) lines.append(kDrillFallbackReviewLine.toString());
          if (plan && !plan->isFallback()) {
            QCoro::Task<QList<QsoTableData>> readingRows = self->database_.qsosOfRun(runId);
            const QList<QsoTableData> rows = co_await std::move(readingRows);
            for (const DrillOutcome& outcome : drillOutcomes(*plan, rows)) {
              lines.append(drillOutcomeInWords(outcome));
            }
          }
        } catch (const std::exception& e) {
          log().warn(u"Reading how the reviewed drill went failed", u"ui",
                     {{QStringLiteral("runId"), runId}}, QString::fromStdString(e.what()));
        }
        // With no lines, as after a failed read or a missing plan, the state is left alone and no
        // `changed` is emitted.
        if (alive.expired() || generation != self->generation_ || lines.isEmpty()) co_return;
        TrainingReviewState next = self->state_;
        next.drillOutcomes = std::move(lines);
        self->setState(std::move(next));
      }(this, alive_, generation, runId),
      QStringLiteral("training review drill"));
}

}  // namespace voxpile
