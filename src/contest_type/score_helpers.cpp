#include "contest_type/score_helpers.h"

#include <QSet>
#include <algorithm>

#include "callsign/callsign_text.h"

namespace voxpile {
namespace {

// What qsoDuplicateKey joins, held apart as views so that no key text is built.
struct DuplicateKey {
  QStringView runId;
  QStringView callsign;  // in normal form

  friend bool operator==(const DuplicateKey&, const DuplicateKey&) = default;
};

// Only the callsign: the rows of a log nearly always share one run id, and hashing it again for
// every row would double the work without spreading the keys.
size_t qHash(const DuplicateKey& key, size_t seed) { return qHash(key.callsign, seed); }

}  // namespace

ScoreData ScoreData::copyWith(const Changes& changes) const {
  return ScoreData(changes.qsos.value_or(qsos_), changes.mults.value_or(mults_),
                   changes.score.value_or(score_));
}

QString ScoreData::toString() const {
  return QStringLiteral("ScoreData(qsos: %1, mults: %2, score: %3)")
      .arg(qsos_)
      .arg(mults_)
      .arg(score_);
}

QString correctnessTypeId(CorrectnessType type) {
  switch (type) {
    case CorrectnessType::Correct:
      return QStringLiteral("correct");
    case CorrectnessType::Incorrect:
      return QStringLiteral("incorrect");
    case CorrectnessType::Penalty:
      return QStringLiteral("penalty");
  }
  return {};
}

QString qsoDuplicateKey(const QsoTableData& qso) {
  QString key = qso.runId;
  key += QChar(u'\0');
  key += normalizeCallsign(qso.callsign);
  return key;
}

QList<const QsoTableData*> uniqueQsoRows(const QList<QsoTableData>& qsos) {
  QList<const QsoTableData*> rows;
  rows.reserve(qsos.size());
  for (const QsoTableData& qso : qsos) rows.append(&qso);
  // Rows usually come from the database in id order already.
  const auto byId = [](const QsoTableData* a, const QsoTableData* b) { return a->id < b->id; };
  if (!std::is_sorted(rows.begin(), rows.end(), byId)) {
    std::stable_sort(rows.begin(), rows.end(), byId);
  }
  QSet<DuplicateKey> seen;
  seen.reserve(rows.size());
  QList<QString> normalized;  // the few callsigns not logged in normal form
  qsizetype kept = 0;
  for (const QsoTableData* row : rows) {
    QString storage;
    const qsizetype before = seen.size();
    seen.insert(DuplicateKey{row->runId, normalizedCallsignView(row->callsign, storage)});
    if (seen.size() == before) continue;  // a later row of a key already kept
    if (!storage.isNull()) normalized.append(std::move(storage));  // keeps the viewed text alive
    rows[kept++] = row;
  }
  rows.resize(kept);
  return rows;
}

QList<QsoTableData> uniqueQsos(const QList<QsoTableData>& qsos) {
  QList<QsoTableData> unique;
  const QList<const QsoTableData*> rows = uniqueQsoRows(qsos);
  unique.reserve(rows.size());
  for (const QsoTableData* row : rows) unique.append(*row);
  return unique;
}

bool isDuplicateQso(const QList<QsoTableData>& qsos, const QsoTableData& qso) {
  QString storage;
  const DuplicateKey key{qso.runId, normalizedCallsignView(qso.callsign, storage)};
  QString otherStorage;
  return std::any_of(qsos.begin(), qsos.end(), [&](const QsoTableData& other) {
    return other.id < qso.id && other.runId == key.runId &&
           normalizedCallsignView(other.callsign, otherStorage) == key.callsign;
  });
}

}  // namespace voxpile
