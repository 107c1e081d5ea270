/*
 * Loads the prefix map and answers callsign lookups from it. A load tries the database first and
 * turns to the bundled table when that yields no rows or throws; either way buildMap makes the
 * rows and their trie as a pair, and install puts both in place at the end. Until then lookups
 * keep answering from the earlier map. The lookups for entity, continent and zones all go through
 * findCallsign, which turns a trie value into a row.
 */
#include "dxcc/dxcc_manager.h"

#include <QSet>
#include <QThreadPool>

#include "callsign/callsign_text.h"
#include "common/worker_pool.h"
#include "db/app_database.h"
#include "dxcc/dxcc_table.h"
#include "logging/app_logger.h"
#include "logging/stack_trace.h"

namespace voxpile {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kCategory = u"dxcc";

void warnWithError(QStringView message, std::exception_ptr error) {
  const ErrorInfo info = describeException(std::move(error));
  log().warn(message, kCategory, {}, info.text, info.stackTrace);
}

// One row per prefix: a prefix seen before keeps its first row and the duplicate is logged.
PrefixMap buildMap(const QList<PrefixRow>& rows) {
  PrefixMap map;
  map.rows.reserve(rows.size());
  QList<std::pair<QString, int>> keys;
  keys.reserve(rows.size());
  QSet<QString> seen;
  seen.reserve(rows.size());
  for (const PrefixRow& row : rows) {
    // Skipping a duplicate in both lists keeps each trie value equal to its row's index.
    if (seen.contains(row.prefix)) {
      log().warn(u"duplicate dxcc prefix", kCategory, {{u"call"_s, row.prefix}});
      continue;
    }
    seen.insert(row.prefix);
    // The index is the row count before the append: with rows K, K, VE the second K is dropped and
    // VE gets index 1, not 2.
    keys.append({row.prefix, static_cast<int>(map.rows.size())});
    map.rows.append(row);
  }
  map.prefixes = PrefixTrie(keys);
  return map;
}

}  // namespace

DxccManager::DxccManager(AppDatabase& database) : database_(database) {}

QCoro::Task<void> DxccManager::loadDxcc() {
  // The map is built on the database's thread as the rows are read; nothing when there are none.
  std::optional<PrefixMap> cached;
  qsizetype storedRows = 0;
  try {
    QCoro::Task<std::pair<qsizetype, std::optional<PrefixMap>>> reading =
        database_.readPrefixRows<std::pair<qsizetype, std::optional<PrefixMap>>>(
            [](QList<PrefixTableData> stored) -> std::pair<qsizetype, std::optional<PrefixMap>> {
              if (stored.isEmpty()) return {0, std::nullopt};
              QList<PrefixRow> rows;
              rows.reserve(stored.size());
              for (PrefixTableData& row : stored) {
                rows.append(PrefixRow{std::move(row.call), row.dxccId, std::move(row.continent),
                                      row.cqz, row.ituz});
              }
              // The loop moved the strings out but left the list's length unchanged, so this
              // counts the rows read, including duplicates that buildMap drops.
              return {stored.size(), buildMap(rows)};
            });
    auto [count, map] = co_await std::move(reading);
    storedRows = count;
    cached = std::move(map);
  } catch (...) {
    warnWithError(u"dxcc cache read failed, loading bundled data", std::current_exception());
    cached.reset();
  }
  if (cached) {
    install(std::move(*cached));
    log().info(u"dxcc loaded", kCategory,
               {{u"source"_s, u"db"_s}, {u"rows"_s, static_cast<int>(storedRows)}});
    co_return;
  }

  // Outside any try block: a parse error leaves the coroutine here, before the cache is written or
  // the map replaced.
  QCoro::Task<QList<PrefixRow>> parsing =
      runOnWorkerPool(*QThreadPool::globalInstance(), [] { return parsePrefixRows(); });
  const QList<PrefixRow> bundled = co_await std::move(parsing);
  try {
    // Passes a copy of the list, as replacePrefixes moves the strings out of its argument and
    // buildMap still needs them below.
    co_await replacePrefixes(bundled);
  } catch (...) {
    warnWithError(u"dxcc cache write failed, continuing without cache", std::current_exception());
  }
  QCoro::Task<PrefixMap> building =
      runOnWorkerPool(*QThreadPool::globalInstance(), [bundled] { return buildMap(bundled); });
  PrefixMap map = co_await std::move(building);
  install(std::move(map));
  log().info(u"dxcc loaded", kCategory,
             {{u"source"_s, u"bundled"_s},
              {u"rows"_s, static_cast<int>(bundled.size())},
              {u"dataVersion"_s, kDataVersion}});
}

QCoro::Task<void> DxccManager::replacePrefixes(QList<PrefixRow> rows) {
  if (rows.isEmpty()) co_return;
  QList<PrefixTableData> stored;
  stored.reserve(rows.size());
  for (PrefixRow& row : rows) {
    stored.append(PrefixTableData{0, std::move(row.prefix), row.dxccId, std::move(row.continent),
                                  row.cqZone, row.ituZone});
  }
  co_await database_.replacePrefixRows(std::move(stored));
}

// Replace both members together: the trie holds indexes into rows_, so a trie paired with other
// rows would give wrong rows or run past the end.
void DxccManager::install(PrefixMap map) {
  rows_ = std::move(map.rows);
  prefixes_ = std::move(map.prefixes);
}

const PrefixRow* DxccManager::findCallsign(QStringView callsign) const {
  // The trie gives -1 when nothing matches, which includes an empty prefix and a map not loaded
  // yet.
  const int index = prefixes_.longestPrefixValue(extractPrefixView(callsign));
  return index < 0 ? nullptr : &rows_[index];
}

int DxccManager::findCallsignDxccId(QStringView callsign) const {
  const PrefixRow* row = findCallsign(callsign);
  return row ? row->dxccId : -1;
}

QString DxccManager::findCallSignContinent(QStringView callsign) const {
  const PrefixRow* row = findCallsign(callsign);
  return row ? row->continent : QString();
}

std::optional<int> DxccManager::findCallsignCqZone(QStringView callsign) const {
  const PrefixRow* row = findCallsign(callsign);
  // Empty in two cases: no row matches, or the matching row has no zone.
  return row ? row->cqZone : std::nullopt;
}

std::optional<int> DxccManager::findCallsignItuZone(QStringView callsign) const {
  const PrefixRow* row = findCallsign(callsign);
  return row ? row->ituZone : std::nullopt;
}

}  // namespace voxpile
