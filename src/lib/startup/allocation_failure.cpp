// Replaces the global allocation functions: a failed allocation writes its size to standard error
// and aborts at once, without unwinding or clean-up. Linked only into the program.

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Formats into a stack buffer and writes with write(2), so reporting needs no heap while memory is
// exhausted; any size_t fits well within 80 bytes. The write's result is ignored because abort
// follows either way.
[[noreturn]] void allocation_failed(std::size_t size) {
  char line[80];
  const int length = std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", size);
  if (length > 0) {
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line, static_cast<std::size_t>(length));
  }
  std::abort();
}

// Throwing path for every plain and aligned operator new. A zero-byte request still gets a
// one-byte block. Alignments up to the default use malloc, larger ones posix_memalign, whose
// blocks free also releases. After each failure the installed new-handler runs and the allocation
// is retried; with no handler it reports the requested size and aborts, so this function itself
// never throws bad_alloc.
void* allocate(std::size_t size, std::size_t alignment) {
  const std::size_t request = size == 0 ? 1 : size;
  while (true) {
    void* block = nullptr;
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
      block = std::malloc(request);
    } else if (::posix_memalign(&block, alignment, request) != 0) {
      block = nullptr;
    }
    if (block != nullptr) return block;
    // A program that installed a new-handler gets its chance to free memory first.
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) allocation_failed(size);
    handler();
  }
}

// Nothrow path: one attempt, no new-handler, and null on failure.
void* allocate_or_null(std::size_t size, std::size_t alignment) noexcept {
  const std::size_t request = size == 0 ? 1 : size;
  if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return std::malloc(request);
  void* block = nullptr;
  return ::posix_memalign(&block, alignment, request) == 0 ? block : nullptr;
}

constexpr std::size_t default_alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

void* operator new(std::size_t size) { return allocate(size, default_alignment); }
void* operator new[](std::size_t size) { return allocate(size, default_alignment); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<std::size_t>(alignment));
}

// The nothrow forms keep their contract: the caller asked to see the failure and tests for it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size, default_alignment); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_or_null(size, default_alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_or_null(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_or_null(size, static_cast<std::size_t>(alignment));
}

// Every delete form ends in free, which releases blocks from both malloc and posix_memalign; the
// size and alignment arguments are not needed for that.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
