// The base of the test host's COM objects: a reference count and a
// query_interface that hands out the object's faces (see adapters/vst3/com.h).
#pragma once

#include "adapters/vst3/com.h"

#include <atomic>
#include <cstdint>

namespace vst3host {

using kit::vst3::Face;

class HostObject {
  public:
    HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    uint32_t ref() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t unref() {
        const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    uint32_t refs() const { return refs_.load(std::memory_order_acquire); }

    // The funknown functions every face starts with.
    static v3_result V3_API queryInterface(void* self, const v3_tuid iid, void** obj);
    static uint32_t V3_API refFace(void* self);
    static uint32_t V3_API unrefFace(void* self);

  protected:
    virtual ~HostObject() = default;
    // The face offered for `iid` (its owner gets the reference), or null.
    virtual void* find(const v3_tuid iid) = 0;

  private:
    std::atomic<uint32_t> refs_{1};
};

#define VST3HOST_UNKNOWN                                                     \
    {                                                                        \
        vst3host::HostObject::queryInterface, vst3host::HostObject::refFace, \
            vst3host::HostObject::unrefFace                                  \
    }

// Drops the test's own reference when it goes.
template <class T>
struct Owned {
    T* object;
    explicit Owned(T* o) : object(o) {}
    ~Owned() { object->unref(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
};

}  // namespace vst3host
