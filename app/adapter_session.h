// The adapter as the window's logic works it: start-up when the window loads,
// shut-down when it closes, and one handler per plug/unplug event. Everything
// here runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <deque>

#include "app/adapter_state.h"
#include "app/main_view.h"
#include "device/library_binding.h"
#include "device/lyntox.h"

namespace spidemo {

class AdapterSession {
 public:
  // routine is what the library is asked to call on plug/unplug events.
  AdapterSession(MainView& view, const LibraryBinding& library, lyntox::NotifyRoutineFn routine);

  void Startup();   // the window has loaded
  void Shutdown();  // the window is closing; later events are ignored

  // A plug (3) or unplug (0) event relayed from the library's thread.
  void OnPlugEvent(std::uint32_t status);
  // The turn asked for with MainView::ScheduleEventTurn: handles the oldest
  // waiting event.
  void OnEventTurn();

  const AdapterState& State() const { return state_; }
  // The bound library table, or null when the library could not be loaded.
  const lyntox::Api* Api() const { return library_.Loaded() ? &library_.api : nullptr; }

 private:
  void HideUnusedTabs();
  void OpenAtStartup();
  void RegisterNotify();
  void CancelNotify();
  void Handle(std::uint32_t status);
  void HandleEvent(std::uint32_t status);
  void ScheduleTurn();

  MainView& view_;
  const LibraryBinding& library_;
  lyntox::NotifyRoutineFn routine_;
  AdapterState state_;
  bool shutDown_ = false;
  // A message box inside a handler runs a nested message loop that can deliver
  // the next events; they wait here and are then handled in posted order, one
  // per turn of the message loop, so the window answers while they drain.
  bool handling_ = false;
  bool turnScheduled_ = false;
  std::deque<std::uint32_t> pending_;
};

}  // namespace spidemo
