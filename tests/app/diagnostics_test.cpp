/*
 * Checks the diagnostic summary, the zip export and the clipboard copy against log files written
 * into a temporary directory. The fixture replaces the save dialog with a coroutine that records
 * the request and returns answer_, so a test picks the target path, or cancels, by what it leaves
 * there. Results are read where a user would find them: in the archive, on the clipboard and in
 * the toasts. The clipboard is shared by the whole application, so tests that depend on its
 * earlier content set or clear it first. Toast lifetimes run on a manual scheduler.
 */
#include "app/diagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "common/manual_scheduler.h"
#include "support/log_capture.h"
#include "support/wait.h"
#include "ui/widgets/toast_host.h"

namespace voxpile {
namespace {

using namespace Qt::StringLiterals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Truncating lets a test write the same log twice and see only the second content. The file is
// closed when the function returns, so the data can then be read by path.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

QByteArray numberedLines(int from, int count) {
  QByteArray out;
  for (int i = from; i < from + count; ++i) out += "line " + QByteArray::number(i) + "\n";
  return out;
}

struct ZipEntry {
  QString name;
  QByteArray bytes;
  unsigned mode = 0;
  int compression = -1;
};

// An archive that can't be opened gives an empty list, which the callers' fatal size checks turn
// into a test failure before any entry is indexed.
QList<ZipEntry> readZip(const QString& path) {
  int error = 0;
  zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
  if (archive == nullptr) return {};
  QList<ZipEntry> entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
    ZipEntry entry;
    entry.name = QString::fromUtf8(stat.name);
    entry.compression = stat.comp_method;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &opsys, &attributes);
    // Unix permissions sit in the upper 16 bits of the external attributes. The mask drops the
    // file type bits, so 0100644 becomes 0644.
    entry.mode = (attributes >> 16) & 07777;
    // The buffer must have the uncompressed size before zip_fread() writes into it.
    entry.bytes.resize(qsizetype(stat.size));
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
    zip_fread(file, entry.bytes.data(), stat.size);
    zip_fclose(file);
    entries.append(entry);
  }
  zip_close(archive);
  return entries;
}

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logDir_ = dir_.path() + u"/log"_s;
    QDir().mkpath(logDir_);
    // These two lines are expected right after the "generated=" line of the summary.
    diagnostics_.session = LogSession{{logDir_, 0}, {u"app=voxpile version=0.1.0+0"_s, u"qt=6.4.2"_s}};
    diagnostics_.saveFileDialog = [this](SaveFileRequest request)
        -> QCoro::Task<std::optional<QString>> {
      asked_.append(request);
      // A copy: g++ 12 moves a member named in co_return.
      const std::optional<QString> chosen = answer_;
      co_return chosen;
    };
    diagnostics_.dialogParent = &screen_;
    diagnostics_.toasts = &toasts_;
    // The screen has to be visible, because an export whose screen is hidden by the end shows no
    // toast and leaves the clipboard alone.
    screen_.show();
  }
  QString latest() const { return logDir_ + u"/latest.log"_s; }
  // Without arguments this asks for the last 100 lines of the whole log, not only of the current
  // session.
  QString summary(bool current = false, int tail = 100) {
    return waitOrThrow(diagnostics_.diagnosticSummary(current, tail));
  }

  QTemporaryDir dir_;
  QString logDir_;
  ManualScheduler scheduler_;
  QWidget screen_;
  // Built from screen_ and scheduler_, so it must be declared after them; it is then also
  // destroyed before them.
  ToastHost toasts_{screen_, scheduler_};
  Diagnostics diagnostics_;
  QList<SaveFileRequest> asked_;
  // Stays empty unless a test sets it, and an empty answer stands for a cancelled dialog.
  std::optional<QString> answer_;
};

