/*
 * Reads, creates and writes the image file that mirrors the simulated flash. Attach loads an
 * existing file of the array's size, or creates a missing one from the current contents, and keeps
 * a read-write stream open unless the file is marked read-only. WriteThrough then sends each
 * completed write to that stream.
 */
#include "sim/model/flash_image.h"

#include <system_error>

namespace lyntosim {

namespace {

// Falls back to the path as given, so the status still names the file.
std::filesystem::path Absolute(const std::filesystem::path& file) {
  std::error_code ec;
  auto full = std::filesystem::absolute(file, ec);
  return ec ? file : full;
}

}  // namespace

ImageOutcome ReadImageFile(const std::filesystem::path& file, std::size_t size,
                           std::vector<std::uint8_t>& contents) {
  std::error_code ec;
  // The size is checked before reading, so a file of the wrong length is reported with its size
  // and contents stay untouched.
  const std::uintmax_t found = std::filesystem::file_size(file, ec);
  if (ec) return {ImageError::kCannotRead, 0};
  if (found != size) return {ImageError::kWrongSize, found};
  std::ifstream in(file, std::ios::in | std::ios::binary);
  std::vector<std::uint8_t> bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return {ImageError::kCannotRead, found};
  }
  contents = std::move(bytes);
  return {};
}

ImageOutcome WriteImageFile(const std::filesystem::path& file,
                            std::span<const std::uint8_t> contents) {
  // trunc drops what the file held, and flush makes a failure to reach the system show up here.
  std::ofstream out(file, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.write(reinterpret_cast<const char*>(contents.data()),
                 static_cast<std::streamsize>(contents.size())) ||
      !out.flush()) {
    return {ImageError::kCannotWrite, 0};
  }
  return {};
}

ImageOutcome FlashImage::Attach(const std::filesystem::path& file,
                                std::vector<std::uint8_t>& contents) {
  const std::filesystem::path full = Absolute(file);
  std::error_code ec;
  const bool exists = std::filesystem::exists(full, ec);
  // An error from exists counts as a missing file, so creating it is tried.
  if (!exists) {
    if (WriteImageFile(full, contents).error != ImageError::kNone) {
      std::filesystem::remove(full, ec);  // nothing half-made left behind
      return {ImageError::kCannotCreate, 0};
    }
  } else {
    std::vector<std::uint8_t> loaded;
    const ImageOutcome read = ReadImageFile(full, contents.size(), loaded);
    if (read.error != ImageError::kNone) return read;
    contents = std::move(loaded);
  }
  // A file marked read-only stays so even for a user the system would let
  // write it (root, say): the mark is what the user meant.
  const auto perms = std::filesystem::status(full, ec).permissions();
  // If the status cannot be read, the file counts as unmarked and the open below decides.
  const bool marked =
      !ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
  auto stream = marked ? std::make_unique<std::fstream>()
                       : std::make_unique<std::fstream>(
                             full, std::ios::in | std::ios::out | std::ios::binary);
  // The old stream and status are dropped only here, after every failure return, so a failed
  // Attach keeps the previous image.
  file_.reset();
  status_ = ImageStatus{};
  status_.path = full.u16string();
  status_.inSync = true;
  // An unmarked file that still will not open for writing ends up read-only, like a marked one.
  if (stream->is_open()) {
    file_ = std::move(stream);
    status_.state = ImageState::kWritable;
  } else {
    status_.state = ImageState::kReadOnly;
  }
  return {};
}

void FlashImage::Detach() {
  file_.reset();
  status_ = ImageStatus{};
}

void FlashImage::Refuse(const std::filesystem::path& file, const ImageOutcome& why) {
  file_.reset();
  status_ = ImageStatus{};
  status_.path = Absolute(file).u16string();
  status_.state =
      why.error == ImageError::kWrongSize ? ImageState::kWrongSize : ImageState::kCannotOpen;
  status_.sizeFound = why.sizeFound;
}

bool FlashImage::Write(std::uint32_t offset, std::span<const std::uint8_t> bytes) {
  // clear lifts a failed state left by an earlier write, so this write is tried.
  file_->clear();
  file_->seekp(offset);
  file_->write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  file_->flush();
  return static_cast<bool>(*file_);
}

void FlashImage::WriteThrough(std::uint32_t offset, std::span<const std::uint8_t> bytes,
                              std::span<const std::uint8_t> all) {
  if (status_.state == ImageState::kReadOnly) {
    status_.inSync = false;
    return;
  }
  if (!file_) return;
  // After a failed write inSync is false, so the next write sends the whole array from 0, and its
  // success restores inSync.
  status_.inSync = status_.inSync ? Write(offset, bytes) : Write(0, all);
}

}  // namespace lyntosim
