// Lays the clips of several calling stations on top of each other for a pile-up.
#pragma once

#include <QByteArray>
#include <QList>

namespace voxpile {

// The first caller at full level from the start; other clip j at half level, starting
// `stagger` x (j + 1) samples later. Every mixed sample goes through a tanh soft clip, so loud
// sums saturate at full scale instead of wrapping. With no other clips the first clip is
// returned unchanged.
QByteArray mixPileup(const QByteArray& first, const QList<QByteArray>& others, int stagger);

}  // namespace voxpile
