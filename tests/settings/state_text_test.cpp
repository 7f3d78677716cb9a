// The plug-in's state: the full text for host projects, editor settings,
// the A/B slot inside a project, and hostile documents.
#include "host/memory_stream.h"
#include "kit/plugin/clap_extensions.h"
#include "kit/state/state_format.h"
#include "kit/state/text_limits.h"
#include "test_product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace settingstest;

// Saves through the CLAP extension as a host would. A CLAP stream may take fewer bytes than it is
// offered, so a small chunk checks that the save carries on until the whole text is out.
std::string saveThroughStream(Product& product, uint64_t chunk) {
    kithost::MemoryOutStream out(chunk);
    EXPECT_TRUE(kit::clapState.save(product.clapPlugin(), out.clap()));
    return out.text();
}

// Hands back the plug-in's answer instead of checking it, because some tests expect a refusal. The
// stream only views the text, which must outlive the call.
bool loadThroughStream(Product& product, const std::string& text, uint64_t chunk) {
    kithost::MemoryInStream in(std::string_view(text), chunk);
    return kit::clapState.load(product.clapPlugin(), in.clap());
}

void expectFiniteAndInRange(const Product& product) {
    for (const kit::ParamInfo& info : kParams) {
        const double v = product.value(info.id);
        EXPECT_TRUE(std::isfinite(v)) << info.key;
        EXPECT_GE(v, info.min) << info.key;
        EXPECT_LE(v, info.max) << info.key;
    }
    // The editor values are checked for being finite only; their limits are tested with the
    // clamping cases.
    EXPECT_TRUE(std::isfinite(product.zoom()));
    EXPECT_TRUE(std::isfinite(product.editorSize().width));
    EXPECT_TRUE(std::isfinite(product.editorSize().height));
}

TEST(StateText, UntouchedPluginSavesParametersZoomAndSizeOnly) {
    kithost::Host host;
    Product product(host.clap());
    // Glow, trails, the note and the A/B slot are left out while they hold their defaults. Zoom
    // and size are written even then, and a preset takes none of the editor's settings.
    EXPECT_EQ(product.stateText(),
              "kit-state 1\namount=50\nfrequency=1000\nshape=0\nbypass=0\n"
              "ui.zoom=1\nui.width=1000\nui.height=600\n");
    EXPECT_EQ(product.presetText(), "kit-state 1\namount=50\nfrequency=1000\nshape=0\nbypass=0\n");
}

TEST(StateText, EditorSettingsAreClampedAndSnapped) {
    struct Case {
        std::string lines;
        double zoom;
        float width, height, glow, trails;
    };
    // Zoom is held between 0.5 and 3, and width and height between 0 and 65536. Glow and trails
    // snap to the nearest allowed step, a tie going to the lower one: 0.25 lies halfway between 0
    // and 0.5 and gives 0, while 0.26 gives 0.5. Settings that are not named keep their defaults.
    const Case cases[] = {
        {"ui.zoom=0.1", 0.5, 1000, 600, 0.5f, 0.2f},
        {"ui.zoom=7", 3, 1000, 600, 0.5f, 0.2f},
        {"ui.zoom=1.25", 1.25, 1000, 600, 0.5f, 0.2f},
        {"ui.glow=0.25\nui.trails=0.45", 1, 1000, 600, 0.0f, 0.2f},
        {"ui.glow=0.26\nui.trails=0.46", 1, 1000, 600, 0.5f, 0.7f},
        {"ui.glow=0.75\nui.trails=0.1", 1, 1000, 600, 0.5f, 0.0f},
        {"ui.glow=5\nui.trails=-5", 1, 1000, 600, 1.0f, 0.0f},
        {"ui.width=1200", 1, 1200, 600, 0.5f, 0.2f},
        {"ui.height=700", 1, 1000, 700, 0.5f, 0.2f},
        {"ui.width=1e300\nui.height=-1e300", 1, 65536, 0, 0.5f, 0.2f},
    };
    for (const Case& c : cases) {
        kithost::Host host;
        Product product(host.clap());
        ASSERT_TRUE(product.loadState("kit-state 1\n" + c.lines + "\n")) << c.lines;
        EXPECT_EQ(product.zoom(), c.zoom) << c.lines;
        EXPECT_EQ(product.editorSize().width, c.width) << c.lines;
        EXPECT_EQ(product.editorSize().height, c.height) << c.lines;
        EXPECT_EQ(product.glow(), c.glow) << c.lines;
        EXPECT_EQ(product.trails(), c.trails) << c.lines;
        // The latest rescan request after a load has to tell the host that parameter values
        // changed, even if only editor settings were in the text.
        EXPECT_EQ(host.calls().rescanFlags.back(), uint32_t(CLAP_PARAM_RESCAN_VALUES));
    }
}

