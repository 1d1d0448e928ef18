#pragma once
// Owning holders for GLib-allocated objects: every GObject, GError, GBytes and g_malloc'd
// text the shell touches lives in one of these, so no path leaks or double-frees a reference.

#include <memory>
#include <utility>

#include <glib-object.h>
#include <glib.h>

namespace shell {

// One strong reference to a GObject (or a subclass); unrefs on destruction.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own to a borrowed object ("transfer none").
  static GObjectPtr retain(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_) g_object_unref(object_);
  }

  [[nodiscard]] T* get() const { return object_; }
  [[nodiscard]] T* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// A weak reference to a GObject: it keeps nothing alive and knows when the object is gone. The
// reference lives on the heap, so moving the holder (on any thread) never touches the object.
template <typename T>
class GWeakPtr {
 public:
  explicit GWeakPtr(T* object) : ref_(new GWeakRef) { g_weak_ref_init(ref_.get(), object); }

  // A strong reference while the object lives, empty once it is gone.
  [[nodiscard]] GObjectPtr<T> get() const {
    return GObjectPtr<T>::adopt(ref_ ? static_cast<T*>(g_weak_ref_get(ref_.get())) : nullptr);
  }

 private:
  struct Clear {
    void operator()(GWeakRef* ref) const {
      g_weak_ref_clear(ref);
      delete ref;
    }
  };
  std::unique_ptr<GWeakRef, Clear> ref_;
};

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
// Pass `std::out_ptr`-style: GError* raw = nullptr; call(..., &raw); GErrorPtr error(raw);
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GStrvFree {
  void operator()(char** strings) const { g_strfreev(strings); }
};
using GStrvPtr = std::unique_ptr<char*, GStrvFree>;

struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace shell
