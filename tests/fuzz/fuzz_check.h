// A broken expectation in a fuzz target: says what, then aborts, so that
// libFuzzer keeps the input and a replay fails.
#pragma once

namespace dorvfuzz {

[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

}  // namespace dorvfuzz
