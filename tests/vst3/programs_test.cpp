// build/dorv.vst3's factory presets as a VST3 host sees them: the root
// unit's program list and its program change parameter, and the parameter
// finder of the editor's view.
#include "host/vst3_host.h"

#include "support/dorv.h"
#include "ui/x11_fixture.h"

#include <gtest/gtest.h>

#include <travesty/unit.h>
#include <travesty/view.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using vst3host::ComponentHandler;
using vst3host::HandlerCall;
using vst3host::HostContext;
using vst3host::Module;
using vst3host::Owned;
using vst3host::PlugFrame;
using vst3host::Plugin;
using vst3host::RunLoop;

// Loads the module once and drives a new instance in each test through its VST3 interfaces. A
// program is chosen by setting a normalised parameter on the controller, and the effect is read
// back from parameter values, from the text of the saved state and from the restart calls the
// component handler has collected. Two tests also create the editor's view: one attaches it to an
// X11 window and clicks Undo, the other asks which parameter lies under a point.
constexpr uint32_t kProgram = 0x70726F67;
constexpr int32_t kPrograms = 15;

// The module stays loaded for the whole program, as hosts keep it (and as
// the leak checker needs the GL driver an editor brings in to stay).
const Module* dorvModule() {
    // Runs once, at the first call. The released pointer is never deleted, which is what keeps the
    // module loaded; if opening fails, later calls return null too.
    static Module* module = [] {
        std::string error;
        Module* m = Module::open(DORV_VST3_PATH, &error).release();
        if (!m) ADD_FAILURE() << error;
        return m;
    }();
    return module;
}

struct Programs {
    Owned<HostContext> context{new HostContext};
    Owned<ComponentHandler> handler{new ComponentHandler};
    std::unique_ptr<Plugin> plugin;
    v3_unit_information** units = nullptr;

    Programs() {
        std::string error;
        if (const Module* module = dorvModule())
            plugin = Plugin::create(*module, vst3host::kDorvClassId, context.object, handler.object,
                                    &error);
        if (!plugin) {
            ADD_FAILURE() << error;
            return;
        }
        void* face = nullptr;
        // A successful query hands over a reference, which the destructor gives back. If the
        // interface is missing, units stays null, and unit() must not be called then.
        if (kit::vst3::unknownOf(plugin->controller())
                ->query_interface(plugin->controller(), v3_unit_information_iid, &face) == V3_OK)
            units = static_cast<v3_unit_information**>(face);
    }
    // The unit interface came from the controller, so its reference goes before the plug-in does.
    ~Programs() {
        kit::vst3::release(units);
        plugin.reset();
    }
    const v3_unit_information& unit() const {
        return kit::vst3::tableOf<v3_unit_information_cpp>(units)->unit;
    }
    // Turns a refusal into "(none)", so that a test can check a bad list or index by comparing
    // text.
    std::string programName(int32_t list, int32_t index) const {
        v3_str_128 name{};
        if (unit().get_program_name(units, list, index, name) != V3_OK) return "(none)";
        return vst3host::utf8(name, 128);
    }
    v3_result select(double normalised) {
        return plugin->ctrl().set_parameter_normalised(plugin->controller(), kProgram, normalised);
    }
    int restarts() const {
        int n = 0;
        // The flags are a bit set, so a restart that carries other flags as well still counts. The
        // count runs from the handler's last clear().
        for (const HandlerCall& c : handler->calls())
            n += c.kind == HandlerCall::Restart && (c.flags & V3_RESTART_PARAM_VALUES_CHANGED);
        return n;
    }
    std::string state() const {
        const auto bytes = plugin->saveState();
        return {bytes.begin(), bytes.end()};
    }
};

// Fifteen programs span fourteen steps: index 0 gives 0, index 4 gives 4/14, about 0.286, and
// index 14 gives 1.
double at(int32_t index) {
    return double(index) / (kPrograms - 1);
}

