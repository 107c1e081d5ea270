/*
 * Checks how home directories are replaced with a tilde in log text. Paths built from environment
 * variables are replaced wherever they occur; beyond those, general patterns for /home, /Users and
 * Windows profile folders apply, which redactPath uses for the first match and redactText for all
 * of them. redactValue carries this into nested lists and maps. The variables are read again on
 * each call, so the fixture clears them first and restores them afterwards, and a test sets just
 * what it needs.
 */
#include "logging/redaction.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantHash>
#include <QVariantMap>
#include <optional>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr const char* kHomeVariables[] = {"HOME", "USERPROFILE", "USER", "USERNAME", "SystemDrive"};

// Clears every variable the home candidates come from, and puts them back afterwards.
class RedactTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kHomeVariables) {
      // An unset variable is stored as nullopt and not as empty text, because the two behave
      // differently: an empty USER still keeps USERNAME from being consulted. The entries follow
      // the order of kHomeVariables, which TearDown relies on.
      saved_.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                       : std::nullopt);
      qunsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kHomeVariables); ++i) {
      if (saved_[i]) {
        qputenv(kHomeVariables[i], *saved_[i]);
      } else {
        qunsetenv(kHomeVariables[i]);
      }
    }
  }

  std::vector<std::optional<QByteArray>> saved_;
};

TEST_F(RedactTest, EmptyTextIsUnchanged) {
  qputenv("HOME", "/home/alice");
  EXPECT_EQ(redactPath(QString()), QString());
  EXPECT_EQ(redactText(QString()), QString());
  // Checked separately because a null QString compares equal to an empty one.
  EXPECT_TRUE(redactPath(QString()).isNull());
}

TEST_F(RedactTest, HomeDirectoryBecomesTildeEverywhere) {
  // A directory outside /home and /Users, so no general pattern can match and the replacement must
  // come from HOME.
  qputenv("HOME", "/srv/data/alice");
  const QString text = u"copy /srv/data/alice/a.wav to /srv/data/alice/b.wav"_s;
  EXPECT_EQ(redactPath(text), u"copy ~/a.wav to ~/b.wav"_s);
  EXPECT_EQ(redactText(text), u"copy ~/a.wav to ~/b.wav"_s);
}

TEST_F(RedactTest, OtherAccountsHomeIsReplacedOnceByPathAndEverywhereByText) {
  qputenv("HOME", "/home/alice");
  const QString text = u"/home/bob/x.wav and /Users/carol/y.wav in /home/alice"_s;
  // bob's directory is the first match of the general pattern and uses up its one replacement, so
  // carol's stays. alice's is replaced regardless, as it comes from HOME.
  EXPECT_EQ(redactPath(text), u"~/x.wav and /Users/carol/y.wav in ~"_s);
  EXPECT_EQ(redactText(text), u"~/x.wav and ~/y.wav in ~"_s);
}

TEST_F(RedactTest, HomeNameEndsAtWhitespaceOrSlash) {
  // The account name stops at the space, so " smith" remains. Further down, an empty name doesn't
  // match, and neither does a folder that merely starts with "home".
  EXPECT_EQ(redactPath(u"at /home/bob smith"_s), u"at ~ smith"_s);
  EXPECT_EQ(redactPath(u"/Users/x/y/z"_s), u"~/y/z"_s);
  EXPECT_EQ(redactPath(u"/home/ alone"_s), u"/home/ alone"_s);
  EXPECT_EQ(redactPath(u"/homes/bob/x"_s), u"/homes/bob/x"_s);
}

TEST_F(RedactTest, WindowsHomeIsReplacedOnceByPathAndEverywhereByText) {
  const QString text = uR"(C:\Users\bob\log.txt, d:\Users\eve\x, E:\Users/mixed\y)"_s;
  EXPECT_EQ(redactPath(text), uR"(~\log.txt, d:\Users\eve\x, E:\Users/mixed\y)"_s);
  // The drive letter may be in either case and the separators may be mixed. Users must come right
  // after the drive, so the Programs path below is left alone.
  EXPECT_EQ(redactText(text), uR"(~\log.txt, ~\x, ~\y)"_s);
  EXPECT_EQ(redactText(uR"(C:\Programs\Users\x)"_s), uR"(C:\Programs\Users\x)"_s);
  // With forward slashes the POSIX pattern, which runs first, already takes the account name.
  EXPECT_EQ(redactPath(u"C:/Users/bob/log.txt"_s), u"C:~/log.txt"_s);
}

TEST_F(RedactTest, BackslashCandidateAlsoMatchesItsSlashedForm) {
  // A network path has no drive letter and fits no general pattern, so both replacements can only
  // come from this variable, once as written and once with its backslashes turned into slashes.
  qputenv("USERPROFILE", R"(\\server\profiles\alice)");
  EXPECT_EQ(redactPath(uR"(\\server\profiles\alice\docs and //server/profiles/alice/x)"_s),
            uR"(~\docs and ~/x)"_s);
}

