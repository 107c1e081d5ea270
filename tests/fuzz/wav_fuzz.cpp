// The WAV reader: any bytes give a clip of whole 16-bit samples or a WavFormatError, and a clip
// wrapped by the writer reads back as itself (the clip read from the input, and the input's own
// bytes taken as a clip).
#include <QByteArray>

#include "audio/wav.h"
#include "fuzz_check.h"

namespace {

void checkRoundTrip(const QByteArray& pcm) {
  bool dropped = true;
  FUZZ_CHECK(voxpile::wavToPcmSync(voxpile::pcm16ToWav(pcm), &dropped) == pcm);
  FUZZ_CHECK(!dropped);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  checkRoundTrip(bytes.left(bytes.size() - bytes.size() % 2));

  QByteArray pcm;
  bool dropped = false;
  try {
    pcm = voxpile::wavToPcmSync(bytes, &dropped);
  } catch (const voxpile::WavFormatError&) {
    return 0;
  }
  FUZZ_CHECK(pcm.size() % 2 == 0);
  FUZZ_CHECK(pcm.size() <= bytes.size() - 20);  // inside the file, after RIFF and the chunk's head
  checkRoundTrip(pcm);
  return 0;
}
