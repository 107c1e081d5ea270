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
  for (const auto& c : cases) {
    EXPECT_EQ(trie.longestPrefixValue(c.text), c.value) << c.text.toStdString();
  }
  EXPECT_EQ(PrefixTrie().longestPrefixValue(u"K"), -1);
  EXPECT_EQ(PrefixTrie({}).longestPrefixValue(u"K"), -1);
}

}  // namespace
}  // namespace voxpile
