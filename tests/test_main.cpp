// Test entry point: every test process gets a fresh home, config, data and temp directory, and a
// QApplication on the offscreen platform, so nothing touches the real home or needs a display.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);

  QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/voxpile-test-XXXXXX"));
  if (!sandbox.isValid()) return 2;
  const QByteArray root = sandbox.path().toLocal8Bit();
  for (const char* sub : {"home", "config", "data", "cache", "state", "tmp", "runtime"}) {
    QDir().mkpath(sandbox.path() + QLatin1Char('/') + QLatin1String(sub));
  }
  QFile::setPermissions(sandbox.path() + QStringLiteral("/runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ::setenv("HOME", (root + "/home").constData(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
  ::setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
  ::setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
  ::setenv("XDG_STATE_HOME", (root + "/state").constData(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
  ::setenv("TMPDIR", (root + "/tmp").constData(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);

  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("voxpile"));
  return RUN_ALL_TESTS();
}
