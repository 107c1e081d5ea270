#include "logging/print_hook.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "logging/app_logger.h"

namespace voxpile {
namespace {

constexpr QStringView kCategory = u"stdout";

QtMessageHandler previousHandler = nullptr;
bool installed = false;
Qt::HANDLE installingThread = nullptr;
thread_local bool inHook = false;

void writeToStderr(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit() + '\n';
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

bool onMainThread() {
  // Before the application object exists, the thread that installed the hook counts as the main
  // one.
  if (const QCoreApplication* app = QCoreApplication::instance()) {
    return QThread::currentThread() == app->thread();
  }
  return QThread::currentThreadId() == installingThread;
}

void handlePrint(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (inHook || !onMainThread()) {
    writeToStderr(text);
  } else {
    struct Reentry {
      Reentry() { inHook = true; }
      ~Reentry() { inHook = false; }
    } reentry;
    log().debug(text, kCategory);
  }
  if (type == QtFatalMsg) {
    // Qt's own handler prints and aborts; abort here too in case an earlier handler returns.
    if (previousHandler != nullptr) previousHandler(type, context, text);
    std::abort();
  }
}

}  // namespace

void installPrintHook() {
  if (installed) return;
  installed = true;
  installingThread = QThread::currentThreadId();
  previousHandler = qInstallMessageHandler(&handlePrint);
}

void removePrintHook() {
  if (!installed) return;
  installed = false;
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
}

}  // namespace voxpile
