// DxccManager: which DXCC entity, continent and zones a callsign belongs to.
//
// loadDxcc fills the prefix map from the prefix_table cache in the database, or, when the cache is
// empty or unreadable, from the table built into the library, which it then writes to the cache.
// Lookups are synchronous and answer "unknown" until a load has finished.
//
// A lookup takes the callsign's WPX prefix (extractPrefix) and looks for the longest leading part
// of it that the table knows: VE3ABC -> "VE3", not in the table -> "VE". Callsigns are used as
// given (no case change): a lower-case callsign has no prefix and is unknown.
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "dxcc/prefix_row.h"
#include "dxcc/prefix_trie.h"

namespace voxpile {

class AppDatabase;

// The prefix map: one row per prefix, and the trie from each prefix to its row's index.
struct PrefixMap {
  QList<PrefixRow> rows;
  PrefixTrie prefixes;
};

class DxccManager {
 public:
  // Version of the built-in table, logged with a bundled load.
  static constexpr int kDataVersion = 1;

  explicit DxccManager(AppDatabase& database);

  // Loads the prefix map (see above). Cache failures are logged and worked around; a malformed
  // built-in table throws DxccFormatError and leaves the map as it was.
  QCoro::Task<void> loadDxcc();
  // Rewrites the prefix_table cache with `rows`; an empty list leaves the cache alone.
  QCoro::Task<void> replacePrefixes(QList<PrefixRow> rows);

  // The row of the longest leading part of the callsign's prefix the map holds, or null when
  // unknown; valid until the next load. What the four lookups below answer from.
  const PrefixRow* findCallsign(QStringView callsign) const;
  // The DXCC entity number, or -1 when unknown.
  int findCallsignDxccId(QStringView callsign) const;
  // The continent, or empty when unknown.
  QString findCallSignContinent(QStringView callsign) const;
  std::optional<int> findCallsignCqZone(QStringView callsign) const;
  std::optional<int> findCallsignItuZone(QStringView callsign) const;

 private:
  // Replaces the map (built on a worker).
  void install(PrefixMap map);

  AppDatabase& database_;
  // One row per prefix, and the trie from each prefix to its row's index.
  QList<PrefixRow> rows_;
  PrefixTrie prefixes_;
};

}  // namespace voxpile
