// The trace file's life: created, written through, stopped, replaced, and
// what happens when it cannot be written.
#include "sim/trace/trace_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/environment/trace_settings.h"

namespace lyntosim {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads in binary, so the length of the returned text matches fs::file_size and no line endings
// are translated.
std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory, named after the test. Clearing it first removes anything a
    // previous run left behind when it did not reach TearDown.
    dir_ = fs::temp_directory_path() /
           (std::string("lyntosim-recorder-") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  // Sends the same bytes in both directions, most significant bit first, with the leading flag set
  // to true.
  static void Record(TraceRecorder& recorder, const Bytes& bytes) {
    recorder.Record(true, BitOrder::kMsbFirst, bytes, bytes);
  }
  fs::path dir_;
};

TEST_F(Recorder, EachTransferIsInTheFileWhenRecordReturns) {
  const fs::path file = dir_ / "t.vcd";
  TraceRecorder recorder(kDefaultSckHz);
  recorder.Start(file);
  ASSERT_TRUE(recorder.Active());
  // The header exists as soon as Start returns, before any transfer. rfind from position 0 only
  // matches at the very start, so the file must begin with "$version".
  const std::string header = Contents(file);
  EXPECT_EQ(header.rfind("$version", 0), 0u);
  EXPECT_NE(header.find("$enddefinitions $end"), std::string::npos);

  Record(recorder, {0x9F});
  // The file grows after each Record, with no Stop or flush in between. This shows each transfer
  // is written through before Record returns.
  const std::uintmax_t afterOne = fs::file_size(file);
  EXPECT_GT(afterOne, header.size());
  Record(recorder, {0x9F});
  EXPECT_GT(fs::file_size(file), afterOne);
  EXPECT_EQ(recorder.Status().transfers, 2u);
}

TEST_F(Recorder, StopKeepsTheFileAndRestartReplacesIt) {
  const fs::path file = dir_ / "t.vcd";
  TraceRecorder recorder(kDefaultSckHz);
  recorder.Start(file);
  const std::uintmax_t headerSize = fs::file_size(file);
  Record(recorder, {1, 2, 3});
  recorder.Stop();
  const std::string kept = Contents(file);
  // This Record comes after Stop. The file must stay byte-for-byte the same, while Status still
  // reports the old path and the one transfer.
  Record(recorder, {4});
  EXPECT_EQ(Contents(file), kept) << "recorded after stop";
  const TraceStatus stopped = recorder.Status();
  EXPECT_FALSE(stopped.active);
  EXPECT_EQ(stopped.transfers, 1u);
  EXPECT_EQ(fs::path(stopped.path), file);

  // Starting again on the same path replaces the file and resets the transfer count to zero.
  recorder.Start(file);
  EXPECT_EQ(fs::file_size(file), headerSize);
  EXPECT_EQ(recorder.Status().transfers, 0u);
}

// Under wine this goes through the wide-character file functions.
TEST_F(Recorder, NameOutsideAscii) {
  // The name is built from UTF-16 literals, so it holds non-ASCII characters whatever the narrow
  // encoding is.
  const fs::path file = dir_ / fs::path(u"\u8F68\u8FF9-\u00E9.vcd");
  TraceRecorder recorder(kDefaultSckHz);
  recorder.Start(file);
  ASSERT_TRUE(recorder.Active());
  Record(recorder, {0x5A});
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::path(recorder.Status().path), file);
}

TEST_F(Recorder, RelativePathIsMadeFull) {
  const fs::path before = fs::current_path();
  // The working directory is changed only around Start and restored right after. The file is then
  // found through dir_, and Status must report an absolute path.
  fs::current_path(dir_);
  TraceRecorder recorder(kDefaultSckHz);
  recorder.Start("rel.vcd");
  fs::current_path(before);
  EXPECT_TRUE(recorder.Active());
  EXPECT_TRUE(fs::path(recorder.Status().path).is_absolute());
  EXPECT_TRUE(fs::exists(dir_ / "rel.vcd"));
}

// A transfer that cannot be recorded (no memory for its text) ends the
// trace as a failed write would; a trace already stopped is left alone.
TEST_F(Recorder, AbandonKeepsTheWholeTransfersAndTouchesNoStoppedFile) {
  const fs::path file = dir_ / "t.vcd";
  TraceRecorder recorder(kDefaultSckHz);
  recorder.Start(file);
  Record(recorder, {1, 2, 3});
  const std::string whole = Contents(file);
  // Abandon on an active trace stops it and reports kWriteFailed. The count still says 1, and the
  // file keeps the whole first transfer.
  recorder.Abandon();
  EXPECT_FALSE(recorder.Active());
  EXPECT_EQ(recorder.Status().error, TraceError::kWriteFailed);
  EXPECT_EQ(recorder.Status().transfers, 1u);
  Record(recorder, {4});
  EXPECT_EQ(Contents(file), whole);

  recorder.Start(file);
  Record(recorder, {5});
  recorder.Stop();
  // The stopped file is rewritten from outside. Abandon must neither cut it nor set an error,
  // because no trace is active.
  const std::string later = Contents(file) + "appended by someone else\n";
  std::ofstream(file, std::ios::binary) << later;
  recorder.Abandon();
  EXPECT_EQ(Contents(file), later) << "cut a file no longer being written";
  EXPECT_EQ(recorder.Status().error, TraceError::kNone);
}

TEST_F(Recorder, FailuresToStart) {
  TraceRecorder recorder(kDefaultSckHz);
  // The parent directory does not exist and Start does not create it, so it fails with
  // kCannotCreate.
  recorder.Start(dir_ / "missing" / "t.vcd");
  EXPECT_FALSE(recorder.Active());
  EXPECT_EQ(recorder.Status().error, TraceError::kCannotCreate);
  Record(recorder, {1});  // nothing to write to: ignored

  // A rate of 0 is refused before any file is created, as the check of fs::exists below shows.
  TraceRecorder refused(0);
  refused.Start(dir_ / "t.vcd");
  EXPECT_FALSE(refused.Active());
  EXPECT_EQ(refused.Status().error, TraceError::kBadRate);
  EXPECT_FALSE(fs::exists(dir_ / "t.vcd"));

  // A later start that works clears the error.
  recorder.Start(dir_ / "t.vcd");
  EXPECT_TRUE(recorder.Active());
  EXPECT_EQ(recorder.Status().error, TraceError::kNone);
}

}  // namespace
}  // namespace lyntosim
