// The transfer log window, worked from outside like a user: opened from the
// system menu and with Ctrl+L, its rows read back from the list view, copied,
// saved through the real Save dialog, and a row sent again.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <ostream>

#include "panel/control_ids.h"
#include "panel/resource_ids.h"
#include "tests/e2e/app_session.h"
#include "tests/win32/key_presses.h"
#include "tests/win32/remote_list_view.h"
#include "tests/win32/remote_window.h"
#include "unicode/utf16_text.h"

namespace spidemo::e2e {
namespace {

const ListRow kHeadings = {L"序号",       L"时间",       L"位顺序", L"字节数",
                           L"发送的数据", L"读入的数据", L"结果"};

// n bytes as the data box takes them, and as the log shows them.
std::wstring Pairs(int n) {
  std::wstring text;
  wchar_t pair[3];
  for (int i = 0; i < n; ++i) {
    swprintf(pair, 3, L"%02X", (i * 37 + i / 256) & 0xFF);
    text += pair;
  }
  return text;
}
std::wstring Groups(const std::wstring& pairs, const wchar_t* after = L" ") {
  std::wstring text;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    if (i > 0) text += L' ';
    text += pairs.substr(i, 2);
  }
  return text.empty() ? text : text + after;
}

// "2026-12-13 07:45:12.345"
bool IsLocalTimeToTheMillisecond(const std::wstring& text) {
  int y, mo, d, h, mi, s, ms;
  wchar_t end;
  return text.size() == 23 && swscanf(text.c_str(), L"%4d-%2d-%2d %2d:%2d:%2d.%3d%lc", &y, &mo, &d,
                                      &h, &mi, &s, &ms, &end) == 7;
}

std::string Utf8(const std::wstring& text) {
  return unicode::Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::optional<std::wstring> ClipboardText() {
  std::optional<std::wstring> text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

class TransferLogTest : public AppTest {
 protected:
  // The log window once it is up; nullptr after a time-out.
  HWND WaitForLog() {
    HWND log = nullptr;
    WaitUntil([&] {
      const auto windows = VisibleWindowsOf(App().ProcessId(), kTransferLogWindowClass);
      if (!windows.empty()) log = windows.front();
      return log != nullptr;
    });
    return log;
  }

  void OpenWithCtrlL() {
    SetForegroundWindow(App().Window());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == App().Window(); }));
    PressKeys({VK_CONTROL, 'L'});
    log_ = WaitForLog();
    ASSERT_NE(log_, nullptr) << "Ctrl+L did not open the log";
    list_ = GetDlgItem(log_, IDC_LOG_LIST);
  }

  // Alt+Space opens the system menu; its last item is the log's.
  void OpenFromSystemMenu() {
    SetForegroundWindow(App().Window());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == App().Window(); }));
    PressKeys({VK_MENU, VK_SPACE});
    ASSERT_TRUE(WaitUntil([&] { return !VisibleWindowsOf(App().ProcessId(), L"#32768").empty(); }))
        << "the system menu did not open";
    PressKeys({VK_UP});
    PressKeys({VK_RETURN});
    log_ = WaitForLog();
    ASSERT_NE(log_, nullptr) << "the system menu's item did not open the log";
    list_ = GetDlgItem(log_, IDC_LOG_LIST);
  }

  std::vector<ListRow> Rows() {
    const auto rows = ReadListRows(list_);
    EXPECT_TRUE(rows.has_value()) << "the list could not be read";
    return rows.value_or(std::vector<ListRow>{});
  }

  // The rows without number and time, which are checked apart.
  std::vector<ListRow> RowsWithoutNumberAndTime() {
    std::vector<ListRow> rows = Rows();
    std::wstring previousTime;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r][0], std::to_wstring(r + 1));
      EXPECT_TRUE(IsLocalTimeToTheMillisecond(rows[r][1])) << Narrow(rows[r][1]);
      EXPECT_LE(previousTime, rows[r][1]);  // text order is time order
      previousTime = rows[r][1];
      rows[r].erase(rows[r].begin(), rows[r].begin() + 2);
    }
    return rows;
  }

  bool WaitForRows(std::size_t n) {
    return WaitUntil([&] { return ListRowCount(list_).value_or(-1) == static_cast<int>(n); });
  }

  bool Click(int buttonId) { return PostClick(GetDlgItem(log_, buttonId)); }

  static std::string Narrow(const std::wstring& text) { return Utf8(text); }

  // A press refused for want of data, then the adapter pulled out and
  // plugged back in: three more rows.
  void RefusedPressThenReplug(const std::wstring& length) {
    ASSERT_TRUE(App().TypeLength(length));
    ASSERT_TRUE(App().TypeData(L""));
    ASSERT_TRUE(App().PressReadWrite());
    ASSERT_NO_FATAL_FAILURE(
        ExpectMessageBox(L"请输入要准备传输的数据字节数！", BoxStyle::kExclamationOk));
    ASSERT_NO_FATAL_FAILURE(Sim(L"unplug"));
    ASSERT_NO_FATAL_FAILURE(ExpectState(false));
    ASSERT_NO_FATAL_FAILURE(Sim(L"plug"));
    ASSERT_NO_FATAL_FAILURE(ExpectState(true));
  }

  HWND log_ = nullptr;
  HWND list_ = nullptr;
};

