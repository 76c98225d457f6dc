// The main window's control inventory: inventory name, kind, parent, position and size in twips
// relative to the parent, text and tab index. Listed in tab-index order,
// which is also the order the controls are created in.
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
  int tabIndex;
};

// Client area of the window, in twips.
inline constexpr int kClientWidthTwips = 7515;
inline constexpr int kClientHeightTwips = 7230;

// Tab captions of SSTab1, in order; only the SPI tab holds controls.
inline constexpr std::array<std::wstring_view, 6> kTabCaptions = {
    L"EPP并口", L"MEM并口", L"I2C接口", L"EEPROM读写", L"数字I/O", L"SPI接口"};

inline constexpr std::array<ControlSpec, 14> kControls = {{
    {kIdTabStrip, L"SSTab1", ControlKind::kTabStrip, 0, {105, 90, 7305, 6915}, L"", 0},
    {kIdRelayButton,
     L"LYNTO_NOTIFY_ROUTINE",
     ControlKind::kPushButton,
     0,
     {2535, 6660, 3255, 330},
     L"模拟处理设备挺拔中断事件",
     1},
    {kIdSpiFrame,
     L"Frame15",
     ControlKind::kFrame,
     kIdTabStrip,
     {120, 480, 6975, 6255},
     L"以流模式读写兼容SPI的4线制同步串口，API=LYNTO_StreamSPI4",
     2},
    {kIdCountLabel,
     L"Label18",
     ControlKind::kLabel,
     kIdSpiFrame,
     {840, 480, 1935, 255},
     L"准备传输的数据字节数",
     3},
    {kIdBufferLabel,
     L"Label19",
     ControlKind::kLabel,
     kIdSpiFrame,
     {960, 4440, 1575, 255},
     L"数据缓冲区ioBuffer",
     4},
    {kIdTimingLabel,
     L"Label29",
     ControlKind::kLabel,
     kIdSpiFrame,
     {840, 5640, 5655, 495},
     L"SPI时序: SCK/D3引脚为时钟输出, 默认为低电平, DO/MOSI/D5引脚在时钟上升沿之前输出, "
     L"DI/MISO/D7引脚在时钟下降沿之后输入.",
     5},
    {kIdDataLabel,
     L"Label28",
     ControlKind::kLabel,
     kIdSpiFrame,
     {840, 840, 5655, 255},
     L"放置准备从DO/MOSI/D5写出的数据,返回后是从DI/MISO/D7读入的数据",
     6},
    {kIdCountBox, L"SPIWRLen", ControlKind::kTextBox, kIdSpiFrame, {2760, 360, 1575, 405}, L"", 7},
    {kIdDataBox,
     L"SPIWRBuf",
     ControlKind::kMultiLineTextBox,
     kIdSpiFrame,
     {840, 1080, 5535, 3255},
     L"",
     8},
    {kIdReadWriteButton,
     L"StreamSPIRW",
     ControlKind::kPushButton,
     kIdSpiFrame,
     {2640, 4320, 1695, 495},
     L"Read\\Write",
     9},
    {kIdCountHint,
     L"Label31",
     ControlKind::kLabel,
     kIdSpiFrame,
     {4560, 480, 735, 255},
     L"(<40H)",
     10},
    {kIdBitOrderFrame,
     L"Frame16",
     ControlKind::kFrame,
     kIdSpiFrame,
     {960, 4920, 5535, 615},
     L"SPI字节中的位顺序",
     11},
    {kIdLsbFirstOption,
     L"SPILSB",
     ControlKind::kOptionButton,
     kIdBitOrderFrame,
     {3840, 240, 1095, 255},
     L"低位在前",
     12},
    {kIdMsbFirstOption,
     L"SPIMSB",
     ControlKind::kOptionButton,
     kIdBitOrderFrame,
     {2040, 240, 1095, 255},
     L"高位在前",
     13},
}};

inline constexpr const ControlSpec* FindControl(int id) {
  for (const ControlSpec& c : kControls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Position relative to the window's client area: the parents' offsets added.
inline constexpr TwipsRect WindowRectTwips(const ControlSpec& control) {
  TwipsRect r = control.rect;
  for (const ControlSpec* p = FindControl(control.parentId); p != nullptr;
       p = FindControl(p->parentId)) {
    r.left += p->rect.left;
    r.top += p->rect.top;
  }
  return r;
}

}  // namespace spidemo
