// Whether the settings allow a session to start: a station callsign, a duration of at least one
// minute, and a station exchange the chosen contest accepts.
#pragma once

#include <QString>
#include <optional>

namespace voxpile {

class AppSettings;
class DxccManager;

// The first problem of the settings for a session, as the message the operator is shown; none
// when a session can start.
std::optional<QString> sessionSettingsProblem(const AppSettings& settings, const DxccManager& dxcc);

}  // namespace voxpile
