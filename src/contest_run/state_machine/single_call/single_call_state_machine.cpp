/*
 * Gives both contact machines a shared log line for transitions and a listener that writes it
 * before passing the transition on.
 */
#include "contest_run/state_machine/single_call/single_call_state_machine.h"

#include "logging/app_logger.h"

namespace voxpile {

namespace {
constexpr QStringView kCategory = u"contest.state";
}  // namespace

QString describeTransition(const SingleCallTransition& transition) {
  const auto* valid = transition.asValid();
  QString line = QStringLiteral("onTransition: from=");
  line += QLatin1String(transition.fromState()->typeName());
  line += QLatin1String(" to=");
  // A transition that is not valid has no target state to ask for a name, so "null" is written
  // instead.
  line += QLatin1String(valid != nullptr ? valid->toState()->typeName() : "null");
  line += QLatin1String(" event=");
  line += QLatin1String(transition.event()->typeName());
  return line;
}

void addLoggingListener(SingleCallStateMachine::Builder& builder,
                        SingleCallTransitionListener listener) {
  builder.onTransition([listener = std::move(listener)](const SingleCallTransition& transition) {
    // The level check avoids building the line when info logging is off.
    if (log().isEnabled(LogLevel::Info)) log().info(describeTransition(transition), kCategory);
    // Calling an empty std::function would throw, so a machine may be set up without a listener.
    if (listener) listener(transition);
  });
}

}  // namespace voxpile
