// Where the transfer log window's controls go: the list fills the window
// above a row of buttons at its bottom right. Sizes are at 96 dots per inch
// and scale with the window's DPI.
#pragma once

#include <array>

namespace spidemo {

struct PixelRect {
  int left, top, width, height;
  bool operator==(const PixelRect&) const = default;
};

inline constexpr int kLogButtonCount = 4;  // copy, save, clear, send again

struct LogWindowLayout {
  PixelRect list;
  std::array<PixelRect, kLogButtonCount> buttons;  // left to right
};

// Design sizes at 96 DPI.
inline constexpr int kLogMargin = 8;
inline constexpr int kLogButtonWidth = 88;
inline constexpr int kLogButtonHeight = 26;
inline constexpr int kLogButtonGap = 6;
inline constexpr int kLogWindowWidth = 760;  // client area when first shown
inline constexpr int kLogWindowHeight = 360;
inline constexpr int kLogMinWidth = 4 * 88 + 3 * 6 + 2 * 8;  // the buttons fit
inline constexpr int kLogMinHeight = 160;
// Column widths: number, time, bit order, bytes, sent, received, outcome.
inline constexpr std::array<int, 7> kLogColumnWidths = {48, 160, 70, 56, 200, 200, 210};

constexpr int ScaleToDpi(int pixelsAt96, int dpi) {
  // Rounded to the nearest pixel, as MulDiv does.
  return (pixelsAt96 * dpi + 48) / 96;
}

// clientWidth and clientHeight in device pixels; never a negative size.
constexpr LogWindowLayout LayOutLogWindow(int clientWidth, int clientHeight, int dpi) {
  const int margin = ScaleToDpi(kLogMargin, dpi);
  const int width = ScaleToDpi(kLogButtonWidth, dpi);
  const int height = ScaleToDpi(kLogButtonHeight, dpi);
  const int gap = ScaleToDpi(kLogButtonGap, dpi);
  LogWindowLayout layout{};
  const int buttonsTop = clientHeight - margin - height;
  int left = clientWidth - margin - kLogButtonCount * width - (kLogButtonCount - 1) * gap;
  if (left < margin) left = margin;
  for (PixelRect& button : layout.buttons) {
    button = {left, buttonsTop, width, height};
    left += width + gap;
  }
  const int listHeight = buttonsTop - margin - margin;
  const int listWidth = clientWidth - 2 * margin;
  layout.list = {margin, margin, listWidth > 0 ? listWidth : 0, listHeight > 0 ? listHeight : 0};
  return layout;
}

}  // namespace spidemo
