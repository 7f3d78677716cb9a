/*
 * Plays the plug-in's part against the host: it takes the host's C record, looks up extensions by
 * id, calls them, and then reads what the host noted in calls(). Tests script the host's replies
 * through answers(), so a request can be turned down and still be found in the record. Some
 * requests also stay pending until a take call collects them. Thread roles form the other shared
 * state: an AudioThreadScope changes what the calling thread counts as, and that decides whether a
 * call is noted as a violation.
 */
#include "host/host.h"
#include "host/menu_builder.h"

#include "clap_extras.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace kithost {
namespace {

// The host as a plug-in sees it.
template <class Ext>
const Ext* ext(const Host& host, const char* id) {
    // Each use of this helper is itself an extension query and lands in extensionQueries, which
    // matters to tests that count them.
    const clap_host* h = host.clap();
    return static_cast<const Ext*>(h->get_extension(h, id));
}

TEST(Host, IdentifiesItself) {
    Host host;
    const clap_host* h = host.clap();
    EXPECT_EQ(h->clap_version.major, 1u);
    EXPECT_EQ(h->clap_version.minor, 2u);
    EXPECT_EQ(h->clap_version.revision, 6u);
    EXPECT_STREQ(h->name, "kit-host");
    EXPECT_STREQ(h->vendor, "Tolvo");
    EXPECT_NE(h->url, nullptr);
    EXPECT_NE(h->version, nullptr);
    // A C callback receives just the record, so from() has to lead back to the very object that
    // owns it.
    EXPECT_EQ(Host::from(h), &host);
}

TEST(Host, OffersEachExtensionUntilSwitchedOff) {
    // Every extension takes a turn at being off on a fresh host while all of them are asked for,
    // so switching one off is shown to hide that one and no other.
    for (HostExtension off : kHostExtensions) {
        SCOPED_TRACE(extensionId(off));
        Host host;
        host.disable(off);
        for (HostExtension e : kHostExtensions) {
            EXPECT_EQ(ext<void>(host, extensionId(e)) != nullptr, e != off) << extensionId(e);
        }
        host.enable(off);
        EXPECT_NE(ext<void>(host, extensionId(off)), nullptr);
    }
}

TEST(Host, RecordsEveryExtensionQuery) {
    Host host;
    // Switched off so that the record is also checked for a known id that is answered with null.
    host.disable(HostExtension::Gui);
    const clap_host* h = host.clap();
    EXPECT_EQ(h->get_extension(h, "clap.no-such-thing"), nullptr);
    // A null id gets a null answer and is recorded as an empty string.
    EXPECT_EQ(h->get_extension(h, nullptr), nullptr);
    EXPECT_EQ(h->get_extension(h, CLAP_EXT_GUI), nullptr);
    // Both context menu ids must give the same pointer, yet each query is recorded under the id
    // that was used.
    const void* compat = h->get_extension(h, KIT_CLAP_EXT_CONTEXT_MENU_COMPAT);
    EXPECT_EQ(compat, h->get_extension(h, KIT_CLAP_EXT_CONTEXT_MENU));
    EXPECT_EQ(
        host.calls().extensionQueries,
        (std::vector<std::string>{"clap.no-such-thing", "", CLAP_EXT_GUI,
                                  KIT_CLAP_EXT_CONTEXT_MENU_COMPAT, KIT_CLAP_EXT_CONTEXT_MENU}));
}

TEST(Host, RecordsTheCallsAPlugInMakes) {
    Host host;
    const clap_host* h = host.clap();
    h->request_restart(h);
    h->request_process(h);
    h->request_callback(h);
    h->request_callback(h);

    const auto* params = ext<clap_host_params>(host, CLAP_EXT_PARAMS);
    params->rescan(h, CLAP_PARAM_RESCAN_VALUES);
    params->rescan(h, CLAP_PARAM_RESCAN_ALL);
    params->clear(h, 7, CLAP_PARAM_CLEAR_AUTOMATIONS);
    params->request_flush(h);
    ext<clap_host_latency>(host, CLAP_EXT_LATENCY)->changed(h);
    ext<clap_host_state>(host, CLAP_EXT_STATE)->mark_dirty(h);

    const auto* gui = ext<clap_host_gui>(host, CLAP_EXT_GUI);
    gui->resize_hints_changed(h);
    EXPECT_TRUE(gui->request_resize(h, 640, 480));
    // The scripted answer changes the reply but not the record: the 10 by 20 request still shows
    // up in resizeRequests.
    host.answers().requestResize = false;
    EXPECT_FALSE(gui->request_resize(h, 10, 20));
    EXPECT_TRUE(gui->request_show(h));
    host.answers().requestHide = false;
    EXPECT_FALSE(gui->request_hide(h));
    gui->closed(h, true);
    gui->closed(h, false);

    const auto* log = ext<kit_clap_host_log>(host, KIT_CLAP_EXT_LOG);
    log->log(h, KIT_CLAP_LOG_WARNING, "careful");
    // A null message is recorded as empty text, so the log keeps its severity and its place in the
    // order.
    log->log(h, KIT_CLAP_LOG_PLUGIN_MISBEHAVING, nullptr);

    const HostCalls& c = host.calls();
    EXPECT_EQ(c.requestRestart, 1u);
    EXPECT_EQ(c.requestProcess, 1u);
    EXPECT_EQ(c.requestCallback, 2u);
    EXPECT_EQ(c.rescanFlags,
              (std::vector<uint32_t>{CLAP_PARAM_RESCAN_VALUES, CLAP_PARAM_RESCAN_ALL}));
    EXPECT_EQ(c.clears, (std::vector<ParamClear>{{7, CLAP_PARAM_CLEAR_AUTOMATIONS}}));
    EXPECT_EQ(c.requestFlush, 1u);
    EXPECT_EQ(c.latencyChanged, 1u);
    EXPECT_EQ(c.markDirty, 1u);
    EXPECT_EQ(c.resizeHintsChanged, 1u);
    EXPECT_EQ(c.resizeRequests, (std::vector<ResizeRequest>{{640, 480}, {10, 20}}));
    EXPECT_EQ(c.requestShow, 1u);
    EXPECT_EQ(c.requestHide, 1u);
    EXPECT_EQ(c.closed, (std::vector<bool>{true, false}));
    EXPECT_EQ(c.logs, (std::vector<LogMessage>{{KIT_CLAP_LOG_WARNING, "careful"},
                                               {KIT_CLAP_LOG_PLUGIN_MISBEHAVING, ""}}));
    // All the calls above came from the main thread outside any audio scope, where they are
    // allowed.
    EXPECT_TRUE(c.threadViolations.empty());

    // Requests wait for a host loop to take them, once.
    EXPECT_TRUE(host.takeCallbackRequest());
    // Two callbacks were requested, but the pending request acts as a flag and not as a count, so
    // the first take uses it up.
    EXPECT_FALSE(host.takeCallbackRequest());
    EXPECT_TRUE(host.takeRestartRequest());
    EXPECT_TRUE(host.takeFlushRequest());

    host.clearCalls();
    EXPECT_EQ(host.calls().requestCallback, 0u);
    EXPECT_TRUE(host.calls().logs.empty());
    // request_process was called earlier and not taken, so clearCalls must drop pending requests
    // along with the record.
    EXPECT_FALSE(host.takeProcessRequest());
}

TEST(Host, HandsOutTimersAndTakesThemBack) {
    Host host;
    const clap_host* h = host.clap();
    const auto* timers = ext<clap_host_timer_support>(host, CLAP_EXT_TIMER_SUPPORT);
    // Starting from the invalid id makes an id written by the host distinguishable from a variable
    // it left alone.
    clap_id a = CLAP_INVALID_ID, b = CLAP_INVALID_ID;
    ASSERT_TRUE(timers->register_timer(h, 30, &a));
    ASSERT_TRUE(timers->register_timer(h, 100, &b));
    EXPECT_NE(a, b);
    // Without a place to write the id the plug-in could not unregister the timer, so the call is
    // refused and adds no timer.
    EXPECT_FALSE(timers->register_timer(h, 30, nullptr));
    EXPECT_EQ(host.activeTimers(), (std::vector<Timer>{{a, 30, true}, {b, 100, true}}));

    EXPECT_TRUE(timers->unregister_timer(h, a));
    EXPECT_FALSE(timers->unregister_timer(h, a));
    EXPECT_FALSE(timers->unregister_timer(h, 12345));
    EXPECT_EQ(host.activeTimers(), (std::vector<Timer>{{b, 100, true}}));
    // The record keeps a timer after it is unregistered, with its flag turned false, whereas
    // activeTimers leaves it out.
    EXPECT_EQ(host.calls().timers, (std::vector<Timer>{{a, 30, false}, {b, 100, true}}));
    // Failed attempts are recorded too, hence a twice and the unknown 12345.
    EXPECT_EQ(host.calls().unregisteredTimers, (std::vector<clap_id>{a, a, 12345}));

    host.answers().registerTimer = false;
    clap_id c = CLAP_INVALID_ID;
    EXPECT_FALSE(timers->register_timer(h, 30, &c));
    EXPECT_EQ(c, CLAP_INVALID_ID);
}

// Holds both thread answers so that one comparison covers them. Both false means a thread that is
// neither the main nor the audio thread.
struct ThreadView {
    bool main;
    bool audio;
    bool operator==(const ThreadView&) const = default;
};

// The host answers for the calling thread, so the result depends on where this function runs.
ThreadView view(const Host& host) {
    const clap_host* h = host.clap();
    const auto* check = ext<clap_host_thread_check>(host, CLAP_EXT_THREAD_CHECK);
    return {check->is_main_thread(h), check->is_audio_thread(h)};
}

// The async policy forces a separate thread; a deferred task would run inside get() on the caller
// and report the caller's own roles. Waiting in get() also keeps the host reference valid.
ThreadView viewFromAnotherThread(const Host& host) {
    return std::async(std::launch::async, [&host] { return view(host); }).get();
}

TEST(Host, TellsTheMainThreadFromTheAudioThread) {
    Host host;
    EXPECT_EQ(view(host), (ThreadView{true, false}));
    EXPECT_EQ(viewFromAnotherThread(host), (ThreadView{false, false}));
    {
        // The main thread doing audio work is the audio thread, not the main one.
        Host::AudioThreadScope audio(host);
        EXPECT_EQ(view(host), (ThreadView{false, true}));
        // The audio role belongs to the thread that opened the scope, so other threads do not gain
        // it.
        EXPECT_EQ(viewFromAnotherThread(host), (ThreadView{false, false}));
    }
    EXPECT_EQ(view(host), (ThreadView{true, false}));

    // These two promises hold the worker inside its scope while the main thread looks: one reports
    // that the scope is open, the other lets it close. Without them the main thread's check could
    // run before the scope opens or after it ends.
    std::promise<void> inside;
    std::promise<void> done;
    std::thread worker([&] {
        Host::AudioThreadScope audio(host);
        EXPECT_EQ(view(host), (ThreadView{false, true}));
        inside.set_value();
        done.get_future().wait();
    });
    inside.get_future().wait();
    EXPECT_EQ(view(host), (ThreadView{true, false}));
    done.set_value();
    worker.join();
    // The worker's scope ended with it, so a later thread finds no audio role left behind.
    EXPECT_EQ(viewFromAnotherThread(host), (ThreadView{false, false}));
}

TEST(Host, FlagsCallsMadeOnTheWrongThread) {
    Host host;
    const clap_host* h = host.clap();
    const auto* params = ext<clap_host_params>(host, CLAP_EXT_PARAMS);
    params->rescan(h, CLAP_PARAM_RESCAN_VALUES);
    params->request_flush(h);
    EXPECT_TRUE(host.calls().threadViolations.empty());

    // Waiting in get() fixes the order of the violations, which are read by index below.
    std::async(std::launch::async, [&] {
        params->rescan(h, CLAP_PARAM_RESCAN_VALUES);
        ext<clap_host_state>(host, CLAP_EXT_STATE)->mark_dirty(h);
        params->request_flush(h);  // allowed from any thread but the audio thread
    }).get();
    {
        // Inside this scope the main thread counts as the audio thread, so changed is flagged
        // although the same thread could call it outside.
        Host::AudioThreadScope audio(host);
        params->request_flush(h);
        ext<clap_host_latency>(host, CLAP_EXT_LATENCY)->changed(h);
    }
    const auto& v = host.calls().threadViolations;
    // Of seven calls four are flagged: rescan and mark_dirty from the other thread, then
    // request_flush and changed from the audio scope.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NE(v[0].find("rescan"), std::string::npos) << v[0];
    EXPECT_NE(v[1].find("mark_dirty"), std::string::npos) << v[1];
    EXPECT_NE(v[2].find("request_flush called from the audio thread"), std::string::npos) << v[2];
    EXPECT_NE(v[3].find("latency"), std::string::npos) << v[3];
}

TEST(Host, CountsCallsFromManyThreadsAtOnce) {
    Host host;
    const clap_host* h = host.clap();
    const auto* params = ext<clap_host_params>(host, CLAP_EXT_PARAMS);
    const auto* log = ext<kit_clap_host_log>(host, KIT_CLAP_EXT_LOG);
    const auto* gui = ext<clap_host_gui>(host, CLAP_EXT_GUI);
    constexpr int kThreads = 4;
    constexpr int kCalls = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i) {
                // Some of these calls raise counters and others append to lists, so a lost update
                // would show as a total below 4 * 500 = 2000.
                h->request_restart(h);
                params->request_flush(h);
                log->log(h, KIT_CLAP_LOG_DEBUG, "x");
                gui->request_resize(h, 1, 1);
                h->get_extension(h, CLAP_EXT_PARAMS);
            }
        });
    }
    // The record is read after the join, when none of these threads can still be writing to it.
    // The join also has to come before the locals captured by reference go away.
    for (auto& t : threads) t.join();
    const HostCalls& c = host.calls();
    EXPECT_EQ(c.requestRestart, uint32_t{kThreads * kCalls});
    EXPECT_EQ(c.requestFlush, uint32_t{kThreads * kCalls});
    EXPECT_EQ(c.logs.size(), size_t{kThreads * kCalls});
    EXPECT_EQ(c.resizeRequests.size(), size_t{kThreads * kCalls});
    // Three lookups above, plus one per loop.
    EXPECT_EQ(c.extensionQueries.size(), size_t{3 + kThreads * kCalls});
}

