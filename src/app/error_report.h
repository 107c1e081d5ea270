// What the error dispatcher knows about one caught error: the error itself, where and when it
// was caught, and the machine and application it happened on.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>

namespace voxpile {

struct ErrorReport {
  std::exception_ptr error;
  // The error's type ("std::runtime_error", "voxpile::TracedError", "unknown").
  QString errorType;
  QString errorText;
  // The trace captured where the error was made, or empty when the error carries none.
  QString stackTrace;
  QDateTime caught;  // UTC
  QVariantMap deviceParameters;
  QVariantMap applicationParameters;
  // What Qt was doing when the error escaped (the event and its receiver), when known.
  std::optional<QString> toolkitDetails;
  // The platform kind as text: "linux".
  QString platform;

  // Two reports are the same error when type, text and trace agree.
  QString identity() const;
};

// Builds the report of `error` caught now.
ErrorReport makeErrorReport(std::exception_ptr error,
                            std::optional<QString> toolkitDetails = std::nullopt);

// The demangled name of the dynamic type of `error`; "unknown" when it is not a std::exception.
QString errorTypeName(std::exception_ptr error);

// A description of this machine. It includes identifying entries ("hostName", "machineId"),
// which safeDeviceParameters strips before anything is logged or sent.
QVariantMap collectDeviceParameters();
// Name, version, build number and build mode of this program.
QVariantMap collectApplicationParameters();

// A copy of `parameters` without "computerName", "hostName", "machineId", "androidId" and
// "serialNumber".
QVariantMap safeDeviceParameters(const QVariantMap& parameters);

}  // namespace voxpile
