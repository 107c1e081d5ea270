/*
 * Checks the trie's longest-prefix lookup by building small tries and querying them with whole
 * texts. The value of the longest stored key that begins the text comes back, or -1 when no key
 * does. One test covers the matching rules on a mixed table, the other a node with many branches.
 */
#include "dxcc/prefix_trie.h"

#include <gtest/gtest.h>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(PrefixTrieTest, FindsTheLongestKeyTheTextStartsWith) {
  const PrefixTrie trie({{u"K"_s, 1},
                         {u"KH6"_s, 2},
                         {u"KH"_s, 3},
                         {u"VY0"_s, 4},
                         {u"3D2/c"_s, 5},
                         {u"Ö"_s, 6},
                         {u"KH"_s, 7},  // a repeated key keeps its first value
                         {u""_s, 8}});  // the empty key never matches
  const struct {
    QString text;
    int value;
  } cases[] = {
      {u"K"_s, 1},     {u"K1"_s, 1},     {u"KH"_s, 3},   {u"KH7"_s, 3}, {u"KH6"_s, 2},
      {u"KH61"_s, 2},  {u"VY0"_s, 4},    {u"VY"_s, -1},  {u"VY1"_s, -1}, {u"3D2/c"_s, 5},
      {u"3D2"_s, -1},  {u"ÖK"_s, 6},    {u"k"_s, -1},   {u""_s, -1},    {u"A"_s, -1},
      {u"ZZZZ"_s, -1},
  };
  // "KH61" runs past "KH6" and keeps 2, while "KH7" falls back to "KH" with 3. "VY" gives -1
  // because it is only part of the way to "VY0", and "k" because case counts.
  for (const auto& c : cases) {
    EXPECT_EQ(trie.longestPrefixValue(c.text), c.value) << c.text.toStdString();
  }
  EXPECT_EQ(PrefixTrie().longestPrefixValue(u"K"), -1);
  EXPECT_EQ(PrefixTrie(QList<std::pair<QString, int>>{}).longestPrefixValue(u"K"), -1);
}

// A node with many edges (here the twelve after "A"), ASCII and not, finds each of them and
// nothing else.
TEST(PrefixTrieTest, NodesWithManyEdgesFindEveryEdge) {
  QList<std::pair<QString, int>> entries = {{u"A"_s, 100}, {u"AÄ"_s, 101}, {u"A/"_s, 102}};
  for (int digit = 0; digit < 10; ++digit) {
    // Distinct values show which key matched: for digit 5, "A5X" must give 5 and "A5BX" 15.
    entries.append({u"A"_s + QChar(u'0' + digit), digit});
    entries.append({u"A"_s + QChar(u'0' + digit) + u"B"_s, 10 + digit});
  }
  const PrefixTrie trie(entries);
  for (int digit = 0; digit < 10; ++digit) {
    EXPECT_EQ(trie.longestPrefixValue(u"A"_s + QChar(u'0' + digit) + u"X"_s), digit);
    EXPECT_EQ(trie.longestPrefixValue(u"A"_s + QChar(u'0' + digit) + u"BX"_s), 10 + digit);
  }
  EXPECT_EQ(trie.longestPrefixValue(u"AÄ1"), 101);
  EXPECT_EQ(trie.longestPrefixValue(u"A/"), 102);
  EXPECT_EQ(trie.longestPrefixValue(u"AZ"), 100);
  EXPECT_EQ(trie.longestPrefixValue(u"AÖ"), 100);
  EXPECT_EQ(trie.longestPrefixValue(u"B0"), -1);
}

}  // namespace
}  // namespace voxpile
