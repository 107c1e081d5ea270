// Whether a session runs, which locks the settings column.
#pragma once

#include <QObject>

namespace voxpile {

class ContestManager;

// True while a session runs, following the session owner.
class MainSettingsCubit : public QObject {
  Q_OBJECT

 public:
  // `manager` must outlive the cubit.
  explicit MainSettingsCubit(ContestManager& manager, QObject* parent = nullptr);

  bool state() const { return running_; }

 signals:
  void changed(bool running);

 private:
  bool running_;
};

}  // namespace voxpile
