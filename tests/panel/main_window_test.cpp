// The main window as the user gets it: the real Win32 window, run in this process
// against a fake device library.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "app/show_adapter_state.h"
#include "device/notify_routine_win32.h"
#include "panel/main_window.h"
#include "tests/panel/ui_pump.h"
#include "tests/support/fake_library.h"
#include "tests/win32/key_presses.h"

namespace spidemo {
namespace {

using testing::FakeLibrary;
using testing::PumpMessages;
using testing::TextOf;

// The buffer starts zeroed, so a failed GetClassNameW gives an empty string, and a class name
// longer than 63 characters is cut short.
std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// Reads the screen's vertical logical DPI from a fresh screen DC on each call and releases the DC,
// so a changed setting is seen by the next conversion.
int Dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// There are 1440 twips to an inch, so pixels = twips × dpi / 1440, rounded by MulDiv; at 96 DPI,
// 300 twips give 300 × 96 / 1440 = 20 pixels.
int Px(int twips) { return MulDiv(twips, Dpi(), 1440); }

// Members are destroyed in reverse order, so the window always goes before the binding and fake
// library it was built over; TearDown resets it earlier still and drains what its destruction left
// queued.
class MainWindowTest : public ::testing::Test {
 protected:
  // The binding must be filled before MainWindow is constructed from it, so a test that scripts
  // the library (openResult, say) does it before calling Open; the final pump handles what
  // creation and showing queued before any check runs. A test may call Open again after resetting
  // the window.
  void Open() {
    binding.api = library.Table();
    binding.status = LibraryStatus::kLoaded;
    window = std::make_unique<MainWindow>(binding);
    ASSERT_TRUE(window->Create(GetModuleHandleW(nullptr)));
    ShowWindow(window->Handle(), SW_SHOW);
    PumpMessages(window->Handle());
  }
  // Passing nullptr makes the pump skip IsDialogMessageW, which would otherwise be handed a
  // destroyed window.
  void TearDown() override {
    window.reset();
    PumpMessages(nullptr);
  }
  HWND Item(int id) const { return window->Control(id); }

  FakeLibrary library;
  LibraryBinding binding;
  std::unique_ptr<MainWindow> window;
};

// Compares every entry of kControls against the live window: class, style bits, text, position and
// size in client pixels, and visibility.
TEST_F(MainWindowTest, ControlInventoryMatchesTheLayout) {
  Open();
  HWND main = window->Handle();
  RECT client;
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, Px(kClientWidthTwips));
  EXPECT_EQ(client.bottom, Px(kClientHeightTwips));
  EXPECT_TRUE(GetWindowLongW(main, GWL_STYLE) & WS_THICKFRAME) << "resizable";

