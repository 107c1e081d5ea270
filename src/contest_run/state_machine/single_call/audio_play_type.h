#pragma once

#include <QString>
#include <QStringList>
#include <variant>

namespace voxpile {

// What a contact state asks to have voiced. isMyAudio is true for the operator's own transmission
// (spoken in the operator's voice) and false for the calling station's.
struct NoPlay {
  bool operator==(const NoPlay&) const = default;
};
struct PlayCall {
  QString call;
  bool isMyAudio = false;
  bool operator==(const PlayCall&) const = default;
};
struct PlayExchange {
  QString exchange;
  bool isMyAudio = false;
  bool operator==(const PlayExchange&) const = default;
};
struct PlayCallExchange {
  QString call;
  QString exchange;
  bool isMyAudio = false;
  bool operator==(const PlayCallExchange&) const = default;
};
struct PlayPileup {
  QStringList pileupCallsigns;
  bool operator==(const PlayPileup&) const = default;
};
// A running station's CQ call, heard in search-and-pounce practice.
struct PlaySearchAndPounce {
  QString call;
  bool operator==(const PlaySearchAndPounce&) const = default;
};

using AudioPlayType =
    std::variant<NoPlay, PlayCall, PlayExchange, PlayCallExchange, PlayPileup, PlaySearchAndPounce>;

}  // namespace voxpile
