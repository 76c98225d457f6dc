// The main window's control inventory: inventory name, kind, parent, position and size in twips
// relative to the parent, and text. Listed in tab-index order, which is also
// the order the controls are created in, so the order itself is the tab order.
#pragma once

#include <array>
#include <string_view>

#include "panel/control_ids.h"

namespace spidemo {

// Replaced by the start-up before the window is first shown.
inline constexpr wchar_t kDesignCaption[] = L"KARVELT DEMO    http://www.example.com";

enum class ControlKind {
  kTabStrip,
  kFrame,
  kLabel,
  kTextBox,
  kMultiLineTextBox,
  kPushButton,
  kOptionButton,
};

struct TwipsRect {
  int left, top, width, height;
};

struct ControlSpec {
  int id;
  std::wstring_view name;
  ControlKind kind;
  int parentId;  // 0: the window itself
  TwipsRect rect;
  std::wstring_view text;
};

// Client area of the window, in twips.
inline constexpr int kClientWidthTwips = 7515;
inline constexpr int kClientHeightTwips = 7230;

// Tab captions of SSTab1, in order; only the SPI tab holds controls.
inline constexpr std::array<std::wstring_view, 6> kTabCaptions = {
    L"EPP并口", L"MEM并口", L"I2C接口", L"EEPROM读写", L"数字I/O", L"SPI接口"};

inline constexpr std::array<ControlSpec, 14> kControls = {{
    {kIdTabStrip, L"SSTab1", ControlKind::kTabStrip, 0, {105, 90, 7305, 6915}, L""},
    {kIdRelayButton,
     L"LYNTO_NOTIFY_ROUTINE",
     ControlKind::kPushButton,
     0,
     {2535, 6660, 3255, 330},
     L"模拟处理设备挺拔中断事件"},
    {kIdSpiFrame,
     L"Frame15",
     ControlKind::kFrame,
     kIdTabStrip,
     {120, 480, 6975, 6255},
     L"以流模式读写兼容SPI的4线制同步串口，API=LYNTO_StreamSPI4"},
    {kIdCountLabel,
     L"Label18",
     ControlKind::kLabel,
     kIdSpiFrame,
     {840, 480, 1935, 255},
     L"准备传输的数据字节数"},
    {kIdBufferLabel,
     L"Label19",
     ControlKind::kLabel,
     kIdSpiFrame,
     {960, 4440, 1575, 255},
     L"数据缓冲区ioBuffer"},
    {kIdTimingLabel,
     L"Label29",
     ControlKind::kLabel,
     kIdSpiFrame,
     {840, 5640, 5655, 495},
     L"SPI时序: SCK/D3引脚为时钟输出, 默认为低电平, DO/MOSI/D5引脚在时钟上升沿之前输出, "
     L"DI/MISO/D7引脚在时钟下降沿之后输入."},
    {kIdDataLabel,
     L"Label28",
     ControlKind::kLabel,
     kIdSpiFrame,
     {840, 840, 5655, 255},
     L"放置准备从DO/MOSI/D5写出的数据,返回后是从DI/MISO/D7读入的数据"},
    {kIdCountBox, L"SPIWRLen", ControlKind::kTextBox, kIdSpiFrame, {2760, 360, 1575, 405}, L""},
    {kIdDataBox,
     L"SPIWRBuf",
     ControlKind::kMultiLineTextBox,
     kIdSpiFrame,
     {840, 1080, 5535, 3255},
     L""},
    {kIdReadWriteButton,
     L"StreamSPIRW",
     ControlKind::kPushButton,
     kIdSpiFrame,
     {2640, 4320, 1695, 495},
     L"Read\\Write"},
    {kIdCountHint, L"Label31", ControlKind::kLabel, kIdSpiFrame, {4560, 480, 735, 255}, L"(<40H)"},
    {kIdBitOrderFrame,
     L"Frame16",
     ControlKind::kFrame,
     kIdSpiFrame,
     {960, 4920, 5535, 615},
     L"SPI字节中的位顺序"},
    {kIdLsbFirstOption,
     L"SPILSB",
     ControlKind::kOptionButton,
     kIdBitOrderFrame,
     {3840, 240, 1095, 255},
     L"低位在前"},
    {kIdMsbFirstOption,
     L"SPIMSB",
     ControlKind::kOptionButton,
     kIdBitOrderFrame,
     {2040, 240, 1095, 255},
     L"高位在前"},
}};

// Place of a control in kControls, or kControls.size() for an unknown id.
inline constexpr std::size_t IndexOfControl(int id) {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].id == id) return i;
  }
  return kControls.size();
}

// Position relative to the window's client area: the parents' offsets added.
inline constexpr TwipsRect WindowRectTwips(const ControlSpec& control) {
  TwipsRect r = control.rect;
  for (std::size_t p = IndexOfControl(control.parentId); p < kControls.size();
       p = IndexOfControl(kControls[p].parentId)) {
    r.left += kControls[p].rect.left;
    r.top += kControls[p].rect.top;
  }
  return r;
}

}  // namespace spidemo
