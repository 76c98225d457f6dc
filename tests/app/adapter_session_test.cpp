// Start-up, shut-down and the hot-plug relay's handler, against a fake window
// and a fake library.
#include "app/adapter_session.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/show_adapter_state.h"
#include "app/texts.h"
#include "tests/support/fake_library.h"
#include "tests/support/fake_view.h"

namespace spidemo {
namespace {

using testing::FakeLibrary;
using testing::FakeView;
using testing::kOpenFailure;
using testing::ShownMessage;
using Calls = std::vector<std::string>;

// Routine does nothing; only its address matters, since the tests compare it with what the fake
// library was handed.
void LYNTO_STDCALL Routine(lyntox::ULONG) {}

// These are the forms the fake library logs for SetDeviceNotify when a routine is registered and
// when the registration is cancelled with null.
const std::string kRegister = "SetDeviceNotify(0,\"\",routine)";
const std::string kCancel = "SetDeviceNotify(0,\"\",null)";

class AdapterSessionTest : public ::testing::Test {
 protected:
  AdapterSessionTest() {
    // Binding the fake's function table as loaded gives every test a working library unless the
    // test rewrites binding.
    binding.api = library.Table();
    binding.status = LibraryStatus::kLoaded;
  }
  AdapterSession& Started() {
    // emplace destroys any earlier session, so loops can start a fresh one on the same fixture for
    // each case.
    session.emplace(view, binding, &Routine);
    session->Startup();
    return *session;
  }
  // Starts in the given state and forgets what start-up did.
  AdapterSession& StartedIn(bool open) {
    // Any handle other than kOpenFailure counts as open, as OnlyMinusOneIsAFailedOpen shows.
    library.openResult = open ? reinterpret_cast<lyntox::HANDLE>(std::intptr_t{7}) : kOpenFailure;
    Started();
    // Clearing the log and the captions leaves only what the step under test does.
    library.calls.clear();
    view.captions.clear();
    return *session;
  }

  FakeLibrary library;
  FakeView view;
  // Runs the turns of the message loop the session asked for.
  void RunScheduledTurns() {
    // A handled turn may ask for another, so the loop runs until no turn is pending.
    while (view.scheduledTurns > 0) {
      --view.scheduledTurns;
      session->OnEventTurn();
    }
  }

