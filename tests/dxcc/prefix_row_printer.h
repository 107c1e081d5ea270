// Lets GoogleTest print PrefixRow values in failure messages.
#pragma once

#include <ostream>

#include "dxcc/prefix_row.h"

namespace voxpile {

inline void PrintTo(const PrefixRow& row, std::ostream* os) { *os << row.toString().toStdString(); }

}  // namespace voxpile
