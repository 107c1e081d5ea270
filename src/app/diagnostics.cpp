/*
 * Builds a redacted text summary from the session header and the end of latest.log, and packs that
 * summary with the log files into a ZIP. The copy action awaits the summary and puts it on the
 * clipboard; the export action awaits the save dialog, then the summary, then the archive. File
 * reading and archive writing run on the global thread pool, while clipboard and toast calls stay
 * in the awaiting coroutines. The helpers report file errors by throwing, and the export action is
 * where they are caught and logged.
 */
#include "app/diagnostics.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>
#include <QThreadPool>
#include <chrono>

#include "app/zip_archive.h"
#include "common/atomic_file.h"
#include "common/worker_pool.h"
#include "logging/app_logger.h"
#include "logging/log_printer.h"
#include "logging/redaction.h"
#include "logging/stack_trace.h"
#include "ui/widgets/toast_host.h"

namespace voxpile {
namespace {

constexpr qint64 kCopiedToastMs = 2000;
constexpr qint64 kExportToastMs = 4000;

bool stillShown(const QPointer<QWidget>& screen) { return screen && screen->isVisible(); }

// A final newline makes split() yield one empty last element, which is dropped: "a\nb\n" gives two
// lines and an empty file gives none. One trailing carriage return per line goes too, so CRLF
// files read the same.
QStringList readLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(
        QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
  }
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  return lines;
}

// The logger redacts what it writes, but the lines a fatal signal leaves (its backtrace names
// the program and its libraries by absolute path) are written around it: whatever leaves the
// machine goes through the redaction once more.
QByteArray redactLog(const QByteArray& bytes) {
  return redactText(QString::fromUtf8(bytes)).toUtf8();
}

// Holds plain values only, so the worker thread never reaches back into Diagnostics.
struct ArchiveInput {
  QString summary;
  QFileInfoList logs;
  QString target;
};

// Reads the log files as they are now, encodes the archive and replaces `target` with it.
void writeArchive(const ArchiveInput& input) {
  // The target is replaced only after every log has been read and added; an unreadable log throws
  // first and leaves an existing target as it was.
  ZipArchiveBuilder builder;
  builder.add(QStringLiteral("diagnostic-summary.txt"), input.summary.toUtf8());
  for (const QFileInfo& log : input.logs) {
    QFile file(log.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
      throw std::runtime_error(QStringLiteral("cannot read %1: %2")
                                   .arg(log.filePath(), file.errorString())
                                   .toStdString());
    }
    builder.add(QStringLiteral("logs/") + log.fileName(), redactLog(file.readAll()));
  }
  if (const std::optional<QString> error = writeFileAtomically(input.target, builder.finish())) {
    throw std::runtime_error(
        QStringLiteral("cannot write %1: %2").arg(input.target, *error).toStdString());
  }
}

}  // namespace

QFileInfoList Diagnostics::listLogFiles(const QString& directory) {
  const QDir dir(directory);
  if (!dir.exists()) return {};
  QFileInfoList logs;
  // Hidden is needed for names that start with a dot. The suffix test is case-sensitive, so
  // "x.LOG" is left out.
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
    if (entry.filePath().endsWith(QLatin1String(".log"))) logs.append(entry);
  }
  std::sort(logs.begin(), logs.end(),
            [](const QFileInfo& a, const QFileInfo& b) { return a.filePath() < b.filePath(); });
  return logs;
}

// 5 March 2024, 14:07:09 gives "voxpile-diagnostics-20240305-140709.zip".
QString Diagnostics::archiveFileName(const QDateTime& when) {
  return QStringLiteral("voxpile-diagnostics-") + QString::number(when.date().year()) +
         when.toString(QStringLiteral("MMdd-hhmmss")) + QStringLiteral(".zip");
}

LogLocation Diagnostics::location() const {
  if (session) return session->location;
  return resolveLogDirectory();
}

