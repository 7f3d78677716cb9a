// The VST3 class id of a CLAP plug-in, derived from its CLAP id.
//
// Rule (fixed for good: host projects store the id, so it must never change):
// the 128-bit FNV-1a hash of the UTF-8 bytes of the CLAP plug-in id (without
// the terminating zero), offset basis 0x6c62272e07bb014262b821756295c58d,
// prime 2^88 + 0x13b, read as four 32-bit words, most significant first, that
// are the id's text. "io.tvq.dorv" reads A00AE0BC A3DB2B35 8D2D3F6D 2A2F74C1
// on every platform (checked by the tests): the bytes are laid out as
// travesty's V3_ID lays out interface ids, which on Windows is a COM GUID's.
#pragma once

#include <travesty/base.h>

#include <string_view>

namespace kit::vst3 {

void classIdFor(std::string_view clapId, v3_tuid out);

}  // namespace kit::vst3
