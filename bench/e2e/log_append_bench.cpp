// Appending to the transfer log window under wine: the 10,001st row with
// 10,000 present (rows of 4096 bytes), against the list view's own insert of
// one row into a plain report list of 10,000 rows (the floor). Each is
// measured twice over: the change itself (the list told, the newest row
// scrolled into view), and on to the rows painted (UpdateWindow).
//
// The plain list keeps only what a row can show (its cells cut to the
// 259 characters a list view draws): holding 10,000 rows of 4096-byte hex
// texts would not fit a 32-bit process.
//
// Usage: e2e_log_append_bench [appends]   (default 200)
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "app/transfer_log.h"
#include "bench/e2e/sample_stats.h"
#include "panel/transfer_log_window.h"
#include "tests/win32/remote_window.h"

namespace {

using namespace spidemo;
using spidemo::e2e::NowMicroseconds;

constexpr std::size_t kRows = 10000;
constexpr std::size_t kBytes = 4096;
constexpr std::size_t kShownChars = 259;

TransferRecord Record(std::uint8_t seed) {
  TransferRecord r;
  r.order = BitOrderChoice::kMsbFirst;
  r.count = kBytes;
  r.sent.resize(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) r.sent[i] = static_cast<std::uint8_t>(i * 37 + seed);
  r.received = r.sent;
  r.streamCalled = true;
  return r;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A top-level window holding a plain (not virtual) report list of the same
// columns and size as the log's.
HWND PlainList(HWND* frame) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PlainProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"spidemo.bench.plainList";
  RegisterClassW(&wc);
  *frame = CreateWindowExW(0, wc.lpszClassName, L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                           780, 400, nullptr, nullptr, wc.hInstance, nullptr);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 8, 8, 744,
                              310, *frame, nullptr, wc.hInstance, nullptr);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int c = 0; c < static_cast<int>(kLogColumnCount); ++c) {
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = kLogColumnWidths[static_cast<std::size_t>(c)];
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

// One row as the plain list's own insert takes it: the item, then each cell.
void InsertRow(HWND list, int at, const TransferLog& log, std::size_t row, const LogTexts& texts) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.iItem = at;
  std::wstring cell;
  for (std::size_t c = 0; c < kLogColumnCount; ++c) {
    const std::u16string text = log.Cell(row, static_cast<LogColumn>(c), texts, kShownChars);
    cell.assign(text.begin(), text.end());
    item.iSubItem = static_cast<int>(c);
    item.pszText = cell.data();
    if (c == 0) {
      at =
          static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
      item.iItem = at;
    } else {
      SendMessageW(list, LVM_SETITEMTEXTW, at, reinterpret_cast<LPARAM>(&item));
    }
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int appends = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 200;
  if (appends < 1 || appends > 100000) {
    std::fprintf(stderr, "usage: e2e_log_append_bench [appends, 1 to 100000]\n");
    return 2;
  }
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  TransferLog log;
  for (std::size_t i = 0; i < kRows; ++i) log.AddTransfer(Record(static_cast<std::uint8_t>(i)));
  const TransferRecord next = Record(0x5A);

  HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr, nullptr, nullptr);
  TransferLogWindow window(log, [](const ResendRequest&) {});
  if (!window.Show(owner)) {
    std::fprintf(stderr, "the log window did not open\n");
    return 1;
  }
  Pump();

  HWND plainFrame = nullptr;
  HWND plain = PlainList(&plainFrame);
  LogTexts texts;  // the bench has no resources; the cells' lengths are what counts
  SendMessageW(plain, WM_SETREDRAW, FALSE, 0);
  for (std::size_t row = 0; row < kRows; ++row) {
    InsertRow(plain, static_cast<int>(row), log, row, texts);
  }
  SendMessageW(plain, WM_SETREDRAW, TRUE, 0);
  SendMessageW(plain, LVM_ENSUREVISIBLE, kRows - 1, FALSE);
  Pump();

  std::vector<double> ours, floor, oursPainted, floorPainted;
  for (int run = 0; run < appends; ++run) {
    // The floor: one row inserted at the end and shown, then taken out again
    // (not timed) so every insert finds 10,000 rows.
    double start = NowMicroseconds();
    InsertRow(plain, static_cast<int>(kRows), log, log.RowCount() - 1, texts);
    SendMessageW(plain, LVM_ENSUREVISIBLE, kRows, FALSE);
    floor.push_back(NowMicroseconds() - start);
    UpdateWindow(plain);
    floorPainted.push_back(NowMicroseconds() - start);
    SendMessageW(plain, LVM_DELETEITEM, kRows, 0);
    Pump();

    // Ours: the record joins the log, whose window follows it.
    TransferRecord record = next;
    start = NowMicroseconds();
    log.AddTransfer(std::move(record));
    ours.push_back(NowMicroseconds() - start);
    UpdateWindow(window.List());
    oursPainted.push_back(NowMicroseconds() - start);
    Pump();
  }
  if (log.RowCount() != kRows + 1 || log.Dropped() != static_cast<std::size_t>(appends)) {
    std::fprintf(stderr, "the log does not hold what was appended\n");
    return 1;
  }
  const auto oursStats = e2e::Summarise(ours);
  const auto floorStats = e2e::Summarise(floor);
  const auto oursPaintedStats = e2e::Summarise(oursPainted);
  const auto floorPaintedStats = e2e::Summarise(floorPainted);
  std::printf("Appending a 4096-byte row to %zu rows under wine:\n", kRows);
  e2e::PrintStats("transfer log window (virtual list)", oursStats, ours.size(), "us");
  e2e::PrintStats("plain list view's own insert (floor)", floorStats, floor.size(), "us");
  std::printf("ratio %.2f (target: at most 1.5)\n", oursStats.median / floorStats.median);
  e2e::PrintStats("the same, to the rows painted: log window", oursPaintedStats, oursPainted.size(),
                  "us");
  e2e::PrintStats("the same, to the rows painted: plain list", floorPaintedStats,
                  floorPainted.size(), "us");
  std::printf("ratio painted %.2f\n", oursPaintedStats.median / floorPaintedStats.median);
  DestroyWindow(plainFrame);
  DestroyWindow(owner);
  return 0;
}