TEST_F(DiagnosticsTest, SummaryHasTheHeaderAndTheTailOfTheLog) {
  // 40 lines are fewer than the default tail of 100, so none may be cut.
  writeFile(latest(), numberedLines(1, 40));
  const QStringList lines = summary().split(u'\n');
  EXPECT_EQ(lines[0], u"Voxpile diagnostic summary"_s);
  EXPECT_TRUE(lines[1].startsWith(u"generated="_s));
  EXPECT_TRUE(lines[1].endsWith(u'Z'));
  EXPECT_EQ(lines[2], u"app=voxpile version=0.1.0+0"_s);
  EXPECT_EQ(lines[3], u"qt=6.4.2"_s);
  EXPECT_EQ(lines[4], u"--- latest.log (last 40 of 40 lines) ---"_s);
  EXPECT_EQ(lines[5], u"line 1"_s);
  EXPECT_EQ(lines[44], u"line 40"_s);
  EXPECT_EQ(lines[45], QString());  // every line ends with a line feed
  EXPECT_EQ(lines.size(), 46);
}

TEST_F(DiagnosticsTest, CurrentSessionOnlyKeepsWhatFollowsTheLastHeaderBlock) {
  // Two sessions in one file: only what follows the second block of "#" lines belongs to the
  // current one. That block has three lines, one more than the first, and none of them may be
  // counted among the 1000.
  writeFile(latest(), "# app=voxpile version=0.0.9+0\n# qt=6.4.2\nold 1\nold 2\n"
                      "# app=voxpile version=0.1.0+0\n# qt=6.4.2\n# os=linux x\n" +
                          numberedLines(1, 1000));
  QString text = summary(true, 150);
  // The last 150 of 1000 lines start at 1000 - 150 + 1 = 851.
  EXPECT_THAT(text.toStdString(), HasSubstr("--- latest.log (current session 150 of 1000 lines) ---\nline 851\n"));
  EXPECT_TRUE(text.endsWith(u"line 1000\n"_s));
  EXPECT_FALSE(text.contains(u"old 1"_s));

  // Without any header the whole file counts.
  writeFile(latest(), "a\nb\n");
  text = summary(true);
  EXPECT_THAT(text.toStdString(), HasSubstr("--- latest.log (current session 2 of 2 lines) ---\na\nb\n"));
}

TEST_F(DiagnosticsTest, AMissingLogIsNamedInTheSummary) {
  EXPECT_TRUE(summary().endsWith(u"qt=6.4.2\n--- latest.log not found ---\n"_s));
}

TEST_F(DiagnosticsTest, ListsOnlyTheLogFilesOfTheDirectorySortedByPath) {
  writeFile(logDir_ + u"/latest.log"_s, "x");
  writeFile(logDir_ + u"/2025-01-02-03-04-05-006.log"_s, "y");
  writeFile(logDir_ + u"/2024-12-31-23-59-59-999.log"_s, "z");
  writeFile(logDir_ + u"/notes.txt"_s, "n");
  // A directory whose name ends in .log shows that the extension alone isn't enough to be listed.
  QDir().mkpath(logDir_ + u"/sub.log"_s);
  QStringList names;
  for (const QFileInfo& file : Diagnostics::listLogFiles(logDir_)) names.append(file.fileName());
  // Digits sort before letters, so the dated files come first, oldest first, and latest.log ends
  // the list.
  EXPECT_THAT(names, ElementsAre(u"2024-12-31-23-59-59-999.log"_s, u"2025-01-02-03-04-05-006.log"_s,
                                 u"latest.log"_s));
  // A directory that doesn't exist gives an empty list, not an error.
  EXPECT_TRUE(Diagnostics::listLogFiles(dir_.path() + u"/none"_s).isEmpty());
}

TEST_F(DiagnosticsTest, ArchiveNameCarriesTheLocalDateAndTime) {
  // A QDateTime built without a time zone is local time. The single digits must be padded, so
  // 3:04:05 becomes 030405.
  EXPECT_EQ(Diagnostics::archiveFileName(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))),
            u"voxpile-diagnostics-20250102-030405.zip"_s);
}

