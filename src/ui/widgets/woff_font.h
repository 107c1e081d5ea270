// WOFF 1.0 web fonts turned back into the plain TrueType/OpenType data they wrap, once, so the
// font engine opens an uncompressed font each time it needs a face rather than inflating the
// whole file again.
#pragma once

#include <QByteArray>
#include <optional>

namespace voxpile {

// The sfnt (TrueType/OpenType) data of a WOFF 1.0 file, or nullopt when `woff` is not a
// well-formed one (a table outside the file, a table that does not inflate to its stated length,
// a directory out of order).
std::optional<QByteArray> sfntFromWoff(const QByteArray& woff);

}  // namespace voxpile
