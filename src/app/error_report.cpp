/*
 * Turns an exception pointer into a record that can be kept and compared after the catch block has
 * ended. makeErrorReport combines the type name, the text and trace from describeException, the
 * current time and fresh snapshots of the machine and the program. The device snapshot still holds
 * its identifying entries: safeDeviceParameters is a separate call that makeErrorReport does not
 * make.
 */
#include "app/error_report.h"

#include <cxxabi.h>

#include <QSysInfo>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "logging/stack_trace.h"
#include "voxpile/build_info.h"

namespace voxpile {

QString ErrorReport::identity() const {
  // The zero characters keep the fields apart: type "A" with text "BC" would otherwise equal type
  // "AB" with text "C". The time is left out, so a repeat of the same error matches.
  return errorType + QChar(0) + errorText + QChar(0) + stackTrace;
}

QString errorTypeName(std::exception_ptr error) {
  if (!error) return QStringLiteral("unknown");
  try {
    // Rethrowing is the way to reach the object behind the pointer; typeid on the caught base
    // reference then yields the dynamic type. The null check above is needed because rethrowing a
    // null pointer is undefined.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

ErrorReport makeErrorReport(std::exception_ptr error, std::optional<QString> toolkitDetails) {
  ErrorReport report;
  const ErrorInfo info = describeException(error);
  report.error = error;
  report.errorType = errorTypeName(error);
  report.errorText = info.text;
  report.stackTrace = info.stackTrace;
  report.caught = QDateTime::currentDateTimeUtc();
  report.deviceParameters = collectDeviceParameters();
  report.applicationParameters = collectApplicationParameters();
  report.toolkitDetails = std::move(toolkitDetails);
  report.platform = QStringLiteral("linux");
  return report;
}

QVariantMap collectDeviceParameters() {
  return {
      {QStringLiteral("hostName"), QSysInfo::machineHostName()},
      {QStringLiteral("machineId"), QString::fromLatin1(QSysInfo::machineUniqueId())},
      {QStringLiteral("kernelType"), QSysInfo::kernelType()},
      {QStringLiteral("kernelVersion"), QSysInfo::kernelVersion()},
      {QStringLiteral("productName"), QSysInfo::prettyProductName()},
      {QStringLiteral("cpuArchitecture"), QSysInfo::currentCpuArchitecture()},
      {QStringLiteral("processors"), QThread::idealThreadCount()},
  };
}

QVariantMap collectApplicationParameters() {
  return {
      {QStringLiteral("appName"), QString::fromLatin1(build_info::kPackageName)},
      {QStringLiteral("version"), QString::fromLatin1(build_info::kVersion)},
      {QStringLiteral("buildNumber"), QString::fromLatin1(build_info::kBuildNumber)},
      {QStringLiteral("buildMode"), QString::fromLatin1(build_info::kBuildMode)},
  };
}

QVariantMap safeDeviceParameters(const QVariantMap& parameters) {
  QVariantMap safe = parameters;
  // Matching is exact and absent keys are ignored. A new identifying entry in
  // collectDeviceParameters must be added here too.
  for (const char* key : {"computerName", "hostName", "machineId", "androidId", "serialNumber"}) {
    safe.remove(QLatin1String(key));
  }
  return safe;
}

}  // namespace voxpile
