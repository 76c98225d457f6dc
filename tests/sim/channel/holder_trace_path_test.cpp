// The file each of several programs on one channel traces into.
#include "sim/channel/holder_trace_path.h"

#include <gtest/gtest.h>

#include <string>

namespace lyntosim {
namespace {

TEST(HolderTracePath, ProcessIdGoesBeforeTheExtension) {
  struct Case {
    std::u16string path;
    std::uint32_t processId;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"C:\\traces\\trace.vcd", 1234, u"C:\\traces\\trace.1234.vcd"},
      {u"C:\\traces\\trace", 1234, u"C:\\traces\\trace.1234"},
      {u"C:\\t.d\\trace", 56, u"C:\\t.d\\trace.56"},  // a dot in a folder's name
      {u"C:\\t.d/trace", 56, u"C:\\t.d/trace.56"},    // either separator
      {u"C:\\t\\a.b.vcd", 7, u"C:\\t\\a.b.7.vcd"},    // only the last extension
      {u"C:\\t\\.vcd", 7, u"C:\\t\\.vcd.7"},          // a leading dot starts none
      {u"C:x.vcd", 7, u"C:x.7.vcd"},                  // drive-relative
      {u"\\\\host\\share\\\u8F68\u8FF9.vcd", 4294967295u,
       u"\\\\host\\share\\\u8F68\u8FF9.4294967295.vcd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TracePathForHolder(c.path, c.processId), c.expected);
  }
}

// The request's limit leaves room for the longest process id.
TEST(HolderTracePath, LongestRequestPathStillFits) {
  const std::u16string path = std::u16string(kMaxTraceRequestPath - 4, u'x') + u".vcd";
  EXPECT_EQ(TracePathForHolder(path, 4294967295u).size(), kMaxTracePath);
}

// Which requests give each holder a file of its own, and which leave the path alone.
TEST(HolderTracePath, RequestForHolder) {
  struct Case {
    Command command;
    std::u16string path;
    std::u16string expected;
  };
  const Case cases[] = {
      {Command::kTrace, u"C:\\t.vcd", u"C:\\t.9.vcd"},
      {Command::kTrace, u"", u""},  // trace off
      {Command::kFlashImage, u"C:\\i.bin", u"C:\\i.9.bin"},
      {Command::kFlashImage, u"", u""},  // image off
      {Command::kFlashDump, u"C:\\d.bin", u"C:\\d.9.bin"},
      {Command::kFlashLoad, u"C:\\l.bin", u"C:\\l.bin"},  // one file read into each
  };
  for (const Case& c : cases) {
    ControlRequest request{c.command};
    (c.command == Command::kTrace ? request.tracePath : request.flashPath) = c.path;
    const ControlRequest own = RequestForHolder(request, 9);
    EXPECT_EQ(c.command == Command::kTrace ? own.tracePath : own.flashPath, c.expected)
        << static_cast<int>(c.command);
  }
}

}  // namespace
}  // namespace lyntosim
