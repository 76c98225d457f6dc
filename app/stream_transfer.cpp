#include "app/stream_transfer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/texts.h"
#include "hexconv/hexconv.h"

namespace spidemo {
namespace {

void ShowWarning(MainView& view, std::u16string_view text) {
  view.ShowMessage(text, MessageKind::kWarning, kMessageTitle);
}

// Length of the text without the blanks at either end.
std::size_t TrimmedLength(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return 0;
  return text.find_last_not_of(u' ') - first + 1;
}

// Formatted on the stack: the box takes its own copy of the text.
void ShowReceived(MainView& view, std::span<const std::uint8_t> received) {
  std::array<char16_t, 3 * kIoBufferSize> text;
  hexconv::FormatBytes(received, text.data());
  view.SetDataText(std::u16string_view(text.data(), 3 * received.size()));
}

}  // namespace

void RunStreamTransfer(MainView& view, const lyntox::Api& api, const AdapterState& state,
                       TransferRecord* record) {
  const auto index = static_cast<lyntox::ULONG>(state.index);
  TransferRecord unrecorded;
  TransferRecord& r = record != nullptr ? *record : unrecorded;
  // Each refusal is shown and, when recording, noted with the same text.
  const auto refuse = [&](std::u16string_view message) {
    if (record != nullptr) record->refusal = message;
    ShowWarning(view, message);
  };

  std::int32_t len = hexconv::ParseHexCount(view.LengthText());
  r.count = static_cast<std::uint32_t>(std::max(len, 0));

  // The bit order goes out before anything else is checked, so a refusal by
  // the library shows up here even when the adapter is gone.
  if (view.MsbSelected()) {
    r.order = BitOrderChoice::kMsbFirst;
    if (!lyntox::Succeeded(api.LYNTO_SetStream(index, lyntox::kStreamMsbFirst))) {
      refuse(kMsgSetMsbFirstFailed);
      return;
    }
  } else if (view.LsbSelected()) {
    r.order = BitOrderChoice::kLsbFirst;
    if (!lyntox::Succeeded(api.LYNTO_SetStream(index, lyntox::kStreamLsbFirst))) {
      refuse(kMsgSetLsbFirstFailed);
      return;
    }
  }

  const std::u16string data = view.DataText();
  if (len > 0 && data.empty()) {
    refuse(kMsgNoData);
    return;
  }

  // No more bytes than the text holds pairs for.
  const std::size_t available = TrimmedLength(data) / 2;
  if (len > 0 && static_cast<std::size_t>(len) > available) {
    len = static_cast<std::int32_t>(available);  // available < len, so it fits
    r.count = static_cast<std::uint32_t>(len);
  }
  // Refuse rather than overrun the transfer buffer.
  if (static_cast<std::size_t>(len) > kIoBufferSize) {
    refuse(kMsgCountTooLarge);
    return;
  }

  // ReadHexPairs writes the len bytes sent; the library sees zeros after them.
  std::array<std::uint8_t, kIoBufferSize> ioBuffer;
  hexconv::ReadHexPairs(data, ioBuffer, len);
  std::fill(ioBuffer.begin() + len, ioBuffer.end(), std::uint8_t{0});

  if (!state.isOpen) {
    refuse(kMsgDeviceNotOpen);
    return;
  }

  const auto count = static_cast<lyntox::ULONG>(len);
  // Copied before the call, which overwrites the buffer with what comes back.
  if (record != nullptr) {
    record->sent.assign(ioBuffer.begin(), ioBuffer.begin() + len);
    record->streamCalled = true;
  }
  if (lyntox::Succeeded(api.LYNTO_StreamSPI4(index, lyntox::kChipSelect, count, ioBuffer.data()))) {
    if (record != nullptr) record->received.assign(ioBuffer.begin(), ioBuffer.begin() + len);
    if (count > 0) ShowReceived(view, std::span(ioBuffer.data(), count));
  } else {
    refuse(kMsgTransferFailed);  // the typed data stays in the box
  }
  view.SetLengthText(hexconv::FormatCount(count));
}

}  // namespace spidemo
