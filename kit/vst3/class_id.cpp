/*
 * Hashes a CLAP id in a single unsigned 128-bit integer whose multiplications wrap around.
 */
#include "kit/vst3/class_id.h"

namespace kit::vst3 {

void classIdFor(std::string_view clapId, v3_tuid out) {
    using u128 = unsigned __int128;
    const u128 prime = (u128(1) << 88) | 0x13b;
    u128 hash = (u128(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
    for (char c : clapId) {
        // Without the cast, a byte above 0x7F could sign-extend into the upper bits.
        hash ^= static_cast<unsigned char>(c);
        hash *= prime;
    }
    for (int i = 15; i >= 0; --i) {
        out[i] = static_cast<uint8_t>(hash);
        hash >>= 8;
    }
}

}  // namespace kit::vst3
