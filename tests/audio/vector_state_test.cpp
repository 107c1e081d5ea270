#include "audio/vector_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace voxpile {
namespace {

#if defined(__x86_64__) && !defined(__AVX__)
// A 256-bit register left with non-zero upper halves, as vector code before a DSP loop may leave
// it, is clean once the loop's entry has run.
TEST(VectorStateTest, EntryClearsUpperHalvesLeftByVectorCode) {
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "the processor has no 256-bit registers";
  std::array<std::uint64_t, 2> upper1{1, 1};
  std::array<std::uint64_t, 2> upper15{1, 1};
  asm volatile(
      "vpcmpeqd %%ymm1, %%ymm1, %%ymm1\n"
      "vpcmpeqd %%ymm15, %%ymm15, %%ymm15\n" ::
          : "xmm1", "xmm15");
  clearUpperVectorState();
  asm volatile(
      "vextractf128 $1, %%ymm1, %0\n"
      "vextractf128 $1, %%ymm15, %1\n"
      : "=m"(upper1), "=m"(upper15));
  EXPECT_EQ(upper1, (std::array<std::uint64_t, 2>{0, 0}));
  EXPECT_EQ(upper15, (std::array<std::uint64_t, 2>{0, 0}));
}
#endif

}  // namespace
}  // namespace voxpile
