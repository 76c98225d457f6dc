/*
 * The transfer log window: a resizable top-level window, owned by the main window, that shows the
 * shared TransferLog in an owner-data report list with copy, save-as-CSV, clear and send-again
 * buttons. Messages reach HandleMessage through ObjectWindowProc. WM_CREATE builds the controls
 * and subscribes OnLogChanged to the log, and WM_DESTROY unsubscribes it. The list stores no text:
 * each cell is fetched from the log on LVN_GETDISPINFOW. Closing only hides the window, and the
 * destructor destroys it. Send again acts on the first selected row and passes the log's request
 * to the callback given at construction.
 */
#include "panel/transfer_log_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <string>

#include "app/texts.h"
#include "panel/object_window_proc.h"
#include "panel/resource_ids.h"
#include "panel/win32_text.h"

namespace spidemo {

namespace {

// Creation order, left to right; index 3 is the send-again button, which UpdateSendAgain and
// OnContextMenu look up by position.
constexpr std::array<int, kLogButtonCount> kButtonIds = {IDC_LOG_COPY, IDC_LOG_SAVE, IDC_LOG_CLEAR,
                                                         IDC_LOG_SEND_AGAIN};
// Caption string ids, in the same order as kButtonIds.
constexpr std::array<UINT, kLogButtonCount> kButtonTexts = {IDS_LOG_COPY, IDS_LOG_SAVE,
                                                            IDS_LOG_CLEAR, IDS_LOG_SEND_AGAIN};

LogTexts LoadLogTexts() {
  LogTexts texts;
  for (std::size_t c = 0; c < kLogColumnCount; ++c) {
    // Column c reads IDS_LOG_HEAD_NUMBER + c, so the heading ids must stay consecutive and in
    // column order; column 3 reads 113, the bytes heading.
    texts.headings[c] = ResourceText(IDS_LOG_HEAD_NUMBER + static_cast<UINT>(c));
  }
  texts.msbFirst = ResourceText(IDS_LOG_MSB_FIRST);
  texts.lsbFirst = ResourceText(IDS_LOG_LSB_FIRST);
  texts.done = ResourceText(IDS_LOG_DONE);
  texts.plugged = ResourceText(IDS_LOG_PLUGGED);
  texts.unplugged = ResourceText(IDS_LOG_UNPLUGGED);
  texts.dropped = ResourceText(IDS_LOG_DROPPED);
  return texts;
}

void MoveTo(HWND hwnd, const PixelRect& r) {
  // TRUE repaints each control at its new place.
  MoveWindow(hwnd, r.left, r.top, r.width, r.height, TRUE);
}

// Another program (a clipboard viewer, a test reading it) may hold the
// clipboard for a moment: try again for about half a second.
bool OpenClipboardPatiently(HWND owner) {
  // Sleep blocks this thread's message loop for the whole wait.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

bool PutOnClipboard(HWND owner, std::u16string_view text) {
  if (!OpenClipboardPatiently(owner)) return false;
  // Emptying also makes the owner window the clipboard owner, which SetClipboardData needs.
  EmptyClipboard();
  // One extra character for the terminating null.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool placed = false;
  if (memory != nullptr) {
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), target);
    target[text.size()] = L'\0';
    GlobalUnlock(memory);
    // On success the clipboard takes the memory; it is freed here only when the hand-over fails.
    placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!placed) GlobalFree(memory);
  }
  // Reached on every path once the clipboard is open, including a failed allocation.
  CloseClipboard();
  return placed;
}

bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file; share mode 0 keeps other handles out while writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as a failure even when WriteFile succeeds.
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  // CloseHandle is evaluated first, so the handle is closed even when the write failed.
  return CloseHandle(file) && ok;
}

}  // namespace

// Texts are loaded once here and then shared by the list cells, copying and the CSV.
TransferLogWindow::TransferLogWindow(TransferLog& log, SendAgainFn sendAgain)
    : log_(log), sendAgain_(std::move(sendAgain)), texts_(LoadLogTexts()) {}

TransferLogWindow::~TransferLogWindow() {
  // Runs WM_DESTROY, which unsubscribes from the log, and WM_NCDESTROY, which clears the handles,
  // while this object still exists.
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  // Deleted only after the window is gone, so no control is still using the font.
  if (font_ != nullptr) DeleteObject(font_);
}

