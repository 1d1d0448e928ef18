#pragma once
// A forward iterator over the positions of an indexed source, giving At(source, index) at each.
// The source is held by value (a view or a pointer), so the iterator is as cheap as an index.

#include <cstddef>
#include <iterator>
#include <type_traits>

namespace context::assets {

template <typename Source, auto At>
class IndexIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::invoke_result_t<decltype(At), const Source&, std::size_t>;
  using difference_type = std::ptrdiff_t;

  IndexIterator() = default;
  IndexIterator(Source source, std::size_t index) : source_(source), index_(index) {}
  value_type operator*() const { return At(source_, index_); }
  IndexIterator& operator++() {
    ++index_;
    return *this;
  }
  IndexIterator operator++(int) {
    IndexIterator before = *this;
    ++index_;
    return before;
  }
  friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.index_ == b.index_; }

 private:
  Source source_{};
  std::size_t index_ = 0;
};

}  // namespace context::assets
