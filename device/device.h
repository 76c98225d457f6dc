// The adapter the program works with: start-up when the window loads,
// shut-down when it unloads, and the hot-plug relay's handler. Everything here
// runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <deque>

#include "device/device_state.h"
#include "device/library_binding.h"
#include "device/lyntox_dll.h"
#include "panel/frm_main_view.h"

namespace spidemo {

inline constexpr std::u16string_view kNotifyFailedMessage = u"设置设备插拔通知失败";
inline constexpr std::u16string_view kOpenFailedMessage = u"打开设备失败!";

// Event statuses the library reports.
inline constexpr std::uint32_t kStatusArrived = 3;
inline constexpr std::uint32_t kStatusRemoved = 0;

class Device {
 public:
  // routine is what the library is asked to call on plug/unplug events.
  Device(FrmMainView& view, const LibraryBinding& library, lyntox::NotifyRoutineFn routine);

  void Startup();   // the window's load event
  void Shutdown();  // the window's unload event; later events are ignored

  // The relay button's key-up, carrying an event status as the key code.
  void OnRelayKeyUp(std::uint32_t keyCode);

  const DeviceState& State() const { return state_; }
  // The bound library table, or null when the library could not be loaded.
  const lyntox::Api* Api() const { return library_.Loaded() ? &library_.api : nullptr; }

 private:
  void OpenAtStartup();
  void RegisterNotify();
  void CancelNotify();
  void HandleEvent(std::uint32_t status);

  FrmMainView& view_;
  const LibraryBinding& library_;
  lyntox::NotifyRoutineFn routine_;
  DeviceState state_;
  bool shutDown_ = false;
  // A message box inside a handler runs a nested message loop that can deliver
  // the next event; such events wait here so they are handled in posted order.
  bool handling_ = false;
  std::deque<std::uint32_t> pending_;
};

}  // namespace spidemo
