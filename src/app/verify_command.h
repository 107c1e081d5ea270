// `voxpile --verify FILE`: replays an exported session file without a window or sound, in virtual
// time, through the real session engine, and says whether every logged contact and the score come
// out as the file claims.
//
// Exit status: 0 verified; 1 a difference (the first one is named) or the file was changed after
// export; 2 the file cannot be read (empty, cut short, not a session file, damaged), was written by
// a newer format version, or cannot be replayed.
#pragma once

#include <QString>
#include <QTextStream>

namespace voxpile {

inline constexpr int kVerifiedStatus = 0;
inline constexpr int kNotVerifiedStatus = 1;
inline constexpr int kUnreadableStatus = 2;

// Needs a QCoreApplication. Writes the outcome to `out`, errors to `err`.
int verifySessionFile(const QString& path, QTextStream& out, QTextStream& err);

}  // namespace voxpile
