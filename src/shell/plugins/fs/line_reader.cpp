#include "plugins/fs/line_reader.h"

#include <cerrno>

#include "context/assets/utf8.h"
#include "plugins/fs/file_operations.h"
#include "plugins/fs/fs_text.h"

namespace shell::fs {

std::expected<LineReader, std::string> LineReader::open(const CheckedPath& path) {
  auto file = open_file(path, OpenOptions{.read = true});
  if (!file) return std::unexpected(file.error());
  return LineReader(std::move(file->fd), path.sent);
}

std::expected<bool, std::string> LineReader::fill() {
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd_.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(failure(text::cannot_read, sent_, errno));
    buffer_.append(chunk, static_cast<std::size_t>(got));
    return got > 0;
  }
}

std::expected<LineBatch, std::string> LineReader::next() {
  LineBatch batch;
  std::size_t bytes = 0;
  while (batch.lines.size() < batch_lines && bytes < batch_bytes) {
    const auto newline = buffer_.find('\n', start_);
    if (newline == std::string::npos && !end_of_file_) {
      auto more = fill();
      if (!more) return std::unexpected(more.error());
      end_of_file_ = !*more;
      continue;
    }
    if (newline == std::string::npos && start_ == buffer_.size()) {
      batch.done = true;
      break;
    }
    const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
    std::string line = buffer_.substr(start_, end - start_);
    start_ = newline == std::string::npos ? end : end + 1;
    if (line.ends_with('\r')) line.pop_back();
    if (!context::assets::is_valid_utf8(line))
      return std::unexpected(std::string(text::cannot_read) + sent_ + ": " + std::string(text::not_utf8));
    bytes += line.size();
    batch.lines.push_back(std::move(line));
  }
  return batch;
}

}  // namespace shell::fs
