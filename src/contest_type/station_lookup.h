// A station's DXCC entity and continent, from one lookup made when first asked for.
//
// QSO points depend on these facts of the worked station and of the operator's own station;
// scoring a log asks for the operator's facts once per contact and for the worked station's entity
// and continent for points and multipliers, so sharing one lookup saves most DXCC lookups.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace voxpile {

class DxccManager;
struct PrefixRow;

namespace detail {

class StationLookup {
 public:
  // `dxcc` and the text of `callsign` must outlive the lookup.
  StationLookup(const DxccManager& dxcc, QStringView callsign)
      : dxcc_(&dxcc), callsign_(callsign) {}

  QStringView callsign() const { return callsign_; }
  // findCallsignDxccId: -1 when unknown.
  int dxccId() const;
  // findCallSignContinent: empty when unknown.
  const QString& continent() const;

 private:
  // The row findCallsign gives, or null when unknown.
  const PrefixRow* row() const;

  const DxccManager* dxcc_;
  QStringView callsign_;
  mutable std::optional<const PrefixRow*> row_;
};

}  // namespace detail
}  // namespace voxpile
