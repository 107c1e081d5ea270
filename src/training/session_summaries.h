// The one-row summary of every ended session, kept in the database beside its contacts so that the
// whole history can be plotted, not only the 30 reviews the settings keep.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "db/table_rows.h"
#include "training/training_run_review.h"

namespace voxpile {

class AppDatabase;
class AppSettings;
class DxccManager;

// The summary of a reviewed session. Rates are per hour of its duration (0 when that is under a
// second); the accuracies are the shares of unique contacts with the callsign, and with the
// exchange, right, absent without contacts.
SessionSummaryTableData sessionSummaryOf(const TrainingRunReview& review);

// The score of a stored session's contacts by its contest's rules, with the operator's current
// station exchange settings.
qint64 storedSessionScore(const QList<QsoTableData>& qsos, const QString& contestId,
                          const AppSettings& settings, const DxccManager& dxcc);

// Stores the summary of `review`; a failure is logged (category "db") and otherwise ignored: the
// next start fills it in from the stored session.
QCoro::Task<void> keepSessionSummary(AppDatabase& database, TrainingRunReview review);

// Gives every ended session without a summary its summary, from what is stored: the review in the
// settings history when there is one, else the session's row and its contacts. Reviews in the
// history of sessions without a row (from before sessions had rows) are summarised too. Runs at
// every start; after the first it finds nothing to do. Returns the summaries added.
QCoro::Task<int> fillSessionSummaries(AppDatabase& database, const AppSettings& settings,
                                      const DxccManager& dxcc);

}  // namespace voxpile