  for (const ControlSpec& c : kControls) {
    // The name is narrowed one character at a time, which reads correctly only for ASCII names.
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    HWND hwnd = GetDlgItem(main, c.id);
    ASSERT_NE(hwnd, nullptr);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Only meaningful for the Button class; the other cases ignore it.
    const LONG type = style & BS_TYPEMASK;
    switch (c.kind) {
      case ControlKind::kTabStrip:
        EXPECT_EQ(ClassOf(hwnd), WC_TABCONTROLW);
        break;
      case ControlKind::kFrame:
        EXPECT_EQ(ClassOf(hwnd), L"Button");
        EXPECT_EQ(type, BS_GROUPBOX);
        break;
      case ControlKind::kLabel:
        EXPECT_EQ(ClassOf(hwnd), L"Static");
        break;
      case ControlKind::kTextBox:
        EXPECT_EQ(ClassOf(hwnd), L"Edit");
        EXPECT_FALSE(style & ES_MULTILINE);
        break;
      case ControlKind::kMultiLineTextBox:
        EXPECT_EQ(ClassOf(hwnd), L"Edit");
        EXPECT_EQ(style & (ES_MULTILINE | WS_VSCROLL | ES_WANTRETURN),
                  ES_MULTILINE | WS_VSCROLL | ES_WANTRETURN);
        break;
      case ControlKind::kPushButton:
        EXPECT_EQ(ClassOf(hwnd), L"Button");
        EXPECT_TRUE(type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
        break;
      case ControlKind::kOptionButton:
        EXPECT_EQ(ClassOf(hwnd), L"Button");
        EXPECT_EQ(type, BS_AUTORADIOBUTTON);
        break;
    }
    // The tab strip's window text is not checked; its captions are per tab and read in the next
    // test.
    if (c.kind != ControlKind::kTabStrip) {
      EXPECT_EQ(TextOf(hwnd), c.text);
    }
    RECT r;
    GetWindowRect(hwnd, &r);
    // Treats the RECT as two POINTs and maps them from screen to main's client coordinates, so
    // left and top compare directly with the layout's twips positions.
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
    const TwipsRect t = WindowRectTwips(c);
    // Each value is converted on its own, so width and height are checked with the same rounding
    // the layout gets.
    EXPECT_EQ(r.left, Px(t.left));
    EXPECT_EQ(r.top, Px(t.top));
    EXPECT_EQ(r.right - r.left, Px(t.width));
    EXPECT_EQ(r.bottom - r.top, Px(t.height));
    if (c.id == kIdRelayButton) {
      EXPECT_FALSE(IsWindowVisible(hwnd));
      EXPECT_FALSE(IsWindowEnabled(hwnd));
    } else {
      EXPECT_TRUE(IsWindowVisible(hwnd));
    }
  }
  // MSB first is the option checked at start.
  EXPECT_EQ(SendMessageW(Item(kIdMsbFirstOption), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Item(kIdLsbFirstOption), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // The options form one group opened by the first one created.
  EXPECT_TRUE(GetWindowLongW(Item(kIdLsbFirstOption), GWL_STYLE) & WS_GROUP);
  EXPECT_FALSE(GetWindowLongW(Item(kIdMsbFirstOption), GWL_STYLE) & WS_GROUP);
}

TEST_F(MainWindowTest, TabStripShowsOnlyTheSpiTab) {
  Open();
  HWND strip = Item(kIdTabStrip);
  // Only one tab is present at start, though the strip has others that can be shown.
  ASSERT_EQ(SendMessageW(strip, TCM_GETITEMCOUNT, 0, 0), 1);
  wchar_t caption[64] = {};
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = caption;
  item.cchTextMax = 64;
  SendMessageW(strip, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(caption, L"SPI接口");
  EXPECT_EQ(SendMessageW(strip, TCM_GETCURSEL, 0, 0), 0);

  // A tab shown again comes back in its own place.
  window->SetTabVisible(2, true);
  // Index 0 is read again and now holds the I2C caption, so the shown tab was put ahead of the SPI
  // tab.
  ASSERT_EQ(SendMessageW(strip, TCM_GETITEMCOUNT, 0, 0), 2);
  SendMessageW(strip, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_STREQ(caption, L"I2C接口");
}

TEST_F(MainWindowTest, FontsOfTheStripAndTheOtherControls) {
  Open();
  LOGFONTW strip = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Item(kIdTabStrip), WM_GETFONT, 0, 0)),
             sizeof strip, &strip);
  EXPECT_STREQ(strip.lfFaceName, L"宋体");
  EXPECT_EQ(strip.lfCharSet, GB2312_CHARSET);
  // A negative height asks for character height: 975/7200 inch is 9.75 points, so at 96 DPI this
  // is −(975 × 96 / 7200) = −13.
  EXPECT_EQ(strip.lfHeight, -MulDiv(975, Dpi(), 7200));

  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  // These controls use the face and height of the system's message font instead of the strip's
  // font.
  for (int id : {kIdCountLabel, kIdDataBox, kIdReadWriteButton, kIdMsbFirstOption}) {
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Item(id), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_STREQ(font.lfFaceName, metrics.lfMessageFont.lfFaceName) << id;
    EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight) << id;
  }
}

TEST_F(MainWindowTest, TabOrderFollowsTheTabIndex) {
  Open();
  HWND main = window->Handle();
  // The LSB option is absent because only the checked option of the group holds its tab stop; the
  // last entry closes the cycle from the options back to the strip.
  const int forward[] = {kIdTabStrip,        kIdCountBox,       kIdDataBox,
                         kIdReadWriteButton, kIdMsbFirstOption, kIdTabStrip};
  // Each neighbouring pair is checked both ways, forward with FALSE and backward with TRUE.
  for (std::size_t i = 0; i + 1 < std::size(forward); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(main, Item(forward[i]), FALSE), Item(forward[i + 1])) << i;
    EXPECT_EQ(GetNextDlgTabItem(main, Item(forward[i + 1]), TRUE), Item(forward[i])) << i;
  }
  // Choosing the other bit order moves the group's tab stop with it.
  SendMessageW(Item(kIdLsbFirstOption), BM_CLICK, 0, 0);
  // The click's notification is handled in the pump, before the tab order is read again.
  PumpMessages(main);
  EXPECT_EQ(GetNextDlgTabItem(main, Item(kIdReadWriteButton), FALSE), Item(kIdLsbFirstOption));
}

// Real key presses, as the keyboard driver delivers them: into the system's
// input queue, to whichever control has the focus, through the message loop.
void PressKeys(std::initializer_list<WORD> chord, HWND pumpFor) {
  e2e::PressKeys(chord);
  // Passing the window to the pump lets IsDialogMessageW turn Tab and Shift+Tab into focus moves,
  // as the program's loop does.
  PumpMessages(pumpFor);
}

TEST_F(MainWindowTest, TabAndShiftTabLeaveTheDataBoxBothWays) {
  Open();
  HWND main = window->Handle();
  // Injected keys reach only the foreground window's focused control, so the window is brought
  // forward first.
  SetForegroundWindow(main);
  SetFocus(Item(kIdCountBox));
  PumpMessages(main);
  // An assert, because with the focus elsewhere every later step would fail for that reason alone.
  ASSERT_EQ(GetFocus(), Item(kIdCountBox));

  struct Step {
    std::initializer_list<WORD> keys;
    int focusAfter;
  };
  // Steps go into and out of the multi-line data box in both directions; the last Tab leaves the
  // button for the checked MSB option.
  const Step steps[] = {
      {{VK_TAB}, kIdDataBox},           {{VK_TAB}, kIdReadWriteButton},
      {{VK_SHIFT, VK_TAB}, kIdDataBox}, {{VK_SHIFT, VK_TAB}, kIdCountBox},
      {{VK_TAB}, kIdDataBox},           {{VK_TAB}, kIdReadWriteButton},
      {{VK_TAB}, kIdMsbFirstOption},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    PressKeys(steps[i].keys, main);
    EXPECT_EQ(GetFocus(), Item(steps[i].focusAfter)) << "after step " << i;
  }
}

TEST_F(MainWindowTest, EnterInTheDataBoxStillStartsANewLine) {
  Open();
  HWND main = window->Handle();
  SetForegroundWindow(main);
  SetFocus(Item(kIdDataBox));
  PumpMessages(main);
  // Unshifted letter keys type lower case, and Enter inserts CR LF, so A, B, Enter, C gives
  // "ab\r\nc" with the focus still in the box.
  for (WORD key : {WORD{'A'}, WORD{'B'}, WORD{VK_RETURN}, WORD{'C'}}) PressKeys({key}, main);
  EXPECT_EQ(TextOf(Item(kIdDataBox)), L"ab\r\nc");
  EXPECT_EQ(GetFocus(), Item(kIdDataBox));
}

TEST_F(MainWindowTest, StartupStateInCaptionAndButton) {
  struct Case {
    bool plugged;
    const wchar_t* caption;
  };
  for (const Case c : {Case{true, L"KARMOND **设备已插上"}, Case{false, L"KARMOND **设备已拔出"}}) {
    // Any non-null handle counts as an open device; kOpenFailure makes OpenDevice fail.
    library.openResult =
        c.plugged ? reinterpret_cast<lyntox::HANDLE>(std::intptr_t{4}) : testing::kOpenFailure;
    // Clears the log so each case's expected list starts at its own Open.
    library.calls.clear();
    Open();
    EXPECT_EQ(TextOf(window->Handle()), c.caption);
    EXPECT_EQ(IsWindowEnabled(Item(kIdReadWriteButton)) != FALSE, c.plugged);
    // The window is destroyed before the log is checked, because the last two calls of the plugged
    // case are made by its destruction.
    window.reset();
    // Unplugged, the open failed, so there is no CloseDevice at the end.
    const std::vector<std::string> expected =
        c.plugged ? std::vector<std::string>{"OpenDevice(0)", "SetDeviceNotify(0,\"\",routine)",
                                             "SetDeviceNotify(0,\"\",null)", "CloseDevice(0)"}
                  : std::vector<std::string>{"OpenDevice(0)", "SetDeviceNotify(0,\"\",routine)",
                                             "SetDeviceNotify(0,\"\",null)"};
    EXPECT_EQ(library.calls, expected);
    // Drains what the destroyed window left queued before the next case opens a new one.
    PumpMessages(nullptr);
  }
}

// Events reported on another thread reach the window through its queue and
// are handled there, in the order they were reported.
TEST_F(MainWindowTest, NotifyRoutineFromAnotherThreadIsRelayedInOrder) {
  Open();
  // Open registered NotifyRoutine with the library through SetDeviceNotify.
  ASSERT_EQ(library.lastRoutine, &NotifyRoutine);
  library.calls.clear();
  std::thread reporter([] {
    for (lyntox::ULONG status : {0ul, 3ul, 0ul, 3ul, 7ul, 0ul}) NotifyRoutine(status);
  });
  // Joining first ensures all six reports are queued before the window's thread handles any.
  reporter.join();
  // Nothing was handled on the reporting thread.
  EXPECT_TRUE(library.calls.empty());
  // Until the queue is pumped, the caption still shows the start-up state.
  EXPECT_EQ(TextOf(window->Handle()), L"KARMOND **设备已插上");
  PumpMessages(window->Handle());
  // Statuses 0, 3, 0, 3, 7, 0 give Close, Open, Close, Open, nothing, Close: 0 closes, 3 opens,
  // and 7 leads to no library call.
  EXPECT_EQ(library.calls,
            (std::vector<std::string>{"CloseDevice(0)", "OpenDevice(0)", "CloseDevice(0)",
                                      "OpenDevice(0)", "CloseDevice(0)"}));
  // The last status, 0, leaves the device unplugged and the button disabled.
  EXPECT_EQ(TextOf(window->Handle()), L"KARMOND **设备已拔出");
  EXPECT_FALSE(IsWindowEnabled(Item(kIdReadWriteButton)));
}

TEST_F(MainWindowTest, NothingIsRelayedOnceTheWindowIsGone) {
  Open();
  window.reset();
  library.calls.clear();
  // Reports made after destruction lead to no library calls, even once the queue is pumped.
  NotifyRoutine(0);
  NotifyRoutine(3);
  PumpMessages(nullptr);
  EXPECT_TRUE(library.calls.empty());
}

TEST_F(MainWindowTest, OpenFailureOnArrivalShowsOkCancelBoxWithoutIcon) {
  Open();
  // The answerer is created before the box can appear: the pump below calls into the handler that
  // shows it and blocks in its modal loop until the answerer presses OK.
  testing::MessageBoxAnswerer answerer;
  // Set after Open, so start-up opens the device and only the arrival on status 3 fails.
  library.openResult = testing::kOpenFailure;
  NotifyRoutine(3);
  PumpMessages(window->Handle());
  const auto boxes = answerer.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, L"KARMOND DEMO");
  EXPECT_EQ(boxes[0].text, L"打开设备失败!");
  EXPECT_EQ(boxes[0].buttons, (std::vector<int>{IDOK, IDCANCEL}));
  EXPECT_FALSE(boxes[0].hasIcon);
  EXPECT_EQ(TextOf(window->Handle()), L"KARMOND **设备已拔出");
}

