// The product's parameters as a host reaches them by id: "clap.params" and
// parameter events in the process call and in flush.
#include "test_product.h"

#include <gtest/gtest.h>

#include <clap/ext/params.h>

#include <cstring>

namespace {

using namespace settingstest;

// Ids of no parameter: below the count at a position holding another id, and
// far above it.
#ifdef KIT_TEST_SPARSE_IDS
constexpr clap_id kUnknown[] = {0, 3, 41, 0xFFFFFFFF};
#else
// The four positions run from 0 to 3, so 4 is the first number past them. The sparse list also has
// 0 and 3: a lookup that mistook an id for a position would accept those.
constexpr clap_id kUnknown[] = {4, 40, 0xFFFFFFFF};
#endif

// The extension is fetched through the plug-in's own C interface, as a host does it. The pointer
// comes back untyped and can be null, so check it before the first call.
const clap_plugin_params* paramsOf(const Product& product) {
    const clap_plugin* plugin = product.clapPlugin();
    return static_cast<const clap_plugin_params*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
}

TEST(HostParams, InfoValuesAndTextsByIdAndUnknownIdsRefused) {
    kithost::Host host;
    Product product(host.clap());
    const clap_plugin* plugin = product.clapPlugin();
    const clap_plugin_params* params = paramsOf(product);
    ASSERT_TRUE(params);
    ASSERT_EQ(params->count(plugin), 4u);
    // Infos are asked for by position, values by the id found there, so this also holds when ids
    // and positions differ.
    for (uint32_t i = 0; i < 4; ++i) {
        clap_param_info info{};
        ASSERT_TRUE(params->get_info(plugin, i, &info));
        EXPECT_EQ(info.id, kParams[i].id);
        EXPECT_STREQ(info.name, std::string(kParams[i].name).c_str());
        // No parameter has -1 as its default, so a call that reported success without writing the
        // value would be noticed.
        double value = -1;
        ASSERT_TRUE(params->get_value(plugin, info.id, &value));
        EXPECT_EQ(value, kParams[i].defaultValue);
    }
    char text[64];
    ASSERT_TRUE(params->value_to_text(plugin, kShape, 2, text, sizeof text));
    EXPECT_STREQ(text, "Square");
    ASSERT_TRUE(params->value_to_text(plugin, kFrequency, 2500, text, sizeof text));
    EXPECT_STREQ(text, "2.50 kHz");
    double value = 0;
    ASSERT_TRUE(params->text_to_value(plugin, kAmount, "25", &value));
    EXPECT_EQ(value, 25);
    ASSERT_TRUE(params->text_to_value(plugin, kBypass, "on", &value));
    EXPECT_EQ(value, 1);

    for (clap_id id : kUnknown) {
        // An unknown id makes each call return false, and the product's own getter answers 0 for
        // it.
        EXPECT_FALSE(params->get_value(plugin, id, &value)) << id;
        EXPECT_FALSE(params->value_to_text(plugin, id, 1, text, sizeof text)) << id;
        EXPECT_FALSE(params->text_to_value(plugin, id, "1", &value)) << id;
        EXPECT_EQ(product.value(id), 0.0) << id;
        EXPECT_FALSE(product.setValue(id, 1.0)) << id;
    }
}

TEST(HostParams, EventsInProcessAndFlushReachTheirParameterOnly) {
    kithost::Host host;
    Product product(host.clap());
    Rig rig(product);
    kithost::InputEventList in;
    in.paramValue(0, kAmount, 20);
    in.paramValue(3, kShape, 2);
    in.paramValue(5, kFrequency, 1e9);  // clamped
    // These events carry the value 1. Had one landed on a parameter by position, the checks below
    // would find a changed amount, shape, frequency or bypass.
    for (clap_id id : kUnknown) in.paramValue(7, id, 1);
    kithost::OutputEventList out;
    rig.process(out, &in);
    EXPECT_EQ(product.value(kAmount), 20);
    EXPECT_EQ(product.value(kShape), 2);
    // 1e9 is far above the range and ends at its upper limit, 12000, instead of being dropped.
    EXPECT_EQ(product.value(kFrequency), 12000);
    EXPECT_EQ(product.value(kBypass), 0);

    kithost::InputEventList flushed;
    flushed.paramValue(0, kBypass, 1);
    flushed.paramValue(0, kAmount, 70);
    out.clear();
    // The second way in needs no process call. Shape gets no event here and has to keep the 2 from
    // the block before.
    paramsOf(product)->flush(product.clapPlugin(), flushed.clap(), out.clap());
    EXPECT_EQ(product.value(kBypass), 1);
    EXPECT_EQ(product.value(kAmount), 70);
    EXPECT_EQ(product.value(kShape), 2);
}

}  // namespace
