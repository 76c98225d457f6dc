// Flash command bytes the model tests send.
#pragma once

#include <cstdint>
#include <vector>

namespace lyntosim::flashtest {

using Bytes = std::vector<std::uint8_t>;

inline const Bytes kWren = {0x06};
inline const Bytes kReadStatus = {0x05, 0};

// Page program of data at a 24-bit address.
inline Bytes Program(std::uint32_t address, const Bytes& data) {
  Bytes out;
  out.reserve(4 + data.size());
  out.push_back(0x02);
  for (int shift : {16, 8, 0}) out.push_back(static_cast<std::uint8_t>(address >> shift));
  for (std::uint8_t b : data) out.push_back(b);
  return out;
}

}  // namespace lyntosim::flashtest
