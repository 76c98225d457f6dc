// Plug and unplug events in bulk, while a message box is up, and while the
// window is closing.
#include "tests/e2e/app_session.h"
#include "tests/e2e/figure.h"
#include "tests/win32/remote_window.h"

namespace spidemo::e2e {
namespace {

constexpr std::size_t kBurst = 10000;
constexpr DWORD kDrainTimeoutMs = 300000;

// What the window's thread did about the events: the open and close calls
// after the one open of the start-up.
std::vector<JournalEntry> RelayCalls(const std::vector<JournalEntry>& journal) {
  std::vector<JournalEntry> calls = Only(journal, {"open", "close"});
  if (!calls.empty()) calls.erase(calls.begin());
  return calls;
}

std::vector<std::string> Calls(const std::vector<JournalEntry>& entries) {
  std::vector<std::string> calls;
  for (const JournalEntry& e : entries) {
    calls.push_back(e.call + (e.result.empty() ? "" : ":" + e.result));
  }
  return calls;
}

// After the notification is cancelled nothing but the closing of an open
// adapter may reach the library.
void ExpectNothingAfterShutdown(const std::vector<JournalEntry>& journal) {
  std::size_t cancel = journal.size();
  for (std::size_t i = 0; i < journal.size(); ++i) {
    if (journal[i].call == "notify" && journal[i].arguments.size() == 3 &&
        journal[i].arguments[2] == "cancel") {
      cancel = i;
      break;
    }
  }
  ASSERT_LT(cancel, journal.size()) << "the notification was never cancelled: " << Summary(journal);
  std::vector<std::string> after = Calls({journal.begin() + cancel + 1, journal.end()});
  if (!after.empty() && after.front() == "close") after.erase(after.begin());
  EXPECT_EQ(after, std::vector<std::string>{"unload"}) << Summary(journal);
}

TEST_F(AppTest, TenThousandEventsAreHandledInOrderAndTheWindowStillAnswers) {
  ASSERT_NO_FATAL_FAILURE(
      Start(LaunchOptions().Target(L"loopback").Library(LibraryChoice::kJournaled)));
  const DWORD uiThread = App().Journal().at(1).thread;  // the start-up's open
  const double burstStart = NowMicroseconds();
  ASSERT_NO_FATAL_FAILURE(Sim(L"burst " + std::to_wstring(kBurst)));
  const double burstSent = NowMicroseconds();
  // Sent messages go before posted ones, so the window answers while it drains.
  const auto duringDrain = RoundTripMicroseconds(App().Window());
  ASSERT_TRUE(duringDrain.has_value()) << "no answer while the events drain";

  // All delivered to the program's routine, and all it posted handled.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto s = App().Status();
        return s && s->eventsPending == 0 && s->eventsDelivered == kBurst;
      },
      kDrainTimeoutMs, 50));
  ASSERT_TRUE(App().Flush(kDrainTimeoutMs));
  const double drained = NowMicroseconds();
  ASSERT_NO_FATAL_FAILURE(ExpectState(true));
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
  const auto afterDrain = RoundTripMicroseconds(App().Window());
  const double pressed = NowMicroseconds();
  ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"0102A5FF", L"4", L"01 02 A5 FF "));
  const double answered = NowMicroseconds();

  // The events alternate, removal first, and come from the library's thread;
  // the window's thread answers each in turn: close, open, close, ...
  const auto journal = App().Journal();
  const auto events = Only(journal, {"event"});
  const auto relay = RelayCalls(journal);
  ASSERT_EQ(events.size(), kBurst);
  ASSERT_EQ(relay.size(), kBurst);
  for (std::size_t i = 0; i < kBurst; ++i) {
    const bool removal = i % 2 == 0;
    ASSERT_EQ(events[i].arguments, std::vector<std::string>{removal ? "0" : "3"}) << "event " << i;
    ASSERT_NE(events[i].thread, uiThread) << "event " << i;
    ASSERT_EQ(relay[i].call, removal ? "close" : "open") << "event " << i;
    ASSERT_EQ(relay[i].result, removal ? "" : "ok") << "event " << i;
    ASSERT_EQ(relay[i].thread, uiThread) << "event " << i;
  }
  const SimStatus status = Status();
  EXPECT_TRUE(status.open);
  EXPECT_EQ(status.eventsPending, 0u);
  EXPECT_EQ(status.eventsDelivered, kBurst);

  ReportFigure("burst of 10000: lyntosim run (process start included)",
               (burstSent - burstStart) / 1000, "ms");
  ReportFigure("burst of 10000: from lyntosim's return to the last event handled",
               (drained - burstSent) / 1000, "ms");
  ReportFigure("WM_GETTEXTLENGTH round trip while the events drain", *duringDrain / 1000, "ms");
  if (afterDrain) ReportFigure("WM_GETTEXTLENGTH round trip afterwards", *afterDrain / 1000, "ms");
  ReportFigure("posted click to result afterwards (4 bytes, loopback, with the typing)",
               (answered - pressed) / 1000, "ms");
}