TEST_F(RedactTest, UserNameCandidatesReplaceEveryOccurrence) {
  // Without a candidate for dave, redactPath replaces only the first home.
  struct Case {
    const char* user;      // nullptr: unset
    const char* userName;  // nullptr: unset
    QString expected;
  };
  // The second path tells the cases apart: the general pattern handles the first one anyway, so
  // the second changes only if dave was taken from the environment.
  const Case cases[] = {
      {"dave", nullptr, u"~/a ~/b"_s},
      {nullptr, "dave", u"~/a ~/b"_s},
      {"", "dave", u"~/a /home/dave/b"_s},  // USER is set, so USERNAME is not consulted
      {"someone", "dave", u"~/a /home/dave/b"_s},
      {nullptr, nullptr, u"~/a /home/dave/b"_s},
  };
  for (const Case& c : cases) {
    // Both variables are set or cleared in each round, so no case inherits a value from the one
    // before.
    c.user ? qputenv("USER", c.user) : qunsetenv("USER");
    c.userName ? qputenv("USERNAME", c.userName) : qunsetenv("USERNAME");
    EXPECT_EQ(redactPath(u"/home/dave/a /home/dave/b"_s), c.expected)
        << (c.user ? c.user : "(unset)") << " / " << (c.userName ? c.userName : "(unset)");
  }
}

TEST_F(RedactTest, SystemDriveCandidateReplacesEveryOccurrence) {
  qputenv("USER", "dave");
  // Drive and user name combine into Q:\Users\dave, which is replaced twice. With the drive unset,
  // the general pattern is left and stops after the first match.
  qputenv("SystemDrive", "Q:");
  const QString text = uR"(Q:\Users\dave\a Q:\Users\dave\b)"_s;
  EXPECT_EQ(redactPath(text), uR"(~\a ~\b)"_s);
  qunsetenv("SystemDrive");
  EXPECT_EQ(redactPath(text), uR"(~\a Q:\Users\dave\b)"_s);
}

TEST_F(RedactTest, EnvironmentChangeTakesEffectOnNextCall) {
  qputenv("HOME", "/srv/alice");
  EXPECT_EQ(redactPath(u"/srv/alice/x"_s), u"~/x"_s);
  qputenv("HOME", "/srv/bob");
  EXPECT_EQ(redactPath(u"/srv/alice/x"_s), u"/srv/alice/x"_s);
  EXPECT_EQ(redactPath(u"/srv/bob/x"_s), u"~/x"_s);
  // An empty HOME counts as no home at all, so the text comes back unchanged.
  qputenv("HOME", "");
  EXPECT_EQ(redactPath(u"/srv/bob/x"_s), u"/srv/bob/x"_s);
}

TEST_F(RedactTest, ValuesAreRedactedRecursively) {
  qputenv("HOME", "/srv/alice");
  EXPECT_EQ(redactValue(u"/srv/alice/a"_s), QVariant(u"~/a"_s));
  EXPECT_EQ(redactValue(42), QVariant(42));
  EXPECT_EQ(redactValue(QVariant()), QVariant());
  // A plain byte array is not text.
  EXPECT_EQ(redactValue(QByteArray("/srv/alice")), QVariant(QByteArray("/srv/alice")));
  EXPECT_EQ(redactValue(QStringList{u"/srv/alice/a"_s, u"b"_s}),
            QVariant(QStringList{u"~/a"_s, u"b"_s}));

  // Nests a hash in a list in a map to reach several levels, and uses the home path as a key as
  // well, to show that only values are rewritten. The container types must survive: the map stays
  // a map and the inner hash a hash.
  const QVariantMap nested{
      {u"/srv/alice"_s, QVariantList{u"/home/bob/x"_s, 7, QVariantHash{{u"k"_s, u"/srv/alice"_s}}}},
      {u"n"_s, 1.5}};
  const QVariant redacted = redactValue(nested);
  ASSERT_EQ(redacted.typeId(), QMetaType::QVariantMap);
  const QVariantMap map = redacted.toMap();
  EXPECT_EQ(map.keys(), nested.keys());  // keys are kept as they are
  EXPECT_EQ(map[u"n"_s], QVariant(1.5));
  const QVariantList list = map[u"/srv/alice"_s].toList();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0], QVariant(u"~/x"_s));
  EXPECT_EQ(list[1], QVariant(7));
  ASSERT_EQ(list[2].typeId(), QMetaType::QVariantHash);
  EXPECT_EQ(list[2].toHash()[u"k"_s], QVariant(u"~"_s));
}

}  // namespace
}  // namespace voxpile
