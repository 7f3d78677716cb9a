// The COM-style object model VST3 uses, on the travesty declarations: an
// interface pointer is the address of a slot whose first word points at a
// table of functions (query_interface, ref, unref, then the interface's own).
// Our objects keep one Face per interface they offer; a Face also remembers
// its owner, so a call's `self` leads back to the object.
#pragma once

#include <travesty/base.h>

#include <atomic>
#include <cstdint>

namespace kit::vst3 {

template <class Table>
struct Face {
    const Table* table;
    void* owner;
};

template <class Owner>
Owner* ownerOf(void* self) {
    return static_cast<Owner*>(static_cast<Face<void>*>(self)->owner);
}

inline bool sameId(const v3_tuid a, const v3_tuid b) {
    return v3_tuid_match(a, b);
}

// The funknown part of any interface pointer a host hands us.
inline v3_funknown* unknownOf(void* obj) {
    return *static_cast<v3_funknown**>(obj);
}

inline void release(void* obj) {
    if (obj) unknownOf(obj)->unref(obj);
}

inline void retain(void* obj) {
    if (obj) unknownOf(obj)->ref(obj);
}

// The interface `iid` of a host object as `T**`, with a reference the caller
// releases; null when the object does not offer it.
template <class T>
T** queryInterface(void* obj, const v3_tuid iid) {
    if (!obj) return nullptr;
    void* out = nullptr;
    if (unknownOf(obj)->query_interface(obj, iid, &out) != V3_OK) return nullptr;
    return static_cast<T**>(out);
}

// The function table behind a host's interface pointer, for interfaces that
// travesty gives no C++ table of their own (see tables.h).
template <class Table, class T>
const Table* tableOf(T** obj) {
    return *reinterpret_cast<const Table* const*>(obj);
}

// Holds a counted reference to a host object (or to one of ours).
template <class T>
class Ref {
  public:
    Ref() = default;
    // Takes over a reference the caller already holds.
    static Ref adopt(T** obj) {
        Ref r;
        r.obj_ = obj;
        return r;
    }
    // Adds a reference of its own.
    static Ref share(T** obj) {
        retain(obj);
        return adopt(obj);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : obj_(other.obj_) { other.obj_ = nullptr; }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            reset();
            obj_ = other.obj_;
            other.obj_ = nullptr;
        }
        return *this;
    }
    ~Ref() { reset(); }

    void reset() {
        release(obj_);
        obj_ = nullptr;
    }
    T** get() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }

  private:
    T** obj_ = nullptr;
};

// A reference count that deletes its owner at zero.
class RefCount {
  public:
    uint32_t add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count after the release; the caller deletes itself at zero.
    uint32_t drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }

  private:
    std::atomic<uint32_t> count_{1};
};

}  // namespace kit::vst3