int TransferLogWindow::Dpi() const {
  // The screen DC's vertical DPI, or 96 when it reports nothing usable.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

bool TransferLogWindow::Show(HWND owner) {
  // Created on the first Show; later calls reuse the hidden window with its scroll position and
  // selection.
  if (hwnd_ == nullptr && !Create(owner)) return false;
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd_);
  SetFocus(list_);
  return true;
}

// Beside the owner, on its right, as far as the screen allows.
bool TransferLogWindow::Create(HWND owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ObjectWindowProc<TransferLogWindow>;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SPIDEMO));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kTransferLogWindowClass;
  // Registration is attempted on each Create; a class that is already registered is accepted.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  const int dpi = Dpi();
  constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  // Client size scaled, then grown to the outer frame; at 144 DPI, 760 by 360 becomes 1140 by 540
  // before the frame is added.
  RECT frame = {0, 0, ScaleToDpi(kLogWindowWidth, dpi), ScaleToDpi(kLogWindowHeight, dpi)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT ownerRect = {};
  GetWindowRect(owner, &ownerRect);
  // Full screen as a fallback in case SPI_GETWORKAREA fails.
  RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // With the owner's right edge at 1500, a width of 600 and the work area ending at 1920, x
  // becomes 1320; the left clamp comes last, so a window wider than the work area starts at its
  // left edge.
  int x = ownerRect.right;
  if (x + width > work.right) x = work.right - width;
  if (x < work.left) x = work.left;
  int y = ownerRect.top;
  if (y + height > work.bottom) y = work.bottom - height;
  if (y < work.top) y = work.top;
  const std::wstring title = ToWide(ResourceText(IDS_LOG_TITLE));
  // this travels in lpCreateParams to WM_NCCREATE; a -1 from WM_CREATE makes this return false.
  return CreateWindowExW(0, kTransferLogWindowClass, title.c_str(), style, x, y, width, height,
                         owner, nullptr, instance, this) != nullptr;
}

void TransferLogWindow::OnWindowGone() {
  list_ = nullptr;
  buttons_.fill(nullptr);
}

LRESULT TransferLogWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // -1 makes CreateWindowExW fail and destroy the half-built window.
      return OnCreate() ? 0 : -1;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SIZE:
      // The low and high words are the new client width and height.
      OnSize(LOWORD(lp), HIWORD(lp));
      return 0;
    case WM_GETMINMAXINFO: {
      const int dpi = Dpi();
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      // Keeps all four buttons side by side at the current DPI.
      info->ptMinTrackSize = {ScaleToDpi(kLogMinWidth, dpi), ScaleToDpi(kLogMinHeight, dpi)};
      return 0;
    }
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_COMMAND:
      OnCommand(LOWORD(wp));
      return 0;
    case WM_CONTEXTMENU:
      // Context menus for other windows fall through to DefWindowProcW.
      if (reinterpret_cast<HWND>(wp) != list_) break;
      OnContextMenu(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_CLOSE:
      // Hidden, not destroyed: it comes back as it was; its owner destroys it.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wp, lp);
}

bool TransferLogWindow::OnCreate() {
  const int dpi = Dpi();
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Creation order is the tab order: the list, then the buttons left to right.
  list_ =
      CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_OWNERDATA |
                          LVS_SHOWSELALWAYS,
                      0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(IDC_LOG_LIST), instance, nullptr);
  // Without the list, WM_CREATE fails and creation is abandoned.
  if (list_ == nullptr) return false;
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (std::size_t c = 0; c < kLogColumnCount; ++c) {
    std::wstring heading = ToWide(texts_.headings[c]);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = heading.data();
    column.cx = ScaleToDpi(kLogColumnWidths[c], dpi);
    column.iSubItem = static_cast<int>(c);
    // Column c is inserted at index c, so the column index matches the LogColumn value that
    // OnDisplayInfo casts to.
    SendMessageW(list_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  for (std::size_t b = 0; b < kLogButtonCount; ++b) {
    const std::wstring text = ToWide(ResourceText(kButtonTexts[b]));
    buttons_[b] = CreateWindowExW(
        0, WC_BUTTONW, text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON,
        0, 0, 0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonIds[b])), instance,
        nullptr);
  }
  // Without the message font, the controls keep their default font.
  if (font_ != nullptr) {
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    for (HWND button : buttons_) {
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
  }
  // The callback captures this, so OnDestroy must remove it before the object can go away.
  log_.SetOnChanged([this] { OnLogChanged(); });
  // Sizes the list to the rows already logged before the window is first shown.
  OnLogChanged();
  return true;
}

