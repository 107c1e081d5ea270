#include "dxcc/dxcc_manager.h"

#include <QSet>

#include "callsign/callsign_text.h"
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

}  // namespace

DxccManager::DxccManager(AppDatabase& database) : database_(database) {}

QCoro::Task<void> DxccManager::loadDxcc() {
  QList<PrefixRow> cached;
  try {
    const QList<PrefixTableData> stored = co_await database_.allPrefixRows();
    cached.reserve(stored.size());
    for (const PrefixTableData& row : stored) {
      cached.append(PrefixRow{row.call, row.dxccId, row.continent, row.cqz, row.ituz});
    }
  } catch (...) {
    warnWithError(u"dxcc cache read failed, loading bundled data", std::current_exception());
    cached.clear();
  }
  if (!cached.isEmpty()) {
    assign(cached);
    log().info(u"dxcc loaded", kCategory,
               {{u"source"_s, u"db"_s}, {u"rows"_s, static_cast<int>(cached.size())}});
    co_return;
  }

  const QList<PrefixRow> bundled = parsePrefixRows();
  try {
    co_await replacePrefixes(bundled);
  } catch (...) {
    warnWithError(u"dxcc cache write failed, continuing without cache", std::current_exception());
  }
  assign(bundled);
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

void DxccManager::assign(const QList<PrefixRow>& rows) {
  QList<PrefixRow> kept;
  kept.reserve(rows.size());
  QList<std::pair<QString, int>> keys;
  keys.reserve(rows.size());
  QSet<QString> seen;
  seen.reserve(rows.size());
  for (const PrefixRow& row : rows) {
    if (seen.contains(row.prefix)) {
      log().warn(u"duplicate dxcc prefix", kCategory, {{u"call"_s, row.prefix}});
      continue;
    }
    seen.insert(row.prefix);
    keys.append({row.prefix, static_cast<int>(kept.size())});
    kept.append(row);
  }
  prefixes_ = PrefixTrie(keys);
  rows_ = std::move(kept);
}

const PrefixRow* DxccManager::findCallsign(QStringView callsign) const {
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
  return row ? row->cqZone : std::nullopt;
}

std::optional<int> DxccManager::findCallsignItuZone(QStringView callsign) const {
  const PrefixRow* row = findCallsign(callsign);
  return row ? row->ituZone : std::nullopt;
}

}  // namespace voxpile
