// What a CLAP host offers beyond the basics, through our host: the remote
// controls page and the host's indications (their marks: tests/ui/host_marks_test.cpp).
#include "support/dorv.h"

#include "clap_extras.h"

#include <cstring>
#include <vector>

namespace {

using namespace dorvtest;

TEST(RemoteControls, OnePageWithTheEightParametersInTheEditorsOrder) {
    Dorv dorv;
    const auto* remote =
        dorv->extension<kit_clap_plugin_remote_controls>(KIT_CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(dorv->extension<kit_clap_plugin_remote_controls>(KIT_CLAP_EXT_REMOTE_CONTROLS_COMPAT),
              remote);
    const clap_plugin* p = dorv->plugin();
    ASSERT_EQ(remote->count(p), 1u);
    kit_clap_remote_controls_page page;
    std::memset(&page, 0x5A, sizeof page);
    ASSERT_TRUE(remote->get(p, 0, &page));
    EXPECT_STREQ(page.page_name, "Dorv");
    EXPECT_STREQ(page.section_name, "Dorv");
    EXPECT_EQ(page.page_id, 0u);
    EXPECT_FALSE(page.is_for_preset);
    const clap_id order[] = {kAmount,   kFrequency,   kPinch, kDirection,
                             kHitsOnly, kSensitivity, kMix,   kDelta};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(page.param_ids[i], order[i]) << "slot " << i;
    EXPECT_FALSE(remote->get(p, 1, &page));
}

TEST(ParamIndication, TheHostsCallsAreTakenForKnownParametersOnly) {
    Dorv dorv;
    const auto* ext =
        dorv->extension<kit_clap_plugin_param_indication>(KIT_CLAP_EXT_PARAM_INDICATION);
    ASSERT_NE(ext, nullptr);
    const clap_plugin* p = dorv->plugin();
    const kit_clap_color green = {255, 40, 200, 90};
    // Unknown ids, null colours and texts and unknown states are taken quietly.
    ext->set_mapping(p, 99, true, &green, "CC 7", "Knob 1");
    ext->set_mapping(p, kAmount, true, nullptr, nullptr, nullptr);
    ext->set_automation(p, kMix, 17, &green);
    ext->set_automation(p, kMix, 2, nullptr);
    ext->set_mapping(p, kAmount, false, nullptr, nullptr, nullptr);
    ext->set_automation(p, kMix, 0, nullptr);
    // Nothing of it is saved.
    Dorv fresh;
    EXPECT_EQ(dorv->saveState(), fresh->saveState());
}

}  // namespace
