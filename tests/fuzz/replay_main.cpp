// Feeds files to a fuzz target's entry function, so the committed corpora run as ordinary tests
// in every build (g++ included). Arguments are files or directories (every regular file in them,
// in name order). Fails when it finds no input at all: a replay that tests nothing must not pass.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "fuzz_check.h"

int main(int argc, char** argv) {
  QStringList inputs;
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    const QFileInfo info(argument);
    if (info.isDir()) {
      const QDir dir(argument);
      for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        inputs.append(dir.filePath(name));
      }
    } else if (info.isFile()) {
      inputs.append(argument);
    } else {
      std::fprintf(stderr, "replay: no such file or directory: %s\n", argv[i]);
      return 2;
    }
  }
  if (inputs.isEmpty()) {
    std::fprintf(stderr, "replay: no inputs\n");
    return 2;
  }
  for (const QString& path : inputs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(path));
      return 2;
    }
    const QByteArray bytes = file.readAll();
    // Printed first, so a failed check is seen next to the input that caused it.
    std::fprintf(stderr, "replay: %s\n", qPrintable(path));
    LLVMFuzzerTestOneInput(reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
  }
  std::printf("replayed %lld inputs\n", static_cast<long long>(inputs.size()));
  return 0;
}
