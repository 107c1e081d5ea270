// The voxpile executable: answers --version, --help and --verify on the console, or creates the
// application and its main window and hands them to the application logic.
#include <QCommandLineParser>
#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QTextStream>
#include <cstdio>

#include "app/app_main.h"
#include "app/verify_command.h"
#include "app/guarded_application.h"
#include "app/window_controller.h"
#include "common/asset_store.h"
#include "voxpile/build_info.h"

namespace {

// Handles the console-only options before any window exists; returns an exit status when the
// program is done.
std::optional<int> answerOnConsole(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Voxpile: a trainer for voice (SSB) contest operating."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Shows this help and exits."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version and exits."));
  const QCommandLineOption verify(
      QStringLiteral("verify"),
      QStringLiteral("Replays an exported session file and checks its contacts and score; exits "
                     "with 0 when verified, 1 when they differ, 2 when the file cannot be read."),
      QStringLiteral("file"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(verify);
  // Unknown options (Qt's own, such as -platform) are left for the application object.
  if (!parser.parse(arguments) && arguments.contains(QStringLiteral("--verify"))) {
    std::fprintf(stderr, "voxpile: %s\n", parser.errorText().toLocal8Bit().constData());
    return 2;
  }
  if (parser.isSet(version)) {
    std::printf("voxpile %s+%s\n", voxpile::build_info::kVersion, voxpile::build_info::kBuildNumber);
    return 0;
  }
  if (parser.isSet(verify)) {
    // No window and no sound: the session runs on a virtual clock.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return voxpile::verifySessionFile(parser.value(verify), out, err);
  }
  if (parser.isSet(help)) {
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QStringLiteral("voxpile"));
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // SIGTERM and SIGINT keep their usual meaning: SDL would otherwise turn them into quit events
  // that this program does not read, and the process could not be stopped.
  qputenv("SDL_NO_SIGNAL_HANDLERS", "1");
  QCoreApplication::setApplicationName(QStringLiteral("voxpile"));
  QCoreApplication::setOrganizationName(QStringLiteral("voxpile"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(voxpile::build_info::kVersion));
  if (const std::optional<int> status = answerOnConsole(argc, argv)) return *status;

  voxpile::GuardedApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Voxpile"));
  QGuiApplication::setDesktopFileName(QStringLiteral("voxpile"));
  const QString icon = voxpile::AssetStore::path(QStringLiteral("assets/icons/voxpile.svg"));
  if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Voxpile"));
  voxpile::WidgetWindowController controller(window);
  return voxpile::appMain(app, window, controller);
}