struct Placement {
  RECT rect;
  std::wstring text;
  bool visible, enabled;
  bool operator==(const Placement& o) const {
    return EqualRect(&rect, &o.rect) && text == o.text && visible == o.visible &&
           enabled == o.enabled;
  }
};

void PrintTo(const Placement& p, std::ostream* os) {
  *os << "{" << p.rect.left << "," << p.rect.top << "," << p.rect.right << "," << p.rect.bottom
      << " " << Utf8(p.text) << (p.visible ? " visible" : " hidden")
      << (p.enabled ? " enabled" : " disabled") << "}";
}

std::vector<Placement> PlacementOf(const SpidemoApp& app) {
  std::vector<Placement> all;
  const auto add = [&](HWND hwnd) {
    Placement p{};
    GetWindowRect(hwnd, &p.rect);
    p.text = ReadText(hwnd).value_or(L"<no answer>");
    p.visible = IsWindowVisible(hwnd) != 0;
    p.enabled = IsWindowEnabled(hwnd) != 0;
    all.push_back(p);
  };
  add(app.Window());
  for (int id = kIdRelayButton; id <= kIdTimingLabel; ++id) add(app.Control(id));
  return all;
}

TEST_F(TransferLogTest, OpensFromTheSystemMenuAndWithCtrlLBesideAnUnchangedWindow) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  const std::vector<Placement> before = PlacementOf(App());

  ASSERT_NO_FATAL_FAILURE(OpenFromSystemMenu());
  EXPECT_EQ(GetWindow(log_, GW_OWNER), App().Window());
  EXPECT_EQ(ReadText(log_), L"传输记录");
  EXPECT_EQ(ReadText(GetDlgItem(log_, IDC_LOG_COPY)), L"复制");
  EXPECT_EQ(ReadText(GetDlgItem(log_, IDC_LOG_SAVE)), L"保存…");
  EXPECT_EQ(ReadText(GetDlgItem(log_, IDC_LOG_CLEAR)), L"清除");
  EXPECT_EQ(ReadText(GetDlgItem(log_, IDC_LOG_SEND_AGAIN)), L"再次发送");
  EXPECT_TRUE(GetWindowLongW(log_, GWL_STYLE) & WS_THICKFRAME) << "not resizable";
  EXPECT_TRUE(GetWindowLongW(list_, GWL_STYLE) & LVS_REPORT);
  EXPECT_EQ(ListRowCount(list_), 0);

  // The main window as it was, and it still works with the log open.
  EXPECT_EQ(PlacementOf(App()), before) << "the main window changed";
  ASSERT_NO_FATAL_FAILURE(Transfer(L"2", L"A55A", L"2", L"A5 5A "));
  ASSERT_TRUE(WaitForRows(1));
  const std::vector<Placement> afterTransfer = PlacementOf(App());

  // Closed, it hides; Ctrl+L on the main window brings it back as it was.
  PostMessageW(log_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(log_); }));
  const HWND first = log_;
  ASSERT_NO_FATAL_FAILURE(OpenWithCtrlL());
  EXPECT_EQ(log_, first);
  EXPECT_EQ(ListRowCount(list_), 1);
  EXPECT_EQ(PlacementOf(App()), afterTransfer) << "the main window changed";

  // It closes with the main window.
  EXPECT_EQ(App().Close(), std::optional<DWORD>(0));
}

