// The flash's image file, through the adapter as the library drives it.
#include "sim/model/flash_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/model/sim_adapter.h"
#include "tests/sim/model/flash_commands.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lyntosim {
namespace {

namespace fs = std::filesystem;
using flashtest::Bytes;
using flashtest::kWren;
using flashtest::Program;

// Streams io on chip select 0 and returns the buffer after the exchange, that is, what came back.
// A failing Stream is recorded as a test failure, but the buffer is returned all the same.
Bytes Stream(SimAdapter& adapter, Bytes io) {
  EXPECT_TRUE(adapter.Stream(0, kChipSelect0, static_cast<std::uint32_t>(io.size()), io.data()));
  return io;
}

// A missing file gives an empty vector, which then compares unequal to any expected image.
Bytes FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// trunc makes a shorter write replace all the old content, which the wrong-size cases need.
void WriteFile(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// factor defaults to 0; only the killed-program test passes 1.0. The image name is stored in its
// UTF-16 form.
FlashSettings WithImage(const fs::path& file, double factor = 0) {
  FlashSettings settings;
  settings.time.factor = factor;
  settings.imageFile = file.u16string();
  return settings;
}

class Image : public testing::Test {
 protected:
  // The folder is named after the running test, so each test starts with an empty one.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lyntosim-image-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // Owner permissions are restored on every entry first, so that the read-only image can be
  // removed; the error_code overloads keep TearDown from throwing.
  void TearDown() override {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_, ec)) {
      fs::permissions(entry.path(), fs::perms::owner_all, ec);
    }
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(Image, MissingFileIsCreatedErased) {
  const fs::path file = dir_ / "new.bin";
  SimAdapter adapter(TargetKind::kFlash, true, WithImage(file));
  EXPECT_EQ(adapter.Open(0), OpenResult::kOpened);
  // A missing image is created at the full part size, every byte 0xFF, and its status path is
  // absolute.
  EXPECT_EQ(FileBytes(file), Bytes(SpiFlash::kSize, 0xFF));
  const ImageStatus status = adapter.Status().image;
  EXPECT_EQ(status.state, ImageState::kWritable);
  EXPECT_TRUE(status.inSync);
  EXPECT_EQ(fs::path(status.path), fs::absolute(file));
}

TEST_F(Image, ExistingFileIsLoadedAndWrittenThrough) {
  const fs::path file = dir_ / "kept.bin";
  Bytes image(SpiFlash::kSize, 0xFF);
  image[0x12345] = 0x5A;
  WriteFile(file, image);
  SimAdapter adapter(TargetKind::kFlash, true, WithImage(file));
  ASSERT_EQ(adapter.Open(0), OpenResult::kOpened);
  // A 5-byte transfer (0x03, three address bytes, one filler) returns the byte at 0x012345 in
  // position 4, here the 0x5A planted in the file.
  EXPECT_EQ(Stream(adapter, {0x03, 0x01, 0x23, 0x45, 0})[4], 0x5A);
  Stream(adapter, kWren);
  Stream(adapter, Program(0x100, {0x12, 0x34}));
  image[0x100] = 0x12;
  image[0x101] = 0x34;
  // The program is written through to the file at once, with no close or flush step.
  EXPECT_EQ(FileBytes(file), image);
  Stream(adapter, kWren);
  // Address 0x012000 selects the 4 KiB block 0x12000..0x12FFF, which clears the 0x5A. The
  // programmed bytes at 0x100 lie outside it and stay.
  Stream(adapter, {0x20, 0x01, 0x20, 0x00});  // the sector holding 0x12345
  std::fill_n(image.begin() + 0x12000, 0x1000, std::uint8_t{0xFF});
  EXPECT_EQ(FileBytes(file), image);
  EXPECT_TRUE(adapter.Status().image.inSync);
}

TEST_F(Image, WrongSizeIsRefusedAndLeftAsItIs) {
  // The sizes are empty, one byte short and one byte over. Each is refused and reported with the
  // size found, and the file is never rewritten.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{SpiFlash::kSize - 1}, std::size_t{SpiFlash::kSize + 1}}) {
    const fs::path file = dir_ / ("size" + std::to_string(size) + ".bin");
    WriteFile(file, Bytes(size, 0xA5));
    SimAdapter adapter(TargetKind::kFlash, true, WithImage(file));
    EXPECT_EQ(adapter.Open(0), OpenResult::kTargetRefused) << size;
    const ImageStatus status = adapter.Status().image;
    EXPECT_EQ(status.state, ImageState::kWrongSize);
    EXPECT_EQ(status.sizeFound, size);
    EXPECT_EQ(FileBytes(file), Bytes(size, 0xA5)) << "never truncated";
    // A good image attached later starts the flash.
    ASSERT_EQ(adapter.AttachFlashImage(dir_ / "good.bin").error, ImageError::kNone);
    EXPECT_EQ(adapter.Open(0), OpenResult::kOpened);
  }
}

// With no write permission the image still loads, as kReadOnly. Programming 0x200 then changes
// only memory: inSync turns false and the file keeps its bytes.
TEST_F(Image, ReadOnlyFileIsLoadedAndReported) {
  const fs::path file = dir_ / "golden.bin";
  Bytes image(SpiFlash::kSize, 0xFF);
  image[0] = 0x00;
  WriteFile(file, image);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SimAdapter adapter(TargetKind::kFlash, true, WithImage(file));
  ASSERT_EQ(adapter.Open(0), OpenResult::kOpened);
  EXPECT_EQ(adapter.Status().image.state, ImageState::kReadOnly);
  EXPECT_TRUE(adapter.Status().image.inSync);
  EXPECT_EQ(Stream(adapter, {0x03, 0, 0, 0, 0})[4], 0x00);
  Stream(adapter, kWren);
  Stream(adapter, Program(0x200, {0x00}));
  EXPECT_FALSE(adapter.Status().image.inSync) << "the change lives in memory only";
  EXPECT_EQ(FileBytes(file), image);
}

TEST_F(Image, FolderInsteadOfFileIsRefused) {
  // A folder given as the image name is refused when opening, as kCannotOpen.
  SimAdapter adapter(TargetKind::kFlash, true, WithImage(dir_));
  EXPECT_EQ(adapter.Open(0), OpenResult::kTargetRefused);
  EXPECT_EQ(adapter.Status().image.state, ImageState::kCannotOpen);
}

TEST_F(Image, RunTimeVerbs) {
  FlashSettings instant;
  instant.time.factor = 0;
  SimAdapter adapter(TargetKind::kFlash, true, instant);
  ASSERT_EQ(adapter.Open(0), OpenResult::kOpened);
  Stream(adapter, kWren);
  // 0x11 is programmed before any image exists; attaching a missing file then creates it from what
  // the part holds.
  Stream(adapter, Program(0x40, {0x11}));

  // A missing image is created holding what the part holds.
  const fs::path image = dir_ / "image.bin";
  ASSERT_EQ(adapter.AttachFlashImage(image).error, ImageError::kNone);
  EXPECT_EQ(FileBytes(image)[0x40], 0x11);

  // Dump, change, load back: the change is undone, in the image too.
  const fs::path dump = dir_ / "dump.bin";
  ASSERT_EQ(adapter.DumpFlash(dump).error, ImageError::kNone);
  Stream(adapter, kWren);
  Stream(adapter, Program(0x40, {0x00}));
  // While attached, the program of 0x00 at 0x40 reaches the image file at once. Loading the dump
  // restores 0x11 both in memory and in the image.
  EXPECT_EQ(FileBytes(image)[0x40], 0x00);
  ASSERT_EQ(adapter.LoadFlash(dump).error, ImageError::kNone);
  EXPECT_EQ(Stream(adapter, {0x03, 0, 0, 0x40, 0})[4], 0x11);
  EXPECT_EQ(FileBytes(image), FileBytes(dump));

  // Refusals change nothing.
  const fs::path small = dir_ / "small.bin";
  WriteFile(small, Bytes(100, 0));
  // Each refusal leaves the attached path and the memory contents as they were, which the checks
  // below verify.
  const ImageOutcome load = adapter.LoadFlash(small);
  EXPECT_EQ(load.error, ImageError::kWrongSize);
  EXPECT_EQ(load.sizeFound, 100u);
  EXPECT_EQ(adapter.AttachFlashImage(small).error, ImageError::kWrongSize);
  EXPECT_EQ(adapter.LoadFlash(dir_ / "absent.bin").error, ImageError::kCannotRead);
  EXPECT_EQ(adapter.DumpFlash(dir_ / "no" / "such" / "folder.bin").error, ImageError::kCannotWrite);
  EXPECT_EQ(adapter.Status().image.path, fs::absolute(image).u16string());
  EXPECT_EQ(Stream(adapter, {0x03, 0, 0, 0x40, 0})[4], 0x11);

  // Off: writes stay in memory.
  ASSERT_EQ(adapter.DetachFlashImage().error, ImageError::kNone);
  EXPECT_EQ(adapter.Status().image.state, ImageState::kOff);
  Stream(adapter, kWren);
  Stream(adapter, Program(0x40, {0x00}));
  EXPECT_EQ(FileBytes(image)[0x40], 0x11);

  // A loopback target has no flash, so the image calls report kNoFlash.
  SimAdapter loopback(TargetKind::kLoopback, true);
  EXPECT_EQ(loopback.AttachFlashImage(image).error, ImageError::kNoFlash);
  EXPECT_EQ(loopback.DumpFlash(dump).error, ImageError::kNoFlash);
}

TEST_F(Image, UniqueIdStaysWithTheImage) {
  // Sends 0x4B and twelve zero bytes, and takes the eight bytes returned from position 5 on as the
  // id.
  const auto uniqueId = [](SimAdapter& adapter) {
    const Bytes io = Stream(adapter, Bytes{0x4B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return Bytes(io.begin() + 5, io.end());
  };
  SimAdapter a(TargetKind::kFlash, true, WithImage(dir_ / "a.bin"));
  SimAdapter again(TargetKind::kFlash, true, WithImage(dir_ / "a.bin"));
  SimAdapter b(TargetKind::kFlash, true, WithImage(dir_ / "b.bin"));
  for (SimAdapter* adapter : {&a, &again, &b}) ASSERT_EQ(adapter->Open(0), OpenResult::kOpened);
  // Two adapters on the same file read the same id and a different file reads another, so the id
  // follows the image file.
  EXPECT_EQ(uniqueId(a), uniqueId(again));
  EXPECT_NE(uniqueId(a), uniqueId(b));
}

#if !defined(_WIN32)
// A program killed the moment a page program's chip select is released, at
// typical timing (the part still busy): the file has the new page.
TEST_F(Image, KilledRightAfterReleaseKeepsTheProgram) {
  // The child programs a 256-byte page of 0x3C at 0x3000 with factor 1.0, signals through the pipe
  // and pauses forever. SIGKILL then ends it, so no destructor or exit handler runs.
  const fs::path file = dir_ / "killed.bin";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SimAdapter adapter(TargetKind::kFlash, true, WithImage(file, 1.0));
    adapter.Open(0);
    Bytes wren = kWren;
    adapter.Stream(0, kChipSelect0, 1, wren.data());
    Bytes program = Program(0x3000, Bytes(256, 0x3C));
    adapter.Stream(0, kChipSelect0, static_cast<std::uint32_t>(program.size()), program.data());
    const char done = 'x';
    [[maybe_unused]] const auto n = write(ready[1], &done, 1);
    for (;;) pause();
  }
  // Closing the write end makes the read return 0 instead of hanging if the child dies before
  // writing, and the ASSERT then fails.
  close(ready[1]);
  char done = 0;
  ASSERT_EQ(read(ready[0], &done, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  // WIFSIGNALED confirms that the child was killed and did not exit on its own.
  ASSERT_TRUE(WIFSIGNALED(status));
  const Bytes bytes = FileBytes(file);
  ASSERT_EQ(bytes.size(), SpiFlash::kSize);
  // The file holds the whole new page at 0x3000..0x30FF, and the bytes on either side stay 0xFF.
  EXPECT_EQ(Bytes(bytes.begin() + 0x3000, bytes.begin() + 0x3100), Bytes(256, 0x3C));
  EXPECT_EQ(bytes[0x2FFF], 0xFF);
  EXPECT_EQ(bytes[0x3100], 0xFF);
}
#endif

}  // namespace
}  // namespace lyntosim