TEST(StateText, AWidthAloneKeepsTheUsersHeight) {
    kithost::Host host;
    Product product(host.clap());
    product.setUserSize(1100, 650);
    ASSERT_TRUE(product.loadState("kit-state 1\nui.width=1300\n"));
    EXPECT_EQ(product.editorSize().width, 1300);
    EXPECT_EQ(product.editorSize().height, 650);
}

// Everything a project keeps, different from every default.
void makeEverythingDifferent(Product& product) {
    // A failed assertion leaves this helper only; the calling test goes on from there.
    ASSERT_TRUE(product.loadPreset("Bright"));  // a preset name to keep
    product.setValue(kAmount, 1.0 / 3.0);
    product.setValue(kFrequency, 1234.5678901234567);
    product.setValue(kShape, 2);
    product.note = "slot A's note";
    // The first switch gives B a copy of A's preset name, which is why the round trip expects
    // "Bright" in both slots.
    product.switchAB();  // B is now active...
    product.setValue(kAmount, 0.1);
    product.setValue(kBypass, 1);
    product.note = "back\\slash = with \"quotes\"";
    product.switchAB();  // ...and A again, B holds its own setting
    product.setValue(kAmount, 77.77777777777777);
    // Zoom, size, glow and trails belong to the product and not to a slot. Glow and trails get
    // values that are already allowed steps, so loading does not move them.
    product.setZoom(1.75);
    product.setUserSize(1234.5f, 777.25f);
    product.setGlow(1.0f);
    product.setTrails(0.7f);
}

TEST(StateText, ProjectRoundTripIsBitExactInPiecesAndInAFreshInstance) {
    kithost::Host host;
    Product product(host.clap());
    makeEverythingDifferent(product);
    const std::string saved = saveThroughStream(product, kithost::kUnlimited);
    // The inactive slot travels as a whole state text escaped into one line, and kit.ab tells
    // which slot is active, 0 for A and 1 for B.
    EXPECT_NE(saved.find("text.kit.other="), std::string::npos);
    EXPECT_NE(saved.find("kit.ab=0\n"), std::string::npos);

    for (uint64_t chunk : {uint64_t(1), uint64_t(3), uint64_t(10), uint64_t(4096)}) {
        EXPECT_EQ(saveThroughStream(product, chunk), saved) << chunk;
        // Each copy has its own host, so nothing can come from the first product except through
        // the text.
        kithost::Host otherHost;
        Product copy(otherHost.clap());
        ASSERT_TRUE(loadThroughStream(copy, saved, chunk)) << chunk;
        EXPECT_EQ(saveThroughStream(copy, chunk), saved) << chunk;

        for (const kit::ParamInfo& info : kParams)
            EXPECT_EQ(std::bit_cast<uint64_t>(copy.value(info.id)),
                      std::bit_cast<uint64_t>(product.value(info.id)))
                << info.key;
        EXPECT_EQ(copy.zoom(), 1.75);
        EXPECT_EQ(copy.editorSize().width, 1234.5f);
        EXPECT_EQ(copy.editorSize().height, 777.25f);
        EXPECT_EQ(copy.glow(), 1.0f);
        EXPECT_EQ(copy.trails(), 0.7f);
        EXPECT_EQ(copy.currentPresetName(), "Bright");
        EXPECT_EQ(copy.note, "slot A's note");
        EXPECT_FALSE(copy.slotB());
        // Loading a project is not an undo step; the history starts empty.
        EXPECT_FALSE(copy.canUndo());

        // The other slot comes back with its own setting, text and preset name.
        copy.switchAB();
        EXPECT_TRUE(copy.slotB());
        EXPECT_EQ(copy.value(kAmount), 0.1);
        EXPECT_EQ(copy.value(kBypass), 1);
        EXPECT_EQ(copy.note, "back\\slash = with \"quotes\"");
        EXPECT_EQ(copy.currentPresetName(), "Bright");
        copy.switchAB();
        // Switching must not round or drop anything on the way, so two switches have to give the
        // same bytes again.
        EXPECT_EQ(saveThroughStream(copy, chunk), saved) << "switching twice changes nothing";
    }
}

TEST(StateText, SavedWithBActiveLoadsWithBActive) {
    kithost::Host host;
    Product product(host.clap());
    product.switchAB();
    product.setValue(kAmount, 5);
    const std::string saved = product.stateText();
    EXPECT_NE(saved.find("kit.ab=1\n"), std::string::npos);
    Product copy(host.clap());
    ASSERT_TRUE(copy.loadState(saved));
    EXPECT_TRUE(copy.slotB());
    EXPECT_EQ(copy.value(kAmount), 5);
    copy.switchAB();
    // B started from the untouched product, so A still holds the default of 50 behind it.
    EXPECT_EQ(copy.value(kAmount), 50);
}

