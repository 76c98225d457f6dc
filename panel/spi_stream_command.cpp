#include "panel/spi_stream_command.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "hexconv/hexconv.h"
#include "panel/spi_stream_texts.h"

namespace spidemo {
namespace {

void ShowWarning(FrmMainView& view, std::u16string_view text) {
  view.ShowMessage(text, kStyleExclamationOk, kMessageTitle);
}

// Upper-case hex without leading zeros; 0 is "0".
std::u16string CountToHex(std::uint32_t value) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  char16_t digits[8];
  char16_t* first = std::end(digits);
  do {
    *--first = kDigits[value & 0x0F];
    value >>= 4;
  } while (value != 0);
  return std::u16string(first, std::end(digits));
}

// Length of the text without the blanks at either end.
std::size_t TrimmedLength(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return 0;
  return text.find_last_not_of(u' ') - first + 1;
}

// The shown form of every byte value, made once with ByteToHex.
using HexPair = std::array<char16_t, 2>;
const std::array<HexPair, 256>& HexPairTable() {
  static const std::array<HexPair, 256> table = [] {
    std::array<HexPair, 256> t{};
    for (std::size_t b = 0; b < t.size(); ++b) {
      const std::u16string pair = hexconv::ByteToHex(static_cast<std::uint8_t>(b));
      t[b] = {pair[0], pair[1]};
    }
    return t;
  }();
  return table;
}

// Each byte as two upper-case digits and a blank, written in one pass.
std::u16string FormatReceived(const std::uint8_t* bytes, std::size_t count) {
  const auto& table = HexPairTable();
  std::u16string text(count * 3, u' ');
  char16_t* out = text.data();
  for (std::size_t k = 0; k < count; ++k, out += 3) {
    const HexPair& pair = table[bytes[k]];
    out[0] = pair[0];
    out[1] = pair[1];
  }
  return text;
}

// A missing library entry counts as a refused call.
lyntox::BOOL SetStream(const lyntox::Api& api, lyntox::ULONG index, lyntox::ULONG mode) {
  return api.LYNTO_SetStream ? api.LYNTO_SetStream(index, mode) : 0;
}

lyntox::BOOL StreamSPI4(const lyntox::Api& api, lyntox::ULONG index, lyntox::ULONG length,
                        std::uint8_t* buffer) {
  return api.LYNTO_StreamSPI4 ? api.LYNTO_StreamSPI4(index, lyntox::kChipSelect, length, buffer)
                              : 0;
}

}  // namespace

void StreamSPIRW_Click(FrmMainView& view, const lyntox::Api& api, const DeviceState& state) {
  const auto index = static_cast<lyntox::ULONG>(state.iDevIndex);

  // The copy is trimmed, never the box.
  std::u16string lengthText = view.LengthText();
  std::int32_t len = hexconv::HexStrToLng(lengthText);

  // The bit order goes out before anything else is checked, so a refusal by
  // the library shows up here even when the adapter is gone.
  if (view.MsbSelected()) {
    if (!lyntox::Succeeded(SetStream(api, index, lyntox::kStreamMsbFirst))) {
      ShowWarning(view, kMsgSetMsbFirstFailed);
      return;
    }
  } else if (view.LsbSelected()) {
    if (!lyntox::Succeeded(SetStream(api, index, lyntox::kStreamLsbFirst))) {
      ShowWarning(view, kMsgSetLsbFirstFailed);
      return;
    }
  }

  const std::u16string data = view.DataText();
  if (len > 0 && data.empty()) {
    ShowWarning(view, kMsgNoData);
    return;
  }

  // No more bytes than the text holds pairs for.
  const std::size_t available = TrimmedLength(data) / 2;
  if (len > 0 && static_cast<std::size_t>(len) > available) {
    len = static_cast<std::int32_t>(available);  // available < len, so it fits
  }
  // The transfer buffer holds kIoBufferSize bytes; refuse rather than overrun.
  if (static_cast<std::size_t>(len) > kIoBufferSize) {
    ShowWarning(view, kMsgCountTooLarge);
    return;
  }

  std::array<std::uint8_t, kIoBufferSize> ioBuffer{};
  hexconv::HexStrToBuf(data, ioBuffer, len);

  if (!state.bDevOpen) {
    ShowWarning(view, kMsgDeviceNotOpen);
    return;
  }

  const auto count = static_cast<lyntox::ULONG>(len);
  if (lyntox::Succeeded(StreamSPI4(api, index, count, ioBuffer.data()))) {
    if (count > 0) view.SetDataText(FormatReceived(ioBuffer.data(), count));
  } else {
    ShowWarning(view, kMsgTransferFailed);  // the typed data stays in the box
  }
  view.SetLengthText(CountToHex(count));
}

}  // namespace spidemo