TEST_F(TransferLogTest, EveryTransferRefusalAndPlugEventIsARow) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  ASSERT_NO_FATAL_FAILURE(OpenWithCtrlL());
  const std::wstring big = Pairs(4096);
  ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"0102A5FF", L"4", L"01 02 A5 FF "));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"1000", big, L"1000", Groups(big)));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"", L"0102", L"0", L"0102"));
  ASSERT_NO_FATAL_FAILURE(RefusedPressThenReplug(L"4"));

  ASSERT_TRUE(WaitForRows(6));
  const std::vector<ListRow> expected = {
      {L"高位在前", L"4", L"01 02 A5 FF", L"01 02 A5 FF", L"读写完成"},
      {L"高位在前", L"4096", Groups(big, L""), Groups(big, L""), L"读写完成"},
      {L"高位在前", L"0", L"", L"", L"读写完成"},
      {L"高位在前", L"4", L"", L"", L"请输入要准备传输的数据字节数！"},
      {L"", L"", L"", L"", L"设备已拔出"},
      {L"", L"", L"", L"", L"设备已插上"},
  };
  EXPECT_EQ(RowsWithoutNumberAndTime(), expected);
  // The newest row is in view.
  DWORD_PTR top = 0, perPage = 0;
  SendMessageTimeoutW(list_, LVM_GETTOPINDEX, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &top);
  SendMessageTimeoutW(list_, LVM_GETCOUNTPERPAGE, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &perPage);
  EXPECT_GE(top + perPage, 6u);

  // Copy: every row when none is selected, else the selected ones; a header first.
  const std::vector<ListRow> rows = Rows();
  const auto tsv = [&](std::initializer_list<std::size_t> which) {
    std::wstring text;
    const auto line = [&](const ListRow& cells) {
      for (std::size_t c = 0; c < cells.size(); ++c) text += (c ? L"\t" : L"") + cells[c];
      text += L"\r\n";
    };
    line(kHeadings);
    for (std::size_t r : which) line(rows[r]);
    return text;
  };
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
  ASSERT_TRUE(Click(IDC_LOG_COPY));
  ASSERT_TRUE(WaitUntil([&] { return ClipboardText().has_value(); }));
  EXPECT_TRUE(ClipboardText() == tsv({0, 1, 2, 3, 4, 5})) << "copy of all rows differs";
  ASSERT_TRUE(SelectListRow(list_, 1));
  ASSERT_TRUE(Click(IDC_LOG_COPY));
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == tsv({1}); }))
      << "copy of the selected row differs";
  // Another program holding the clipboard for a moment delays the copy, no more.
  ASSERT_TRUE(SelectListRow(list_, 2));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  ASSERT_TRUE(Click(IDC_LOG_COPY));
  Sleep(200);
  CloseClipboard();
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == tsv({2}); }))
      << "a copy while the clipboard was busy was lost";

  // Clear empties it; the next press is a row again.
  ASSERT_TRUE(Click(IDC_LOG_CLEAR));
  ASSERT_TRUE(WaitForRows(0));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"1", L"3C", L"1", L"3C "));
  ASSERT_TRUE(WaitForRows(1));
}

