// The strict host's contract check against the probe plug-in, the test
// playing the plug-in's side of the host calls where it must misbehave.
#include "host/contract_check.h"

#include <gtest/gtest.h>

#include <clap/ext/params.h>

#include <string>

namespace kithost {
namespace {

constexpr clap_id kGain = 7;

class ContractCheckTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        library_ = PluginLibrary::open(PROBE_PATH, &error);
        ASSERT_NE(library_, nullptr) << error;
        probe_ = Instance::open(*library_, host_, "kit.test.probe", &error);
        ASSERT_NE(probe_, nullptr) << error;
    }
    // Sets the gain through a flush whose output the host looks at or not.
    void setGain(ContractCheck& check, double value, bool seen) {
        // A change that is not observed is one the host has not been told of, which the rescan
        // test needs.
        InputEventList in;
        in.paramValue(0, kGain, value);
        OutputEventList out;
        ASSERT_TRUE(probe_->flush(in, out));
        if (seen) check.observe(out);
    }
    // Goes through the host's own extension table, the way a plug-in would call it.
    void rescan(uint32_t flags) {
        static_cast<const clap_host_params*>(
            host_.clap()->get_extension(host_.clap(), CLAP_EXT_PARAMS))
            ->rescan(host_.clap(), flags);
    }
    // Pushes the event from the test itself, so that begin and end can be sent out of balance.
    void gesture(ContractCheck& check, uint16_t type) {
        clap_event_param_gesture g{{sizeof g, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0}, kGain};
        OutputEventList out;
        out.clap()->try_push(out.clap(), &g.header);
        check.observe(out);
    }

    // Members are destroyed in reverse order: the instance goes first, while its host and library
    // still exist.
    std::unique_ptr<PluginLibrary> library_;
    Host host_;
    std::unique_ptr<Instance> probe_;
};

TEST_F(ContractCheckTest, ARescanWithoutValuesIsABreachOnlyWhileAChangeIsUnseen) {
    ContractCheck check(*probe_);
    // 1.0 is the gain's default, known before any event has been observed.
    EXPECT_EQ(check.seen(kGain), 1.0);
    setGain(check, 0.5, true);
    EXPECT_EQ(check.seen(kGain), 0.5);
    rescan(CLAP_PARAM_RESCAN_TEXT);
    EXPECT_TRUE(check.breaches().empty());

    setGain(check, 0.25, false);
    // The plug-in is at 0.25 while the host last saw 0.5, so a rescan that leaves out the values
    // is a breach.
    rescan(CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO);
    ASSERT_EQ(check.breaches().size(), 1u);
    EXPECT_NE(check.breaches()[0].find("parameter 7 is 0.250000"), std::string::npos)
        << check.breaches()[0];
    // This rescan brings the seen value up to date, so the next one without values adds no breach
    // and the count stays at 1.
    rescan(CLAP_PARAM_RESCAN_VALUES);
    EXPECT_EQ(check.seen(kGain), 0.25);
    rescan(CLAP_PARAM_RESCAN_TEXT);
    EXPECT_EQ(check.breaches().size(), 1u);
}

TEST_F(ContractCheckTest, RescanAllWhileActiveAndUnbalancedGesturesAreBreaches) {
    ContractCheck check(*probe_);
    // Allowed while inactive; the same call after activation is the first breach.
    rescan(CLAP_PARAM_RESCAN_ALL);
    EXPECT_TRUE(check.breaches().empty());
    ASSERT_TRUE(probe_->activate(48000.0, 32, 512));
    rescan(CLAP_PARAM_RESCAN_ALL);
    EXPECT_EQ(check.breaches().size(), 1u);
    probe_->deactivate();

    gesture(check, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(check.openGestures(), std::vector<clap_id>{kGain});
    // A second begin inside an open gesture is one breach, and the second end, with nothing open,
    // is another. With the rescan above that makes 3.
    gesture(check, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    gesture(check, CLAP_EVENT_PARAM_GESTURE_END);
    gesture(check, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_TRUE(check.openGestures().empty());
    EXPECT_EQ(check.breaches().size(), 3u);
}

TEST_F(ContractCheckTest, HostCallsOnTheWrongThreadAreBreaches) {
    ContractCheck check(*probe_);
    // Until this goes out of scope, the host takes the current thread for the audio thread, so no
    // second thread is needed.
    Host::AudioThreadScope audio(host_);
    rescan(CLAP_PARAM_RESCAN_TEXT);
    ASSERT_EQ(check.breaches().size(), 1u);
    EXPECT_NE(check.breaches()[0].find("off the main thread"), std::string::npos);
}

}  // namespace
}  // namespace kithost
