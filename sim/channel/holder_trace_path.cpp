/*
 * Gives each holder its own file name by inserting its process id into a path, and rewrites a
 * request's trace or flash path that way when FilePerHolder says it names one.
 */
#include "sim/channel/holder_trace_path.h"

namespace lyntosim {

std::u16string TracePathForHolder(std::u16string_view path, std::uint32_t processId) {
  // The file name starts after the last separator; ':' ends a drive ("C:x.vcd").
  const std::size_t separator = path.find_last_of(u"\\/:");
  const std::size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  std::size_t insertAt = path.size();
  // A dot counts only after the name's start: for "C:\a.b\trace" the dot lies in the folder, so
  // the id goes at the end, giving "C:\a.b\trace.1234"; ".vcd" becomes ".vcd.1234".
  const std::size_t dot = path.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > nameStart) insertAt = dot;

  const std::string digits = std::to_string(processId);
  std::u16string out(path.substr(0, insertAt));
  out += u'.';
  // The digits are ASCII, so widening each char to a UTF-16 unit is exact.
  out.append(digits.begin(), digits.end());
  out.append(path.substr(insertAt));
  return out;
}

ControlRequest RequestForHolder(const ControlRequest& request, std::uint32_t processId) {
  ControlRequest own = request;
  if (!FilePerHolder(request)) return own;
  if (request.command == Command::kTrace) {
    own.tracePath = TracePathForHolder(request.tracePath, processId);
  } else {
    own.flashPath = TracePathForHolder(request.flashPath, processId);
  }
  return own;
}

}  // namespace lyntosim
