// Building a ZIP archive in memory with libzip.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <stdexcept>

namespace voxpile {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZipArchiveBuilder {
 public:
  ZipArchiveBuilder();
  ~ZipArchiveBuilder();
  ZipArchiveBuilder(const ZipArchiveBuilder&) = delete;
  ZipArchiveBuilder& operator=(const ZipArchiveBuilder&) = delete;

  // Adds an entry, deflate-compressed at the default level, with Unix permission bits `mode`
  // and the current time. Entries keep the order in which they are added.
  void add(const QString& name, const QByteArray& bytes, unsigned mode = 0644);
  // The encoded archive. The builder cannot be used afterwards.
  QByteArray finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace voxpile
