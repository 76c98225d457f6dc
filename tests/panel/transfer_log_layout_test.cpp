// The transfer log window's layout arithmetic at the DPIs users run, and the
// message box style behind each kind of message.
#include "panel/transfer_log_layout.h"

#include <gtest/gtest.h>

#include "panel/message_box_style.h"

namespace spidemo {
namespace {

TEST(MessageBoxStyleTest, KindsMapToTheStylesTheWindowAlwaysShowed) {
  EXPECT_EQ(MessageBoxStyle(MessageKind::kWarning), 48u);  // MB_ICONEXCLAMATION | MB_OK
  EXPECT_EQ(MessageBoxStyle(MessageKind::kOkCancel), 1u);  // MB_OKCANCEL, no icon
}

struct LayoutCase {
  int dpi, width, height;
  PixelRect list;
  PixelRect firstButton, lastButton;
};

TEST(TransferLogLayoutTest, ListFillsAboveButtonsAtTheBottomRight) {
  const LayoutCase cases[] = {
      // 96 DPI, the first size: 8 margin, 88 x 26 buttons 6 apart.
      {96, 760, 360, {8, 8, 744, 310}, {382, 326, 88, 26}, {664, 326, 88, 26}},
      // 144 DPI: everything half as large again.
      {144, 1140, 540, {12, 12, 1116, 465}, {573, 489, 132, 39}, {996, 489, 132, 39}},
      // Narrower than the buttons: they start at the margin, the list keeps none.
      {96, 10, 10, {8, 8, 0, 0}, {8, -24, 88, 26}, {290, -24, 88, 26}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.dpi);
    const LogWindowLayout layout = LayOutLogWindow(c.width, c.height, c.dpi);
    EXPECT_EQ(layout.list, c.list);
    EXPECT_EQ(layout.buttons.front(), c.firstButton);
    EXPECT_EQ(layout.buttons.back(), c.lastButton);
    // The last button ends one margin from the right edge when there is room.
    const PixelRect& last = layout.buttons.back();
    if (c.width >= ScaleToDpi(kLogMinWidth, c.dpi)) {
      EXPECT_EQ(last.left + last.width, c.width - ScaleToDpi(kLogMargin, c.dpi));
    }
  }
}

}  // namespace
}  // namespace spidemo
