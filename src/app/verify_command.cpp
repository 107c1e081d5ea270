/*
 * Decodes an exported session file, plays its session again and compares the outcome with what the
 * file claims. verifySessionFile drives it: read, decode, print the session line, replay, then
 * firstDifference. Reading, decoding and replay failures each go to `err` and end the run early.
 * While the replay runs, QuietLog stands in for the program's logger and gathers problems in
 * memory, so they can be printed if the replay throws.
 */
#include "app/verify_command.h"

#include <QFile>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "contest_run/session_file_replay.h"
#include "contest_run/virtual_session.h"
#include "contest_type/contest_registry.h"
#include "contest_type/contest_definition.h"
#include "logging/app_logger.h"
#include "training/session_file.h"
#include "training/training_difficulty.h"
#include "training/training_mode.h"

namespace voxpile {
namespace {

using namespace Qt::Literals::StringLiterals;

// Keeps the warnings and errors of the replay, to be shown only when it fails.
class KeptProblems final : public LogOutput {
 public:
  // Drops events below Warning and appends all lines of the others, in the order they arrive.
  void output(const LogOutputEvent& event) override {
    if (event.level < LogLevel::Warning) return;
    lines_.append(event.lines);
  }
  const QStringList& lines() const { return lines_; }

 private:
  QStringList lines_;
};

// The replay's log lines go to memory while it runs; the previous logger comes back after.
class QuietLog {
 public:
  // The output is shared with the installed logger, so what it gathers stays readable here through
  // problems().
  QuietLog() : output_(std::make_shared<KeptProblems>()) {
    previous_ = replaceLog(AppLogger::fileBacked(output_));
  }
  ~QuietLog() {
    if (previous_) replaceLog(std::move(previous_));
  }
  const QStringList& problems() const { return output_->lines(); }

 private:
  std::shared_ptr<KeptProblems> output_;
  std::unique_ptr<AppLogger> previous_;
};

// Gives, for example, "K1ABC 599 at 12 s (true: K1ABD 599)": what was logged comes first, the
// correct values in brackets.
QString describe(const QsoTableData& contact) {
  return u"%1 %2 at %3 s (true: %4 %5)"_s.arg(contact.callsign, contact.exchange)
      .arg(contact.utcInSeconds)
      .arg(contact.callsignCorrect, contact.exchangeCorrect);
}

// The first way the replay differs from what the file claims; none when they agree.
std::optional<QString> firstDifference(const SessionFile& file, const ReplayedSession& replayed) {
  // Only the part both lists have is compared pair by pair. With 5 contacts in the file and 4
  // replayed, `common` is 4: indexes 0 to 3 are compared, then contacts[4] is named as the first
  // one missing.
  const qsizetype common = std::min(file.contacts.size(), replayed.contacts.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (sameContact(file.contacts[i], replayed.contacts[i])) continue;
    return u"contact %1 differs: the file has %2, the replay logged %3"_s.arg(i + 1)
        .arg(describe(file.contacts[i]), describe(replayed.contacts[i]));
  }
  if (file.contacts.size() > common) {
    return u"the file has %1 contacts, the replay logged %2; the first one missing is %3"_s
        .arg(file.contacts.size())
        .arg(replayed.contacts.size())
        .arg(describe(file.contacts[common]));
  }
  if (replayed.contacts.size() > common) {
    return u"the file has %1 contacts, the replay logged %2; the first one more is %3"_s
        .arg(file.contacts.size())
        .arg(replayed.contacts.size())
        .arg(describe(replayed.contacts[common]));
  }
  // Reached only when both lists have the same length and every pair passed sameContact, so a
  // difference from here on lies in the file's claimed totals.
  if (file.review.qsoCount() != replayed.qsoCount) {
    return u"the file claims %1 contacts without duplicates, the replay counts %2"_s
        .arg(file.review.qsoCount())
        .arg(replayed.qsoCount);
  }
  if (file.review.score() != replayed.score) {
    return u"the file claims a score of %1, the replay scores %2"_s.arg(file.review.score())
        .arg(replayed.score);
  }
  return std::nullopt;
}

QString sessionLine(const SessionFile& file) {
  const TrainingRunMetadata& metadata = file.review.metadata();
  // All five texts go into one arg() call, which fills them in a single pass: a "%1" inside a text
  // from the file is not taken for a placeholder.
  return u"Session: %1, %2, %3, started %4 UTC by %5, exported by Voxpile %6"_s.arg(
      ContestRegistry::byId(metadata.contestId()).name(),
      TrainingMode::fromId(metadata.modeId()).label(),
      TrainingDifficulty::fromId(metadata.difficultyId()).label(),
      metadata.startedAt().toUTC().toString(u"yyyy-MM-dd HH:mm"_s),
      file.station.stationCallsign, file.programVersion);
}

}  // namespace

int verifySessionFile(const QString& path, QTextStream& out, QTextStream& err) {
  const QString shown = QDir::toNativeSeparators(path);
  QFile input(path);
  if (!input.open(QIODevice::ReadOnly)) {
    err << u"voxpile: cannot read %1: %2"_s.arg(shown, input.errorString()) << Qt::endl;
    return kUnreadableStatus;
  }
  const QByteArray bytes = input.readAll();
  input.close();

  // A digest mismatch does not end the run here: it comes back in digestMatches, so a changed file
  // is still replayed and its first difference can be named.
  std::optional<SessionFile::Read> read;
  try {
    read = SessionFile::decode(bytes);
  } catch (const SessionFileError& error) {
    err << u"voxpile: %1: %2"_s.arg(shown, error.message()) << Qt::endl;
    return kUnreadableStatus;
  }
  const SessionFile& file = read->file;
  out << sessionLine(file) << Qt::endl;

  // Declared outside the try block so that the catch below can still read the problems gathered
  // during the replay.
  QuietLog quiet;
  std::optional<ReplayedSession> replayed;
  try {
    // Declared before the session, so the session is destroyed first, while its folder still
    // exists.
    QTemporaryDir folder;
    if (!folder.isValid()) throw std::runtime_error("no temporary folder for the replay");
    // The replay checks the outcome alone: nothing of it is kept to be heard again.
    VirtualSession session({.folder = folder.path(), .keepForListening = false});
    replayed = replaySessionFile(session, file);
  } catch (const std::exception& error) {
    err << u"voxpile: %1 cannot be replayed: %2"_s.arg(shown, QString::fromStdString(error.what()))
        << Qt::endl;
    for (const QString& line : quiet.problems()) err << "  " << line << Qt::endl;
    return kUnreadableStatus;
  }

  // The contact list includes duplicates and qsoCount leaves them out: 12 listed with a count of
  // 10 prints "10 contacts (2 duplicates)".
  const qsizetype duplicates = replayed->contacts.size() - replayed->qsoCount;
  out << u"Replayed: %1 contacts (%2 duplicates), score %3"_s.arg(replayed->qsoCount)
             .arg(duplicates)
             .arg(replayed->score)
      << Qt::endl;
  const std::optional<QString> difference = firstDifference(file, *replayed);
  // Both reasons may be printed for one file; either is enough for the not verified status.
  if (!read->digestMatches) out << u"NOT verified: the file was changed after export"_s << Qt::endl;
  if (difference) out << u"NOT verified: "_s << *difference << Qt::endl;
  if (!read->digestMatches || difference) return kNotVerifiedStatus;
  out << u"verified"_s << Qt::endl;
  return kVerifiedStatus;
}

}  // namespace voxpile