TEST(Vst3Programs, OneRootUnitWithTheFactoryPresetsAsItsProgramList) {
    Programs dorv;
    ASSERT_NE(dorv.units, nullptr);
    ASSERT_EQ(dorv.unit().get_unit_count(dorv.units), 1);
    v3_unit_info info{};
    ASSERT_EQ(dorv.unit().get_unit_info(dorv.units, 0, &info), V3_OK);
    EXPECT_EQ(info.id, 0);
    // In VST3 a parent of -1 means the unit has none.
    EXPECT_EQ(info.parent_unit_id, -1);
    EXPECT_EQ(vst3host::utf8(info.name, 128), "Root");
    EXPECT_NE(dorv.unit().get_unit_info(dorv.units, 1, &info), V3_OK);

    ASSERT_EQ(dorv.unit().get_program_list_count(dorv.units), 1);
    v3_program_list_info list{};
    ASSERT_EQ(dorv.unit().get_program_list_info(dorv.units, 0, &list), V3_OK);
    // Read again because the refused call for unit 1 was handed the same struct and may have
    // changed it.
    ASSERT_EQ(dorv.unit().get_unit_info(dorv.units, 0, &info), V3_OK);
    EXPECT_EQ(info.program_list_id, list.id);
    EXPECT_EQ(vst3host::utf8(list.name, 128), "Factory Presets");
    EXPECT_EQ(list.programCount, kPrograms);
    // In the order of the plug-in's own browser.
    EXPECT_EQ(dorv.programName(list.id, 0), "Laser");
    EXPECT_EQ(dorv.programName(list.id, 4), "Kick Zap");
    EXPECT_EQ(dorv.programName(list.id, 14), "Transient Blur");
    // Index 15 is one past the end, and the last of these checks asks for a list that doesn't
    // exist.
    EXPECT_EQ(dorv.programName(list.id, 15), "(none)");
    EXPECT_EQ(dorv.programName(list.id, -1), "(none)");
    EXPECT_EQ(dorv.programName(list.id + 1, 0), "(none)");

    // The program change parameter, after the eight.
    auto param = dorv.plugin->paramInfo(8);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->param_id, kProgram);
    EXPECT_EQ(param->flags, V3_PARAM_PROGRAM_CHANGE | V3_PARAM_IS_LIST);
    // VST3 counts steps, not states, hence one less than the number of programs.
    EXPECT_EQ(param->step_count, kPrograms - 1);
    EXPECT_EQ(param->unit_id, 0);
    EXPECT_EQ(dorv.plugin->text(kProgram, at(4)), "Kick Zap");
    // Compared exactly, so the plug-in has to arrive at the very double that 9/14 gives here.
    EXPECT_EQ(dorv.plugin->fromText(kProgram, "Riser"), at(9));
    EXPECT_FALSE(dorv.plugin->fromText(kProgram, "No Such Preset"));
}

// "Kick Zap": Amount 60, Frequency 180, Pinch 60, Hits Only on, Sensitivity 45.
TEST(Vst3Programs, SelectingAProgramLoadsItsPresetAsTheBrowserDoes) {
    Programs dorv;
    ASSERT_TRUE(dorv.plugin);
    // Drops whatever the handler received during start-up, so the restart counts below begin at
    // zero.
    dorv.handler->clear();
    ASSERT_EQ(dorv.select(at(4)), V3_OK);
    EXPECT_NEAR(dorv.plugin->value(dorvtest::kAmount), 0.6, 1e-12);
    EXPECT_NEAR(dorv.plugin->value(dorvtest::kHitsOnly), 1.0, 1e-12);
    EXPECT_NEAR(dorv.plugin->value(kProgram), at(4), 1e-12);
    // The newlines on both sides make the whole line match, not just the start of a longer preset
    // name.
    EXPECT_NE(dorv.state().find("\ntext.kit.preset=Kick Zap\n"), std::string::npos);
    EXPECT_EQ(dorv.restarts(), 1);  // the host reads the values again
    // Setting the program it is at, as a host syncing its values does, loads nothing.
    ASSERT_EQ(dorv.select(at(4)), V3_OK);
    EXPECT_EQ(dorv.restarts(), 1);

    // Set from another thread, the preset loads on the main thread.
    std::thread([&] { EXPECT_EQ(dorv.select(at(9)), V3_OK); }).join();  // "Riser"
    // No run loop has been fired since the other thread ended, so this read from the main thread
    // must already show the new preset.
    EXPECT_NE(dorv.state().find("\ntext.kit.preset=Riser\n"), std::string::npos);
    EXPECT_NEAR(dorv.plugin->value(dorvtest::kAmount), 1.0, 1e-12);
    EXPECT_NEAR(dorv.plugin->value(dorvtest::kDirection), 1.0, 1e-12);
}

TEST(Vst3Programs, ARestoredStateIsKeptByAHostThatSyncsTheProgram) {
    Programs dorv;
    ASSERT_TRUE(dorv.plugin);
    ASSERT_EQ(dorv.select(at(4)), V3_OK);
    const auto saved = dorv.plugin->saveState();
    ASSERT_EQ(dorv.select(at(9)), V3_OK);
    ASSERT_EQ(dorv.plugin->loadState(saved), V3_OK);
    // After a restore the program parameter reads 0, which is also the value for "Laser". A host
    // that writes this 0 back must not replace the restored "Kick Zap" settings, so the saved
    // bytes have to come out unchanged.
    EXPECT_EQ(dorv.plugin->value(kProgram), 0.0);
    ASSERT_EQ(dorv.select(0.0), V3_OK);
    EXPECT_EQ(dorv.plugin->saveState(), saved);
    // A fresh instance has chosen none: its first program loads.
    Programs fresh;
    ASSERT_EQ(fresh.select(0.0), V3_OK);
    EXPECT_NE(fresh.state().find("\ntext.kit.preset=Laser\n"), std::string::npos);
}

