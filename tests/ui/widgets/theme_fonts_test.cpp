/*
 * Checks how theme::readFonts turns the fonts of the asset folder into data that Qt can register,
 * and what it keeps in the cache folder it is given. The fixture points AssetStore at a temporary
 * root holding one real WOFF file, so each test can rewrite that file and read again. Source and
 * cache are separate temporary folders, and the tests look at both the returned data and the files
 * left in the cache.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include "common/asset_store.h"
#include "ui/widgets/theme.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;

class ThemeFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(assets_.path() + u"/assets/fonts"_s));
    // Must run before the root is switched, since AssetStore::path has to find the real font here.
    ASSERT_TRUE(QFile::copy(AssetStore::path(u"assets/fonts/"_s + kFont), sourcePath()));
    AssetStore::setRootForTesting(assets_.path());
  }
  void TearDown() override { AssetStore::setRootForTesting(savedRoot_); }

  QString sourcePath() const { return assets_.path() + u"/assets/fonts/"_s + kFont; }
  QString cacheDir() const { return cache_.path() + u"/fonts"_s; }
  QStringList cached() const { return QDir(cacheDir()).entryList(QDir::Files); }

  static constexpr QLatin1StringView kFont{"iosevka-latin-400-normal.woff"};
  // Read while the fixture is constructed, before SetUp changes the root, so TearDown can put it
  // back.
  QString savedRoot_ = AssetStore::root();
  QTemporaryDir assets_;
  QTemporaryDir cache_;
};

// The length is given because the literal starts with a NUL and would otherwise be taken as empty.
bool isSfnt(const QByteArray& data) { return data.startsWith(QByteArray("\0\1\0\0", 4)); }

TEST_F(ThemeFontsTest, AWoffFileIsUnpackedOnceAndTheUnpackedFontIsWhatQtRegisters) {
  const QList<theme::FontFile> first = theme::readFonts(cacheDir());
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first[0].name, kFont);
  ASSERT_TRUE(isSfnt(first[0].data));
  const int id = QFontDatabase::addApplicationFontFromData(first[0].data);
  ASSERT_GE(id, 0);
  EXPECT_EQ(QFontDatabase::applicationFontFamilies(id).value(0), u"Iosevka"_s);
  QFontDatabase::removeApplicationFont(id);

  // The next start reads the kept form instead of unpacking again.
  ASSERT_EQ(cached().size(), 1);
  QFile kept(QDir(cacheDir()).filePath(cached().first()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), first[0].data);
  kept.close();
  // Text no unpacking could yield: getting it back proves that the cache was read.
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
  kept.write("the kept form");
  kept.close();
  EXPECT_EQ(theme::readFonts(cacheDir()).value(0).data, QByteArray("the kept form"));

  // A changed file is unpacked again and its old form is dropped.
  QFile source(sourcePath());
  ASSERT_TRUE(source.open(QIODevice::ReadWrite));
  // A whole day ahead, so the time differs however coarse the file system's clock is.
  ASSERT_TRUE(source.setFileTime(QDateTime::currentDateTime().addDays(1),
                                 QFileDevice::FileModificationTime));
  source.close();
  EXPECT_TRUE(isSfnt(theme::readFonts(cacheDir()).value(0).data));
  EXPECT_EQ(cached().size(), 1);
}

TEST_F(ThemeFontsTest, AFileThatIsNotAWoffFontIsHandedOnAsItIsAndNotKept) {
  QFile source(sourcePath());
  ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
  source.write("not a font");
  source.close();
  const QList<theme::FontFile> read = theme::readFonts(cacheDir());
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(read[0].data, QByteArray("not a font"));
  EXPECT_TRUE(cached().isEmpty());
}

}  // namespace
}  // namespace voxpile
