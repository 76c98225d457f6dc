#include "sim/model/sim_adapter.h"

#include <span>

#include "sim/model/spi_flash.h"
#include "sim/model/spi_loopback.h"

namespace lyntosim {

namespace {

std::unique_ptr<SpiTarget> MakeTarget(TargetKind kind) {
  switch (kind) {
    case TargetKind::kFlash:
      return std::make_unique<SpiFlash>();
    case TargetKind::kLoopback:
      return std::make_unique<SpiLoopback>();
    case TargetKind::kNone:
      break;
  }
  return nullptr;
}

}  // namespace

SimAdapter::SimAdapter(TargetKind target, bool plugged) : target_(MakeTarget(target)) {
  status_.target = target;
  status_.plugged = plugged;
}

bool SimAdapter::TakeFault(FaultCall call) {
  std::uint32_t& pending = status_.failuresPending[static_cast<std::size_t>(call)];
  if (pending == 0) return false;
  --pending;
  return true;
}

bool SimAdapter::Usable(std::uint32_t index) const { return index == 0 && status_.open; }

OpenResult SimAdapter::Open(std::uint32_t index) {
  if (TakeFault(FaultCall::kOpen)) return OpenResult::kInjectedFault;
  if (index != 0) return OpenResult::kNoSuchAdapter;
  if (!status_.plugged) return OpenResult::kUnplugged;
  if (!target_) return OpenResult::kNoTarget;
  status_.open = true;
  return OpenResult::kOpened;
}

void SimAdapter::Close(std::uint32_t index) {
  if (index == 0) status_.open = false;
}

bool SimAdapter::AcceptNotifyRegistration(std::uint32_t index) {
  if (TakeFault(FaultCall::kNotify)) return false;
  return index == 0;
}

bool SimAdapter::SetStream(std::uint32_t index, std::uint32_t mode) {
  if (TakeFault(FaultCall::kSetStream)) return false;
  if (!Usable(index)) return false;
  status_.bitOrder = (mode & kStreamBitOrderMsbFirst) ? BitOrder::kMsbFirst : BitOrder::kLsbFirst;
  return true;
}

bool SimAdapter::Stream(std::uint32_t index, std::uint32_t chipSelect, std::uint32_t length,
                        std::uint8_t* buffer) {
  if (TakeFault(FaultCall::kStream)) return false;
  if (!Usable(index)) return false;
  if (length > 0) {
    if (buffer == nullptr) return false;
    Transfer(*target_, status_.bitOrder, (chipSelect & kChipSelect0) != 0,
             std::span<std::uint8_t>(buffer, length));
  }
  ++status_.transfers;
  status_.bytesMoved += length;
  return true;
}

bool SimAdapter::SetPlugged(bool plugged) {
  if (status_.plugged == plugged) return false;
  status_.plugged = plugged;
  if (plugged) {
    status_.bitOrder = BitOrder::kMsbFirst;
    if (target_) target_->PowerUp();
  } else {
    status_.open = false;
  }
  return true;
}

void SimAdapter::FailNext(FaultCall call, std::uint32_t count) {
  status_.failuresPending[static_cast<std::size_t>(call)] = count;
}

AdapterStatus SimAdapter::Status() const { return status_; }

}  // namespace lyntosim