// From now on, log changes no longer call into this window.
void TransferLogWindow::OnDestroy() { log_.SetOnChanged(nullptr); }

void TransferLogWindow::OnSize(int width, int height) {
  // Every size change lays everything out again from scratch.
  const LogWindowLayout layout = LayOutLogWindow(width, height, Dpi());
  MoveTo(list_, layout.list);
  for (std::size_t b = 0; b < kLogButtonCount; ++b) MoveTo(buttons_[b], layout.buttons[b]);
}

// The newest row stays in view unless the user has scrolled away from it.
void TransferLogWindow::OnLogChanged() {
  if (list_ == nullptr) return;
  const std::size_t rows = log_.RowCount();
  const auto top = static_cast<std::size_t>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
  const auto perPage = static_cast<std::size_t>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
  // With 100 rows shown, 20 per page and the top at 80, 80 + 20 >= 100, so the list follows the
  // newest row; with the top at 50 it stays put.
  const bool followingNewest = shownRows_ == 0 || top + perPage >= shownRows_;
  const bool sameCount = rows == shownRows_;
  // NOSCROLL keeps the user's scroll position; only the LVM_ENSUREVISIBLE below scrolls.
  SendMessageW(list_, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
  // The rows moved up under the same count: the oldest went.
  if (sameCount) InvalidateRect(list_, nullptr, FALSE);
  shownRows_ = rows;
  if (followingNewest && rows > 0) SendMessageW(list_, LVM_ENSUREVISIBLE, rows - 1, FALSE);
  // Rows shifting under the selection can change which entry can be sent again.
  UpdateSendAgain();
}

LRESULT TransferLogWindow::OnNotify(const NMHDR& header) {
  // Notifications from any other control are ignored.
  if (header.hwndFrom != list_) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW:
      // The notification points to writable display info, so the constness added by the parameter
      // is cast away.
      OnDisplayInfo(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
      return 0;
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
      UpdateSendAgain();
      return 0;
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<const NMLVKEYDOWN&>(header);
      // The high bit of GetKeyState means Ctrl is down now.
      if ((GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        if (key.wVKey == 'C') CopySelection();
        if (key.wVKey == 'A') {
          LVITEMW all = {};
          all.stateMask = LVIS_SELECTED;
          all.state = LVIS_SELECTED;
          // Item -1 applies the selected state to every row.
          SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(&all));
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

// The list shows what fits its buffer; copy and save carry the whole cell.
void TransferLogWindow::OnDisplayInfo(NMLVDISPINFOW& info) {
  if ((info.item.mask & LVIF_TEXT) == 0 || info.item.pszText == nullptr ||
      info.item.cchTextMax <= 0 || info.item.iSubItem < 0 ||
      info.item.iSubItem >= static_cast<int>(kLogColumnCount)) {
    return;
  }
  // One slot is kept for the null; a cchTextMax of 260 allows at most 259 characters, and Cell
  // also gets that limit.
  const std::size_t room = static_cast<std::size_t>(info.item.cchTextMax) - 1;
  const std::u16string cell = log_.Cell(static_cast<std::size_t>(info.item.iItem),
                                        static_cast<LogColumn>(info.item.iSubItem), texts_, room);
  // Clamped again, so a longer cell cannot overrun the list's buffer.
  const std::size_t n = std::min(cell.size(), room);
  std::copy(cell.begin(), cell.begin() + static_cast<std::ptrdiff_t>(n), info.item.pszText);
  info.item.pszText[n] = L'\0';
}

void TransferLogWindow::OnCommand(int id) {
  switch (id) {
    case IDC_LOG_COPY:
      CopySelection();
      break;
    case IDC_LOG_SAVE:
      SaveAsCsv();
      break;
    case IDC_LOG_CLEAR:
      Clear();
      break;
    case IDC_LOG_SEND_AGAIN:
      SendAgain();
      break;
    case IDOK:  // Enter where no button has the focus: on the list
      // IDOK comes from IsDialogMessageW; Enter sends again only while the list has the focus.
      if (GetFocus() == list_) SendAgain();
      break;
    case IDCANCEL:  // Esc
      // Esc hides the window, as closing it does.
      ShowWindow(hwnd_, SW_HIDE);
      break;
    default:
      break;
  }
}

// At the mouse, or under the focused row for Shift+F10 and the menu key.
void TransferLogWindow::OnContextMenu(int x, int y) {
  // -1, -1 marks a menu opened from the keyboard.
  if (x == -1 && y == -1) {
    // LVM_GETITEMRECT reads its rectangle code from the left field.
    RECT item = {LVIR_BOUNDS, 0, 0, 0};
    const auto focused =
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
    if (focused < 0 ||
        !SendMessageW(list_, LVM_GETITEMRECT, focused, reinterpret_cast<LPARAM>(&item))) {
      // With no focused row, the menu opens at the bottom left of the whole list.
      GetClientRect(list_, &item);
    }
    POINT at = {item.left, item.bottom};
    ClientToScreen(list_, &at);
    x = at.x;
    y = at.y;
  }
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDM_LOG_CONTEXT));
  if (menu == nullptr) return;
  HMENU popup = GetSubMenu(menu, 0);
  // The menu item mirrors the send-again button's enabled state.
  EnableMenuItem(popup, IDC_LOG_SEND_AGAIN, IsWindowEnabled(buttons_[3]) ? MF_ENABLED : MF_GRAYED);
  // Without TPM_RETURNCMD, the chosen item arrives as WM_COMMAND and goes through OnCommand.
  TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, x, y, 0, hwnd_, nullptr);
  // The menu is loaded each time it is shown and freed afterwards.
  DestroyMenu(menu);
}

std::vector<std::size_t> TransferLogWindow::SelectedRows() const {
  std::vector<std::size_t> rows;
  LRESULT row = -1;
  // Each search starts after the previous row and stops at -1, giving the selected rows in
  // ascending order.
  while ((row = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) >=
         0) {
    rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

void TransferLogWindow::CopySelection() {
  const std::vector<std::size_t> rows = SelectedRows();
  if (!PutOnClipboard(hwnd_, log_.CopyText(rows, texts_))) {
    MessageBoxW(hwnd_, ToWide(ResourceText(IDS_LOG_COPY_FAILED)).c_str(),
                ToWide(kMessageTitle).c_str(), MB_ICONEXCLAMATION | MB_OK);
  }
}

void TransferLogWindow::SaveAsCsv() {
  std::wstring filter = ToWide(ResourceText(IDS_LOG_CSV_FILTER));
  // GetSaveFileNameW needs the parts separated by nulls and the list ended by two nulls, so each
  // '|' is replaced and one more null is added.
  for (wchar_t& c : filter) {
    if (c == L'|') c = L'\0';
  }
  filter.push_back(L'\0');
  // Zero-filled, so the dialog opens with no file name.
  std::wstring path(MAX_PATH * 4, L'\0');
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrDefExt = L"csv";
  dialog.Flags =
      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return;
  // Cut to the chosen name, up to its first null.
  path.resize(std::char_traits<wchar_t>::length(path.c_str()));
  if (!WriteWholeFile(path, log_.CsvText(texts_))) {
    // The chosen path follows the message so the user sees which file failed.
    const std::wstring text = ToWide(ResourceText(IDS_LOG_SAVE_FAILED)) + path;
    MessageBoxW(hwnd_, text.c_str(), ToWide(kMessageTitle).c_str(), MB_ICONEXCLAMATION | MB_OK);
  }
}

void TransferLogWindow::Clear() { log_.Clear(); }

// The first selected row; Enter and the button act on the same one.
void TransferLogWindow::SendAgain() {
  const LRESULT first =
      SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  // Without a selection nothing is sent.
  if (first < 0) return;
  // The callback runs only when the log can rebuild a request for that row.
  if (const auto request = log_.ResendOf(static_cast<std::size_t>(first))) sendAgain_(*request);
}

void TransferLogWindow::UpdateSendAgain() {
  const LRESULT first =
      SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  const bool possible = first >= 0 && log_.CanSendAgain(static_cast<std::size_t>(first));
  HWND button = buttons_[3];
  // Nothing to do when the button has not been created yet or already has the wanted state.
  if (button == nullptr || (IsWindowEnabled(button) != 0) == possible) return;
  // A button about to be disabled hands the focus on rather than dropping it.
  if (!possible && GetFocus() == button) SetFocus(list_);
  EnableWindow(button, possible ? TRUE : FALSE);
}

bool TransferLogWindow::TranslateDialogKeys(MSG& msg) {
  // Tab, Enter and Esc are handled as in a dialog, but only while the window is visible.
  return hwnd_ != nullptr && IsWindowVisible(hwnd_) && IsDialogMessageW(hwnd_, &msg);
}

}  // namespace spidemo
