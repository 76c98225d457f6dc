/*
 * Implements the fake device library. The constructor registers the single instance in a
 * file-level pointer. Each static entry point finds that instance through Active(), appends a text
 * record of the call to calls, and returns the matching scripted result. Table() hands out those
 * static functions as the API table, so calls through it must happen while a FakeLibrary lives.
 * Creating a second one at the same time throws.
 */
#include "tests/support/fake_library.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace spidemo::testing {

namespace {
FakeLibrary* active = nullptr;

// Prints at least two uppercase hex digits, so 0x81 gives "0x81" and 5 gives "0x05".
std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02lX", value);
  return text;
}
}  // namespace

FakeLibrary::FakeLibrary() {
  if (active != nullptr) throw std::logic_error("one FakeLibrary at a time");
  active = this;
}

// The destructor clears the pointer unconditionally.
FakeLibrary::~FakeLibrary() { active = nullptr; }

FakeLibrary& FakeLibrary::Active() { return *active; }

lyntox::Api FakeLibrary::Table() const {
  return {&OpenDevice, &CloseDevice, &SetDeviceNotify, &SetStream, &StreamSPI4};
}

lyntox::HANDLE LYNTO_STDCALL FakeLibrary::OpenDevice(lyntox::ULONG index) {
  FakeLibrary& f = Active();
  f.calls.push_back("OpenDevice(" + std::to_string(index) + ")");
  // The queue is consumed front first. Once it is empty, every open returns openResult.
  if (!f.openResults.empty()) {
    const lyntox::HANDLE result = f.openResults.front();
    f.openResults.erase(f.openResults.begin());
    return result;
  }
  return f.openResult;
}

void LYNTO_STDCALL FakeLibrary::CloseDevice(lyntox::ULONG index) {
  Active().calls.push_back("CloseDevice(" + std::to_string(index) + ")");
}

lyntox::BOOL LYNTO_STDCALL FakeLibrary::SetDeviceNotify(lyntox::ULONG index, lyntox::PCHAR id,
                                                        lyntox::NotifyRoutineFn routine) {
  FakeLibrary& f = Active();
  // Built with a stream: GCC 12 misreports chained string + at -O2.
  std::ostringstream call;
  // A null id prints as null, and any other id prints in quotes. The routine is only recorded as
  // present or null, for example SetDeviceNotify(0,"x",routine).
  call << "SetDeviceNotify(" << index << ",";
  if (id == nullptr) {
    call << "null";
  } else {
    call << '"' << id << '"';
  }
  call << "," << (routine == nullptr ? "null" : "routine") << ")";
  f.calls.push_back(call.str());
  // The routine is kept so a test can call it later.
  f.lastRoutine = routine;
  return f.notifyResult;
}

lyntox::BOOL LYNTO_STDCALL FakeLibrary::SetStream(lyntox::ULONG index, lyntox::ULONG mode) {
  FakeLibrary& f = Active();
  f.calls.push_back("SetStream(" + std::to_string(index) + "," + Hex(mode) + ")");
  return f.setStreamResult;
}

lyntox::BOOL LYNTO_STDCALL FakeLibrary::StreamSPI4(lyntox::ULONG index, lyntox::ULONG chipSelect,
                                                   lyntox::ULONG length, lyntox::PVOID buffer) {
  FakeLibrary& f = Active();
  f.calls.push_back("StreamSPI4(" + std::to_string(index) + "," + Hex(chipSelect) + "," +
                    std::to_string(length) + ")");
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  // The copy is taken before onStream runs, so lastSent holds the bytes as sent even if onStream
  // rewrites the buffer.
  f.lastSent.assign(bytes, bytes + length);
  if (f.onStream) f.onStream(bytes, length);
  return f.streamResult;
}

}  // namespace spidemo::testing
