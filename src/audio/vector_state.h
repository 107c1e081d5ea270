// A clean vector register state for the DSP loops.
//
// The audio code is built for plain x86-64, so its arithmetic is scalar SSE. When code that ran
// before (a vectorised library routine returning without VZEROUPPER, for example) leaves the upper
// half of a 256-bit register non-zero, every SSE instruction that writes a register must keep that
// stale upper half: loads and other writes that would start fresh values wait on the register's
// old contents instead, the independent steps of a loop become one long chain and the loop runs
// several times slower, for as long as the state stays dirty. VZEROUPPER clears the upper halves
// in one cycle; each DSP loop starts with it.
#pragma once

namespace voxpile {

inline void clearUpperVectorState() {
#if defined(__x86_64__) && !defined(__AVX__)
  // Only processors (and systems) with 256-bit registers know the instruction; a build that uses
  // AVX itself needs nothing, as its code never mixes in SSE.
  if (__builtin_cpu_supports("avx")) asm volatile("vzeroupper");
#endif
}

}  // namespace voxpile
