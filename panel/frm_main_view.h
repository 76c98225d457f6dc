// What the program's logic sees of the main window: just the properties it
// reads or writes. frmMain implements it over Win32; tests use a fake.
#pragma once

#include <string>
#include <string_view>

namespace spidemo {

// Message box styles the program uses.
inline constexpr unsigned kStyleExclamationOk = 48;  // MB_ICONEXCLAMATION | MB_OK
inline constexpr unsigned kStyleOkCancel = 1;        // MB_OKCANCEL, no icon
inline constexpr std::u16string_view kMessageTitle = u"KARMOND DEMO";

inline constexpr int kTabCount = 6;
inline constexpr int kSpiTab = 5;

class FrmMainView {
 public:
  virtual ~FrmMainView() = default;

  virtual void SetCaption(std::u16string_view text) = 0;
  virtual void SetReadWriteEnabled(bool enabled) = 0;     // StreamSPIRW
  virtual void SetTabVisible(int tab, bool visible) = 0;  // SSTab1.TabVisible(tab)

  virtual std::u16string LengthText() const = 0;  // SPIWRLen
  virtual void SetLengthText(std::u16string_view text) = 0;
  virtual std::u16string DataText() const = 0;  // SPIWRBuf
  virtual void SetDataText(std::u16string_view text) = 0;
  virtual bool MsbSelected() const = 0;  // SPIMSB(0)
  virtual bool LsbSelected() const = 0;  // SPILSB(1)

  // A modal box over the window; the user's answer is never used.
  virtual void ShowMessage(std::u16string_view text, unsigned style, std::u16string_view title) = 0;
};

}  // namespace spidemo