BOOL CALLBACK FindEdit(HWND hwnd, LPARAM out) {
  if (ClassOf(hwnd) != L"Edit") return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

// The Save dialog is the process's dialog with a file name box: edt1, or the
// edit inside the combo box cmb13.
HWND FileNameBox(HWND dialog) {
  for (int id : {0x480 /* edt1 */, 0x47c /* cmb13 */}) {
    HWND box = GetDlgItem(dialog, id);
    if (box == nullptr) continue;
    if (ClassOf(box) == L"Edit") return box;
    HWND edit = nullptr;
    EnumChildWindows(box, FindEdit, reinterpret_cast<LPARAM>(&edit));
    if (edit != nullptr) return edit;
  }
  return nullptr;
}

BOOL CALLBACK ListChild(HWND hwnd, LPARAM out) {
  auto& text = *reinterpret_cast<std::string*>(out);
  text += "\n  " + Utf8(ClassOf(hwnd)) + " id " + std::to_string(GetDlgCtrlID(hwnd));
  return TRUE;
}

// What dialogs the process shows, for a failure message.
std::string DialogsOf(DWORD processId) {
  std::string text;
  for (HWND w : VisibleWindowsOf(processId, L"#32770")) {
    text += "\ndialog " + Utf8(ReadText(w).value_or(L"?"));
    EnumChildWindows(w, ListChild, reinterpret_cast<LPARAM>(&text));
  }
  return text;
}

TEST_F(TransferLogTest, SavesTheWholeLogAsCsvThroughTheSaveDialog) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Target(L"loopback")));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"3", L"00FF7E", L"3", L"00 FF 7E "));
  ASSERT_NO_FATAL_FAILURE(Sim(L"unplug"));
  ASSERT_NO_FATAL_FAILURE(ExpectState(false));
  ASSERT_NO_FATAL_FAILURE(OpenWithCtrlL());
  ASSERT_TRUE(WaitForRows(2));

  ASSERT_TRUE(Click(IDC_LOG_SAVE));
  HWND dialog = nullptr, name = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (HWND w : VisibleWindowsOf(App().ProcessId(), L"#32770")) {
      if ((name = FileNameBox(w)) != nullptr) dialog = w;
    }
    return dialog != nullptr;
  })) << "no Save dialog"
      << DialogsOf(App().ProcessId());
  const std::wstring path = App().Folder() + L"\\记录.csv";
  ASSERT_TRUE(WriteText(name, path));
  ASSERT_TRUE(PostClick(GetDlgItem(dialog, IDOK)));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "the dialog stayed";

  std::string expected = "\xEF\xBB\xBF";
  const auto record = [&](const ListRow& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      std::string field = Utf8(cells[c]);
      std::string quoted = "\"";
      for (char ch : field) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      expected += (c ? "," : "") + quoted + "\"";
    }
    expected += "\r\n";
  };
  record(kHeadings);
  for (const ListRow& row : Rows()) record(row);
  std::string saved;
  ASSERT_TRUE(WaitUntil([&] {
    saved = ReadWholeFile(path).value_or("");
    return saved.size() == expected.size();
  })) << saved.size()
      << " bytes saved, " << expected.size() << " expected";
  EXPECT_EQ(saved, expected);
  EXPECT_NE(saved.find("\"00 FF 7E\",\"00 FF 7E\""), std::string::npos);
}

// 再次发送 and Enter on a row: the same bytes go out again in the same bit
// order, whatever the main window held. The wire trace is left with its
// expectation for e2e_trace_decode, which reads it with sigrok-cli.
TEST_F(TransferLogTest, SendAgainRepeatsTheBytesInTheSameBitOrder) {
  const std::wstring folder = ProgramFolder() + L"\\e2e-traces";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring base = folder + L"\\TransferLogSendAgain";
  DeleteFileW((base + L".vcd").c_str());
  DeleteFileW((base + L".expect").c_str());
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Set(L"LYNTOX_SIM_TRACE", base + L".vcd")));
  ASSERT_TRUE(App().ChooseBitOrder(BitOrder::kLsbFirst));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"F9000000", L"4", L"FF F7 02 28 "));
  // The boxes and the bit order changed since.
  ASSERT_TRUE(App().ChooseBitOrder(BitOrder::kMsbFirst));
  ASSERT_TRUE(App().TypeLength(L"1"));
  ASSERT_TRUE(App().TypeData(L"05"));

  ASSERT_NO_FATAL_FAILURE(OpenWithCtrlL());
  ASSERT_TRUE(WaitForRows(1));
  ASSERT_TRUE(SelectListRow(list_, 0));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(log_, IDC_LOG_SEND_AGAIN)); }));
  ASSERT_TRUE(Click(IDC_LOG_SEND_AGAIN));
  ASSERT_TRUE(WaitForRows(2));
  EXPECT_EQ(App().SelectedBitOrder(), BitOrder::kLsbFirst);
  EXPECT_EQ(App().LengthText(), L"4");
  EXPECT_EQ(App().DataText(), L"FF F7 02 28 ");

  // Enter on the focused row does the same.
  SetForegroundWindow(log_);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == log_; }));
  ASSERT_TRUE(SelectListRow(list_, 1));
  PressKeys({VK_RETURN});
  ASSERT_TRUE(WaitForRows(3)) << "Enter on a row did not send it again";

  const ListRow once = {L"低位在前", L"4", L"F9 00 00 00", L"FF F7 02 28", L"读写完成"};
  EXPECT_EQ(RowsWithoutNumberAndTime(), (std::vector<ListRow>{once, once, once}));
  const SimStatus status = Status();
  EXPECT_EQ(status.transfers, 3u);
  EXPECT_FALSE(status.msbFirst);
  ASSERT_TRUE(App().Close().has_value());

  std::string expect = "bitorder lsb-first\n";
  for (int i = 0; i < 3; ++i) expect += "mosi F9 00 00 00\nmiso FF F7 02 28\n";
  FILE* file = _wfopen((base + L".expect").c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(expect.data(), 1, expect.size(), file), expect.size());
  std::fclose(file);
}

