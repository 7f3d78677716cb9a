// The VST3 class id of a CLAP plug-in, derived from its CLAP id.
//
// Rule (fixed for good: host projects store the id, so it must never change):
// the 128-bit FNV-1a hash of the UTF-8 bytes of the CLAP plug-in id (without
// the terminating zero), offset basis 0x6c62272e07bb014262b821756295c58d,
// prime 2^88 + 0x13b, written most significant byte first into the 16 bytes
// of the class id. "io.tvq.dorv" gives A00AE0BC A3DB2B35 8D2D3F6D 2A2F74C1
// (checked by the tests).
#pragma once

#include <travesty/base.h>

#include <string_view>

namespace kit::vst3 {

void classIdFor(std::string_view clapId, v3_tuid out);

}  // namespace kit::vst3
