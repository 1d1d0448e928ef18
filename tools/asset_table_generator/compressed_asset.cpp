/*
 * Turns each front-end file into a brotli stream and, for ".js" and ".mjs" keys, a
 * "'sha256-<base64>'" hash of its uncompressed bytes. compress_files sorts file indexes by size,
 * largest first, and a pool of threads takes the next index from a shared atomic counter. Each
 * finished asset goes into the slot of its own index, so the result keeps the order of files. A
 * failure stops the threads from taking new files, and only the failure at the lowest index is
 * returned.
 */
#include "compressed_asset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <functional>
#include <numeric>
#include <thread>

#include <brotli/encode.h>
#include <openssl/evp.h>

namespace asset_table_generator {
namespace {

// Reads the whole file through one descriptor: open, fstat to check that it is a regular file and
// to size the buffer, then read until end of file; every error string ends with strerror(errno).
std::expected<std::vector<std::uint8_t>, std::string> read_file(const FrontendFile& file) {
  auto failure = [&file](std::string_view reason) {
    return std::unexpected(file.path.string() + ": " + std::string(reason) + ": " + std::strerror(errno));
  };
  const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failure("cannot open");
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // fstat succeeded but the file is not regular, so errno may be 0; EINVAL gives strerror a real
    // reason.
    errno = errno == 0 ? EINVAL : errno;
    return failure("cannot read");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (true) {
    if (done == bytes.size()) bytes.resize(done + 65536);  // the file may have grown since fstat
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A read interrupted by a signal is retried, not reported.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return failure("cannot read");
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

std::expected<std::vector<std::uint8_t>, std::string> compress(const FrontendFile& file,
                                                               const std::vector<std::uint8_t>& bytes, int quality) {
  // size is both the buffer capacity going in and the stream length coming out; it is never below
  // 64 bytes.
  std::size_t size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(bytes.size()), 64);
  std::vector<std::uint8_t> stream(size);
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(), &size,
                             stream.data())) {
    return std::unexpected(file.path.string() + ": cannot be compressed");
  }
  stream.resize(size);
  stream.shrink_to_fit();
  return stream;
}

// EVP_EncodeBlock writes 4 characters for each 3 digest bytes plus a NUL and returns the length
// without it: SHA-256's 32 bytes give 44 characters, ending in one '='.
std::string script_hash_of(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &digest_size, EVP_sha256(), nullptr);
  unsigned char text[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  const int length = EVP_EncodeBlock(text, digest, static_cast<int>(digest_size));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)) + "'";
}

bool is_script(std::string_view key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

std::expected<CompressedAsset, std::string> prepare(const FrontendFile& file, int quality) {
  auto bytes = read_file(file);
  if (!bytes) return std::unexpected(bytes.error());
  auto stream = compress(file, *bytes, quality);
  if (!stream) return std::unexpected(stream.error());
  CompressedAsset asset{file.key, std::move(*stream), std::nullopt};
  // The hash covers the uncompressed bytes, not the brotli stream.
  if (is_script(file.key)) asset.script_hash = script_hash_of(*bytes);
  return asset;
}

}  // namespace

std::expected<std::vector<CompressedAsset>, std::string> compress_files(const std::vector<FrontendFile>& files,
                                                                         int quality, unsigned threads) {
  // Indexed by position in files, not by finishing order, so assets come out in the order of
  // files.
  std::vector<std::optional<CompressedAsset>> done(files.size());
  // The largest files start first so that no thread is left with a big one at the end.
  std::vector<std::size_t> order(files.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::vector<std::uintmax_t> sizes(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    // On error, file_size with an error code returns uintmax_t(-1), which sorts that file first;
    // prepare then reports why it cannot be read.
    sizes[i] = std::filesystem::file_size(files[i].path, ec);
  }
  // stable_sort keeps the files' own order among files of equal size.
  std::ranges::stable_sort(order, std::greater{}, [&sizes](std::size_t i) { return sizes[i]; });
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex error_lock;
  std::optional<std::size_t> first_error_index;
  std::string first_error;

  auto work = [&] {
    // next++ is an atomic fetch-add, so each index goes to exactly one thread; failed is checked
    // before each new file, so a thread finishes its current file and then stops.
    for (std::size_t n = next++; n < files.size() && !failed; n = next++) {
      const std::size_t i = order[n];
      auto asset = prepare(files[i], quality);
      if (asset) {
        done[i] = std::move(*asset);
        continue;
      }
      // Of the failures seen before the others stopped, report the one first in key order.
      std::lock_guard lock(error_lock);
      // Threads fail in any order, so the lowest position in files is kept to make the message the
      // same on every run.
      if (!first_error_index || i < *first_error_index) {
        first_error_index = i;
        first_error = asset.error();
      }
      failed = true;
    }
  };
  std::vector<std::jthread> pool;
  // Clamped to between 1 and the file count, and the calling thread is one of the workers: 8
  // threads and 3 files start 2 jthreads. With no files the count is 1 and work returns at once.
  const unsigned count = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(files.size())));
  for (unsigned t = 1; t < count; ++t) pool.emplace_back(work);
  work();
  // Clearing joins every jthread, so done, failed and first_error are final before they are read.
  pool.clear();
  if (failed) return std::unexpected(first_error);

  std::vector<CompressedAsset> assets;
  assets.reserve(files.size());
  // Without a failure every index was taken and succeeded, so every optional holds a value.
  for (auto& asset : done) assets.push_back(std::move(*asset));
  return assets;
}

}  // namespace asset_table_generator