QCoro::Task<QString> Diagnostics::diagnosticSummary(bool currentSessionOnly,
                                                    int tailLines) const {
  const LogLocation where = location();
  QStringList out;
  out.append(QStringLiteral("Voxpile diagnostic summary"));
  out.append(QStringLiteral("generated=") +
             AppLogPrinter::timestamp(std::chrono::floor<std::chrono::microseconds>(
                 std::chrono::system_clock::now())));
  if (session) out.append(session->headerLines);

  const QString latest = where.directory + QLatin1Char('/') + kLatestLogFileName;
  if (QFileInfo::exists(latest)) {
    // The path is captured by value because the lambda runs on another thread. A read failure is
    // rethrown by the co_await and ends the summary.
    QCoro::Task<QStringList> reading =
        runOnWorkerPool(*QThreadPool::globalInstance(), [latest] { return readLines(latest); });
    QStringList kept = co_await std::move(reading);
    if (currentSessionOnly) {
      qsizetype header = -1;
      // Searches backwards because the log can hold several sessions and the last "# app=" line
      // starts the newest. The "# " lines after it are skipped as well, since the session's header
      // lines were already added above. If no such line exists, all lines stay.
      for (qsizetype i = kept.size() - 1; i >= 0; --i) {
        if (kept.at(i).startsWith(QLatin1String("# app="))) {
          header = i;
          break;
        }
      }
      if (header >= 0) {
        qsizetype first = header + 1;
        while (first < kept.size() && kept.at(first).startsWith(QLatin1String("# "))) ++first;
        kept = kept.mid(first);
      }
    }
    // Counted after the cut to the current session. With 196 lines left and tailLines 100, start
    // is 96 and the heading says "100 of 196"; with 40 lines left, start is 0 and all are kept.
    const qsizetype total = kept.size();
    const qsizetype start = tailLines < total ? total - tailLines : 0;
    out.append(QStringLiteral("--- latest.log (%1%2 of %3 lines) ---")
                   .arg(currentSessionOnly ? QStringLiteral("current session ")
                                           : QStringLiteral("last "))
                   .arg(total - start)
                   .arg(total));
    out.append(kept.mid(start));
  } else {
    out.append(QStringLiteral("--- latest.log not found ---"));
  }
  // Redacting the joined text covers the header lines as well as the log tail.
  co_return redactText(out.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

QCoro::Task<std::optional<QString>> Diagnostics::exportLogArchive() const {
  QCoro::Task<std::optional<QString>> asking = saveFileDialog(
      {dialogParent, QStringLiteral("Export logs"), archiveFileName(QDateTime::currentDateTime()),
       QString()});
  const std::optional<QString> target = co_await std::move(asking);
  // Cancelling ends here, before any log is read; failures leave as exceptions, so an empty result
  // means only that the user cancelled.
  if (!target) co_return std::nullopt;
  QCoro::Task<QString> summarizing = diagnosticSummary();
  QString summary = co_await std::move(summarizing);
  // The list of logs is fixed here, but their contents are read later on the worker, so lines
  // added in between are included.
  const ArchiveInput input{std::move(summary), listLogFiles(location().directory), *target};
  QCoro::Task<void> writing =
      runOnWorkerPool(*QThreadPool::globalInstance(), [input] { writeArchive(input); });
  co_await std::move(writing);
  co_return target;
}

QCoro::Task<void> Diagnostics::copyDiagnosticSummary(QPointer<QWidget> screen) const {
  QCoro::Task<QString> summarizing = diagnosticSummary();
  // A failed summary throws here, before the clipboard is touched, and the exception goes on to
  // whoever awaits this task.
  const QString summary = co_await std::move(summarizing);
  QGuiApplication::clipboard()->setText(summary);
  if (stillShown(screen) && toasts != nullptr) {
    toasts->show(ToastKind::Success, QStringLiteral("Diagnostics copied"), std::nullopt,
                 kCopiedToastMs);
  }
}

QCoro::Task<void> Diagnostics::exportDiagnosticArchive(QPointer<QWidget> screen) const {
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<QString>> exporting = exportLogArchive();
    const std::optional<QString> file = co_await std::move(exporting);
    // By this point the archive is already written; a closed or hidden screen only suppresses the
    // clipboard change and the toast.
    if (!file || !stillShown(screen)) co_return;
    QGuiApplication::clipboard()->setText(*file);
    if (toasts != nullptr) {
      toasts->show(ToastKind::Success, QStringLiteral("Exported to ") + *file, std::nullopt,
                   kExportToastMs);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  const ErrorInfo info = describeException(failure);
  // Logged whether or not the screen is still shown; only the toast depends on it.
  log().error(u"log export failed", u"crash", {}, info.text, info.stackTrace);
  if (stillShown(screen) && toasts != nullptr) {
    toasts->show(ToastKind::Warning, QStringLiteral("Log export failed"), std::nullopt,
                 kExportToastMs);
  }
}

}  // namespace voxpile
