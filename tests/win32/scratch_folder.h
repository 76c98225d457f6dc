// A fresh folder under the temporary directory for one run of the program,
// removed with everything in it when the object goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace spidemo::e2e {

class ScratchFolder {
 public:
  // tag goes into the folder's name, to tell runs apart when one is left over.
  static std::optional<ScratchFolder> Create(std::wstring_view tag);

  ScratchFolder(ScratchFolder&& other) noexcept;
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  const std::wstring& Path() const { return path_; }
  std::wstring File(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }
  // Copies source into this folder under the given name.
  bool CopyIn(const std::wstring& source, std::wstring_view name) const;
  // A new, empty folder inside this one.
  std::optional<std::wstring> Subfolder(std::wstring_view name) const;

 private:
  explicit ScratchFolder(std::wstring path) : path_(std::move(path)) {}
  std::wstring path_;
};

// The folder the running program was started from, without a trailing slash.
std::wstring ProgramFolder();

// Reads a whole file; nullopt when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::wstring& path);

}  // namespace spidemo::e2e
