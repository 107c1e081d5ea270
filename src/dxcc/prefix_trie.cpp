#include "dxcc/prefix_trie.h"

#include <algorithm>

namespace voxpile {

PrefixTrie::PrefixTrie(const QList<std::pair<QString, int>>& entries) {
  std::vector<std::pair<QStringView, int>> keys;
  keys.reserve(static_cast<std::size_t>(entries.size()));
  for (const auto& [key, value] : entries) keys.emplace_back(key, value);
  // Stable, so the first of two equal keys comes first and wins.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nodes_.emplace_back();
  build(keys, 0, keys.size(), 0, 0);
}

void PrefixTrie::build(const std::vector<std::pair<QStringView, int>>& keys, std::size_t first,
                       std::size_t last, qsizetype depth, std::size_t node) {
  // Keys that end here sort before the longer ones; the first holds the value.
  if (first < last && keys[first].first.size() == depth) {
    nodes_[node].value = depth == 0 ? -1 : keys[first].second;
    while (first < last && keys[first].first.size() == depth) ++first;
  }
  // One edge per distinct next character, in order; their nodes are added once all edges of this
  // node are in place, so the edges stay together.
  std::vector<std::size_t> groupStarts;
  for (std::size_t i = first; i < last; ++i) {
    if (i == first || keys[i].first[depth] != keys[i - 1].first[depth]) groupStarts.push_back(i);
  }
  nodes_[node].firstEdge = static_cast<quint32>(edgeChars_.size());
  nodes_[node].edgeCount = static_cast<quint32>(groupStarts.size());
  const std::size_t childBase = nodes_.size();
  const bool direct = groupStarts.size() > kDirectFrom;
  if (direct) {
    nodes_[node].directTable = static_cast<qint32>(directEdges_.size() / kAscii);
    directEdges_.resize(directEdges_.size() + kAscii, 0);
  }
  for (std::size_t g = 0; g < groupStarts.size(); ++g) {
    const char16_t c = keys[groupStarts[g]].first[depth].unicode();
    edgeChars_.push_back(c);
    edgeTargets_.push_back(static_cast<quint32>(childBase + g));
    nodes_.emplace_back();
    // ASCII sorts first, so an ASCII edge's place is below kAscii and fits.
    if (direct && c < kAscii) {
      directEdges_[static_cast<std::size_t>(nodes_[node].directTable) * kAscii + c] =
          static_cast<quint8>(g + 1);
    }
  }
  for (std::size_t g = 0; g < groupStarts.size(); ++g) {
    const std::size_t end = g + 1 < groupStarts.size() ? groupStarts[g + 1] : last;
    build(keys, groupStarts[g], end, depth + 1, childBase + g);
  }
}

int PrefixTrie::longestPrefixValue(QStringView text) const {
  if (nodes_.empty()) return -1;
  int found = -1;
  std::size_t node = 0;
  for (const QChar qc : text) {
    const char16_t c = qc.unicode();
    const Node& at = nodes_[node];
    std::size_t edge = 0;
    if (at.directTable >= 0 && c < kAscii) {
      const quint8 place =
          directEdges_[static_cast<std::size_t>(at.directTable) * kAscii + c];
      if (place == 0) break;
      edge = at.firstEdge + place - 1U;
    } else {
      const char16_t* const begin = edgeChars_.data() + at.firstEdge;
      const char16_t* const end = begin + at.edgeCount;
      const char16_t* const match = std::lower_bound(begin, end, c);
      if (match == end || *match != c) break;
      edge = static_cast<std::size_t>(match - edgeChars_.data());
    }
    node = edgeTargets_[edge];
    if (nodes_[node].value >= 0) found = nodes_[node].value;
  }
  return found;
}

}  // namespace voxpile