  LibraryBinding binding;
  std::optional<AdapterSession> session;
};

TEST_F(AdapterSessionTest, StartupWithAdapterOpensRegistersAndShowsPlugged) {
  AdapterSession& d = Started();
  EXPECT_EQ(library.calls, (Calls{"OpenDevice(0)", kRegister}));
  EXPECT_EQ(library.lastRoutine, &Routine);
  // Start-up hides all five tabs and then shows the SPI tab again.
  EXPECT_EQ(view.tabsHidden, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(view.tabVisible[kSpiTab]);
  EXPECT_TRUE(d.State().isOpen);
  EXPECT_EQ(d.State().index, 0);
  EXPECT_EQ(view.caption, kCaptionPlugged);
  EXPECT_TRUE(view.readWriteEnabled);
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(AdapterSessionTest, StartupWithoutAdapterIsSilentAndClosed) {
  library.openResult = kOpenFailure;
  AdapterSession& d = Started();
  EXPECT_EQ(library.calls, (Calls{"OpenDevice(0)", kRegister}));
  EXPECT_FALSE(d.State().isOpen);
  EXPECT_EQ(view.caption, kCaptionUnplugged);
  EXPECT_FALSE(view.readWriteEnabled);
  EXPECT_TRUE(view.messages.empty());
}

TEST_F(AdapterSessionTest, OnlyMinusOneIsAFailedOpen) {
  // Null, 1 and -2 all open successfully, so the session treats no value except kOpenFailure as a
  // failed open.
  for (std::intptr_t handle : {std::intptr_t{0}, std::intptr_t{1}, std::intptr_t{-2}}) {
    view = FakeView{};
    library.openResult = reinterpret_cast<lyntox::HANDLE>(handle);
    EXPECT_TRUE(Started().State().isOpen) << handle;
  }
}

TEST_F(AdapterSessionTest, RegistrationResultTestsOnlyTheLow16Bits) {
  struct Case {
    lyntox::BOOL result;
    bool fails;
  };
  // 0x00010000 counts as a failure because its low 16 bits are zero; 1, 0x0000FFFF and -1 each
  // have a non-zero bit there and pass.
  for (const Case c : {Case{0, true}, Case{0x00010000, true}, Case{1, false},
                       Case{0x0000FFFF, false}, Case{-1, false}}) {
    view = FakeView{};
    library.notifyResult = c.result;
    // 99 stays only if no message is shown, so the later check that the count was 0 at that moment
    // cannot pass without a message.
    std::size_t captionsWhenShown = 99;
    view.duringMessage = [&] { captionsWhenShown = view.captions.size(); };
    Started();
    if (c.fails) {
      ASSERT_EQ(view.messages,
                (std::vector<ShownMessage>{
                    {std::u16string(kMsgNotifyFailed), MessageKind::kWarning, u"KARMOND DEMO"}}))
          << c.result;
      // Shown before the adapter state, and start-up went on to it.
      EXPECT_EQ(captionsWhenShown, 0u);
      EXPECT_EQ(view.caption, kCaptionPlugged);
    } else {
      EXPECT_TRUE(view.messages.empty()) << c.result;
    }
  }
}

TEST_F(AdapterSessionTest, ShutdownCancelsThenClosesOnlyWhenOpen) {
  StartedIn(true).Shutdown();
  EXPECT_EQ(library.calls, (Calls{kCancel, "CloseDevice(0)"}));
  // Shutdown does not mark the session closed; it only cancels the registration and closes the
  // device.
  EXPECT_TRUE(session->State().isOpen);  // left as it was

  library.calls.clear();
  StartedIn(false).Shutdown();
  EXPECT_EQ(library.calls, (Calls{kCancel}));
}

TEST_F(AdapterSessionTest, RelayEvents) {
  struct Case {
    const char* name;
    bool openBefore;
    std::uint32_t status;
    lyntox::HANDLE openResult;
    Calls calls;
    bool openAfter;
    bool openFailedMessage;
  };
  const lyntox::HANDLE ok = reinterpret_cast<lyntox::HANDLE>(std::intptr_t{9});
  // Status 3 always calls OpenDevice, even when the device is already open, and 0 always calls
  // CloseDevice, even when it is already closed; 1 and 0x103 make no library call and leave the
  // state unchanged.
  const Case cases[] = {
      {"arrival while closed", false, 3, ok, {"OpenDevice(0)"}, true, false},
      {"arrival while open reopens", true, 3, ok, {"OpenDevice(0)"}, true, false},
      {"arrival, open fails", false, 3, kOpenFailure, {"OpenDevice(0)"}, false, true},
      {"arrival while open, open fails", true, 3, kOpenFailure, {"OpenDevice(0)"}, false, true},
      {"removal while open", true, 0, ok, {"CloseDevice(0)"}, false, false},
      {"removal while closed still closes", false, 0, ok, {"CloseDevice(0)"}, false, false},
      {"other status while open", true, 1, ok, {}, true, false},
      {"other status while closed", false, 0x103, ok, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    library.calls.clear();
    view = FakeView{};
    AdapterSession& d = StartedIn(c.openBefore);
    library.openResult = c.openResult;
    std::u16string captionWhenShown;
    // The caption is captured at the moment the box shows, to check that the message comes before
    // the new state.
    view.duringMessage = [&] { captionWhenShown = view.caption; };
    d.OnPlugEvent(c.status);
    EXPECT_EQ(library.calls, c.calls);
    EXPECT_EQ(d.State().isOpen, c.openAfter);
    // The adapter state is always shown last, once, with the new state.
    ASSERT_EQ(view.captions.size(), 1u);
    EXPECT_EQ(view.caption, c.openAfter ? kCaptionPlugged : kCaptionUnplugged);
    EXPECT_EQ(view.readWriteEnabled, c.openAfter);
    if (c.openFailedMessage) {
      EXPECT_EQ(view.messages,
                (std::vector<ShownMessage>{
                    {std::u16string(kMsgOpenFailed), MessageKind::kOkCancel, u"KARMOND DEMO"}}));
      // The message comes before the caption changes.
      EXPECT_EQ(captionWhenShown, c.openBefore ? kCaptionPlugged : kCaptionUnplugged);
    } else {
      EXPECT_TRUE(view.messages.empty());
    }
  }
}

TEST_F(AdapterSessionTest, RemovalThenArrivalTogglesCaptionAndButton) {
  AdapterSession& d = StartedIn(true);
  d.OnPlugEvent(0);
  EXPECT_FALSE(view.readWriteEnabled);
  d.OnPlugEvent(3);
  EXPECT_TRUE(view.readWriteEnabled);
  EXPECT_EQ(view.captions, (std::vector<std::u16string>{std::u16string(kCaptionUnplugged),
                                                        std::u16string(kCaptionPlugged)}));
}

// A message box runs a nested message loop; an event delivered there must not
// be handled in the middle of the one that showed the box.
TEST_F(AdapterSessionTest, EventDuringOpenFailedMessageIsHandledAfterIt) {
  AdapterSession& d = StartedIn(true);
  // openResults supplies successive OpenDevice results: the first open fails and the second
  // succeeds.
  library.openResults = {kOpenFailure, reinterpret_cast<lyntox::HANDLE>(std::intptr_t{5})};
  // The event raised inside the box only schedules a turn, so no second OpenDevice happens until
  // RunScheduledTurns.
  view.duringMessage = [&] { d.OnPlugEvent(3); };
  d.OnPlugEvent(3);
  EXPECT_EQ(library.calls, (Calls{"OpenDevice(0)"}));
  RunScheduledTurns();
  EXPECT_EQ(library.calls, (Calls{"OpenDevice(0)", "OpenDevice(0)"}));
  EXPECT_TRUE(d.State().isOpen);  // the last event wins
  EXPECT_EQ(view.captions, (std::vector<std::u16string>{std::u16string(kCaptionUnplugged),
                                                        std::u16string(kCaptionPlugged)}));
}

// Events queued behind a box drain one per turn of the message loop, so the
// window answers in between; one arriving meanwhile goes to the back.
TEST_F(AdapterSessionTest, EventsQueuedBehindABoxDrainOnePerTurnInOrder) {
  AdapterSession& d = StartedIn(true);
  library.openResults = {kOpenFailure};
  view.duringMessage = [&] {
    for (std::uint32_t status : {0u, 3u, 0u, 3u}) d.OnPlugEvent(status);
  };
  d.OnPlugEvent(3);
  EXPECT_EQ(library.calls, (Calls{"OpenDevice(0)"}));
  EXPECT_EQ(view.scheduledTurns, 1);  // one turn asked for at a time

  const Calls expected = {"OpenDevice(0)", "CloseDevice(0)", "OpenDevice(0)", "CloseDevice(0)",
                          "OpenDevice(0)"};
  // handled is the length of the log expected after each turn: the first turn adds the queued
  // removal, for 2 calls, and so on up to 5.
  for (std::size_t handled = 2; handled <= expected.size(); ++handled) {
    ASSERT_EQ(view.scheduledTurns, 1) << handled;
    view.scheduledTurns = 0;
    // This removal arrives while three events still wait, so it goes behind them and runs on the
    // extra turn after the loop.
    if (handled == 3) d.OnPlugEvent(0);  // arrives while three still wait
    d.OnEventTurn();
    EXPECT_EQ(library.calls, Calls(expected.begin(), expected.begin() + handled));
  }
  ASSERT_EQ(view.scheduledTurns, 1);
  view.scheduledTurns = 0;
  d.OnEventTurn();  // the late removal, last
  EXPECT_EQ(library.calls.back(), "CloseDevice(0)");
  EXPECT_EQ(view.scheduledTurns, 0);
  EXPECT_FALSE(d.State().isOpen);
  EXPECT_FALSE(view.readWriteEnabled);
  d.OnEventTurn();  // a stray turn does nothing
  EXPECT_EQ(library.calls.size(), expected.size() + 1);
}

TEST_F(AdapterSessionTest, NoLibraryCallAfterShutdown) {
  AdapterSession& d = StartedIn(true);
  d.Shutdown();
  library.calls.clear();
  d.OnPlugEvent(0);
  d.OnPlugEvent(3);
  d.Shutdown();
  EXPECT_TRUE(library.calls.empty());
}

TEST_F(AdapterSessionTest, ShutdownDuringOpenFailedMessageEndsTheHandler) {
  AdapterSession& d = StartedIn(false);
  library.openResult = kOpenFailure;
  view.duringMessage = [&] {
    d.OnPlugEvent(0);  // queued behind the running handler
    d.Shutdown();
  };
  d.OnPlugEvent(3);
  // Shutdown inside the box cancels the registration, so the removal queued behind the handler
  // never reaches CloseDevice and no caption is shown.
  EXPECT_EQ(library.calls, (Calls{"OpenDevice(0)", kCancel}));
  EXPECT_TRUE(view.captions.empty());
}

TEST_F(AdapterSessionTest, MissingLibraryOpensClosedWithOneMessageAndNoCalls) {
  struct Case {
    LibraryStatus status;
    std::string missing;
    std::u16string message;
  };
  const Case cases[] = {
      {LibraryStatus::kNotFound, "", u"无法加载设备库LYNTOX.DLL！"},
      {LibraryStatus::kMissingExport, "LYNTO_SetStream",
       u"设备库LYNTOX.DLL缺少函数LYNTO_SetStream！"},
  };
  for (const Case& c : cases) {
    view = FakeView{};
    // Resetting binding drops the function table, so the session has no library to call.
    binding = {};
    binding.status = c.status;
    binding.missingExport = c.missing;
    AdapterSession& d = Started();
    EXPECT_EQ(view.messages,
              (std::vector<ShownMessage>{{c.message, MessageKind::kWarning, u"KARMOND DEMO"}}));
    EXPECT_EQ(view.tabsHidden, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(view.caption, kCaptionUnplugged);
    EXPECT_FALSE(view.readWriteEnabled);
    d.RunReadWrite();  // no library, no command
    d.OnPlugEvent(3);
    d.Shutdown();
    EXPECT_TRUE(library.calls.empty());
    // Only the load message is ever shown; RunReadWrite, the plug event and Shutdown add none.
    EXPECT_EQ(view.messages.size(), 1u);
  }
}

}  // namespace
}  // namespace spidemo
