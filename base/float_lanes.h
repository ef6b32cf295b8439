// Four 32-bit floats in one SSE register, for the small matrix products of the step's inner loops.
// Each lane does the multiplications and additions of its own column in the order the scalar sums are
// written, ((x·m1j + y·m2j) + z·m3j) + m4j, and a lane operation is the same IEEE operation as the
// scalar one: every result is bit for bit the one the scalar code gives (the build forbids contraction
// and reassociation, across lanes as within them).
#pragma once

namespace float_lanes {

typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

// Four floats from the bytes of an object, at a byte offset; the caller keeps offset + 16 within it.
[[gnu::always_inline]] inline Float4 Load4(const void* object, unsigned offset) {
  Float4 lanes;
  __builtin_memcpy(&lanes, static_cast<const unsigned char*>(object) + offset, sizeof lanes);
  return lanes;
}

// The four lanes into the bytes of an object, at a byte offset; the caller keeps offset + 16 within it.
[[gnu::always_inline]] inline void Store4(void* object, unsigned offset, Float4 lanes) {
  __builtin_memcpy(static_cast<unsigned char*>(object) + offset, &lanes, sizeof lanes);
}

[[gnu::always_inline]] inline Float4 Splat(float v) { return Float4{v, v, v, v}; }

// (v1 v2 v3 v3): the lanes moved down by one, the last repeated. GCC and clang name the shuffle
// differently; both make the same single instruction.
[[gnu::always_inline]] inline Float4 ShiftDown1(Float4 v) {
#if defined(__clang__)
  return __builtin_shufflevector(v, v, 1, 2, 3, 3);
#else
  return __builtin_shuffle(v, Int4{1, 2, 3, 3});
#endif
}

}  // namespace float_lanes
