// Checks the committed voice clips under assets/voice: every accent has the
// full set, and every file is in the one WAV form the clip reader accepts
// (44-byte header, PCM mono 16-bit 24 kHz, data chunk right after fmt).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kVoiceRoot = fs::path(VOXPILE_SOURCE_DIR) / "assets" / "voice";

constexpr std::array<const char*, 6> kAccents = {"Global", "US", "UK", "JP", "RU", "IN"};

constexpr std::uint32_t kRate = 24000;
// At 24000 samples of 2 bytes per second this allows 120000 bytes of sample data.
constexpr double kMaxSeconds = 2.5;

// Category directory and the file names (without .wav) it must hold.
std::vector<std::pair<std::string, std::vector<std::string>>> expectedClips() {
  std::vector<std::string> letters;
  for (char c = 'A'; c <= 'Z'; ++c) letters.emplace_back(1, c);
  std::vector<std::string> digits;
  for (char c = '0'; c <= '9'; ++c) digits.emplace_back(1, c);
  return {
      {"ICAO", letters},
      {"Location", letters},
      {"Alphabet", {"D", "E", "G", "H", "K", "O", "P", "S", "T"}},
      {"Number", digits},
      {"Common",
       {"CQ", "EXCH", "5_9", "ROGER_YOU_ARE_59", "TU_QRZ", "NR", "AGN", "BEFORE", "NO_COPY",
        "PORTABLE"}},
  };
}

// Puts the value together byte by byte, so the host's byte order does not matter: 2C 01 00 00
// gives 300. The caller makes sure that at + 3 is inside b.
std::uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
  return std::uint16_t(b[at] | b[at + 1] << 8);
}

std::string tag(const std::vector<unsigned char>& b, std::size_t at) {
  return std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4));
}

// Empty when the file is a canonical clip; otherwise what is wrong.
std::string clipProblem(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "missing";
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  // This check has to come first, because the fixed offsets below read as far as byte 43.
  if (b.size() < 44) return "shorter than a WAV header";
  if (tag(b, 0) != "RIFF" || tag(b, 8) != "WAVE") return "not RIFF/WAVE";
  // The RIFF size leaves out the tag and the size field themselves: a file of 4844 bytes has to
  // state 4836.
  if (le32(b, 4) != b.size() - 8) return "RIFF size does not match the file";
  if (tag(b, 12) != "fmt " || le32(b, 16) != 16) return "no 16-byte fmt chunk after WAVE";
  if (le16(b, 20) != 1) return "not PCM";
  if (le16(b, 22) != 1) return "not mono";
  if (le32(b, 24) != kRate) return "not 24000 Hz";
  // Each mono frame is one 2-byte sample, hence twice the sample rate.
  if (le32(b, 28) != kRate * 2) return "byte rate is not 48000";
  if (le16(b, 32) != 2) return "block align is not 2";
  if (le16(b, 34) != 16) return "not 16-bit";
  // An extra chunk between fmt and data would shift the samples away from byte 44, so it is
  // refused here.
  if (tag(b, 36) != "data") return "data chunk does not follow fmt";
  const std::uint32_t size = le32(b, 40);
  // The samples have to run to the end of the file, so a chunk after the data is refused as well.
  if (size != b.size() - 44) return "data size does not match the file";
  if (size % 2 != 0) return "odd data size";
  if (size == 0) return "empty";
  // Exactly 120000 bytes gives 2.5 and passes; one more sample is too long.
  if (size / 2.0 / kRate > kMaxSeconds) return "longer than 2.5 s";
  return {};
}

TEST(VoiceAssets, EveryAccentHasTheFullSetInTheReaderFormat) {
  // A missing root stops the test here with one message instead of one failure per clip.
  ASSERT_TRUE(fs::is_directory(kVoiceRoot)) << kVoiceRoot;
  for (const char* accent : kAccents) {
    for (const auto& [category, names] : expectedClips()) {
      for (const auto& name : names) {
        const fs::path path = kVoiceRoot / accent / category / (name + ".wav");
        const std::string problem = clipProblem(path);
        // A non-fatal check, so a single run lists every bad clip.
        EXPECT_TRUE(problem.empty()) << path << ": " << problem;
      }
    }
  }
}

TEST(VoiceAssets, NoStrayFilesBesideTheSet) {
  // Paths are kept relative to the voice root, the same form that the walk below produces for each
  // file it finds.
  std::set<fs::path> expected;
  for (const char* accent : kAccents)
    for (const auto& [category, names] : expectedClips())
      for (const auto& name : names) expected.insert(fs::path(accent) / category / (name + ".wav"));

  for (const auto& entry : fs::recursive_directory_iterator(kVoiceRoot)) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), kVoiceRoot);
    // NOTICE is the one file allowed beside the clips, and the last check makes it mandatory.
    if (rel == "NOTICE") continue;
    EXPECT_TRUE(expected.count(rel)) << "not part of the clip set: " << rel;
  }
  EXPECT_TRUE(fs::is_regular_file(kVoiceRoot / "NOTICE"));
}

}  // namespace
