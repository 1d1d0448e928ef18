#pragma once
// Reads a text file line by line for "read_text_file_lines": each call of next() yields the
// following batch of lines, the last batch says it is the end. A line ends at "\n"; a "\r" before
// it goes too; the last line needs no "\n". Invalid UTF-8 in a line is an error, and so is a
// line longer than what one read may bring into memory.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "file_descriptor.h"
#include "plugins/fs/checked_path.h"

namespace shell::fs {

struct LineBatch {
  std::vector<std::string> lines;
  bool done = false;  // no line follows these
};

class LineReader {
 public:
  static constexpr std::size_t batch_lines = 1024;
  static constexpr std::size_t batch_bytes = 1 << 20;

  [[nodiscard]] static std::expected<LineReader, std::string> open(const CheckedPath& path);

  // After the end, every further call answers an empty batch that is done.
  [[nodiscard]] std::expected<LineBatch, std::string> next();

 private:
  LineReader(FileDescriptor fd, std::string sent) : fd_(std::move(fd)), sent_(std::move(sent)) {}

  static constexpr std::size_t fill_piece = 64 * 1024;

  // Reads more into the buffer; false at the end of the file.
  std::expected<bool, std::string> fill();
  [[nodiscard]] std::string fail(std::string_view reason);

  FileDescriptor fd_;
  std::string sent_;
  std::string buffer_;
  std::size_t start_ = 0;    // first byte of the buffer not yet yielded
  std::size_t scanned_ = 0;  // the buffer holds no line end before this
  bool end_of_file_ = false;
};

}  // namespace shell::fs