TEST(StateText, ATextWithoutTheHeaderChangesNothing) {
    kithost::Host host;
    Product product(host.clap());
    makeEverythingDifferent(product);
    // Only a change between beginChange and endChange becomes an undo step, and the test needs one
    // to see that the history survives.
    product.beginChange();
    product.setValue(kShape, 1);
    product.endChange();
    ASSERT_TRUE(product.canUndo());
    const std::string before = product.stateText();
    const size_t undo = product.history().undoCount();

    // No version, no header at all, and a header that is not at the very first byte are refused
    // alike. Nothing may have been applied by then: values, history and the other slot all stay.
    for (std::string bad : {"", "kit-state", "amount=3\n", "\nkit-state 1\namount=3"}) {
        EXPECT_FALSE(loadThroughStream(product, bad, 5)) << bad;
        EXPECT_EQ(product.stateText(), before);
        EXPECT_EQ(product.history().undoCount(), undo);
        EXPECT_TRUE(product.hasOtherSlot());
    }
}

TEST(StateText, AHeaderAloneStartsAFreshHistoryAndKeepsTheRest) {
    kithost::Host host;
    Product product(host.clap());
    makeEverythingDifferent(product);
    product.beginChange();
    product.setValue(kShape, 1);
    product.endChange();
    const double amount = product.value(kAmount);
    // The header alone is a valid text. Settings it does not name keep their values, but the
    // history and the other slot are dropped in any case and A becomes active.
    ASSERT_TRUE(product.loadState("kit-state 1"));
    EXPECT_EQ(product.value(kAmount), amount);
    EXPECT_EQ(product.zoom(), 1.75);
    EXPECT_EQ(product.currentPresetName(), "Bright");
    EXPECT_FALSE(product.canUndo());
    EXPECT_FALSE(product.hasOtherSlot());
    EXPECT_FALSE(product.slotB());
}

TEST(StateText, HostileDocumentsNeverHurt) {
    // A fixed seed gives the same documents on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    auto randomBytes = [&](size_t n, std::string_view alphabet) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    const std::string all = [] {
        std::string s;
        for (int c = 0; c < 256; ++c) s += char(c);
        return s;
    }();
    // The length is given because the text holds a NUL; without it the string would end after four
    // characters. The pieces are those that matter to the parser, so random picks meet its special
    // cases often.
    const std::string nasty = std::string("=\\\r\n\0n.text.kit.otheramount1e9-+", 33);

    std::vector<std::string> documents;
    for (int i = 0; i < 200; ++i) {
        documents.push_back(randomBytes(rng() % 400, all));
        // The header gets these past the first check and into the line parser, while random bytes
        // alone will nearly always be refused.
        documents.push_back("kit-state 1\n" + randomBytes(rng() % 400, nasty));
    }
    // A nested other slot, escaped once more at each level.
    std::string nested = "kit-state 1\namount=3\ntext.note=inner\n";
    // Each pass escapes the text so far and puts it into a new other slot. Backslashes double
    // every time, so the text grows quickly with depth.
    for (int level = 0; level < 6; ++level)
        nested = "kit-state 1\namount=" + std::to_string(level * 10) +
                 "\nkit.ab=1\ntext.kit.other=" + kit::escapeText(nested) + "\n";
    documents.push_back(nested);
    // The outer document is valid but the slot inside it has no header, and kit.ab asks for B to
    // be active.
    documents.push_back("kit-state 1\ntext.kit.other=" + kit::escapeText("no header\namount=1") +
                        "\nkit.ab=1\n");
    documents.push_back(std::string("kit-state 1\nam\0ount=5\namount\r=5\namount=5\0\r\n", 40));
    // Values that overflow or are not numbers are to be skipped, while finite but huge ones such
    // as shape=1e308 are clamped to the parameter's range.
    documents.push_back(
        "kit-state 1\namount=1e999\nfrequency=-nan\nui.zoom=nan\nui.zoom=1e999\n"
        "ui.width=inf\nui.glow=-inf\nshape=1e308\nbypass=-1e308\n");

    for (const std::string& doc : documents) {
        kithost::Host host;
        Product product(host.clap());
        // The result is ignored on purpose: a refused document leaves a fresh product, which has
        // to pass the same checks.
        product.loadState(doc);
        expectFiniteAndInRange(product);
        // Whatever was loaded saves and reloads to the same text, A/B included.
        const std::string saved = product.stateText();
        Product copy(host.clap());
        ASSERT_TRUE(copy.loadState(saved));
        // The saved text need not equal the document, but saving it again after a reload must
        // change nothing.
        EXPECT_EQ(copy.stateText(), saved);
        // Brings the other slot's values into view for the same check, then goes back. The undo
        // and redo that follow must also be harmless when the history is empty.
        product.switchAB();
        expectFiniteAndInRange(product);
        product.switchAB();
        product.undo();
        product.redo();
        expectFiniteAndInRange(product);
    }
}

