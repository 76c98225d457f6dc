// The adapter as the window's logic works it: start-up when the window loads,
// shut-down when it closes, one handler per plug/unplug event and the
// Read\Write command. Everything here runs on the user-interface thread.
// Start-up and the command are in adapter_session.cpp, the plug events in
// adapter_session_plug_events.cpp.
#pragma once

#include <cstdint>
#include <deque>

#include "app/adapter_state.h"
#include "app/main_view.h"
#include "app/transfer_log.h"
#include "device/library_binding.h"
#include "device/lyntox.h"

namespace spidemo {

class AdapterSession {
 public:
  // routine is what the library is asked to call on plug/unplug events. With
  // a log, every press and plug event is recorded there.
  AdapterSession(MainView& view, const LibraryBinding& library, lyntox::NotifyRoutineFn routine,
                 TransferLog* log = nullptr);

  void Startup();   // the window has loaded
  void Shutdown();  // the window is closing; later events are ignored

  // A plug (3) or unplug (0) event relayed from the library's thread.
  void OnPlugEvent(std::uint32_t status);
  // The turn asked for with MainView::ScheduleEventTurn: handles the oldest
  // waiting event.
  void OnEventTurn();

  // The Read\Write command, as the button runs it; nothing without a library.
  void RunReadWrite();

  const AdapterState& State() const { return state_; }

 private:
  void HideUnusedTabs();
  void OpenAtStartup();
  void RegisterNotify();
  void CancelNotify();
  void HandleEvent(std::uint32_t status);
  void ApplyEvent(std::uint32_t status);
  void ScheduleTurn();

  MainView& view_;
  const LibraryBinding& library_;
  lyntox::NotifyRoutineFn routine_;
  TransferLog* log_;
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
