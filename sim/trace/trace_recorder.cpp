#include "sim/trace/trace_recorder.h"

#include <system_error>

namespace lyntosim {

namespace {

// A long transfer goes out in pieces of about this size, so that its text
// never has to be held whole.
constexpr std::size_t kFlushBytes = 1 << 20;
// Bytes formatted between checks of the text's size.
constexpr std::size_t kBytesPerPiece = 1024;

}  // namespace

void TraceRecorder::Start(const std::filesystem::path& file) {
  Stop();
  std::error_code ec;
  path_ = std::filesystem::absolute(file, ec);
  if (ec) path_ = file;
  status_ = TraceStatus{};
  status_.path = path_.u16string();
  status_.sckHz = sckHz_;
  if (sckHz_ == 0) {
    status_.error = TraceError::kBadRate;
    return;
  }
  auto stream =
      std::make_unique<std::ofstream>(path_, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!stream->is_open()) {
    status_.error = TraceError::kCannotCreate;
    return;
  }
  file_ = std::move(stream);
  writer_ = std::make_unique<VcdWriter>(TimingForRate(sckHz_));
  completeSize_ = writtenSize_ = 0;
  text_.clear();
  writer_->AppendHeader(text_);
  if (!WriteOut()) {
    Abandon();
    return;
  }
  completeSize_ = writtenSize_;
  status_.active = true;
}

void TraceRecorder::Stop() {
  file_.reset();
  writer_.reset();
  status_.active = false;
}

void TraceRecorder::Record(bool chipSelected, BitOrder order, std::span<const std::uint8_t> sent,
                           std::span<const std::uint8_t> received) {
  if (!file_) return;
  try {
    RecordOrThrow(chipSelected, order, sent, received);
  } catch (...) {
    // Out of memory for the text, say: what is written so far stays whole.
    Abandon();
  }
}

void TraceRecorder::RecordOrThrow(bool chipSelected, BitOrder order,
                                  std::span<const std::uint8_t> sent,
                                  std::span<const std::uint8_t> received) {
  text_.clear();
  writer_->BeginTransfer(text_, chipSelected);
  const std::size_t count = sent.size() < received.size() ? sent.size() : received.size();
  for (std::size_t done = 0; done < count; done += kBytesPerPiece) {
    const std::size_t n = count - done < kBytesPerPiece ? count - done : kBytesPerPiece;
    writer_->AppendBytes(text_, order, sent.subspan(done, n), received.subspan(done, n));
    if (text_.size() >= kFlushBytes && !WriteOut()) {
      Abandon();
      return;
    }
  }
  writer_->EndTransfer(text_);
  if (!WriteOut()) {
    Abandon();
    return;
  }
  completeSize_ = writtenSize_;
  ++status_.transfers;
}

bool TraceRecorder::WriteOut() {
  file_->write(text_.data(), static_cast<std::streamsize>(text_.size()));
  file_->flush();
  if (!*file_) return false;
  writtenSize_ += text_.size();
  text_.clear();
  return true;
}

void TraceRecorder::Abandon() {
  if (!file_) return;  // nothing being written, nothing to cut
  Stop();
  // Cut off the partial transfer so the file still ends on a whole one.
  std::error_code ec;
  std::filesystem::resize_file(path_, completeSize_, ec);
  status_.error = TraceError::kWriteFailed;
}

}  // namespace lyntosim
