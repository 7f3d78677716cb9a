// The C boundary's guard: every function a host or an adapter calls through a
// C table (CLAP's records, VST3's vtables, LV2's descriptors) is one of these
// thunks. It calls the real function and returns the interface's failure
// value when anything inside throws, so that no exception leaves the module.
//
//   const clap_plugin_params clapParams = {kit::guarded<paramsCount>, ...};
//   kit::guarded<process, kInternalError>   // a failure value of its own
//
// Without one, the failure value is the return type's zero: false, nullptr,
// 0 (CLAP_PROCESS_ERROR for a process status); void calls just return.
#pragma once

#include <type_traits>

namespace kit {
namespace guard_detail {

template <auto F, auto Fail, class Signature>
struct Thunk;

// The thunk keeps the function's calling convention by taking its type from
// the function itself; the convention macros of CLAP and VST3 are empty or
// ignored on the 64-bit targets, so a plain function type covers them.
template <auto F, auto Fail, class R, class... Args>
struct Thunk<F, Fail, R (*)(Args...)> {
    static R call(Args... args) noexcept {
        try {
            return F(args...);
        } catch (...) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R(Fail);
        }
    }
};

struct Zero {
    template <class T>
    constexpr explicit operator T() const {
        return T{};
    }
};

}  // namespace guard_detail

template <auto F, auto Fail = guard_detail::Zero{}>
inline constexpr auto guarded = &guard_detail::Thunk<F, Fail, decltype(F)>::call;

// The same guard around a body where a thunk does not fit (a virtual or a
// member called from a C function).
template <class R, class Body>
R guardedCall(R failValue, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failValue;
    }
}

}  // namespace kit
