// spixfer.exe's answers to what goes wrong, each with its exit status and one
// line on standard error, and nothing sent when the input is at fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/console/xfer_folder.h"

namespace spidemo::e2e {
namespace {

// The one line a failure prints, without its line end.
std::string OnlyLine(const std::string& text) {
  // A failure must print exactly one CRLF-terminated line. Anything else is returned with a marker
  // and the raw text, so the comparison fails showing what was printed.
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return "<no line end>" + text;
  const std::string line = text.substr(0, text.size() - 2);
  // A bare \n inside the text means a second line.
  if (line.find('\n') != std::string::npos) return "<more than one line>" + text;
  return line;
}

// Creation failure is thrown rather than asserted because this helper returns a value; the
// exception fails the test with the reason.
XferFolder Folder(XferLibrary library, std::wstring_view lacking = L"") {
  std::string error;
  auto folder = XferFolder::Create(library, &error, lacking);
  if (!folder) throw std::runtime_error(error);
  return std::move(*folder);
}

struct BadInput {
  const char* name;
  const wchar_t* arguments;
  const char* line;
};

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

// Exit 1 and one line; the library is loaded (the journal shows it) but no
// call reaches the adapter.
TEST_P(BadInputTest, ExitsOneAndSendsNothing) {
  XferFolder folder = Folder(XferLibrary::kJournaled);
  ASSERT_TRUE(
      folder.WriteFile(L"bad.txt", "# one good line, then a bad one\nsend 06\nsend 9F 0\n"));
  ASSERT_TRUE(folder.WriteFile(L"locked.bin", "\x9F"));
  // Held open with no sharing, as another program holding the file would.
  const HANDLE lock = CreateFileW(folder.File(L"locked.bin").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Share mode 0 makes spixfer's own open of locked.bin fail, giving UnreadableFile's "in use"
  // message. The file is locked for every case, though only that one reads it.
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const XferRun run = folder.Run(GetParam().arguments);
  // The handle is closed straight after the run, before any ASSERT can end the test early and
  // leave it open.
  CloseHandle(lock);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1u);
  EXPECT_EQ(OnlyLine(run.err), GetParam().line);
  // Errors in the input leave standard output empty.
  EXPECT_EQ(run.out, "");
  // Only adapter calls are kept. open is among them, so the test checks that the adapter is not
  // even opened when the input is refused.
  const auto calls = Only(folder.Journal(), {"open", "setstream", "stream", "notify"});
  EXPECT_TRUE(calls.empty()) << Summary(calls);
}

// HexThirdInOneArgument shows that one argument can hold several bytes, counted byte by byte. The
// * repeat count must be 1 to 4096. --count accepts hex, and 0x1001 is 4097, one over the limit. A
// file or output path failure names the path and the reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInput{"HexFirst", L"0G 00 00", R"(spixfer: byte 1: "0G" is not hex)"},
        BadInput{"HexSecond", L"9F 0G 00", R"(spixfer: byte 2: "0G" is not hex)"},
        BadInput{"HexThirdInOneArgument", L"9F000G", R"(spixfer: byte 3: "0G" is not hex)"},
        BadInput{"HexInExpectation", L"-x \"EF 4O\" 9F 00 00",
                 R"(spixfer: --expect: byte 2: "4O" is not hex)"},
        BadInput{"OddDigits", L"9F 000",
                 R"(spixfer: byte 3: "0" is half a byte (two hex digits per byte))"},
        BadInput{"RepeatZero", L"03 00*0",
                 R"(spixfer: byte 2: "00*0": the repeat count after * must be 1 to 4096)"},
        BadInput{"RepeatTooMany", L"03 00*5000",
                 R"(spixfer: byte 2: "00*5000": the repeat count after * must be 1 to 4096)"},
        BadInput{"CountAboveData", L"-n 5 9F 00 00 00",
                 "spixfer: --count 5 is more than the 4 bytes given (nothing is padded)"},
        BadInput{"CountAboveLimit", L"-n 0x1001 00*4096",
                 "spixfer: --count 0x1001 is above the limit of 4096 bytes per transfer"},
        BadInput{"UnknownOption", L"--verbose 9F",
                 "spixfer: unknown option --verbose (spixfer --help lists them)"},
        BadInput{"MissingFile", L"-i nothere.bin", "spixfer: cannot open nothere.bin: not found"},
        BadInput{"UnreadableFile", L"-i locked.bin",
                 "spixfer: cannot open locked.bin: in use by another program"},
        BadInput{"ScriptErrorOnLastLine", L"--script bad.txt",
                 R"(spixfer: bad.txt:3:9: byte 2: "0" is half a byte (two hex digits per byte))"},
        BadInput{"OutputIntoAFolderThatIsNot", L"-o nofolder\\out.bin 9F",
                 "spixfer: cannot write nofolder\\out.bin: not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoLibraryTest, ExitsTwo) {
  XferFolder folder = Folder(XferLibrary::kNone);
  // With no library at all the exit status is 2, distinct from 1 for bad input and 3 for an
  // adapter that fails.
  const XferRun run = folder.Run(L"9F 00 00 00");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 2u);
  EXPECT_EQ(OnlyLine(run.err),
            "spixfer: LYNTOX.DLL not found beside spixfer.exe or in the system folder (nothing "
            "was sent)");
}

class LackingFunctionTest : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(LackingFunctionTest, ExitsTwoNamingIt) {
  XferFolder folder = Folder(XferLibrary::kLacking, GetParam());
  const XferRun run = folder.Run(L"9F 00 00 00");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 2u);
  const std::wstring name = GetParam();
  // The wide name is narrowed character by character, which holds for the ASCII function names
  // used here.
  EXPECT_EQ(OnlyLine(run.err), "spixfer: LYNTOX.DLL lacks the function " +
                                   std::string(name.begin(), name.end()) + " (nothing was sent)");
}