// Not a check: the scene for scripts/log-screenshot.sh, which sets
// SPIDEMO_LOG_SCREENSHOT to a folder. The window and its log side by side
// after a short session; the test writes the screen rectangle holding both
// to <folder>/rect and waits for <folder>/taken before it closes them.
TEST_F(TransferLogTest, ScreenshotScene) {
  wchar_t folder[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"SPIDEMO_LOG_SCREENSHOT", folder, MAX_PATH) == 0) {
    GTEST_SKIP() << "SPIDEMO_LOG_SCREENSHOT not set";
  }
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions()));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"9F000000", L"4", L"FF EF 40 14 "));
  ASSERT_TRUE(App().ChooseBitOrder(BitOrder::kLsbFirst));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"F9000000", L"4", L"FF F7 02 28 "));
  ASSERT_TRUE(App().ChooseBitOrder(BitOrder::kMsbFirst));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"6", L"0300000000000000", L"6", L"FF FF FF FF FF FF "));
  ASSERT_NO_FATAL_FAILURE(RefusedPressThenReplug(L"2"));
  ASSERT_NO_FATAL_FAILURE(Transfer(L"4", L"9F000000", L"4", L"FF EF 40 14 "));
  ASSERT_NO_FATAL_FAILURE(OpenWithCtrlL());
  ASSERT_TRUE(WaitForRows(7));
  ASSERT_TRUE(SelectListRow(list_, 1));
  // As a user arranges them on a small desktop: the log over the right of
  // the window, its hex columns narrowed so the outcome shows.
  RECT desk = {};
  GetWindowRect(GetDesktopWindow(), &desk);
  RECT at = {};
  GetWindowRect(App().Window(), &at);
  const int left = at.left + (at.right - at.left) * 2 / 3;
  SetWindowPos(log_, HWND_TOP, left, at.top, desk.right - left, at.bottom - at.top, SWP_NOACTIVATE);
  const int widths[] = {36, 150, 60, 48, 95, 95, 220};
  for (int c = 0; c < 7; ++c) {
    SendMessageTimeoutW(list_, LVM_SETCOLUMNWIDTH, c, widths[c], SMTO_NORMAL, kSendTimeoutMs,
                        nullptr);
  }
  Sleep(500);  // the first paint
  RECT main = {}, log = {}, both = {};
  GetWindowRect(App().Window(), &main);
  GetWindowRect(log_, &log);
  UnionRect(&both, &main, &log);
  const std::wstring base(folder);
  FILE* rect = _wfopen((base + L"\\rect").c_str(), L"wb");
  ASSERT_NE(rect, nullptr);
  std::fprintf(rect, "%ld %ld %ld %ld\n", both.left, both.top, both.right - both.left,
               both.bottom - both.top);
  std::fclose(rect);
  EXPECT_TRUE(WaitUntil(
      [&] { return GetFileAttributesW((base + L"\\taken").c_str()) != INVALID_FILE_ATTRIBUTES; },
      60000));
}

}  // namespace
}  // namespace spidemo::e2e
