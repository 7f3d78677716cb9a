#include "adapters/vst3/class_id.h"

namespace kit::vst3 {
namespace {

uint8_t byteOf(uint32_t word, int shift) {
    return static_cast<uint8_t>(word >> shift);
}

// The id whose text is the four words, laid out as travesty's V3_ID lays out
// interface ids. Where VST3 reads an id as a COM GUID (Windows), the first
// word and the two halves of the second are little-endian fields; elsewhere
// every word is stored most significant byte first.
void layOut(const uint32_t (&w)[4], v3_tuid out) {
#if V3_COM_COMPAT
    const uint8_t head[8] = {byteOf(w[0], 0),  byteOf(w[0], 8),  byteOf(w[0], 16), byteOf(w[0], 24),
                             byteOf(w[1], 16), byteOf(w[1], 24), byteOf(w[1], 0),  byteOf(w[1], 8)};
#else
    const uint8_t head[8] = {byteOf(w[0], 24), byteOf(w[0], 16), byteOf(w[0], 8), byteOf(w[0], 0),
                             byteOf(w[1], 24), byteOf(w[1], 16), byteOf(w[1], 8), byteOf(w[1], 0)};
#endif
    for (int i = 0; i < 8; ++i) out[i] = head[i];
    for (int i = 0; i < 8; ++i) out[8 + i] = byteOf(w[2 + i / 4], 24 - 8 * (i % 4));
}

}  // namespace

void classIdFor(std::string_view clapId, v3_tuid out) {
    using u128 = unsigned __int128;
    const u128 prime = (u128(1) << 88) | 0x13b;
    u128 hash = (u128(0x6c62272e07bb0142ull) << 64) | 0x62b821756295c58dull;
    for (char c : clapId) {
        hash ^= static_cast<unsigned char>(c);
        hash *= prime;
    }
    const uint32_t words[4] = {uint32_t(hash >> 96), uint32_t(hash >> 64), uint32_t(hash >> 32),
                               uint32_t(hash)};
    layOut(words, out);
}

}  // namespace kit::vst3
