// A station's DXCC entity and continent, each looked up once, when first asked for.
//
// QSO points depend on these facts of the worked station and of the operator's own station;
// scoring a log asks for the operator's facts once per contact and for the worked station's entity
// twice (points and multipliers), so sharing the answers saves most DXCC lookups.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace voxpile {

class DxccManager;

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
  const DxccManager* dxcc_;
  QStringView callsign_;
  mutable std::optional<int> dxccId_;
  mutable std::optional<QString> continent_;
};

}  // namespace detail
}  // namespace voxpile
