// PrefixRow: what the DXCC prefix table says about one prefix.
#pragma once

#include <QString>
#include <optional>

namespace voxpile {

struct PrefixRow {
  QString prefix;  // as the table writes it: "K", "VY0", also "*TA1" or "3D2/c" for primary names
  int dxccId = 0;  // the DXCC entity number
  QString continent;  // AF, AS, EU, NA, OC or SA
  std::optional<int> cqZone;
  std::optional<int> ituZone;

  // "PrefixRow(VY0, 1, NA, 2, 4)"; an absent zone reads "null".
  QString toString() const;

  bool operator==(const PrefixRow&) const = default;
};

}  // namespace voxpile
