// Feeds the hex conversions texts, counts and buffer sizes, and checks every
// result against the naive model; any difference or stray write aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "fuzz/hexconv_reference.h"
#include "hexconv/hexconv.h"

namespace {

// Characters at and around the edges of the digit ranges, blanks and other
// white space, so that short inputs hit the interesting cases.
constexpr char16_t kAlphabet[] = u"0123456789abcdefABCDEF  /:@G`g\t\u00A0\uFF10\uFF21x";
constexpr std::size_t kAlphabetSize = sizeof kAlphabet / sizeof kAlphabet[0] - 1;
constexpr std::size_t kMaxText = 24 * 1024;  // room for more than 4096 pairs
constexpr std::size_t kGuard = 32;
constexpr std::uint8_t kUntouched = 0xA5;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
  }
}

std::int32_t PickCount(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return in.ConsumeIntegralInRange<std::int32_t>(-4, 16);
    case 1:
      return in.ConsumeIntegralInRange<std::int32_t>(4090, 4200);
    case 2:
      return std::numeric_limits<std::int32_t>::max();
    case 3:
      return std::numeric_limits<std::int32_t>::min();
    case 4:
      return in.ConsumeIntegral<std::int32_t>();
    default:
      return in.ConsumeIntegralInRange<std::int32_t>(0, 13000);
  }
}

std::size_t PickSpan(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return 4096;
    case 1:
      return in.ConsumeIntegralInRange<std::size_t>(0, 16);
    default:
      return in.ConsumeIntegralInRange<std::size_t>(0, 4200);
  }
}

// The rest of the input, in order: printable ASCII stays itself (so seeds can
// be plain text), other bytes pick from the alphabet; or, raw, byte pairs as
// UTF-16 code units. Repeated to reach long texts from short inputs.
std::u16string PickText(FuzzedDataProvider& in) {
  const bool raw = in.ConsumeBool();
  const auto repeat = in.ConsumeIntegralInRange<std::size_t>(1, 16);
  const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
  std::u16string unit;
  if (raw) {
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
      unit += static_cast<char16_t>(bytes[k] | (bytes[k + 1] << 8));
    }
  } else {
    for (std::uint8_t b : bytes) {
      unit += b >= 0x20 && b < 0x7F ? static_cast<char16_t>(b) : kAlphabet[b % kAlphabetSize];
    }
  }
  std::u16string text;
  for (std::size_t r = 0; r < repeat && text.size() < kMaxText; ++r) text += unit;
  if (text.size() > kMaxText) text.resize(kMaxText);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::int32_t n = PickCount(in);
  const std::size_t span = PickSpan(in);
  const auto byte = in.ConsumeIntegral<std::uint8_t>();
  const std::u16string text = PickText(in);

  for (std::size_t k = 0; k < text.size() && k < 64; ++k) {
    const std::u16string one(1, text[k]);
    Check(hexconv::HexDigitValue(one) == reference::HexDigitValue(one), "HexDigitValue");
  }

  const std::int32_t value = hexconv::ParseHexCount(text);
  const reference::Number expected = reference::ParseHexCount(text);
  Check(value == expected.value, "ParseHexCount value");
  Check(hexconv::ParseHexCount(expected.trimmed) == expected.value, "ParseHexCount trimmed");

  std::vector<std::uint8_t> block(span + kGuard, kUntouched);
  const std::vector<std::uint8_t> want = reference::ReadHexPairs(text, block, span, n);
  hexconv::ReadHexPairs(text, std::span<std::uint8_t>(block.data(), span), n);
  Check(block == want, "ReadHexPairs");

  Check(hexconv::FormatByte(byte) == reference::FormatByte(byte), "FormatByte");
  return 0;
}
