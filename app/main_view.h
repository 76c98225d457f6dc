// What the logic sees of the main window: just the properties it reads or
// writes. The Win32 window implements it; tests use a fake.
#pragma once

#include <string>
#include <string_view>

namespace spidemo {

// The tab strip has six tabs; only the SPI tab carries controls.
inline constexpr int kTabCount = 6;
inline constexpr int kSpiTab = 5;

// The two kinds of message box the logic shows; the window maps each to its
// own box style.
enum class MessageKind {
  kWarning,   // exclamation icon, OK
  kOkCancel,  // OK and Cancel, no icon
};

class MainView {
 public:
  virtual ~MainView() = default;

  virtual void SetCaption(std::u16string_view text) = 0;
  virtual void SetReadWriteEnabled(bool enabled) = 0;
  virtual void SetTabVisible(int tab, bool visible) = 0;

  virtual std::u16string LengthText() const = 0;  // the byte-count box
  virtual void SetLengthText(std::u16string_view text) = 0;
  virtual std::u16string DataText() const = 0;  // the data box
  virtual void SetDataText(std::u16string_view text) = 0;
  virtual bool MsbSelected() const = 0;  // "高位在前"
  virtual bool LsbSelected() const = 0;  // "低位在前"

  // A modal box over the window; the user's answer is never used.
  virtual void ShowMessage(std::u16string_view text, MessageKind kind,
                           std::u16string_view title) = 0;

  // Asks for AdapterSession::OnEventTurn on a later turn of the message loop,
  // after whatever is queued now.
  virtual void ScheduleEventTurn() = 0;
};

}  // namespace spidemo
