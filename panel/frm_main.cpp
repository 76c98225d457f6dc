/*
 * Builds and runs the main window over raw Win32. Create registers the class and sizes the frame
 * from twips at screen DPI, then WindowProc binds the HWND to the FrmMain passed in lpCreateParams
 * and forwards messages to HandleMessage. OnCreate makes the fonts and every control in kControls,
 * keeping each handle in controls_ at its spec index. It then subclasses the hidden relay button
 * and publishes it, and only after that constructs and starts device_. The view methods reach
 * controls through Control(id), and OnDestroy shuts the device down before the relay is withdrawn
 * and the loop is told to quit.
 */
#include "panel/frm_main.h"

#include <commctrl.h>

#include <string>

#include "device/notify_routine_win32.h"
#include "panel/frm_main_texts.h"
#include "panel/spi_stream_command.h"
#include "panel/win32_text.h"

namespace spidemo {

namespace {

// It only has to match between SetWindowSubclass and RemoveWindowSubclass for the same procedure.
constexpr UINT_PTR kRelaySubclassId = 1;

// There are 1440 twips per inch: at 96 dpi, 1440 twips gives MulDiv(1440, 96, 1440) = 96 pixels,
// and MulDiv rounds instead of truncating.
int TwipsToPixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // When the screen reports no positive value, this falls back to 96 so that sizes never collapse
  // to zero.
  return dpi > 0 ? dpi : 96;
}

// Holds what CreateWindowExW needs besides position and text; KindOf fills it for each spec.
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
      if (c.id == kIdNotifyRoutine) {
        // The relay: never seen, never reachable.
        return {WC_BUTTONW, base | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 0};
      }
      return {WC_BUTTONW, base | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 0};
    case ControlKind::kOptionButton:
      // The first option created opens the group; arrows move within it.
      return {
          WC_BUTTONW,
          base | WS_VISIBLE | BS_AUTORADIOBUTTON | (c.id == kIdSPILSB ? WS_GROUP | WS_TABSTOP : 0),
          0};
  }
  // Reached only for a kind value outside the listed cases, and gives an invisible static.
  return {WC_STATICW, base, 0};
}

std::size_t IndexOf(int id) {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].id == id) return i;
  }
  // An id not listed gives kControls.size().
  return kControls.size();
}

}  // namespace

// Every tab starts visible; SetTabVisible changes this, and RebuildTabStrip reads it.
FrmMain::FrmMain(const LibraryBinding& library) : library_(library) { tabVisible_.fill(true); }

// The window goes first, so its controls are gone before the fonts they were given are deleted;
// WM_NCDESTROY has cleared hwnd_ if the window already died.
FrmMain::~FrmMain() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  if (uiFont_ != nullptr) DeleteObject(uiFont_);
  if (tabFont_ != nullptr) DeleteObject(tabFont_);
}

bool FrmMain::Create(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  // Resource 1 serves as both the large icon and the small one, which is loaded at the system
  // small-icon size.
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // COLOR_BTNFACE + 1 is the system-colour form of a class brush, so there is no brush object to
  // free.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kFrmMainClass;
  // A class that is already registered, as when a second FrmMain is created in the process, does
  // not count as a failure.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  const int dpi = ScreenDpi();
  constexpr DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame = {0, 0, TwipsToPixels(kClientWidthTwips, dpi),
                TwipsToPixels(kClientHeightTwips, dpi)};
  // Grows the client rectangle to the outer size for WS_OVERLAPPEDWINDOW with no menu (FALSE).
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  // this travels in lpCreateParams so WindowProc can bind the object before WM_CREATE. If OnCreate
  // fails, WM_CREATE returns -1, creation fails, and Create returns false.
  return CreateWindowExW(0, kFrmMainClass, kDesignCaption, style, CW_USEDEFAULT, CW_USEDEFAULT,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         instance, this) != nullptr;
}

HWND FrmMain::Control(int id) const {
  const std::size_t i = IndexOf(id);
  // Gives nullptr for an unlisted id, for a control whose creation failed, and for any id once the
  // window is gone.
  return i < controls_.size() ? controls_[i] : nullptr;
}