TEST_F(MainWindowTest, MissingLibraryOpensClosedAfterOneMessage) {
  // Open is not used, since it would overwrite this binding with the fake's table; the binding is
  // reset so no device functions are present.
  binding = {};
  binding.status = LibraryStatus::kMissingExport;
  binding.missingExport = "LYNTO_StreamSPI4";
  testing::MessageBoxAnswerer answerer;
  window = std::make_unique<MainWindow>(binding);
  ASSERT_TRUE(window->Create(GetModuleHandleW(nullptr)));
  PumpMessages(window->Handle());
  const auto boxes = answerer.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The missing function's name is taken from binding.missingExport.
  EXPECT_EQ(boxes[0].text, L"设备库LYNTOX.DLL缺少函数LYNTO_StreamSPI4！");
  EXPECT_TRUE(boxes[0].hasIcon);
  EXPECT_EQ(boxes[0].buttons, std::vector<int>{IDOK});
  EXPECT_EQ(TextOf(window->Handle()), L"KARMOND **设备已拔出");
  EXPECT_FALSE(IsWindowEnabled(Item(kIdReadWriteButton)));
  // With the library unusable, an arrival report leads to no library calls.
  NotifyRoutine(3);
  PumpMessages(window->Handle());
  EXPECT_TRUE(library.calls.empty());
}

}  // namespace
}  // namespace spidemo