// A burst that ends unplugged: both arrivals fail to open, each with its box.
// The events behind a box wait for it, then run in order.
TEST_F(AppTest, EventsWaitForTheOpenBoxAndFollowInOrder) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Library(LibraryChoice::kJournaled)));
  ASSERT_NO_FATAL_FAILURE(Sim(L"burst 5"));  // removal, arrival, removal, arrival, removal
  const auto first = App().WaitForMessageBox();
  ASSERT_TRUE(first.has_value());
  // Every event is posted, and the box's own loop has passed all of them on.
  ASSERT_TRUE(WaitUntil([&] {
    const auto s = App().Status();
    return s && s->eventsPending == 0 && s->eventsDelivered == 5;
  }));
  ASSERT_TRUE(App().Flush());
  EXPECT_EQ(Calls(RelayCalls(App().Journal())), (std::vector<std::string>{"close", "open:fail"}));

  ASSERT_TRUE(Answer(*first, IDOK));
  ASSERT_NO_FATAL_FAILURE(ExpectMessageBox(L"打开设备失败!", BoxStyle::kOkCancel));
  ASSERT_NO_FATAL_FAILURE(ExpectNoMessageBox());
  ASSERT_NO_FATAL_FAILURE(ExpectState(false));
  EXPECT_EQ(Calls(RelayCalls(App().Journal())),
            (std::vector<std::string>{"close", "open:fail", "close", "open:fail", "close"}));
}

// Thousands of events queued behind an open-failure box: once it is answered
// they drain one per turn of the message loop, so a message sent to the
// window right after OK is answered at once, and they still run in order.
TEST_F(AppTest, WindowAnswersAtOnceWhileEventsQueuedBehindABoxDrain) {
  ASSERT_NO_FATAL_FAILURE(
      Start(LaunchOptions().Target(L"loopback").Library(LibraryChoice::kJournaled)));
  ASSERT_NO_FATAL_FAILURE(Sim(L"fail open"));
  ASSERT_NO_FATAL_FAILURE(Sim(L"burst 2"));  // removal, then an arrival whose open fails
  const auto box = App().WaitForMessageBox();
  ASSERT_TRUE(box.has_value());
  ASSERT_NO_FATAL_FAILURE(Sim(L"burst " + std::to_wstring(kBurst)));
  // All delivered, and the box's own loop has passed every one to the window.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto s = App().Status();
        return s && s->eventsPending == 0 && s->eventsDelivered == kBurst + 2;
      },
      kDrainTimeoutMs, 50));
  ASSERT_TRUE(App().Flush(kDrainTimeoutMs));

  ASSERT_TRUE(Answer(*box, IDOK));
  Sleep(100);
  const double sent = NowMicroseconds();
  DWORD_PTR length = 0;
  const bool answered = SendMessageTimeoutW(App().Window(), WM_GETTEXTLENGTH, 0, 0,
                                            SMTO_NORMAL | SMTO_ABORTIFHUNG, 2000, &length) != 0;
  const double answeredAfter = NowMicroseconds() - sent;
  EXPECT_TRUE(answered) << "the window did not answer within 2 s of OK";

  // Each turn is posted behind whatever is queued, so wait for the calls.
  std::vector<JournalEntry> relay;
  ASSERT_TRUE(WaitUntil([&] { return (relay = RelayCalls(App().Journal())).size() >= kBurst + 2; },
                        kDrainTimeoutMs, 200));
  ASSERT_NO_FATAL_FAILURE(ExpectState(true));
  ASSERT_EQ(relay.size(), kBurst + 2);
  EXPECT_EQ(relay[0].call, "close");
  EXPECT_EQ(relay[1].call + ":" + relay[1].result, "open:fail");
  for (std::size_t i = 2; i < relay.size(); ++i) {
    ASSERT_EQ(relay[i].call, i % 2 == 0 ? "close" : "open") << "event " << i;
  }
  ReportFigure("10000 events queued behind the box: sent message answered after OK in",
               answeredAfter / 1000, "ms");
}

// Closing while thousands of events are still on their way: the process
// ends cleanly and the library hears nothing after the shut-down.
TEST_F(AppTest, ClosingDuringABurstEndsCleanly) {
  ASSERT_NO_FATAL_FAILURE(
      Start(LaunchOptions().Target(L"loopback").Library(LibraryChoice::kJournaled)));
  ASSERT_NO_FATAL_FAILURE(Sim(L"burst " + std::to_wstring(kBurst)));
  EXPECT_EQ(App().Close(), std::optional<DWORD>(0));
  const auto journal = App().Journal();
  ASSERT_NO_FATAL_FAILURE(ExpectNothingAfterShutdown(journal));
  // Those handled before the end were handled in order.
  const auto relay = RelayCalls(journal);
  for (std::size_t i = 0; i < relay.size(); ++i) {
    ASSERT_EQ(relay[i].call, i % 2 == 0 ? "close" : "open") << "event " << i;
  }
  ReportFigure("events delivered of 10000 before the window closed",
               static_cast<double>(Only(journal, {"event"}).size()), "");
  ReportFigure("events handled before the window closed", static_cast<double>(relay.size()), "");
}

// Closing while an open-failure box is up and more events are queued behind
// it: no crash, and nothing reaches the library after the shut-down.
TEST_F(AppTest, ClosingUnderAnOpenBoxEndsCleanly) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Library(LibraryChoice::kJournaled)));
  ASSERT_NO_FATAL_FAILURE(Sim(L"burst 5"));
  ASSERT_TRUE(App().WaitForMessageBox().has_value());
  ASSERT_TRUE(PostMessageW(App().Window(), WM_CLOSE, 0, 0));
  // Whatever boxes remain are answered; the process must end with 0.
  std::optional<DWORD> exitCode;
  ASSERT_TRUE(WaitUntil([&] {
    if (const auto box = App().MessageBox()) Answer(*box, IDOK);
    return (exitCode = App().Process().WaitForExit(0)).has_value();
  }));
  EXPECT_EQ(exitCode, std::optional<DWORD>(0));
  ASSERT_NO_FATAL_FAILURE(ExpectNothingAfterShutdown(App().Journal()));
}

}  // namespace
}  // namespace spidemo::e2e
