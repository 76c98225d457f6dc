#include "panel/main_window.h"

#include <commctrl.h>

#include <string>

#include "device/notify_routine_win32.h"
#include "panel/message_box_style.h"
#include "panel/object_window_proc.h"
#include "panel/resource_ids.h"
#include "panel/win32_text.h"

namespace spidemo {

namespace {

constexpr UINT_PTR kRelaySubclassId = 1;
// Posted to the window for each turn the logic asks for.
constexpr UINT kEventTurnMessage = WM_APP + 1;

int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

struct WindowKind {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

// Win32 class and styles for each kind of control. The tab strip sits at the
// bottom of the z-order and clips its siblings so it never paints over them.
WindowKind KindOf(const ControlSpec& c) {
  constexpr DWORD base = WS_CHILD;
  switch (c.kind) {
    case ControlKind::kTabStrip:
      return {WC_TABCONTROLW, base | WS_CLIPSIBLINGS | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0};
    case ControlKind::kFrame:
      return {WC_BUTTONW, base | WS_VISIBLE | BS_GROUPBOX, 0};
    case ControlKind::kLabel:
      return {WC_STATICW, base | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::kTextBox:
      return {WC_EDITW, base | WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
              WS_EX_CLIENTEDGE};
    case ControlKind::kMultiLineTextBox:
      return {WC_EDITW,
              base | WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | ES_MULTILINE |
                  ES_WANTRETURN | ES_AUTOVSCROLL,
              WS_EX_CLIENTEDGE};
    case ControlKind::kPushButton:
      if (c.id == kIdRelayButton) {
        // The relay: never seen, never reachable.
        return {WC_BUTTONW, base | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 0};
      }
      return {WC_BUTTONW, base | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0};
    case ControlKind::kOptionButton:
      // The first option created opens the group; arrows move within it.
      return {WC_BUTTONW,
              base | WS_VISIBLE | BS_AUTORADIOBUTTON |
                  (c.id == kIdLsbFirstOption ? WS_GROUP | WS_TABSTOP : 0),
              0};
  }
  return {WC_STATICW, base, 0};
}

}  // namespace

MainWindow::MainWindow(const LibraryBinding& library) : library_(library) {
  tabVisible_.fill(true);
}

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (uiFont_ != nullptr) DeleteObject(uiFont_);
  if (tabFont_ != nullptr) DeleteObject(tabFont_);
}

bool MainWindow::Create(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ObjectWindowProc<MainWindow>;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SPIDEMO));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SPIDEMO), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMainWindowClass;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  accelerators_ = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_MAIN_WINDOW));

  const int dpi = ScreenDpi();
  constexpr DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame = {0, 0, TwipsToPixels(kClientWidthTwips, dpi),
                TwipsToPixels(kClientHeightTwips, dpi)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  return CreateWindowExW(0, kMainWindowClass, kDesignCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         instance, this) != nullptr;
}

HWND MainWindow::Control(int id) const {
  const std::size_t i = IndexOfControl(id);
  return i < controls_.size() ? controls_[i] : nullptr;
}

void MainWindow::OnWindowGone() { controls_.fill(nullptr); }

LRESULT MainWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wp) != WA_INACTIVE);
      return 0;
    case kEventTurnMessage:
      if (session_) session_->OnEventTurn();
      return 0;
    case WM_NEXTDLGCTL:
      OnNextControl(wp, LOWORD(lp) != 0);
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == IDM_SHOW_TRANSFER_LOG) {
        ShowTransferLog();
        return 0;
      }
      return DefWindowProcW(hwnd_, msg, wp, lp);
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

