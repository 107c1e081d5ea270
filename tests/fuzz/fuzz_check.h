// Checks inside fuzz targets. A failed check prints what failed and aborts, which libFuzzer (and
// the corpus replay) reports as a crash with the input that caused it. Unlike assert() it stays on
// in every build type.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

// Every target defines this; libFuzzer, or the replay driver, calls it once per input.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size);
