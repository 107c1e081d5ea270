// ContestAnswer: one calling station to work, the exchange it sends and everyone heard calling.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>

#include "training/training_mode.h"

namespace voxpile {

class ContestAnswer {
 public:
  ContestAnswer(QString call, QString exchange, QStringList pileupCallsigns, TrainingMode mode)
      : call_(std::move(call)),
        exchange_(std::move(exchange)),
        pileupCallsigns_(std::move(pileupCallsigns)),
        mode_(mode) {}

  // The station to be worked, normalised (upper case).
  const QString& call() const { return call_; }
  // What that station sends.
  const QString& exchange() const { return exchange_; }
  // Every station heard calling: call() first, then the others; just call() outside pile-ups.
  const QStringList& pileupCallsigns() const { return pileupCallsigns_; }
  TrainingMode mode() const { return mode_; }

  friend bool operator==(const ContestAnswer&, const ContestAnswer&) = default;

 private:
  QString call_;
  QString exchange_;
  QStringList pileupCallsigns_;
  TrainingMode mode_;
};

}  // namespace voxpile
