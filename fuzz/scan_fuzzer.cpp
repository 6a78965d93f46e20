// Fuzz target for the scanning module: on any input, the vector scans (and the wide block
// and span bits, where the processor has them) give what the plain ones give, from every offset to
// every limit the input allows (the exhaustive test covers every byte value at every offset up to
// 64 bytes; this covers whatever mix a fuzzer finds).
#include <cstdint>
#include <cstring>

#include "edifact/byte_scan.hpp"
#include "fuzz/fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if defined(REMITCONV_HAS_VECTOR_SCAN)
  using namespace remitconv::scan;
#if defined(REMITCONV_HAS_WIDE_SCAN)
  static const bool kWide = wide::available();
#endif
  const char* bytes = reinterpret_cast<const char*>(data);
  constexpr std::size_t kLongest = 256;  // every offset, the rest cut to this length
  for (std::size_t offset = 0; offset < size; ++offset) {
    const std::size_t length = size - offset < kLongest ? size - offset : kLongest;
    const char* at = bytes + offset;
    const auto limit = static_cast<std::ptrdiff_t>(length);
    FUZZ_CHECK(plain::segmentEnd(at, limit) == vector::segmentEnd(at, limit));
    FUZZ_CHECK(plain::plainRun(at, length) == vector::plainRun(at, length));
    FUZZ_CHECK(plain::allBankText(at, length) == vector::allBankText(at, length));
    FUZZ_CHECK(plain::holdsControlByte(at, length) == vector::holdsControlByte(at, length));
    FUZZ_CHECK(plain::holdsUnprintableByte(at, length) == vector::holdsUnprintableByte(at, length));
    FUZZ_CHECK(plain::holdsHighByte(at, length) == vector::holdsHighByte(at, length));
    FUZZ_CHECK(plain::holdsSpace(at, length) == vector::holdsSpace(at, length));
    FUZZ_CHECK(plain::allDigitsOrCapitals(at, length) == vector::allDigitsOrCapitals(at, length));
    FUZZ_CHECK(plain::lengthBeforeSpaces(at, length) == vector::lengthBeforeSpaces(at, length));
    if (length >= static_cast<std::size_t>(kBlockBytes)) {
      const BlockBits p = plain::blockBits(at);
      const BlockBits v = vector::blockBits(at);
      FUZZ_CHECK(p.terminators == v.terminators && p.releases == v.releases && p.nuls == v.nuls);
#if defined(REMITCONV_HAS_WIDE_SCAN)
      if (kWide) {
        const BlockBits w = wide::blockBits(at);
        FUZZ_CHECK(p.terminators == w.terminators && p.releases == w.releases && p.nuls == w.nuls);
      }
#endif
    }
    if (length >= 16) {
      for (std::uint32_t hidden = 0; hidden <= 1; ++hidden) {
        std::uint32_t plainHidden = hidden;
        std::uint32_t vectorHidden = hidden;
        FUZZ_CHECK(plain::serviceBits(at, 16, plainHidden) ==
                   vector::serviceBits(at, 16, vectorHidden));
        FUZZ_CHECK(plainHidden == vectorHidden);
      }
      FUZZ_CHECK(plain::spanBits(at) == vector::spanBits(at));
#if defined(REMITCONV_HAS_WIDE_SCAN)
      if (kWide && length >= 32) {
        FUZZ_CHECK(wide::spanBits(at) == (plain::spanBits(at) | (plain::spanBits(at + 16) << 16U)));
      }
#endif
      plain::ControlLook plainLook;
      vector::ControlLook vectorLook;
      for (std::size_t from = 0; from + 16 <= length; from += 7) {
        plainLook.add(at + from);
        vectorLook.add(at + from);
      }
      FUZZ_CHECK(plainLook.holds() == vectorLook.holds());
      const AmountBits pa = plain::amountBits(at);
      const AmountBits va = vector::amountBits(at);
      FUZZ_CHECK(pa.digits == va.digits && pa.separators == va.separators &&
                 pa.spaces == va.spaces);
    }
  }
#else
  (void)data;
  (void)size;
#endif
  return 0;
}
