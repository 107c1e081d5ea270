// A file written through a temporary one is replaced whole or not at all.
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// While it lives, no file of this process may grow past `bytes`: a write beyond fails with
// EFBIG, as on a full disk, and does not end the process. Unlike permissions, this holds for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(WriteFileAtomically, ReplacesTheWholeFileAndLeavesNothingBesideIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"log.adi"_s);
  const std::optional<QString> first = writeFileAtomically(path, "a first version, the longer one");
  ASSERT_FALSE(first.has_value()) << first->toStdString();
  const std::optional<QString> second = writeFileAtomically(path, "second");
  ASSERT_FALSE(second.has_value()) << second->toStdString();
  EXPECT_EQ(contents(path), "second");
  EXPECT_EQ(filesIn(dir), QStringList{u"log.adi"_s});
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheEarlierFileAsItWas) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"log.adi"_s);
  ASSERT_FALSE(writeFileAtomically(path, "earlier").has_value());
  std::optional<QString> error;
  {
    const FileSizeLimit limit(4096);
    error = writeFileAtomically(path, QByteArray(256 * 1024, 'x'));
  }
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
  EXPECT_EQ(contents(path), "earlier");
  EXPECT_EQ(filesIn(dir), QStringList{u"log.adi"_s});
}

TEST(WriteFileAtomically, AFolderThatDoesNotExistIsReportedAndNotMade) {
  QTemporaryDir dir;
  const std::optional<QString> error =
      writeFileAtomically(dir.filePath(u"missing/log.adi"_s), "bytes");
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"missing"_s)));
}

}  // namespace
}  // namespace voxpile