TEST_F(DiagnosticsTest, ExportWritesTheSummaryThenEveryLogInNameOrderWithMode0644) {
  writeFile(latest(), numberedLines(1, 3));
  writeFile(logDir_ + u"/2025-01-02-03-04-05-006.log"_s, "rotated\n");
  const QString target = dir_.path() + u"/out/diagnostics.zip"_s;
  QDir().mkpath(dir_.path() + u"/out"_s);
  // The target already exists, so the export must replace it instead of failing or adding to it.
  writeFile(target, "an older file that is replaced");
  answer_ = target;

  // Cleared so that a path found on the clipboard later can only come from this export.
  QGuiApplication::clipboard()->clear();
  waitOrThrow(diagnostics_.exportDiagnosticArchive(&screen_));
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(asked_[0].caption, u"Export logs"_s);
  EXPECT_EQ(asked_[0].parent.data(), &screen_);

  const QList<ZipEntry> entries = readZip(target);
  ASSERT_EQ(entries.size(), 3);
  // The summary comes first; the logs follow under logs/ in the order that listLogFiles() gives.
  EXPECT_EQ(entries[0].name, u"diagnostic-summary.txt"_s);
  EXPECT_EQ(entries[1].name, u"logs/2025-01-02-03-04-05-006.log"_s);
  EXPECT_EQ(entries[2].name, u"logs/latest.log"_s);
  EXPECT_TRUE(entries[0].bytes.startsWith("Voxpile diagnostic summary\n"));
  EXPECT_TRUE(entries[0].bytes.endsWith("--- latest.log (last 3 of 3 lines) ---\nline 1\nline 2\nline 3\n"));
  EXPECT_EQ(entries[1].bytes, "rotated\n");
  EXPECT_EQ(entries[2].bytes, numberedLines(1, 3));
  for (const ZipEntry& entry : entries) {
    EXPECT_EQ(entry.mode, 0644u) << entry.name.toStdString();
    EXPECT_EQ(entry.compression, ZIP_CM_DEFLATE) << entry.name.toStdString();
  }
  EXPECT_EQ(QGuiApplication::clipboard()->text(), target);
  ASSERT_EQ(toasts_.toasts().size(), 1);
  EXPECT_EQ(toasts_.toasts()[0]->title(), u"Exported to "_s + target);
  // The toast lasts exactly 4000 ms: it is still there at 3999 and gone one millisecond later.
  scheduler_.advance(3999);
  EXPECT_EQ(toasts_.toasts().size(), 1);
  scheduler_.advance(1);
  EXPECT_TRUE(toasts_.toasts().isEmpty());
}

TEST_F(DiagnosticsTest, ACancelledDialogWritesNothingAndSaysNothing) {
  QGuiApplication::clipboard()->setText(u"untouched"_s);
  // answer_ was never set, so the dialog returns no path and the export has to stop there.
  waitOrThrow(diagnostics_.exportDiagnosticArchive(&screen_));
  EXPECT_EQ(asked_.size(), 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"untouched"_s);
  EXPECT_TRUE(toasts_.toasts().isEmpty());
  EXPECT_EQ(QDir(dir_.path()).entryList({u"*.zip"_s}, QDir::Files).size(), 0);
}

TEST_F(DiagnosticsTest, AScreenClosedDuringTheExportGetsNoToastAndTheClipboardIsLeftAlone) {
  writeFile(latest(), "x\n");
  const QString target = dir_.path() + u"/late.zip"_s;
  // Hides the screen while the dialog is open, which is after the export began but before anything
  // is written. The file must still be produced; only the toast and the clipboard depend on the
  // screen. The lambda has its own copy of target, so the check below reads the unchanged path.
  diagnostics_.saveFileDialog = [this,
                                 target](SaveFileRequest) -> QCoro::Task<std::optional<QString>> {
    screen_.hide();
    co_return target;
  };
  QGuiApplication::clipboard()->setText(u"untouched"_s);
  waitOrThrow(diagnostics_.exportDiagnosticArchive(&screen_));
  EXPECT_TRUE(QFile::exists(target));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"untouched"_s);
  EXPECT_TRUE(toasts_.toasts().isEmpty());
}