INSTANTIATE_TEST_SUITE_P(Export, LackingFunctionTest,
                         ::testing::Values(L"LYNTO_OpenDevice", L"LYNTO_CloseDevice",
                                           L"LYNTO_SetDeviceNotify", L"LYNTO_SetStream",
                                           L"LYNTO_StreamSPI4"),
                         [](const auto& info) {
                           const std::wstring name = info.param;
                           // Test names drop the first six characters, the prefix all five names
                           // share, giving names such as OpenDevice.
                           return std::string(name.begin() + 6, name.end());
                         });

// Returns the text up to the first CRLF, or all of it if there is none, for runs whose later lines
// don't matter.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

// The adapter cannot be opened: the stand-in's settings arrange it before
// the first call, when lyntosim cannot reach the library yet.
struct OpenFault {
  const char* name;
  const wchar_t* variable;
  const wchar_t* value;
};

class OpenFaultTest : public ::testing::TestWithParam<OpenFault> {};

TEST_P(OpenFaultTest, ExitsThree) {
  XferFolder folder = Folder(XferLibrary::kJournaled);
  // The setting is made before spixfer starts, so its open is the call that fails.
  folder.Set(GetParam().variable, GetParam().value);
  const XferRun run = folder.Run(L"9F 00 00 00");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 3u);
  EXPECT_EQ(OnlyLine(run.err),
            "spixfer: adapter 0 could not be opened (LYNTO_OpenDevice failed): is it plugged in?");
  // After a failed open the journal holds that one open and nothing else: no close, setstream or
  // stream.
  const auto calls = Only(folder.Journal(), {"open", "close", "setstream", "stream"});
  ASSERT_EQ(calls.size(), 1u) << "nothing after a failed open: " << Summary(calls);
  EXPECT_EQ(calls[0].result, "fail");
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFaultTest,
                         ::testing::Values(OpenFault{"Unplugged", L"LYNTOX_SIM_PLUGGED", L"0"},
                                           OpenFault{"OpenFails", L"LYNTOX_SIM_TARGET", L"eeprom"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A library call refused halfway through a long run, arranged by lyntosim
// once spixfer holds the adapter open.
struct RunFault {
  const char* name;
  const wchar_t* simCommand;
  std::vector<std::string> lines;  // the first line on standard error, one of these
};

class RunFaultTest : public ::testing::TestWithParam<RunFault> {};

TEST_P(RunFaultTest, ExitsThreeNamingTheCall) {
  XferFolder folder = Folder(XferLibrary::kJournaled);
  // A million repeats keep spixfer transferring long enough for the sim command to land mid-run;
  // -q keeps standard output quiet.
  auto child = folder.Start(L"-q -r 1000000 9F", CREATE_NO_WINDOW);
  ASSERT_TRUE(child.has_value());
  const ToolRun sim = folder.Sim(GetParam().simCommand);
  // The sim command must itself succeed, or the fault never reached the library.
  ASSERT_EQ(sim.exitCode, 0u) << sim.output;
  // Exit 3 is expected within 30 seconds; a run that kept going would time out and give nullopt
  // instead.
  EXPECT_EQ(child->WaitForExit(30000), std::optional<DWORD>(3));
  // Standard error goes to stderr.txt in the folder, read after the exit.
  EXPECT_THAT(FirstLine(folder.ReadFile(L"stderr.txt").value_or("")),
              ::testing::AnyOfArray(GetParam().lines));
  const auto calls = Only(folder.Journal(), {"open", "close", "stream"});
  ASSERT_FALSE(calls.empty());
  // Even after a refused call the adapter is closed, and nothing comes after the close.
  EXPECT_EQ(calls.back().call, "close") << "the adapter is closed last";
}

// "fail setstream 1" and "fail stream 1" make the named call refuse. After an unplug either call
// may be the first to fail, so both messages are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFaultTest,
    ::testing::Values(RunFault{"SetStreamRefused",
                               L"fail setstream 1",
                               {"spixfer: LYNTO_SetStream refused most significant bit first"}},
                      RunFault{"TransferRefused",
                               L"fail stream 1",
                               {"spixfer: LYNTO_StreamSPI4 refused the transfer of 1 byte"}},
                      // Whichever of the two calls comes first after the adapter is gone.
                      RunFault{"PulledOut",
                               L"unplug",
                               {"spixfer: LYNTO_SetStream refused most significant bit first",
                                "spixfer: LYNTO_StreamSPI4 refused the transfer of 1 byte"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace spidemo::e2e
