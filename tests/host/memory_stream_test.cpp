/*
 * Runs one table of cases through both an in-stream and an out-stream, so reading and writing must
 * split and fail in the same way. Each case sets a chunk limit and a fault, then lists what
 * successive calls through the CLAP function table return. Separate tests cover a round trip of
 * binary data and null buffers.
 */
#include "host/memory_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kithost {
namespace {

constexpr std::string_view kData = "0123456789";

struct StreamCase {
    const char* name;
    uint64_t maxChunk;
    StreamFault fault;
    uint64_t request;              // bytes asked for in each call
    std::vector<int64_t> returns;  // what each successive call answers
};

// The number in a fault is a byte position. With chunks of 4 and a fault at 6, the first call
// moves bytes 0 to 3, the second stops after 2 more, and later calls give -1 for an error or 0 for
// a stall.
const StreamCase kCases[] = {
    {"whole", kUnlimited, {}, 100, {10, 0}},
    {"chunked", 4, {}, 100, {4, 4, 2, 0}},
    {"request smaller than chunk", 4, {}, 3, {3, 3, 3, 1, 0}},
    {"one byte", 1, {}, 100, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {"error cuts the crossing call", 4, {StreamFault::Kind::Error, 6}, 100, {4, 2, -1, -1}},
    {"error at once", 4, {StreamFault::Kind::Error, 0}, 100, {-1, -1}},
    {"stall cuts the crossing call", 4, {StreamFault::Kind::Stall, 6}, 100, {4, 2, 0, 0}},
    {"fault beyond the data", kUnlimited, {StreamFault::Kind::Error, 50}, 100, {10, 0}},
};

// Sums the bytes a case transfers; 0 and -1 add nothing, so {4, 2, -1, -1} gives 6.
uint64_t moved(const std::vector<int64_t>& returns) {
    uint64_t n = 0;
    for (int64_t r : returns) n += r > 0 ? static_cast<uint64_t>(r) : 0;
    return n;
}

TEST(MemoryStream, ReadHandsOverAtMostTheChunkAndFailsAsTold) {
    for (const StreamCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MemoryInStream in(kData, c.maxChunk);
        in.setFault(c.fault);
        std::string got;
        for (int64_t expected : c.returns) {
            // Must hold the largest request in the table, which is 100.
            char buffer[128] = {};
            const int64_t n = in.clap()->read(in.clap(), buffer, c.request);
            // Stops the test at once, because the later expected values assume that this call
            // moved the right number of bytes.
            ASSERT_EQ(n, expected);
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
        }
        EXPECT_EQ(got, kData.substr(0, moved(c.returns)));
        EXPECT_EQ(in.position(), got.size());
        EXPECT_EQ(in.calls(), c.returns.size());
    }
}

TEST(MemoryStream, WriteTakesAtMostTheChunkAndFailsAsTold) {
    for (const StreamCase& c : kCases) {
        SCOPED_TRACE(c.name);
        MemoryOutStream out(c.maxChunk);
        out.setFault(c.fault);
        // The writer offers the rest of the data each time; once all is
        // written it offers nothing, which any stream answers with 0.
        size_t offset = 0;
        for (int64_t expected : c.returns) {
            const size_t left = kData.size() - offset;
            const uint64_t size = std::min<uint64_t>(c.request, left);
            const int64_t n = out.clap()->write(out.clap(), kData.data() + offset, size);
            ASSERT_EQ(n, expected);
            if (n > 0) offset += static_cast<size_t>(n);
        }
        EXPECT_EQ(out.text(), kData.substr(0, moved(c.returns)));
        EXPECT_EQ(out.calls(), c.returns.size());
    }
}

TEST(MemoryStream, WrittenBytesReadBackThroughAnInStream) {
    MemoryOutStream out(3);
    const std::vector<uint8_t> data = {0, 1, 2, 255, 254, 0, 7};
    // Seven bytes in chunks of 3 go out as 3, 3 and 1. The zeros and the 255 show that the data is
    // not handled as text.
    for (size_t done = 0; done < data.size();) {
        done += static_cast<size_t>(
            out.clap()->write(out.clap(), data.data() + done, data.size() - done));
    }
    MemoryInStream in(out.bytes(), 2);
    std::vector<uint8_t> back(data.size());
    for (size_t done = 0; done < back.size();) {
        done +=
            static_cast<size_t>(in.clap()->read(in.clap(), back.data() + done, back.size() - done));
    }
    EXPECT_EQ(back, data);
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(MemoryStream, NullBufferIsAnError) {
    MemoryOutStream out;
    MemoryInStream in(kData);
    EXPECT_EQ(out.clap()->write(out.clap(), nullptr, 4), -1);
    EXPECT_EQ(in.clap()->read(in.clap(), nullptr, 4), -1);
    // The refused read must not have moved the position.
    EXPECT_EQ(in.position(), 0u);
}

}  // namespace
}  // namespace kithost
