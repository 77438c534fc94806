// An owned GObject reference: released exactly once, moved and never copied.
#pragma once

#include <memory>

namespace kavren::gtk {

// g_object_ref and g_object_unref, kept out of this header so that GLib's
// headers stay in the .cpp files.
void* ref_object(void* object);
void unref_object(void* object);

struct ObjectUnref {
  void operator()(void* object) const { unref_object(object); }
};

// Holds a reference the caller owned (a `_new` result or a transfer-full
// return value).
template <class T>
using ObjectRef = std::unique_ptr<T, ObjectUnref>;

// Takes a reference of its own to an object someone else owns.
template <class T>
ObjectRef<T> share_object(T* borrowed) {
  return ObjectRef<T>(static_cast<T*>(ref_object(borrowed)));
}

// A GLib source of the main context, removed with its owner unless it has
// ended itself first (its callback then calls `ended`).
class SourceId {
 public:
  SourceId() = default;
  ~SourceId() { remove(); }
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;

  void set(unsigned id) {
    remove();
    id_ = id;
  }
  void remove();
  void ended() { id_ = 0; }
  bool active() const { return id_ != 0; }

 private:
  unsigned id_ = 0;
};

}  // namespace kavren::gtk