TEST(StateText, TheLongestStateOfLines) {
    std::string doc = "kit-state 1\n";
    const std::string lines[] = {"amount=12.5\n", "x=1\n", "text.t=v\n",
                                 "no equals\n",   "\n",    "frequency=1e999\n"};
    // Repeats the six lines in turn until the next would go over the limit, so the document comes
    // as close to it as whole lines allow without passing it.
    for (size_t i = 0; doc.size() + lines[i % 6].size() <= kit::kMaxStateTextBytes; ++i)
        doc += lines[i % 6];
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(loadThroughStream(product, doc, kithost::kUnlimited));
    EXPECT_EQ(product.value(kAmount), 12.5);
    // The overflowing frequency is skipped on each of its many lines, so the default stays.
    EXPECT_EQ(product.value(kFrequency), 1000);
}

// The product's own keys are no other version's, even those it leaves out.
TEST(StateText, OnlyKeysNoOneReadsAreKeptForAnotherVersion) {
    kithost::Host host;
    Product product(host.clap());
    ASSERT_TRUE(loadThroughStream(
        product, "kit-state 1\ntext.note=old\nfuture=1\ntext.future=two\nui.glow=1\n", 4096));
    EXPECT_EQ(product.note, "old");
    ASSERT_TRUE(product.loadPreset("Bright"));  // holds no note: the note is cleared
    EXPECT_EQ(product.note, "");
    const std::string saved = saveThroughStream(product, kithost::kUnlimited);
    EXPECT_EQ(saved.find("old"), std::string::npos) << saved;
    // Lines with unknown keys are kept and written last, even after a preset has been loaded. The
    // note's line is not among them, since the product reads that key itself.
    EXPECT_TRUE(saved.ends_with("\ntext.kit.preset=Bright\nfuture=1\ntext.future=two\n")) << saved;
    product.setGlow(0.5f);
    // At its default of 0.5 glow is not written. The loaded ui.glow=1 must not come back as a line
    // kept for another version either.
    EXPECT_EQ(saveThroughStream(product, kithost::kUnlimited).find("glow"), std::string::npos);
}

TEST(StateText, ZoomWithTheEditorOpenResizesThroughTheHost) {
    kithost::Host host;
    Product product(host.clap());
    product.setZoom(2);  // no editor: stored only
    EXPECT_TRUE(host.calls().resizeRequests.empty());
    ASSERT_TRUE(product.guiCreate());
    product.setZoom(1.5);
    // Only the zoom set while the editor is open reaches it; the earlier 2 was stored without a
    // call.
    EXPECT_EQ(product.editorLog.scales, std::vector<double>{1.5});
    ASSERT_EQ(host.calls().resizeRequests.size(), 1u);
    // The request is the base size times the zoom: 1000 by 600 at 1.5 gives 1500 by 900. The 9
    // below is clamped to 3 first and so asks for 3000 by 1800.
    EXPECT_EQ(host.calls().resizeRequests[0], (kithost::ResizeRequest{1500, 900}));
    product.setZoom(9);
    EXPECT_EQ(product.zoom(), 3);
    EXPECT_EQ(host.calls().resizeRequests.back(), (kithost::ResizeRequest{3000, 1800}));

    // A loaded size is fitted by the editor and taken only when the host agrees.
    ASSERT_TRUE(product.loadState("kit-state 1\nui.zoom=1\nui.width=100.5\nui.height=800.5\n"));
    // The editor raises the width of 100.5 to 400 and the height of 800.5 is rounded up to 801.
    EXPECT_EQ(host.calls().resizeRequests.back(), (kithost::ResizeRequest{400, 801}));
    ASSERT_EQ(product.editorLog.sizes.size(), 1u);
    EXPECT_EQ(product.editorLog.sizes[0], std::make_pair(400u, 801u));
    host.answers().requestResize = false;
    ASSERT_TRUE(product.loadState("kit-state 1\nui.width=900\nui.height=700\n"));
    EXPECT_EQ(host.calls().resizeRequests.back(), (kithost::ResizeRequest{900, 700}));
    // The host refused, so the editor got no second size. The loaded width is remembered all the
    // same.
    EXPECT_EQ(product.editorLog.sizes.size(), 1u);
    EXPECT_EQ(product.editorSize().width, 900);
}

}  // namespace
