#pragma once
// A byte payload kept in the pieces it arrived in. A large upload is never joined into one
// buffer: joining would touch every byte once more, and growing one buffer copies it again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

namespace shell::ipc {

// Leaves a resized buffer's new bytes as they are, so a read fills fresh memory once, not twice.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  explicit UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

// One piece: the bytes of one request body.
using Piece = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

class SegmentedBytes {
 public:
  SegmentedBytes() = default;
  // One piece holding a copy of `bytes`.
  explicit SegmentedBytes(std::span<const std::uint8_t> bytes) { append(Piece(bytes.begin(), bytes.end())); }

  // Empty pieces are not kept.
  void append(Piece piece) {
    if (piece.empty()) return;
    size_ += piece.size();
    pieces_.push_back(std::move(piece));
  }

  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] const std::vector<Piece>& pieces() const { return pieces_; }

  // The same bytes, however they are cut into pieces.
  friend bool operator==(const SegmentedBytes& a, const SegmentedBytes& b) {
    return a.size_ == b.size_ && std::ranges::equal(a.pieces_ | std::views::join, b.pieces_ | std::views::join);
  }

 private:
  std::vector<Piece> pieces_;
  std::size_t size_ = 0;
};

}  // namespace shell::ipc
