/*
 * Encodes named byte arrays as a ZIP archive held in a libzip memory buffer. add() only registers
 * entries; the compression happens in finish(), when zip_close() writes the buffer that is then
 * read back. The archive pointer also marks the state: set while entries can be added, null once
 * finished.
 */
#include "app/zip_archive.h"

#include <zip.h>

#include <sys/stat.h>

#include <QList>

namespace voxpile {

struct ZipArchiveBuilder::Impl {
  zip_source_t* buffer = nullptr;  // the archive's bytes, kept after the archive is closed
  zip_t* archive = nullptr;
  // libzip reads entry data when the archive is closed; the bytes must live until then.
  QList<QByteArray> contents;

  // An unfinished archive is discarded without writing; the buffer has its own reference and is
  // freed separately.
  ~Impl() {
    if (archive != nullptr) zip_discard(archive);
    if (buffer != nullptr) zip_source_free(buffer);
  }
};

namespace {

[[noreturn]] void fail(const QString& what, zip_error_t* error) {
  const QString text = what + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(error));
  throw ZipError(text.toStdString());
}

}  // namespace

ZipArchiveBuilder::ZipArchiveBuilder() : impl_(std::make_unique<Impl>()) {
  zip_error_t error;
  zip_error_init(&error);
  impl_->buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (impl_->buffer == nullptr) fail(QStringLiteral("cannot create the archive buffer"), &error);
  // On failure the buffer still belongs to Impl, whose destructor frees it as the constructor
  // unwinds.
  impl_->archive = zip_open_from_source(impl_->buffer, ZIP_TRUNCATE, &error);
  if (impl_->archive == nullptr) fail(QStringLiteral("cannot start the archive"), &error);
  // The archive would free the buffer when it closes; keep it to read the result.
  zip_source_keep(impl_->buffer);
  zip_error_fini(&error);
}

ZipArchiveBuilder::~ZipArchiveBuilder() = default;

void ZipArchiveBuilder::add(const QString& name, const QByteArray& bytes, unsigned mode) {
  if (impl_->archive == nullptr) throw ZipError("the archive is already finished");
  // The list shares the array's heap block, so the pointer given to libzip stays valid when the
  // list grows.
  impl_->contents.append(bytes);
  const QByteArray& kept = impl_->contents.last();
  zip_source_t* source = zip_source_buffer(impl_->archive, kept.constData(), kept.size(), 0);
  if (source == nullptr) fail(QStringLiteral("cannot add ") + name, zip_get_error(impl_->archive));
  const zip_int64_t index =
      zip_file_add(impl_->archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
  // libzip takes over the source only on success, so a refused entry, such as a duplicate name,
  // must free it here.
  if (index < 0) {
    zip_source_free(source);
    fail(QStringLiteral("cannot add ") + name, zip_get_error(impl_->archive));
  }
  // Unix modes sit in the upper 16 bits: 0644 with the regular-file bit is 0x81A4, giving
  // 0x81A40000.
  const zip_uint32_t attributes = zip_uint32_t((S_IFREG | mode) & 0xffff) << 16;
  if (zip_file_set_external_attributes(impl_->archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                       attributes) != 0 ||
      zip_set_file_compression(impl_->archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0) {
    fail(QStringLiteral("cannot set up ") + name, zip_get_error(impl_->archive));
  }
}

QByteArray ZipArchiveBuilder::finish() {
  if (impl_->archive == nullptr) throw ZipError("the archive is already finished");
  if (zip_close(impl_->archive) != 0) {
    fail(QStringLiteral("cannot write the archive"), zip_get_error(impl_->archive));
  }
  // A successful close has freed the archive handle; clearing it stops the destructor from
  // discarding it again.
  impl_->archive = nullptr;
  zip_source_t* buffer = impl_->buffer;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
    fail(QStringLiteral("cannot read the archive"), zip_source_error(buffer));
  }
  QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
  const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  // Catches a short read as well as the -1 of a failed one.
  if (read != zip_int64_t(stat.size)) {
    fail(QStringLiteral("cannot read the archive"), zip_source_error(buffer));
  }
  return bytes;
}

}  // namespace voxpile
