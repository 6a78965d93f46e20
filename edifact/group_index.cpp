/*
 * Compiles the group pass for AVX2 beside the narrow one and lists those this processor can run.
 * Both come from the same indexGroup template and differ only in how a block's bits are read.
 */
#include "edifact/group_index.hpp"

#include <array>

namespace remitconv {

#if defined(REMITCONV_HAS_WIDE_SCAN)
namespace scan::wide {

bool available() {
  // Needed because kChosen calls this during static initialisation, possibly before the runtime
  // has filled in the processor's features.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}

extern const bool kChosen = available();

}  // namespace scan::wide

// Flattening inlines the template's calls here, so they are compiled for AVX2 too.
[[gnu::target("avx2"), gnu::flatten]] bool indexPaymentGroupWide(std::string_view input,
                                                                 Position start,
                                                                 SegmentChain& chain,
                                                                 Position& groupEnd) {
  return group_index_detail::indexGroup<group_index_detail::WideBlocks>(input, start, chain,
                                                                        groupEnd);
}
#endif

namespace {

bool indexPaymentGroupNarrow(std::string_view input, Position start, SegmentChain& chain,
                             Position& groupEnd) {
  return indexPaymentGroup(input, start, chain, groupEnd);
}

}  // namespace

std::span<const IndexPass> indexPasses() {
#if defined(REMITCONV_HAS_WIDE_SCAN)
  static constexpr std::array<IndexPass, 2> kPasses = {indexPaymentGroupNarrow,
                                                       indexPaymentGroupWide};
  // The wide pass stands last, so a length of one leaves it out.
  return {kPasses.data(), scan::wide::available() ? kPasses.size() : 1};
#else
  static constexpr std::array<IndexPass, 1> kPasses = {indexPaymentGroupNarrow};
  return kPasses;
#endif
}

}  // namespace remitconv