// The receiving end of the plug/unplug relay (see notify_routine_win32.h):
// the key code is the event status.
LRESULT CALLBACK MainWindow::RelayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                       DWORD_PTR self) {
  if (msg == kRelayMessage) {
    reinterpret_cast<MainWindow*>(self)->session_->OnPlugEvent(static_cast<std::uint32_t>(wp));
    return 0;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, RelayProc, kRelaySubclassId);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

bool MainWindow::OnCreate() {
  const int dpi = ScreenDpi();
  CreateFonts(dpi);
  CreateControls(dpi);
  HWND relay = Control(kIdRelayButton);
  if (relay == nullptr) return false;
  // The plug/unplug relay. The library calls NotifyRoutine on a thread of its
  // own, where no window may be touched; the routine only posts a key-up to
  // this hidden button with the event status as the key code, and the
  // user-interface thread handles it here in posted order. Events reported
  // from now on wait in the queue until the message loop runs.
  SetWindowSubclass(relay, RelayProc, kRelaySubclassId, reinterpret_cast<DWORD_PTR>(this));
  PublishRelayWindow(relay);
  AddTransferLogMenuItem();
  session_.emplace(*this, library_, NotifyRoutine, &log_);
  session_->Startup();
  return true;
}

void MainWindow::OnDestroy() {
  if (session_) session_->Shutdown();
  WithdrawRelayWindow();
  PostQuitMessage(0);
}

void MainWindow::OnCommand(int id, int code) {
  constexpr int kFromAccelerator = 1;
  if (code == kFromAccelerator && id == IDM_SHOW_TRANSFER_LOG) {
    ShowTransferLog();
    return;
  }
  if (code != BN_CLICKED) return;
  // A disabled button never runs its command, however the click arrived.
  if (id == kIdReadWriteButton && IsWindowEnabled(Control(kIdReadWriteButton)) && session_) {
    session_->RunReadWrite();
  } else if (id == kIdMsbFirstOption || id == kIdLsbFirstOption) {
    UpdateOptionTabStops();
  }
}

// Tab reaches the bit-order group at its selected option only.
void MainWindow::UpdateOptionTabStops() {
  for (int id : {kIdMsbFirstOption, kIdLsbFirstOption}) {
    HWND option = Control(id);
    const LONG_PTR style = GetWindowLongPtrW(option, GWL_STYLE);
    const bool selected = SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED;
    SetWindowLongPtrW(option, GWL_STYLE, selected ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

// Tab and Shift+Tab in the multi-line data box: the box keeps the keys for
// itself and asks its parent to move the focus, which only a dialog's own
// procedure would do. As in a dialog, an edit box reached this way has its
// text selected.
void MainWindow::OnNextControl(WPARAM target, bool targetIsWindow) {
  HWND next = targetIsWindow ? reinterpret_cast<HWND>(target)
                             : GetNextDlgTabItem(hwnd_, GetFocus(), target != 0 ? TRUE : FALSE);
  if (next == nullptr || !IsChild(hwnd_, next)) return;
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageW(next, EM_SETSEL, 0, -1);
  }
  SetFocus(next);
}

// Keeps the focused control across deactivation, as dialogs do.
void MainWindow::OnActivate(bool active) {
  if (!active) {
    focusBeforeDeactivation_ = GetFocus();
    return;
  }
  HWND focus = focusBeforeDeactivation_;
  if (focus == nullptr || !IsChild(hwnd_, focus)) focus = Control(kIdTabStrip);
  SetFocus(focus);
}

void MainWindow::CreateFonts(int dpi) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    uiFont_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // 9.75 points, Chinese character set.
  LOGFONTW tab = {};
  tab.lfHeight = -MulDiv(975, dpi, 7200);
  tab.lfWeight = FW_NORMAL;
  tab.lfCharSet = GB2312_CHARSET;
  tab.lfOutPrecision = OUT_DEFAULT_PRECIS;
  tab.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  tab.lfQuality = DEFAULT_QUALITY;
  tab.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  lstrcpynW(tab.lfFaceName, L"宋体", LF_FACESIZE);
  tabFont_ = CreateFontIndirectW(&tab);
}

void MainWindow::CreateControls(int dpi) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlSpec& c = kControls[i];
    const TwipsRect r = WindowRectTwips(c);
    const WindowKind kind = KindOf(c);
    const std::wstring text(c.text);
    HWND hwnd = CreateWindowExW(
        kind.exStyle, kind.className, text.c_str(), kind.style, TwipsToPixels(r.left, dpi),
        TwipsToPixels(r.top, dpi), TwipsToPixels(r.width, dpi), TwipsToPixels(r.height, dpi), hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), instance, nullptr);
    controls_[i] = hwnd;
    if (hwnd == nullptr) continue;
    HFONT font = c.kind == ControlKind::kTabStrip ? tabFont_ : uiFont_;
    if (font != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Pasted texts of any size are kept whole.
    if (c.kind == ControlKind::kTextBox || c.kind == ControlKind::kMultiLineTextBox) {
      SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
    }
  }
  // Creation order is the tab order; the strip goes beneath the panel it carries.
  // Tab and Shift+Tab still cycle through the same order.
  SetWindowPos(Control(kIdTabStrip), HWND_BOTTOM, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RebuildTabStrip();
  SendMessageW(Control(kIdMsbFirstOption), BM_SETCHECK, BST_CHECKED, 0);
  UpdateOptionTabStops();
}

// A hidden tab leaves the strip; shown again it returns to its own place.
void MainWindow::RebuildTabStrip() {
  HWND strip = Control(kIdTabStrip);
  if (strip == nullptr) return;
  SendMessageW(strip, TCM_DELETEALLITEMS, 0, 0);
  int position = 0;
  int spiPosition = -1;
  for (std::size_t tab = 0; tab < kTabCaptions.size(); ++tab) {
    if (!tabVisible_[tab]) continue;
    std::wstring caption(kTabCaptions[tab]);
    TCITEMW item = {};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = caption.data();
    item.lParam = static_cast<LPARAM>(tab);
    SendMessageW(strip, TCM_INSERTITEMW, position, reinterpret_cast<LPARAM>(&item));
    if (static_cast<int>(tab) == kSpiTab) spiPosition = position;
    ++position;
  }
  if (spiPosition >= 0) SendMessageW(strip, TCM_SETCURSEL, spiPosition, 0);
}

void MainWindow::SetCaption(std::u16string_view text) {
  SetWindowTextW(hwnd_, ToWide(text).c_str());
}

void MainWindow::SetReadWriteEnabled(bool enabled) {
  EnableWindow(Control(kIdReadWriteButton), enabled ? TRUE : FALSE);
}

void MainWindow::SetTabVisible(int tab, bool visible) {
  if (tab < 0 || tab >= static_cast<int>(tabVisible_.size())) return;
  if (tabVisible_[tab] == visible) return;
  tabVisible_[tab] = visible;
  RebuildTabStrip();
}

std::u16string MainWindow::LengthText() const { return WindowText(Control(kIdCountBox)); }

void MainWindow::SetLengthText(std::u16string_view text) {
  SetWindowTextW(Control(kIdCountBox), ToWide(text).c_str());
}

std::u16string MainWindow::DataText() const { return WindowText(Control(kIdDataBox)); }

void MainWindow::SetDataText(std::u16string_view text) {
  SetWindowTextW(Control(kIdDataBox), ToWide(text).c_str());
}

bool MainWindow::MsbSelected() const {
  return SendMessageW(Control(kIdMsbFirstOption), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool MainWindow::LsbSelected() const {
  return SendMessageW(Control(kIdLsbFirstOption), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void MainWindow::ScheduleEventTurn() { PostMessageW(hwnd_, kEventTurnMessage, 0, 0); }

void MainWindow::ShowMessage(std::u16string_view text, MessageKind kind,
                             std::u16string_view title) {
  MessageBoxW(hwnd_, ToWide(text).c_str(), ToWide(title).c_str(), MessageBoxStyle(kind));
}

// "传输记录…" under a separator at the end of the system menu; a program
// without the resources (a test) has no text for it and no item.
void MainWindow::AddTransferLogMenuItem() {
  const std::wstring text = ToWide(ResourceText(IDS_LOG_MENU_ITEM));
  HMENU menu = GetSystemMenu(hwnd_, FALSE);
  if (text.empty() || menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_SHOW_TRANSFER_LOG, text.c_str());
}

void MainWindow::ShowTransferLog() {
  if (!logWindow_) {
    logWindow_ = std::make_unique<TransferLogWindow>(
        log_, [this](const ResendRequest& request) { SendAgain(request); });
  }
  logWindow_->Show(hwnd_);
}

// The row's count, data and bit order go into the boxes as a user would type
// them, and Read\Write runs as a click would run it.
void MainWindow::SendAgain(const ResendRequest& request) {
  SetLengthText(request.count);
  SetDataText(request.data);
  if (request.order != BitOrderChoice::kNone) {
    const bool msb = request.order == BitOrderChoice::kMsbFirst;
    SendMessageW(Control(kIdMsbFirstOption), BM_SETCHECK, msb ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(Control(kIdLsbFirstOption), BM_SETCHECK, msb ? BST_UNCHECKED : BST_CHECKED, 0);
    UpdateOptionTabStops();
  }
  OnCommand(kIdReadWriteButton, BN_CLICKED);
}

bool MainWindow::PreTranslateMessage(MSG& msg) {
  if (hwnd_ == nullptr) return false;
  if (accelerators_ != nullptr && GetActiveWindow() == hwnd_ &&
      TranslateAcceleratorW(hwnd_, accelerators_, &msg)) {
    return true;
  }
  if (logWindow_ && logWindow_->TranslateDialogKeys(msg)) return true;
  return IsDialogMessageW(hwnd_, &msg) != 0;
}

}  // namespace spidemo