// Undo in the editor steps back one chosen program at a time.
TEST(Vst3Programs, EachProgramChosenIsOneUndoStep) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    uitest::HostWindow host;
    ASSERT_TRUE(host.display);
    Programs dorv;
    ASSERT_TRUE(dorv.plugin);
    v3_plugin_view** view = dorv.plugin->ctrl().create_view(dorv.plugin->controller(), "editor");
    ASSERT_NE(view, nullptr);
    const auto& v = kit::vst3::tableOf<v3_plugin_view_cpp>(view)->view;
    Owned<RunLoop> loop(new RunLoop);
    Owned<PlugFrame> frame(new PlugFrame(loop.object));
    // The frame is set before the view is attached because the editor gets its run loop through
    // it.
    ASSERT_EQ(v.set_frame(view, frame->asInterface()), V3_OK);
    ASSERT_EQ(v.attached(view, reinterpret_cast<void*>(uintptr_t(host.window)),
                         V3_VIEW_PLATFORM_TYPE_X11),
              V3_OK);
    uitest::pinGlDriver();
    ASSERT_EQ(host.children().size(), 1u);
    const ::Window editor = host.children()[0];
    // Nothing else drives the editor's timers and handlers in this test: they run only when the
    // loop is fired here, at about 60 times a second.
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i) {
            loop->fire();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    };
    // The header's Undo button, (546, 23), clicked.
    auto undo = [&] {
        // X event times are in milliseconds. Each event is 5000 later than the one before, and the
        // static keeps counting between clicks, so two clicks can't pass for a double click.
        static Time time = 100000;
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent e{};
            e.xbutton.type = type;
            e.xbutton.display = host.display;
            e.xbutton.window = editor;
            e.xbutton.root = DefaultRootWindow(host.display);
            e.xbutton.x = 546;
            e.xbutton.y = 23;
            e.xbutton.button = Button1;
            // X reports the buttons as they were just before the event: none for the press, button
            // 1 for the release.
            e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            e.xbutton.time = time += 5000;
            e.xbutton.same_screen = True;
            // With an empty event mask the event goes to the client that created the window, here
            // the plug-in's editor.
            XSendEvent(host.display, editor, False, NoEventMask, &e);
            XFlush(host.display);
            ticks(2);
        }
    };
    ticks(2);
    ASSERT_EQ(dorv.select(at(4)), V3_OK);  // "Kick Zap": Amount 60
    ASSERT_EQ(dorv.select(at(9)), V3_OK);  // "Riser": Amount 100
    EXPECT_NEAR(dorv.plugin->value(dorvtest::kAmount), 1.0, 1e-12);
    // The first undo must stop at Amount 60. Had both programs been merged into one step, it would
    // jump straight to the default of 50.
    undo();
    EXPECT_NEAR(dorv.plugin->value(dorvtest::kAmount), 0.6, 1e-12);
    undo();
    EXPECT_NEAR(dorv.plugin->value(dorvtest::kAmount), 0.5, 1e-12);  // the default
    // The view is detached and released while its frame, its run loop and the parent window still
    // exist.
    ASSERT_EQ(v.removed(view), V3_OK);
    kit::vst3::release(view);
}

// The editor at its default size: Amount's dial centre (162, 509), Mix's
// value box (924, 547), the header with no parameter at (10, 10).
TEST(Vst3ParameterFinder, TheParameterUnderAPointOfTheEditor) {
    Programs dorv;
    ASSERT_TRUE(dorv.plugin);
    // The view is never attached to a window, so the finder has to answer from the layout alone
    // and the test needs no display.
    v3_plugin_view** view = dorv.plugin->ctrl().create_view(dorv.plugin->controller(), "editor");
    ASSERT_NE(view, nullptr);
    void* face = nullptr;
    ASSERT_EQ(kit::vst3::unknownOf(view)->query_interface(view, v3_plugin_view_parameter_finder_iid,
                                                          &face),
              V3_OK);
    auto** finder = static_cast<v3_plugin_view_parameter_finder**>(face);
    const auto& find = kit::vst3::tableOf<v3_plugin_view_parameter_finder_cpp>(finder)->finder;
    struct Case {
        int32_t x, y;
        bool found;
        uint32_t id;
    };
    const Case cases[] = {{162, 509, true, dorvtest::kAmount},
                          {924, 547, true, dorvtest::kMix},
                          {10, 10, false, 0},
                          {-3, 5000, false, 0}};
    for (const Case& c : cases) {
        // A value that none of the cases expects, so a finder that reports success without writing
        // the id is caught.
        v3_param_id id = 1234;
        EXPECT_EQ(find.find_parameter(finder, c.x, c.y, &id) == V3_OK, c.found)
            << c.x << "," << c.y;
        if (c.found) {
            EXPECT_EQ(id, c.id) << c.x << "," << c.y;
        }
    }
    // The point does have a parameter, so the refusal can only come from the null output pointer.
    EXPECT_NE(find.find_parameter(finder, 162, 509, nullptr), V3_OK);
    // The finder holds the view like any of its interfaces.
    kit::vst3::release(finder);
    kit::vst3::release(view);
}

}  // namespace