TEST_F(DiagnosticsTest, AFailedExportIsLoggedAndShownAsAWarning) {
  // Must exist before the export starts, or the error event would be missed.
  LogCapture capture;
  // The parent directories are never created, so the archive can't be written.
  answer_ = dir_.path() + u"/no/such/dir/out.zip"_s;
  waitOrThrow(diagnostics_.exportDiagnosticArchive(&screen_));
  ASSERT_EQ(toasts_.toasts().size(), 1);
  EXPECT_EQ(toasts_.toasts()[0]->title(), u"Log export failed"_s);
  EXPECT_EQ(toasts_.toasts()[0]->kind(), ToastKind::Warning);
  // Counts the matching events instead of looking for one, so a failure logged twice is caught
  // too.
  const auto failed = std::count_if(capture.events().begin(), capture.events().end(), [](const LogOutputEvent& e) {
    return e.level == LogLevel::Error && e.lines.first().contains(u"msg=\"log export failed\""_s);
  });
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(QFile::exists(*answer_));
}

TEST_F(DiagnosticsTest, CopyPutsTheSummaryOnTheClipboardWithAShortToast) {
  writeFile(latest(), "x\n");
  waitOrThrow(diagnostics_.copyDiagnosticSummary(&screen_));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"Voxpile diagnostic summary\n"_s));
  ASSERT_EQ(toasts_.toasts().size(), 1);
  EXPECT_EQ(toasts_.toasts()[0]->title(), u"Diagnostics copied"_s);
  // This toast must be gone after 2000 ms, half the time that the export toast stays.
  scheduler_.advance(2000);
  EXPECT_TRUE(toasts_.toasts().isEmpty());
}

TEST_F(DiagnosticsTest, TheBacktraceOfAFatalSignalLeavesWithTheHomeDirectoryRedacted) {
  // As the fatal-signal handler leaves it: its own line, then backtrace_symbols_fd's raw lines.
  const QByteArray home = QDir::homePath().toUtf8();
  // An empty string is contained in every text, so without a home directory the redaction check
  // below would fail for no useful reason.
  ASSERT_FALSE(home.isEmpty());
  // Both frames start with the home directory, which must come out as "~", while the offsets and
  // addresses after it must stay as they are.
  writeFile(latest(), "2025-01-02T03:04:05.006Z INFO  boot      msg=\"application ready\"\n"
                      "2025-01-02T03:04:06.007Z FATAL crash     msg=\"FATAL signal\" "
                      "signal=\"SIGSEGV\" pid=42\n" +
                          home + "/src/voxpile/build/libvoxpile_app.so(+0x1a2b)[0x7f0012341a2b]\n" +
                          home + "/src/voxpile/build/voxpile(main+0x2f)[0x55d01234]\n");
  const QString target = dir_.path() + u"/diagnostics.zip"_s;
  answer_ = target;

  waitOrThrow(diagnostics_.copyDiagnosticSummary(&screen_));
  // Read before the export, which puts the archive path on the clipboard and would overwrite the
  // summary.
  const QString copied = QGuiApplication::clipboard()->text();
  waitOrThrow(diagnostics_.exportDiagnosticArchive(&screen_));
  const QList<ZipEntry> entries = readZip(target);
  ASSERT_EQ(entries.size(), 2);
  // The three ways the log text can leave the machine here: the copied summary, the summary inside
  // the archive, and the log file itself. Each must be redacted, and the name in each pair tells
  // which one failed.
  const std::pair<QString, QString> exported[] = {
      {u"copied summary"_s, copied},
      {entries[0].name, QString::fromUtf8(entries[0].bytes)},
      {entries[1].name, QString::fromUtf8(entries[1].bytes)},
  };
  for (const auto& [where, text] : exported) {
    EXPECT_FALSE(text.contains(QString::fromUtf8(home))) << where.toStdString();
    EXPECT_THAT(text.toStdString(),
                HasSubstr("\n~/src/voxpile/build/libvoxpile_app.so(+0x1a2b)[0x7f0012341a2b]\n"
                          "~/src/voxpile/build/voxpile(main+0x2f)[0x55d01234]\n"))
        << where.toStdString();
    EXPECT_THAT(text.toStdString(), HasSubstr("msg=\"FATAL signal\" signal=\"SIGSEGV\" pid=42\n"));
  }
}

}  // namespace
}  // namespace voxpile
