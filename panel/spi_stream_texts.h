// Messages of the "Read\Write" command, shown exactly as written here
// (the two bit-order messages end in a blank).
#pragma once

#include <string_view>

namespace spidemo {

inline constexpr std::u16string_view kMsgSetMsbFirstFailed = u"设置SPI高位在前模式失败！ ";
inline constexpr std::u16string_view kMsgSetLsbFirstFailed = u"设置SPI低位在前模式失败！ ";
inline constexpr std::u16string_view kMsgNoData = u"请输入要准备传输的数据字节数！";
inline constexpr std::u16string_view kMsgCountTooLarge = u"数据字节数不能超过1000H！";
inline constexpr std::u16string_view kMsgDeviceNotOpen = u"设备未打开！";
inline constexpr std::u16string_view kMsgTransferFailed = u"SPI流模式读写数据失败！";

}  // namespace spidemo
