// Every text the logic shows, exactly as the user sees it (the two bit-order
// messages end in a blank).
#pragma once

#include <string_view>

namespace spidemo {

inline constexpr std::u16string_view kMessageTitle = u"KARMOND DEMO";

// The caption shows whether the adapter is open.
inline constexpr std::u16string_view kCaptionPlugged = u"KARMOND **设备已插上";
inline constexpr std::u16string_view kCaptionUnplugged = u"KARMOND **设备已拔出";

// Start-up and plug events.
inline constexpr std::u16string_view kMsgNotifyFailed = u"设置设备插拔通知失败";
inline constexpr std::u16string_view kMsgOpenFailed = u"打开设备失败!";
inline constexpr std::u16string_view kMsgLibraryNotFound = u"无法加载设备库LYNTOX.DLL！";
// Followed by the function's name and kMsgMissingFunctionEnd.
inline constexpr std::u16string_view kMsgMissingFunction = u"设备库LYNTOX.DLL缺少函数";
inline constexpr std::u16string_view kMsgMissingFunctionEnd = u"！";

// The Read\Write command.
inline constexpr std::u16string_view kMsgSetMsbFirstFailed = u"设置SPI高位在前模式失败！ ";
inline constexpr std::u16string_view kMsgSetLsbFirstFailed = u"设置SPI低位在前模式失败！ ";
inline constexpr std::u16string_view kMsgNoData = u"请输入要准备传输的数据字节数！";
inline constexpr std::u16string_view kMsgCountTooLarge = u"数据字节数不能超过1000H！";
inline constexpr std::u16string_view kMsgDeviceNotOpen = u"设备未打开！";
inline constexpr std::u16string_view kMsgTransferFailed = u"SPI流模式读写数据失败！";

}  // namespace spidemo
