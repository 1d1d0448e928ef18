/*
 * Reads a file in 64 KiB pieces into one buffer and cuts batches of lines from it. start_ marks
 * what has been yielded and scanned_ how far a newline search has already gone, so fill can drop
 * yielded bytes and next never rescans them. A failure empties the reader and marks it ended.
 */
#include "plugins/fs/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "context/assets/utf8.h"
#include "plugins/fs/file_operations.h"
#include "plugins/fs/fs_text.h"

namespace shell::fs {

std::expected<LineReader, std::string> LineReader::open(const CheckedPath& path) {
  // Read-only through open_file, so the regular-file and no-wait rules apply here too.
  auto file = open_file(path, OpenOptions{.read = true});
  if (!file) return std::unexpected(file.error());
  return LineReader(std::move(file->fd), path.sent);
}

std::expected<bool, std::string> LineReader::fill() {
  if (start_ > 0) {
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
  }
  // Read in small pieces, so a reader left between batches holds little beyond its lines.
  const std::size_t filled = buffer_.size();
  buffer_.resize(filled + fill_piece);
  for (;;) {
    const ssize_t got = ::read(fd_.get(), buffer_.data() + filled, fill_piece);
    // Retries a read that a signal interrupted.
    if (got < 0 && errno == EINTR) continue;
    buffer_.resize(filled + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) return std::unexpected(failure(text::cannot_read, sent_, errno));
    return got > 0;
  }
}

std::expected<LineBatch, std::string> LineReader::next() {
  LineBatch batch;
  std::size_t bytes = 0;
  // The byte count is checked before each line, so the last line can take a batch past
  // batch_bytes.
  while (batch.lines.size() < batch_lines && bytes < batch_bytes) {
    const auto newline = buffer_.find('\n', std::max(start_, scanned_));
    if (newline == std::string::npos && !end_of_file_) {
      scanned_ = buffer_.size();
      if (scanned_ - start_ > read_limit_bytes) return std::unexpected(fail(text::line_too_long));
      auto more = fill();
      if (!more) return std::unexpected(more.error());
      end_of_file_ = !*more;
      continue;
    }
    // Reached only at end of file. "a\r\nb" yields "a" and then "b" without any newline; the next
    // pass finds start_ at the buffer's end and marks the batch done.
    if (newline == std::string::npos && start_ == buffer_.size()) {
      batch.done = true;
      break;
    }
    const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
    if (end - start_ > read_limit_bytes) return std::unexpected(fail(text::line_too_long));
    std::string line = buffer_.substr(start_, end - start_);
    start_ = newline == std::string::npos ? end : end + 1;
    scanned_ = start_;
    if (line.ends_with('\r')) line.pop_back();
    if (!context::assets::is_valid_utf8(line)) return std::unexpected(fail(text::not_utf8));
    bytes += line.size();
    batch.lines.push_back(std::move(line));
  }
  // What a long line made the buffer hold goes back once that line is out.
  if (buffer_.capacity() > 4 * fill_piece && buffer_.size() - start_ < fill_piece) {
    buffer_.erase(0, start_);
    scanned_ -= start_;
    start_ = 0;
    buffer_.shrink_to_fit();
  }
  return batch;
}

// A reader that failed yields nothing more, so what it read goes at once.
std::string LineReader::fail(std::string_view reason) {
  // After this, next finds an empty buffer at end of file and answers an empty batch that is done.
  buffer_ = {};
  start_ = scanned_ = 0;
  end_of_file_ = true;
  return std::string(text::cannot_read) + sent_ + ": " + std::string(reason);
}

}  // namespace shell::fs
