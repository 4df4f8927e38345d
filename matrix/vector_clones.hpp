#pragma once

// Marks a loop-heavy function to be compiled twice on x86-64 ELF platforms,
// for AVX2 and for the baseline instruction set, the right one being picked
// when the module is loaded. Elsewhere it is compiled once, as usual.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define SORVIK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SORVIK_VECTOR_CLONES
#endif
