// What one Read\Write press did, as the transfer log keeps it: filled in by
// the command as far as it got.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace spidemo {

enum class BitOrderChoice { kNone, kMsbFirst, kLsbFirst };

struct TransferRecord {
  BitOrderChoice order = BitOrderChoice::kNone;
  std::uint32_t count = 0;             // bytes asked for (after the data box's limit)
  std::vector<std::uint8_t> sent;      // handed to the library; empty if it never was
  std::vector<std::uint8_t> received;  // what came back; empty unless it succeeded
  bool streamCalled = false;           // the transfer itself reached the library
  // The message the window showed for a refused press; empty when it succeeded.
  std::u16string_view refusal;
};

}  // namespace spidemo
