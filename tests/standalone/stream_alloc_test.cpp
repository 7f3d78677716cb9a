// The audio callback's work allocates nothing, from the first callback (which
// starts the plug-in processing) to the last (which stops it): the real
// dorv.clap, live input and a looped file, blocks longer than the plug-in's
// maximum included.
#include "stream_processor.h"
#include "support/alloc_count.h"

#include "host/host.h"
#include "host/instance.h"
#include "host/library.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr uint32_t kMaxFrames = 256;

TEST(StreamProcessorAllocation, NoneInAnyCallback) {
    for (const bool looped : {false, true}) {
        SCOPED_TRACE(looped ? "looped file" : "live input");
        std::string error;
        auto library = kithost::PluginLibrary::open(DORV_CLAP_PATH, &error);
        ASSERT_TRUE(library) << error;
        kithost::Host host;
        auto plugin = kithost::Instance::open(*library, host, "io.tvq.dorv", &error);
        ASSERT_TRUE(plugin) << error;
        ASSERT_TRUE(plugin->activate(48000, 1, kMaxFrames));

        std::vector<std::vector<float>> loop;
        if (looped) loop = {std::vector<float>(1000, 0.25f)};  // mono: both channels
        standalone::StreamProcessor processor(*plugin, kMaxFrames, std::move(loop));
        std::vector<float> in(4096, 0.5f), outL(4096), outR(4096), outC(4096);
        const float* ins[] = {in.data()};
        float* outs[] = {outL.data(), outR.data(), outC.data()};

        long calls = 0;
        std::thread audio([&] {
            testsupport::AllocationCount count;
            for (uint32_t frames : {1u, 64u, 256u, 257u, 1000u, 4096u, 3u})
                processor.run(ins, 1, outs, 3, frames);
            processor.pause();
            processor.run(ins, 1, outs, 3, 64);
            calls = count.calls();
        });
        audio.join();
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(processor.paused());
        EXPECT_FALSE(plugin->isProcessing());
    }
}

}  // namespace
