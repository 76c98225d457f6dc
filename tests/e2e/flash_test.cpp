// The simulated flash through the real window, as a user meets it: the part
// stays busy after a program (a read at once shows the old contents), a
// status poll says when it is done, and an image file keeps the contents from
// one run to the next. The busy trace is left for e2e_trace_decode, which
// reads it with sigrok-cli's SPI and spiflash decoders.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/app_session.h"

namespace spidemo::e2e {
namespace {

std::wstring FlashFolder() { return ProgramFolder() + L"\\e2e-traces"; }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string Trimmed(const std::wstring& shown) {
  std::string text = Narrow(shown);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "0500" as typed, to "05 00" as the decoder shows it.
std::string Spaced(const std::wstring& typed) {
  std::string out;
  for (std::size_t i = 0; i < typed.size(); i += 2) {
    if (!out.empty()) out += ' ';
    out += Narrow(typed.substr(i, 2));
  }
  return out;
}

void WriteText(const std::wstring& file, const std::string& text) {
  FILE* out = _wfopen(file.c_str(), L"wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), out), text.size());
  std::fclose(out);
}

class FlashTest : public AppTest {
 protected:
  static void SetUpTestSuite() { CreateDirectoryW(FlashFolder().c_str(), nullptr); }

  // A file in the folder named after this test, removed if an earlier run left it.
  std::wstring TestFile(const wchar_t* extension) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::wstring file =
        FlashFolder() + L"\\Flash" + std::wstring(name.begin(), name.end()) + extension;
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(file.c_str());
    return file;
  }

  // A transfer whose frame the trace's expectation lists.
  void Send(const std::wstring& count, const std::wstring& data, const std::wstring& shown) {
    ASSERT_NO_FATAL_FAILURE(Transfer(count, data, count, shown));
    frames_.push_back("mosi " + Spaced(data) + "\nmiso " + Trimmed(shown) + "\n");
  }

  // Reads the status register as a user would, pressing Read\Write again;
  // what the data box shows.
  std::wstring PollStatus() {
    EXPECT_TRUE(App().TypeLength(L"2"));
    EXPECT_TRUE(App().TypeData(L"0500"));
    EXPECT_TRUE(App().PressReadWrite());
    std::wstring shown;
    EXPECT_TRUE(WaitUntil([&] {
      shown = App().DataText();
      return shown.size() == 6 && shown.rfind(L"FF ", 0) == 0;
    }));
    frames_.push_back("mosi 05 00\nmiso " + Trimmed(shown) + "\n");
    return shown;
  }

  std::vector<std::string> frames_;
};

// Busy for 3.5 s (5000 times the typical 0.7 ms): long enough that the read
// right after the program always comes while the part is still busy.
TEST_F(FlashTest, ProgramIsBusyUntilStatusSaysDone) {
  const std::wstring trace = TestFile(L".vcd");
  ASSERT_NO_FATAL_FAILURE(Start(
      LaunchOptions().Set(L"LYNTOX_SIM_FLASH_TIME", L"5000").Set(L"LYNTOX_SIM_TRACE", trace)));
  ASSERT_NO_FATAL_FAILURE(Send(L"4", L"9F000000", L"FF EF 40 14 "));
  ASSERT_NO_FATAL_FAILURE(Send(L"1", L"06", L"FF "));
  ASSERT_NO_FATAL_FAILURE(Send(L"6", L"02000100A55A", L"FF FF FF FF FF FF "));
  ASSERT_NO_FATAL_FAILURE(Send(L"6", L"030001000000", L"FF FF FF FF FF FF "));
  EXPECT_EQ(PollStatus(), L"FF 03 ") << "WIP and WEL while busy";
  std::wstring status;
  ASSERT_TRUE(WaitUntil([&] { return (status = PollStatus()) == L"FF 00 "; }, 30000, 200))
      << "still " << Narrow(status);
  ASSERT_NO_FATAL_FAILURE(Send(L"6", L"030001000000", L"FF FF FF FF A5 5A "));
  ASSERT_TRUE(App().Close().has_value());

  const std::wstring base = trace.substr(0, trace.size() - 4);
  std::string expect = "bitorder msb-first\n";
  for (const std::string& frame : frames_) expect += frame;
  ASSERT_NO_FATAL_FAILURE(WriteText(base + L".expect", expect));
  // What sigrok's spiflash decoder must find in the trace.
  ASSERT_NO_FATAL_FAILURE(WriteText(base + L".spiflash",
                                    "Read identification (RDID)\n"
                                    "Write enable (WREN)\n"
                                    "Page program (addr 0x000100, 2 bytes): a5 5a\n"
                                    "Write operation in progress.\n"
                                    "No write operation in progress.\n"
                                    "Read data (addr 0x000100, 2 bytes): a5 5a\n"));
}

// Without waiting, a second program is ignored, as by the part: the first
// byte's program stands, the second never happened.
TEST_F(FlashTest, SequenceThatDoesNotWaitFails) {
  ASSERT_NO_FATAL_FAILURE(Start(LaunchOptions().Set(L"LYNTOX_SIM_FLASH_TIME", L"5000")));
  ASSERT_NO_FATAL_FAILURE(Send(L"1", L"06", L"FF "));
  ASSERT_NO_FATAL_FAILURE(Send(L"5", L"0200020011", L"FF FF FF FF FF "));
  ASSERT_NO_FATAL_FAILURE(Send(L"1", L"06", L"FF "));
  ASSERT_NO_FATAL_FAILURE(Send(L"5", L"0200020122", L"FF FF FF FF FF "));
  ASSERT_TRUE(WaitUntil([&] { return PollStatus() == L"FF 00 "; }, 30000, 200));
  ASSERT_NO_FATAL_FAILURE(Send(L"6", L"030002000000", L"FF FF FF FF 11 FF "));
}

// The image: created erased, written through, in sync in lyntosim status,
// and loaded again by the next run.
TEST_F(FlashTest, ImageKeepsContentsFromRunToRun) {
  const std::wstring image = TestFile(L".bin");
  const LaunchOptions options = LaunchOptions()
                                    .Set(L"LYNTOX_SIM_FLASH_TIME", L"instant")
                                    .Set(L"LYNTOX_SIM_FLASH_IMAGE", image);
  ASSERT_NO_FATAL_FAILURE(Start(options));
  ASSERT_NO_FATAL_FAILURE(Send(L"1", L"06", L"FF "));
  ASSERT_NO_FATAL_FAILURE(Send(L"5", L"0200030042", L"FF FF FF FF FF "));
  const ToolRun status = App().Sim(L"status");
  EXPECT_NE(status.output.find("flash image: " + Narrow(image) + " (in sync)"), std::string::npos)
      << status.output;
  const std::wstring dump = TestFile(L".dump.bin");
  const ToolRun dumped = App().Sim(L"flash dump \"" + dump + L"\"");
  EXPECT_EQ(dumped.exitCode, 0u) << dumped.output;
  ASSERT_TRUE(App().Close().has_value());

  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(image.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 1u << 20);
  ASSERT_TRUE(GetFileAttributesExW(dump.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.nFileSizeLow, 1u << 20);

  ASSERT_NO_FATAL_FAILURE(Start(options));
  ASSERT_NO_FATAL_FAILURE(Send(L"5", L"0300030000", L"FF FF FF FF 42 "));
  // A file of the wrong size is refused, and nothing changes.
  const std::wstring small = TestFile(L".small.bin");
  ASSERT_NO_FATAL_FAILURE(WriteText(small, "not an image"));
  const ToolRun refused = App().Sim(L"flash load \"" + small + L"\"");
  EXPECT_EQ(refused.exitCode, 5u) << refused.output;
  EXPECT_NE(refused.output.find("is 12 bytes; a flash image is exactly 1048576 bytes"),
            std::string::npos)
      << refused.output;
  ASSERT_NO_FATAL_FAILURE(Send(L"5", L"0300030000", L"FF FF FF FF 42 "));
}

}  // namespace
}  // namespace spidemo::e2e
