// "Read\Write" through the real window: typed into the boxes, pressed, read
// back. Transfers go through the stand-in library beside this program; the
// failure paths use a scripted fake library.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "device/library_loader_win32.h"
#include "panel/main_window.h"
#include "tests/panel/ui_pump.h"
#include "tests/support/fake_library.h"

namespace spidemo {
namespace {

using testing::MessageBoxAnswerer;
using testing::PumpMessages;
using testing::TextOf;

// Drives one open main window: types, chooses the bit order, presses the button.
class Panel {
 public:
  explicit Panel(const LibraryBinding& binding) : window_(binding) {
    created_ = window_.Create(GetModuleHandleW(nullptr));
    if (created_) {
      ShowWindow(window_.Handle(), SW_SHOW);
      PumpMessages(window_.Handle());
    }
  }
  ~Panel() { PumpMessages(nullptr); }
  bool Created() const { return created_; }
  void Type(const std::wstring& length, const std::wstring& data) {
    SetWindowTextW(window_.Control(kIdCountBox), length.c_str());
    SetWindowTextW(window_.Control(kIdDataBox), data.c_str());
  }
  void ChooseLsbFirst() { SendMessageW(window_.Control(kIdLsbFirstOption), BM_CLICK, 0, 0); }
  void Press() {
    SendMessageW(window_.Control(kIdReadWriteButton), BM_CLICK, 0, 0);
    PumpMessages(window_.Handle());
  }
  std::wstring Length() const { return TextOf(window_.Control(kIdCountBox)); }
  std::wstring Data() const { return TextOf(window_.Control(kIdDataBox)); }
  bool ButtonEnabled() const { return IsWindowEnabled(window_.Control(kIdReadWriteButton)); }

 private:
  MainWindow window_;
  bool created_ = false;
};

// The stand-in library, loaded the way the program loads it. It reads its
// target once per process, so CTest runs this program once per target
// (LYNTOX_SIM_TARGET) and each test skips under the other one.
class StandInTransferTest : public ::testing::Test {
 protected:
  void Load(const wchar_t* target) {
    wchar_t configured[32] = L"flash";
    GetEnvironmentVariableW(L"LYNTOX_SIM_TARGET", configured, 32);
    if (lstrcmpiW(configured, target) != 0) GTEST_SKIP() << "needs LYNTOX_SIM_TARGET=" << target;
    library = std::make_unique<LyntoxLibrary>();
    ASSERT_TRUE(library->Binding().Loaded()) << "LYNTOX.DLL beside the test program";
    panel = std::make_unique<Panel>(library->Binding());
    ASSERT_TRUE(panel->Created());
    ASSERT_TRUE(panel->ButtonEnabled());
  }
  void TearDown() override {
    panel.reset();
    library.reset();
  }

  MessageBoxAnswerer answerer;
  std::unique_ptr<LyntoxLibrary> library;
  std::unique_ptr<Panel> panel;
};

TEST_F(StandInTransferTest, LoopbackReturnsWhatWasSent) {
  Load(L"loopback");
  if (IsSkipped()) return;
  struct Case {
    const wchar_t* length;
    const wchar_t* data;
    const wchar_t* shownData;
    const wchar_t* shownLength;
  };
  const Case cases[] = {
      {L"4", L"0102A5FF", L"01 02 A5 FF ", L"4"},
      // The count is limited to the data present.
      {L"10", L"0102030405", L"01 02 03 04 05 ", L"5"},
      // A second press on a shown result reads pairs at even offsets: 01, " 0", "2 ".
      {L"3", L"01 02 03 ", L"01 00 00 ", L"3"},
      {L"3", L"01xx03", L"01 03 00 ", L"3"},
      {L"2", L" 0102", L"10 00 ", L"2"},
      // Nothing to move: the data box is left alone, the count shows 0.
      {L"", L"0102", L"0102", L"0"},
      {L"  1f  ", L"0a", L"0A ", L"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data, c.data + wcslen(c.data)));
    panel->Type(c.length, c.data);
    panel->Press();
    EXPECT_EQ(panel->Data(), c.shownData);
    EXPECT_EQ(panel->Length(), c.shownLength);
  }
  panel->ChooseLsbFirst();
  panel->Type(L"4", L"0102A5FF");
  panel->Press();
  EXPECT_EQ(panel->Data(), L"01 02 A5 FF ");
  EXPECT_TRUE(answerer.Boxes().empty());
}

TEST_F(StandInTransferTest, FlashAnswersItsIdMostSignificantBitFirst) {
  Load(L"flash");
  if (IsSkipped()) return;
  panel->Type(L"4", L"9F000000");
  panel->Press();
  EXPECT_EQ(panel->Data(), L"FF EF 40 14 ");
  EXPECT_EQ(panel->Length(), L"4");

  // Least significant bit first, the flash sees 9F as F9, a command it lacks.
  panel->ChooseLsbFirst();
  panel->Type(L"4", L"9F000000");
  panel->Press();
  EXPECT_EQ(panel->Data(), L"FF FF FF FF ");
  EXPECT_TRUE(answerer.Boxes().empty());
}

// Each failure through the real window, with the library's answers scripted.
TEST(MainWindowCommandFailureTest, EachFailureShowsItsMessageAndLeavesTheBoxesAsSaid) {
  struct Case {
    const char* name;
    bool lsbFirst;
    lyntox::BOOL setStream, stream;
    const wchar_t* length;
    std::wstring data;
    const wchar_t* message;
    const wchar_t* lengthAfter;  // nullptr: as typed
  };
  const std::wstring large(2 * 4097, L'0');
  const Case cases[] = {
      {"bit order refused, msb", false, 0, 1, L"2", L"0102", L"设置SPI高位在前模式失败！ ",
       nullptr},
      {"bit order refused, lsb", true, 0x10000, 1, L"2", L"0102", L"设置SPI低位在前模式失败！ ",
       nullptr},
      {"no data", false, 1, 1, L"2", L"", L"请输入要准备传输的数据字节数！", nullptr},
      {"transfer failed", false, 1, 0, L"10", L"010203", L"SPI流模式读写数据失败！", L"3"},
      {"count above 1000H", false, 1, 1, L"2000", large, L"数据字节数不能超过1000H！", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeLibrary library;
    library.setStreamResult = c.setStream;
    library.streamResult = c.stream;
    LibraryBinding binding;
    binding.api = library.Table();
    binding.status = LibraryStatus::kLoaded;
    MessageBoxAnswerer answerer;
    Panel panel(binding);
    ASSERT_TRUE(panel.Created());
    if (c.lsbFirst) panel.ChooseLsbFirst();
    panel.Type(c.length, c.data);
    panel.Press();
    const auto boxes = answerer.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, L"KARMOND DEMO");
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_TRUE(boxes[0].hasIcon);
    EXPECT_EQ(boxes[0].buttons, std::vector<int>{IDOK});
    EXPECT_EQ(panel.Length(), c.lengthAfter != nullptr ? c.lengthAfter : c.length);
    // The typed data survives every failure.
    EXPECT_EQ(panel.Data(), c.data);
  }
}

}  // namespace
}  // namespace spidemo