TEST(Host, ContextMenuFollowsItsScript) {
    Host host;
    const clap_host* h = host.clap();
    const auto* menu = ext<kit_clap_host_context_menu>(host, KIT_CLAP_EXT_CONTEXT_MENU);
    host.answers().menuItems = {MenuItem::title("Host"), MenuItem::entry("Learn", 5),
                                MenuItem::separator(), MenuItem::checkEntry("Lock", 6, true)};
    MenuBuilder builder;
    // The builder now turns separators down, so one of the four scripted items will fail to be
    // added.
    builder.setSupported(KIT_CLAP_CONTEXT_MENU_ITEM_SEPARATOR, false);
    const kit_clap_context_menu_target param{KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, 7};

    EXPECT_TRUE(menu->populate(h, &param, builder.clap()));
    EXPECT_EQ(builder.items(),
              (std::vector<MenuItem>{MenuItem::title("Host"), MenuItem::entry("Learn", 5),
                                     MenuItem::checkEntry("Lock", 6, true)}));
    // The host carries on after a refused item: the third entry is false, and the check entry
    // behind it is still added.
    EXPECT_EQ(host.calls().menuItemsAdded, (std::vector<bool>{true, true, false, true}));

    host.answers().menuPopulate = false;
    host.answers().menuItems.clear();
    // A null target is recorded as nullopt, and the call is recorded even though its answer is
    // false.
    EXPECT_FALSE(menu->populate(h, nullptr, builder.clap()));

    EXPECT_TRUE(menu->perform(h, &param, 5));
    EXPECT_TRUE(menu->can_popup(h));
    host.answers().menuPopup = false;
    EXPECT_FALSE(menu->popup(h, nullptr, 1, 20, 30));

    const HostCalls& c = host.calls();
    const MenuTarget target{KIT_CLAP_CONTEXT_MENU_TARGET_KIND_PARAM, 7};
    EXPECT_EQ(c.menuPopulates, (std::vector<std::optional<MenuTarget>>{target, std::nullopt}));
    EXPECT_EQ(c.menuPerforms, (std::vector<MenuPerform>{{target, 5}}));
    EXPECT_EQ(c.menuCanPopup, 1u);
    // The refused popup is recorded as well, with screen 1 and position 20, 30.
    EXPECT_EQ(c.menuPopups, (std::vector<MenuPopup>{{std::nullopt, 1, 20, 30}}));
}

}  // namespace
}  // namespace kithost
