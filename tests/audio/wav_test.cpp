/*
 * Checks the WAV reader and writer against files built byte by byte. Small helpers wrap a payload
 * in a chunk and the chunks in a RIFF file, so a case can state a chunk size that its bytes do not
 * back up. One table drives the synchronous reader through accepted and rejected files, and the
 * worker pool version must then give the same kind of clip and error through waitOrThrow. The
 * writer is held to an exact header and to a round trip through the reader.
 */
#include "audio/wav.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtEndian>
#include <optional>

#include "support/wait.h"

namespace voxpile {
namespace {

QByteArray le32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian<quint32>(value, bytes.data());
  return bytes;
}

// Takes exactly four bytes of the id, so the space in "fmt " is kept. No pad byte is added after
// an odd payload.
QByteArray chunk(const char* id, const QByteArray& payload) {
  return QByteArray(id, 4) + le32(static_cast<quint32>(payload.size())) + payload;
}

// The size is written independently of the payload, for headers that promise more than follows.
QByteArray chunkClaiming(const char* id, quint32 size, const QByteArray& payload) {
  return QByteArray(id, 4) + le32(size) + payload;
}

// A RIFF/WAVE file made of the given chunks (the RIFF size field is left as the reader ignores it).
QByteArray riff(const QByteArray& chunks) { return "RIFF" + le32(0) + "WAVE" + chunks; }

// 24 bytes in all. The payload is filler, so the cases that succeed with it need a reader that
// does not check the format fields.
const QByteArray kFmt = chunk("fmt ", QByteArray(16, '\x01'));
// Long enough to pass the size check, with no data chunk.
const QByteArray kOnlyFmt = riff(chunk("fmt ", QByteArray(40, '\x01')));

TEST(WavToPcm, TakesThePayloadOfTheFirstDataChunkOrFailsWithItsMessage) {
  struct Case {
    const char* name;
    QByteArray wav;
    std::optional<QByteArray> pcm;  // expected clip, or none when the error below is expected
    const char* error;
  };
  // 12 bytes of RIFF header, 24 of fmt and 16 of data make 52, so left(43) below is one byte short
  // of the smallest accepted file. The case with an empty data chunk is exactly 44 bytes.
  const QByteArray valid = riff(kFmt + chunk("data", "abcdefgh"));
  QByteArray noRiff = valid;
  noRiff.replace(0, 4, "RIFX");
  QByteArray noWave = valid;
  noWave.replace(8, 4, "AVI ");
  // An overrun ends differently by chunk: data claiming 9 bytes with 8 left is corrupted, while an
  // oversized LIST only ends the search. Sizes near 2^32 would turn negative or wrap round in
  // 32-bit arithmetic.
  const Case cases[] = {
      {"canonical", valid, QByteArray("abcdefgh"), nullptr},
      {"chunks before data are walked over",
       riff(kFmt + chunk("LIST", "INFOtext") + chunk("data", "pcm!") + chunk("junk", "xx")),
       QByteArray("pcm!"), nullptr},
      {"first data chunk wins", riff(kFmt + chunk("data", "1st!") + chunk("data", "2nd!")),
       QByteArray("1st!"), nullptr},
      {"data chunk of size 0", riff(kFmt + chunk("data", {})), QByteArray(), nullptr},
      {"data without fmt, trailing bytes ignored", riff(chunk("data", QByteArray(32, 'p')) + "zz"),
       QByteArray(32, 'p'), nullptr},
      // Whole 16-bit samples only: the odd last byte of a data chunk is dropped.
      {"data chunk of odd size", riff(kFmt + chunk("data", "abcde") + "\0" + chunk("data", "zz")),
       QByteArray("abcd"), nullptr},
      {"data chunk of size 1", riff(kFmt + chunk("data", "a") + QByteArray(16, '\0')), QByteArray(),
       nullptr},
      {"43 bytes", valid.left(43), std::nullopt, "Invalid WAV: File too small"},
      {"empty", QByteArray(), std::nullopt, "Invalid WAV: File too small"},
      {"no RIFF", noRiff, std::nullopt, "Invalid WAV: Missing RIFF header"},
      {"no WAVE", noWave, std::nullopt, "Invalid WAV: Missing WAVE header"},
      {"data claims more than remains", riff(kFmt + chunkClaiming("data", 9, "abcdefgh")),
       std::nullopt, "Invalid WAV: Corrupted data chunk"},
      {"data claims 4 GiB", riff(kFmt + chunkClaiming("data", 0xFFFFFFFFu, "abcdefgh")),
       std::nullopt, "Invalid WAV: Corrupted data chunk"},
      {"only fmt", kOnlyFmt, std::nullopt, "PCM data not found in WAV"},
      {"chunk size jumps past the end",
       riff(kFmt + chunkClaiming("LIST", 0xFFFFFFF0u, "") + chunk("data", "lost")), std::nullopt,
       "PCM data not found in WAV"},
      {"truncated chunk header", riff(kFmt + chunk("LIST", "12345678") + "dat"), std::nullopt,
       "PCM data not found in WAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.pcm) {
      // Starts as true so that an even-sized clip passes only if the reader writes false.
      bool dropped = true;
      EXPECT_EQ(wavToPcmSync(c.wav, &dropped), *c.pcm);
      // The size field sits just past the four id bytes of the first "data" tag. Sizes 5 and 1 are
      // odd, so there a dropped byte must be reported.
      const qsizetype claimed =
          qFromLittleEndian<quint32>(c.wav.constData() + c.wav.indexOf("data") + 4);
      EXPECT_EQ(dropped, claimed % 2 != 0);
    } else {
      try {
        wavToPcmSync(c.wav);
        ADD_FAILURE() << "no error";
      } catch (const WavFormatError& error) {
        EXPECT_STREQ(error.what(), c.error);
      }
    }
  }
}

TEST(WavToPcm, WorkerPoolVersionDeliversClipAndErrorOnTheLoop) {
  const QByteArray pcm(4800, '\x7f');
  EXPECT_EQ(waitOrThrow(wavToPcm(pcm16ToWav(pcm))), pcm);
  EXPECT_THAT(
      [] { waitOrThrow(wavToPcm(kOnlyFmt)); },
      ::testing::ThrowsMessage<WavFormatError>(::testing::StrEq("PCM data not found in WAV")));
}

TEST(Pcm16ToWav, EmptyClipIsExactlyTheHeader) {
  // The fields are little-endian: 36 is the header without its first 8 bytes, 0x5DC0 is 24000
  // samples a second, and 0xBB80 is 48000 bytes a second, two for each mono 16-bit sample.
  const unsigned char expected[] = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W', 'A', 'V',
                                    'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                    1,   0,   0xC0, 0x5D, 0,   0,   0x80, 0xBB, 0,   0,   2,
                                    0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
  EXPECT_EQ(pcm16ToWav({}), QByteArray(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(Pcm16ToWav, SizesFollowTheClipAndTheClipReadsBack) {
  QByteArray pcm;
  // 70000 does not fit in 16 bits, so the size fields need a third byte. As 7 is odd, i * 7 passes
  // through all 256 byte values before it repeats.
  for (int i = 0; i < 70000; ++i) pcm.append(static_cast<char>(i * 7));
  const QByteArray wav = pcm16ToWav(pcm);
  ASSERT_EQ(wav.size(), 44 + pcm.size());
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 70000u + 36u);
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 70000u);
  EXPECT_EQ(wav.sliced(44), pcm);
  EXPECT_EQ(wavToPcmSync(wav), pcm);
}

}  // namespace
}  // namespace voxpile