LRESULT CALLBACK FrmMain::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  FrmMain* self = reinterpret_cast<FrmMain*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<FrmMain*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    // Set here, before WM_CREATE, because OnCreate and HandleMessage's default branch use hwnd_.
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Messages that arrive before WM_NCCREATE find no object and get default handling.
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  const LRESULT result = self->HandleMessage(msg, wp, lp);
  // After the last message the object forgets the window, so the destructor skips DestroyWindow
  // and Control yields nullptr.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->controls_.fill(nullptr);
  }
  return result;
}

LRESULT FrmMain::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate() ? 0 : -1;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_COMMAND:
      // LOWORD is the control id and HIWORD is the notification code.
      OnCommand(LOWORD(wp), HIWORD(wp));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wp) != WA_INACTIVE);
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

// The relay button's key-up carries an event status from the library's thread.
LRESULT CALLBACK FrmMain::RelayProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                    DWORD_PTR self) {
  if (msg == WM_KEYUP) {
    // Posted key-ups run only when messages are pumped, and device_ is emplaced right after the
    // relay is published, so the handler finds device_.
    reinterpret_cast<FrmMain*>(self)->device_->OnRelayKeyUp(static_cast<std::uint32_t>(wp));
    return 0;
  }
  // The subclass is removed on the relay's last message so that no callback outlives the button.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, RelayProc, kRelaySubclassId);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

bool FrmMain::OnCreate() {
  const int dpi = ScreenDpi();
  // Fonts come first because CreateControls hands them to each control.
  CreateFonts(dpi);
  CreateControls(dpi);
  HWND relay = Control(kIdNotifyRoutine);
  // With no relay, WM_CREATE fails, and so does the whole Create call.
  if (relay == nullptr) return false;
  SetWindowSubclass(relay, RelayProc, kRelaySubclassId, reinterpret_cast<DWORD_PTR>(this));
  // The library may report events from now on; they queue until the loop runs.
  PublishRelayWindow(relay);
  device_.emplace(*this, library_, NotifyRoutine);
  device_->Startup();
  return true;
}

void FrmMain::OnDestroy() {
  // Shutdown runs while the window and the relay still exist; PostQuitMessage then ends the
  // message loop.
  if (device_) device_->Shutdown();
  WithdrawRelayWindow();
  PostQuitMessage(0);
}

void FrmMain::OnCommand(int id, int code) {
  // Only button clicks matter; every other notification is dropped.
  if (code != BN_CLICKED) return;
  // A disabled button never runs its command, however the click arrived.
  if (id == kIdStreamSPIRW && IsWindowEnabled(Control(kIdStreamSPIRW)) && device_ &&
      device_->Api() != nullptr) {
    // Runs only with a constructed device_ whose Api() is not null; otherwise the click does
    // nothing.
    StreamSPIRW_Click(*this, *device_->Api(), device_->State());
  } else if (id == kIdSPIMSB || id == kIdSPILSB) {
    // A click changes which option is checked, so the tab stop follows it.
    UpdateOptionTabStops();
  }
}

// Tab reaches the bit-order group at its selected option only.
void FrmMain::UpdateOptionTabStops() {
  for (int id : {kIdSPIMSB, kIdSPILSB}) {
    HWND option = Control(id);
    const LONG_PTR style = GetWindowLongPtrW(option, GWL_STYLE);
    const bool selected = SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // With MSB checked, MSB gains WS_TABSTOP and LSB loses the one that KindOf gave it.
    SetWindowLongPtrW(option, GWL_STYLE, selected ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

// Keeps the focused control across deactivation, as dialogs do.
void FrmMain::OnActivate(bool active) {
  if (!active) {
    // GetFocus gives nullptr when no window of this thread has the focus.
    focusBeforeDeactivation_ = GetFocus();
    return;
  }
  HWND focus = focusBeforeDeactivation_;
  // A saved window that is gone or is not one of ours falls back to the tab strip.
  if (focus == nullptr || !IsChild(hwnd_, focus)) focus = Control(kIdSSTab1);
  SetFocus(focus);
}

void FrmMain::CreateFonts(int dpi) {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  // If the call fails, uiFont_ stays null and the controls keep their default font.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    uiFont_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // 9.75 points, Chinese character set.
  LOGFONTW tab = {};
  // A negative height asks for character height: at 96 dpi, MulDiv(975, 96, 7200) = 13 pixels.
  tab.lfHeight = -MulDiv(975, dpi, 7200);
  tab.lfWeight = FW_NORMAL;
  tab.lfCharSet = GB2312_CHARSET;
  tab.lfOutPrecision = OUT_DEFAULT_PRECIS;
  tab.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  tab.lfQuality = DEFAULT_QUALITY;
  tab.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // lstrcpynW truncates to LF_FACESIZE, terminator included.
  lstrcpynW(tab.lfFaceName, L"宋体", LF_FACESIZE);
  tabFont_ = CreateFontIndirectW(&tab);
}

void FrmMain::CreateControls(int dpi) {
  // The controls belong to the same module instance as the main window.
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
    // The handle is stored even when null, so slot i always matches kControls[i] and a failed
    // control reads as absent.
    controls_[i] = hwnd;
    if (hwnd == nullptr) continue;
    // Only the tab strip gets the tab font; a null font leaves the control with its default.
    HFONT font = c.kind == ControlKind::kTabStrip ? tabFont_ : uiFont_;
    if (font != nullptr) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Pasted texts of any size are kept whole.
    if (c.kind == ControlKind::kTextBox || c.kind == ControlKind::kMultiLineTextBox) {
      // A limit of 0 sets the largest limit an edit box allows.
      SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
    }
  }
  // Creation order is the tab order; the strip goes beneath the panel it carries.
  // Tab and Shift+Tab still cycle through the same order.
  SetWindowPos(Control(kIdSSTab1), HWND_BOTTOM, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Fills the strip and selects the SPI tab before the option defaults are set.
  RebuildTabStrip();
  // MSB-first is the starting choice; the next call moves the tab stop onto it.
  SendMessageW(Control(kIdSPIMSB), BM_SETCHECK, BST_CHECKED, 0);
  UpdateOptionTabStops();
}

// A hidden tab leaves the strip; shown again it returns to its own place.
void FrmMain::RebuildTabStrip() {
  HWND strip = Control(kIdSSTab1);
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
    // lParam keeps the tab's own index, because positions shift when tabs are hidden.
    item.lParam = static_cast<LPARAM>(tab);
    SendMessageW(strip, TCM_INSERTITEMW, position, reinterpret_cast<LPARAM>(&item));
    // For example, with tab 2 hidden, tab 5 lands at position 4.
    if (static_cast<int>(tab) == kSpiTab) spiPosition = position;
    ++position;
  }
  // When the SPI tab is hidden, this call sets no selection.
  if (spiPosition >= 0) SendMessageW(strip, TCM_SETCURSEL, spiPosition, 0);
}

void FrmMain::SetCaption(std::u16string_view text) { SetWindowTextW(hwnd_, ToWide(text).c_str()); }

void FrmMain::SetReadWriteEnabled(bool enabled) {
  EnableWindow(Control(kIdStreamSPIRW), enabled ? TRUE : FALSE);
}

void FrmMain::SetTabVisible(int tab, bool visible) {
  // Out-of-range tabs are ignored, and an unchanged value skips the rebuild.
  if (tab < 0 || tab >= static_cast<int>(tabVisible_.size())) return;
  if (tabVisible_[tab] == visible) return;
  tabVisible_[tab] = visible;
  RebuildTabStrip();
}

std::u16string FrmMain::LengthText() const { return WindowText(Control(kIdSPIWRLen)); }

void FrmMain::SetLengthText(std::u16string_view text) {
  SetWindowTextW(Control(kIdSPIWRLen), ToWide(text).c_str());
}

std::u16string FrmMain::DataText() const { return WindowText(Control(kIdSPIWRBuf)); }

void FrmMain::SetDataText(std::u16string_view text) {
  SetWindowTextW(Control(kIdSPIWRBuf), ToWide(text).c_str());
}

bool FrmMain::MsbSelected() const {
  return SendMessageW(Control(kIdSPIMSB), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool FrmMain::LsbSelected() const {
  return SendMessageW(Control(kIdSPILSB), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void FrmMain::ShowMessage(std::u16string_view text, unsigned style, std::u16string_view title) {
  // style goes straight to MessageBoxW, and the answer it returns is dropped.
  MessageBoxW(hwnd_, ToWide(text).c_str(), ToWide(title).c_str(), style);
}

}  // namespace spidemo
