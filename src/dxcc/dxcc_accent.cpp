/*
 * Picks a voice set by testing the entity number against four fixed lists, with US as the
 * fallback. No number is in two lists, so the order of the tests does not affect the answer: 339
 * gives JP, while -1 is in none and gives US.
 */
#include "dxcc/dxcc_accent.h"

#include <algorithm>
#include <iterator>

namespace voxpile {

QString obtainAccentByDxccId(int dxccId) {
  static constexpr int kJp[] = {339, 177, 192};
  static constexpr int kRu[] = {54, 126, 15, 288, 27, 130, 292};
  static constexpr int kUk[] = {223, 279, 294, 265, 114, 122, 106, 150,
                                35,  38,  147, 189, 170, 34,  133, 1};
  static constexpr int kIn[] = {324, 11,  142, 372, 305, 315, 159, 3,   369, 306, 387,
                                293, 299, 46,  381, 327, 375, 345, 511, 312, 143, 309};
  // Generic because the lists differ in length and so in array type.
  const auto listed = [dxccId](const auto& entities) {
    return std::find(std::begin(entities), std::end(entities), dxccId) != std::end(entities);
  };
  if (listed(kJp)) return QStringLiteral("JP");
  if (listed(kRu)) return QStringLiteral("RU");
  if (listed(kUk)) return QStringLiteral("UK");
  if (listed(kIn)) return QStringLiteral("IN");
  return QStringLiteral("US");
}

}  // namespace voxpile
