// The exchange pattern of the latest session's contest, for the Exchange entry field.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace voxpile {

class ContestManager;

namespace detail {

// State: the pattern one typed character of the Exchange field must match, from the contest type
// of the latest session; none before the first session.
class ContestTypeCubit : public QObject {
  Q_OBJECT

 public:
  explicit ContestTypeCubit(ContestManager& manager, QObject* parent = nullptr);

  const std::optional<QString>& state() const { return pattern_; }
  void dispose();

 signals:
  void changed(const std::optional<QString>& pattern);

 private:
  std::optional<QString> pattern_;
  QMetaObject::Connection subscription_;
};

}  // namespace detail
}  // namespace voxpile
