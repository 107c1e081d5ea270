/*
 * Works a session in the harness with a scripted operator and turns its review into a session
 * file. workAndExport works the contacts, then leaves stopping, waiting for the review and reading
 * the file to exportSession. The harness is shared by both and may already hold earlier sessions.
 */
#include "support/exported_session.h"

#include <stdexcept>

#include "support/wait.h"
#include "training/session_log_writer.h"

namespace voxpile {

WorkedSession workAndExport(SessionHarness::Options options,
                            const QList<ScriptedOperator::Mistake>& mistakes, int contacts,
                            const std::function<void(SessionHarness&)>& before) {
  SessionHarness h(std::move(options));
  if (before) before(h);
  // Both counts are taken after `before` has run, so its reviews and clips are not mistaken for
  // this session's.
  const qsizetype reviewsBefore = h.reviews().size();
  const qsizetype heardBefore = h.heard().size();
  ScriptedOperator op(h);
  h.start();
  WorkedSession worked;
  if (contacts == 0) {
    worked.contacts = op.workUntilStopped(mistakes);
  } else {
    if (!op.awaitStation()) throw std::runtime_error("no station called");
    for (int i = 0; i < contacts; ++i) {
      // With 3 contacts and one mistake, i = 0 takes mistakes[0], while 1 and 2 get None.
      const auto mistake = i < mistakes.size() ? mistakes[i] : ScriptedOperator::Mistake::None;
      const std::optional<ScriptedOperator::Contact> contact = op.workContact(mistake);
      if (!contact) throw std::runtime_error("the session ended before the contacts were worked");
      worked.contacts.append(*contact);
    }
  }
  worked.file = exportSession(h, reviewsBefore);
  for (qsizetype i = heardBefore; i < h.heard().size(); ++i) worked.heard.append(h.heard()[i].pcm);
  worked.bytes = worked.file.encode();
  return worked;
}

SessionFile exportSession(SessionHarness& h, qsizetype reviewsBefore) {
  if (h.isRunning()) h.stop();
  // With reviewsBefore = 2 a third review must arrive; otherwise last() below would pick an
  // earlier session's.
  if (!h.advanceUntil([&] { return h.reviews().size() > reviewsBefore; }, 10'000)) {
    throw std::runtime_error("the session was never reviewed");
  }
  SessionLogWriter writer(h.database(), h.session().dxcc(), h.settings());
  const SessionFileRead read = waitOrThrow(writer.readSessionFile(h.reviews().last()));
  h.settle();
  if (!read.file) throw std::runtime_error(read.outcome.message.toStdString());
  return *read.file;
}

}  // namespace voxpile
