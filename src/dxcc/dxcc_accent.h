// The voice set a calling station speaks with, chosen by its DXCC entity.
#pragma once

#include <QString>

namespace voxpile {

// The voice set of a calling station by its DXCC entity number: "JP", "RU", "UK", "IN", or "US"
// for every other number (an unknown entity included).
QString obtainAccentByDxccId(int dxccId);

}  // namespace voxpile
