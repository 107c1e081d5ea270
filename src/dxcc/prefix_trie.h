// PrefixTrie: the longest leading part of a text that is one of a fixed set of keys.
//
// Built once from all keys, then read-only. A lookup walks the text one character at a time down
// a flat array of nodes, so it allocates nothing and touches a few cache lines: the DXCC lookup
// runs it for every contact of a scored log. Nodes with many edges (the first characters of
// prefixes: every letter and digit) also index their ASCII edges directly by character. The empty
// key never matches.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace voxpile {

class PrefixTrie {
 public:
  // No keys: every lookup finds nothing.
  PrefixTrie() = default;
  // `entries` pairs a key with its value (>= 0). A key given twice keeps its first value.
  explicit PrefixTrie(const QList<std::pair<QString, int>>& entries);

  // The value of the longest non-empty key that `text` starts with, or -1.
  int longestPrefixValue(QStringView text) const;

 private:
  struct Node {
    qint32 value = -1;
    quint32 firstEdge = 0;  // edges of this node, sorted by character
    quint32 edgeCount = 0;
    qint32 directTable = -1;  // which table of directEdges_, or -1
  };
  // Nodes with more edges than this get a direct table.
  static constexpr quint32 kDirectFrom = 8;
  static constexpr char16_t kAscii = 128;

  // Adds the nodes below `node` for the sorted keys [first, last), which share their first `depth`
  // characters.
  void build(const std::vector<std::pair<QStringView, int>>& keys, std::size_t first,
             std::size_t last, qsizetype depth, std::size_t node);

  std::vector<Node> nodes_;
  std::vector<char16_t> edgeChars_;
  std::vector<quint32> edgeTargets_;
  // Tables of kAscii entries: for a character, its edge's place among the node's edges plus one,
  // or 0 when the node has no edge for it.
  std::vector<quint8> directEdges_;
};

}  // namespace voxpile
