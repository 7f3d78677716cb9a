// Dorv's LV2 editor in a visible host window under X (Xvfb in the test
// runs), driven by the pointer through the X server (XTEST) as a hand does:
// every change the editor makes reaches the host through write_function, the
// host's port events reach the plug-in, and the host can resize it.
#include "lv2_fixture.h"
#include "ui_host.h"

#include "ui/x11_fixture.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace lv2test {
namespace {

constexpr const char* kKeys[] = {"amount",    "frequency",   "pinch", "direction",
                                 "hits_only", "sensitivity", "mix",   "delta"};
constexpr uint32_t kFirstControl = 4;

class Lv2Editor : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) GTEST_SKIP() << "no X display";
        display = uitest::openDisplay();
        ASSERT_TRUE(display);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event, &error, &major, &minor))
            GTEST_SKIP() << "no XTEST";
        // Mapped where nothing else is, so the pointer reaches the editor.
        parent =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 1300, 900, 1000, 600, 0, 0, 0);
        XMapRaised(display, parent);
        XSync(display, False);
        ASSERT_TRUE(plugin.ok());
        plugin.activate();
        plugin.run(64);
    }
    void TearDown() override {
        if (!display) return;
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }

    // The editor in our window. The GL driver it loads stays mapped, so the
    // leak checker can name (and let pass) the driver's own leftovers.
    std::unique_ptr<UiHost> openUi() {
        auto ui = std::make_unique<UiHost>(plugin, binary, uiUri.c_str(), parent);
        uitest::pinGlDriver();
        return ui;
    }
    // What a host does between audio blocks and UI idle calls.
    void pump(UiHost& ui, int rounds) {
        for (int i = 0; i < rounds; ++i) {
            if (active) plugin.run(64);
            EXPECT_EQ(ui.idle(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    // Pumps until the UI wrote something; false after two seconds without.
    bool pumpUntilWritten(UiHost& ui) {
        for (int i = 0; i < 120 && ui.writes.empty(); ++i) pump(ui, 1);
        return !ui.writes.empty();
    }
    // The pointer, through the X server.
    void moveTo(uintptr_t widget, int x, int y) {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, ::Window(widget), DefaultRootWindow(display), x, y, &rootX,
                              &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
        XFlush(display);
    }
    void button(bool down) {
        XTestFakeButtonEvent(display, 1, down, 0);
        XFlush(display);
    }
    void click(uintptr_t widget, int x, int y) {
        moveTo(widget, x, y);
        button(true);
        button(false);
    }
    // The last value the UI wrote to each port.
    static std::map<uint32_t, float> lastWrites(const UiHost& ui) {
        std::map<uint32_t, float> last;
        for (const UiHost::Write& w : ui.writes) last[w.port] = w.value;
        return last;
    }
    // The plug-in's values, as its state text holds them, of the written ports.
    std::map<uint32_t, float> pluginValues(const std::map<uint32_t, float>& ports) {
        const std::string state = plugin.saveText().value_or("");
        std::map<uint32_t, float> values;
        for (const auto& [port, value] : ports)
            values[port] =
                std::strtof(stateValue(state, kKeys[port - kFirstControl]).c_str(), nullptr);
        return values;
    }

    // The host's controls take what the UI wrote, as a host's do (the
    // plug-in runs with them before the host changes them again).
    void follow(const UiHost& ui) {
        for (const UiHost::Write& w : ui.writes) plugin.port(w.port) = w.value;
    }
    std::map<std::string, std::string> values() {
        const std::string state = plugin.saveText().value_or("");
        std::map<std::string, std::string> v;
        for (const char* key : kKeys) v[key] = stateValue(state, key);
        v["preset"] = stateValue(state, "text.kit.preset");
        return v;
    }

    Display* display = nullptr;
    ::Window parent = 0;
    Plugin plugin{world(), dorv(), kRate, 512};
    bool active = true;
    const std::string binary = std::string(DORV_LV2_BUNDLE) + "/dorv.so";
    const std::string uiUri = std::string(kUri) + "#ui";
};

TEST_F(Lv2Editor, EmbedsAndEveryChangeItMakesReachesTheHost) {
    const auto editor = openUi();
    UiHost& ui = *editor;
    ASSERT_TRUE(ui.ok());
    // The widget is the editor's own window inside the parent, at its size.
    ::Window root = 0, up = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, parent, &root, &up, &children, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(uintptr_t(children[0]), ui.widget());
    XFree(children);
    ASSERT_FALSE(ui.resizeRequests.empty());
    EXPECT_EQ(ui.resizeRequests.front(), std::make_pair(1000, 600));
    pump(ui, 10);
    EXPECT_TRUE(ui.writes.empty());

    // Dice: new values for Amount, Frequency, Pinch and Direction.
    click(ui.widget(), 774, 24);
    ASSERT_TRUE(pumpUntilWritten(ui));
    pump(ui, 5);
    const auto diced = lastWrites(ui);
    for (const auto& [port, value] : diced) EXPECT_TRUE(port >= 4 && port <= 7) << port;
    EXPECT_TRUE(diced.count(4) && diced.count(5) && diced.count(6)) << diced.size();
    EXPECT_EQ(diced, pluginValues(diced));
    // The host's controls follow; running with them changes nothing.
    const std::string before = plugin.saveText().value_or("");
    for (const auto& [port, value] : diced) plugin.port(port) = value;
    pump(ui, 2);
    EXPECT_EQ(plugin.saveText(), before);

    // Undo brings the old values back, through the host too.
    ui.writes.clear();
    click(ui.widget(), 546, 24);
    ASSERT_TRUE(pumpUntilWritten(ui));
    pump(ui, 5);
    const auto undone = lastWrites(ui);
    EXPECT_EQ(undone.at(4), 50.0f);
    EXPECT_EQ(undone.at(5), 1000.0f);
    EXPECT_EQ(undone, pluginValues(undone));

    // A drag on the Amount knob: the host sees the gesture around the values.
    ui.writes.clear();
    moveTo(ui.widget(), 161, 507);
    pump(ui, 2);
    button(true);
    pump(ui, 2);
    for (int y = 500; y >= 460; y -= 10) {
        moveTo(ui.widget(), 161, y);
        pump(ui, 2);
    }
    button(false);
    pump(ui, 5);
    ASSERT_EQ(ui.touches.size(), 2u);
    EXPECT_EQ(ui.touches[0].port, kFirstControl);
    EXPECT_TRUE(ui.touches[0].grabbed);
    EXPECT_EQ(ui.touches[1].port, kFirstControl);
    EXPECT_FALSE(ui.touches[1].grabbed);
    const auto dragged = lastWrites(ui);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_GT(dragged.at(kFirstControl), 50.0f);
    EXPECT_EQ(dragged, pluginValues(dragged));
}

TEST_F(Lv2Editor, HostPortEventsReachAStoppedPluginAndTheHostResizesIt) {
    const auto editor = openUi();
    UiHost& ui = *editor;
    ASSERT_TRUE(ui.ok());
    pump(ui, 3);
    plugin.deactivate();
    active = false;
    ui.portEvent(kFirstControl + 0, 42.0f);                                    // Amount
    ui.portEvent(kFirstControl + 1, 1e9f);                                     // Frequency, clamped
    ui.portEvent(kFirstControl + 2, std::numeric_limits<float>::quiet_NaN());  // ignored
    const std::string state = plugin.saveText().value_or("");
    EXPECT_EQ(stateValue(state, "amount"), "42");
    EXPECT_EQ(stateValue(state, "frequency"), "12000");
    EXPECT_EQ(stateValue(state, "pinch"), "50");

    EXPECT_EQ(ui.resize(1200, 700), 0);
    EXPECT_NE(ui.resize(500, 300), 0);  // below the editor's minimum
    pump(ui, 5);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, ::Window(ui.widget()), &a));
    EXPECT_EQ(a.width, 1200);
    EXPECT_EQ(a.height, 700);
    EXPECT_EQ(stateValue(plugin.saveText().value_or(""), "ui.width"), "1200");
}

// The zoom button asks the host for the new size (ui:resize), and a host that
// resizes only its own window (ui:parent) has the editor follow it.
TEST_F(Lv2Editor, ZoomAsksTheHostAndTheEditorFollowsTheParentWindow) {
    const auto editor = openUi();
    UiHost& ui = *editor;
    ASSERT_TRUE(ui.ok());
    pump(ui, 3);
    const auto widgetSize = [&] {
        XWindowAttributes a{};
        XSync(display, False);
        XGetWindowAttributes(display, ::Window(ui.widget()), &a);
        return std::make_pair(a.width, a.height);
    };
    click(ui.widget(), 1000 - 44, 24);  // the zoom button: 100 % to 150 %
    pump(ui, 5);
    ASSERT_FALSE(ui.resizeRequests.empty());
    EXPECT_EQ(ui.resizeRequests.back(), std::make_pair(1500, 900));
    EXPECT_EQ(widgetSize(), std::make_pair(1500, 900));
    XResizeWindow(display, parent, 1700, 1000);
    XSync(display, False);
    pump(ui, 5);
    EXPECT_EQ(widgetSize(), std::make_pair(1700, 1000));
    XResizeWindow(display, parent, 800, 400);  // below the minimum at 150 %: kept
    XSync(display, False);
    pump(ui, 5);
    EXPECT_EQ(widgetSize(), std::make_pair(1700, 1000));
}

// A saved size far beyond the screen reaches the host clamped to it.
TEST_F(Lv2Editor, AHugeSavedSizeOpensClampedToTheScreen) {
    std::string state = plugin.saveText().value_or("");
    for (const char* key : {"\nui.width=", "\nui.height="}) {
        const size_t at = state.find(key);
        ASSERT_NE(at, std::string::npos);
        state.replace(at, state.find('\n', at + 1) - at, std::string(key) + "40000");
    }
    ASSERT_TRUE(plugin.restoreText(state));
    const auto editor = openUi();
    UiHost& ui = *editor;
    ASSERT_TRUE(ui.ok());
    pump(ui, 3);
    const Screen* screen = DefaultScreenOfDisplay(display);
    ASSERT_FALSE(ui.resizeRequests.empty());
    EXPECT_EQ(ui.resizeRequests.front(),
              std::make_pair(WidthOfScreen(screen), HeightOfScreen(screen)));
    EXPECT_NE(ui.resize(WidthOfScreen(screen) + 1, 700), 0);
}

// A host's preset menu (jalv's, Qtractor's) sets every control at once: that
// is one step of the history, and the editor names the factory preset whose
// values they are. Undo then goes back to the Dice result before it, Redo
// forward to the preset again.
TEST_F(Lv2Editor, AHostsPresetLoadIsOneUndoStepNamedAfterItsFactoryPreset) {
    const auto editor = openUi();
    UiHost& ui = *editor;
    ASSERT_TRUE(ui.ok());
    pump(ui, 5);
    click(ui.widget(), 774, 24);  // Dice
    ASSERT_TRUE(pumpUntilWritten(ui));
    pump(ui, 5);
    follow(ui);
    pump(ui, 2);
    const auto diced = values();
    EXPECT_EQ(diced.at("preset"), "");

    // "Pew Pew" from the host's menu: its eight control values, which the
    // host's controls then show in the UI too.
    const float pewPew[] = {80, 1500, 95, 0, 1, 55, 100, 0};
    for (uint32_t i = 0; i < 8; ++i) {
        plugin.port(kFirstControl + i) = pewPew[i];
        ui.portEvent(kFirstControl + i, pewPew[i]);
    }
    pump(ui, 5);
    const auto loaded = values();
    EXPECT_EQ(loaded.at("preset"), "Pew Pew");
    EXPECT_EQ(loaded.at("frequency"), "1500");

    ui.writes.clear();
    click(ui.widget(), 546, 24);  // Undo
    ASSERT_TRUE(pumpUntilWritten(ui));
    pump(ui, 5);
    follow(ui);
    EXPECT_EQ(values(), diced);
    EXPECT_EQ(lastWrites(ui).at(kFirstControl + 1), std::stof(diced.at("frequency")));

    ui.writes.clear();
    click(ui.widget(), 606, 24);  // Redo
    ASSERT_TRUE(pumpUntilWritten(ui));
    pump(ui, 5);
    follow(ui);
    EXPECT_EQ(values(), loaded);
}

}  // namespace
}  // namespace lv2test
