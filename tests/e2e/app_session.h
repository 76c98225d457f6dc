// GoogleTest side of the driver: starting the program for a test and the
// checks that most tests share.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/win32/spidemo_app.h"

namespace spidemo::e2e {

// The two message box conventions: exclamation icon with OK (style 48), and
// OK with Cancel and no icon (style 1).
enum class BoxStyle { kExclamationOk, kOkCancel };

class AppSession {
 protected:
  // Use as ASSERT_NO_FATAL_FAILURE(Start(...)).
  void Start(const LaunchOptions& options) {
    std::string error;
    app_ = SpidemoApp::Launch(options, &error);
    ASSERT_NE(app_, nullptr) << error;
  }
  SpidemoApp& App() { return *app_; }

  // lyntosim with a command that must succeed.
  void Sim(const std::wstring& command) {
    const ToolRun run = app_->Sim(command);
    ASSERT_TRUE(run.finished) << "lyntosim did not finish";
    ASSERT_EQ(run.exitCode, 0u) << run.output;
  }

  SimStatus Status() {
    const auto status = app_->Status();
    EXPECT_TRUE(status.has_value()) << "lyntosim status failed";
    return status.value_or(SimStatus{});
  }

  // Waits for a message box, checks its title, text and style, and answers
  // it with the given button (0: its first).
  void ExpectMessageBox(const std::wstring& text, BoxStyle style, int answer = 0) {
    const auto box = app_->WaitForMessageBox();
    ASSERT_TRUE(box.has_value()) << "no message box appeared";
    EXPECT_EQ(box->title, kMessageTitle);
    EXPECT_EQ(box->text, text);
    if (style == BoxStyle::kExclamationOk) {
      EXPECT_TRUE(box->hasIcon);
      EXPECT_EQ(box->buttons, std::vector<int>{IDOK});
    } else {
      EXPECT_FALSE(box->hasIcon);
      EXPECT_EQ(box->buttons, (std::vector<int>{IDOK, IDCANCEL}));
    }
    if (answer == 0) answer = box->buttons.empty() ? IDOK : box->buttons.front();
    ASSERT_TRUE(Answer(*box, answer));
  }

  // Nothing is pending and no box is up.
  void ExpectNoMessageBox() {
    ASSERT_TRUE(app_->Flush());
    const auto box = app_->MessageBox();
    EXPECT_FALSE(box.has_value()) << "unexpected message: " << ::testing::PrintToString(box->text);
  }

  void ExpectState(bool open) {
    EXPECT_TRUE(app_->WaitForState(open))
        << "caption " << ::testing::PrintToString(app_->Caption()) << ", button "
        << (app_->ReadWriteEnabled() ? "enabled" : "disabled");
  }

  // Types the two boxes, presses "Read\Write" and waits until the boxes show
  // the expected texts (a box appearing instead fails at once).
  void Transfer(const std::wstring& length, const std::wstring& data,
                const std::wstring& expectedLength, const std::wstring& expectedData) {
    ASSERT_TRUE(app_->TypeLength(length));
    ASSERT_TRUE(app_->TypeData(data));
    ASSERT_TRUE(app_->PressReadWrite());
    std::optional<MessageBoxView> box;
    WaitUntil([&] {
      box = app_->MessageBox();
      return box || (app_->LengthText() == expectedLength && app_->DataText() == expectedData);
    });
    ASSERT_FALSE(box.has_value()) << "message: " << ::testing::PrintToString(box->text);
    EXPECT_EQ(app_->LengthText(), expectedLength);
    EXPECT_EQ(app_->DataText(), expectedData);
  }

  std::unique_ptr<SpidemoApp> app_;
};

class AppTest : public ::testing::Test, protected AppSession {};

template <typename Param>
class AppTestWithParam : public ::testing::TestWithParam<Param>, protected AppSession {};

}  // namespace spidemo::e2e
