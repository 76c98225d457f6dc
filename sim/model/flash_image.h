// A file that keeps the simulated flash's contents: exactly the array's
// bytes, nothing else. Every completed program and erase is written through
// and flushed to the system before the part takes its next command, so a
// program that is killed loses nothing that completed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lyntosim {

enum class ImageState : std::uint32_t {
  kOff = 0,         // no image: the contents live in memory only
  kWritable = 1,    // written through
  kReadOnly = 2,    // loaded from a file that cannot be written: changes stay in memory
  kWrongSize = 3,   // refused at start: the file is not an image of this part
  kCannotOpen = 4,  // refused at start: the file could not be read or created
};
inline constexpr std::uint32_t kImageStateLast = 4;

enum class ImageError : std::uint32_t {
  kNone = 0,
  kWrongSize = 1,     // the file exists and is not exactly one array long
  kCannotRead = 2,    // it exists and could not be read
  kCannotCreate = 3,  // it did not exist and could not be created
  kCannotWrite = 4,   // writing it failed (disk full, read-only, a folder...)
  kNoFlash = 5,       // the bus has no flash to take an image of
};
inline constexpr std::uint32_t kImageErrorLast = 5;

struct ImageStatus {
  ImageState state = ImageState::kOff;
  bool inSync = false;          // the file holds what the part holds
  std::u16string path;          // the image, or the file refused
  std::uint64_t sizeFound = 0;  // kWrongSize: the file's size
};

// What a request on a file came to.
struct ImageOutcome {
  ImageError error = ImageError::kNone;
  std::uint64_t sizeFound = 0;  // kWrongSize: the file's size
};

// Reads a whole image of size bytes from file into contents.
ImageOutcome ReadImageFile(const std::filesystem::path& file, std::size_t size,
                           std::vector<std::uint8_t>& contents);
// Writes contents to file, replacing what it held.
ImageOutcome WriteImageFile(const std::filesystem::path& file,
                            std::span<const std::uint8_t> contents);

class FlashImage {
 public:
  // Takes file as the image of a part holding contents: an existing file of
  // the right size replaces contents; a missing one is created holding them.
  // On failure nothing changes, the image attached before included.
  ImageOutcome Attach(const std::filesystem::path& file, std::vector<std::uint8_t>& contents);
  void Detach();
  // A completed write: bytes at offset of the array. An image that fell out
  // of sync is written whole instead (all), so it catches up once it can.
  void WriteThrough(std::uint32_t offset, std::span<const std::uint8_t> bytes,
                    std::span<const std::uint8_t> all);
  // Marks the start-up refusal of file for the status report.
  void Refuse(const std::filesystem::path& file, const ImageOutcome& why);

  const ImageStatus& Status() const { return status_; }
  bool Attached() const {
    return status_.state == ImageState::kWritable || status_.state == ImageState::kReadOnly;
  }

 private:
  bool Write(std::uint32_t offset, std::span<const std::uint8_t> bytes);

  std::unique_ptr<std::fstream> file_;
  ImageStatus status_;
};

}  // namespace lyntosim
