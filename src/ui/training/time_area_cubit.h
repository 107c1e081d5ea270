// The elapsed time of the session as the time area shows it.
#pragma once

#include <QObject>
#include <QtGlobal>

namespace voxpile {

class ContestTimer;

// State: the elapsed session time in whole seconds; zero until the first tick, then each tick of
// the session clock. It keeps its last value between sessions.
class TimeAreaCubit : public QObject {
  Q_OBJECT

 public:
  explicit TimeAreaCubit(ContestTimer& timer, QObject* parent = nullptr);

  qint64 state() const { return seconds_; }

 signals:
  void changed(qint64 seconds);

 private:
  qint64 seconds_ = 0;
};

}  // namespace voxpile
