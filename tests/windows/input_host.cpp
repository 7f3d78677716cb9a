// A small Win32 host for Dorv's editor, driven from outside by a user's hand
// (wine_editor_driver, through XTEST and Wine's X11 driver):
//   windows_input_host LOG STOP
// It embeds the editor at the top-left corner of the screen in a window of
// its own, serves the plug-in as a host's main loop does every 16 ms, and
// writes to LOG, one line each, what reaches it: every parameter's "value ID
// V" and then "ready" once the editor is embedded, "value ID V" again for
// each change, "begin ID" / "end ID" for gestures, "menu N" for the N-th
// context menu asked for, and at the end any breach of the plug-in's
// contract. It ends when the file STOP appears (or after two minutes).
// Snapshot mode (KIT_SHOT_FRAMES, set by the caller) keeps the frames.
#include "host/contract_check.h"
#include "host/event_list.h"
#include "support/dorv.h"

#include <windows.h>

#include <clap/ext/gui.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

HWND hostWindow(int width, int height) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DorvInputHost";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Host", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                  width, height, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return std::fprintf(stderr, "usage: windows_input_host LOG STOP\n"), 2;
    std::FILE* log = std::fopen(argv[1], "wb");  // lines end in \n alone
    if (!log) return std::fprintf(stderr, "cannot write %s\n", argv[1]), 1;
    const std::filesystem::path stop = argv[2];
    auto line = [&](const std::string& text) {
        std::fprintf(log, "%s\n", text.c_str());
        std::fflush(log);
    };

    dorvtest::Dorv dorv;
    if (!dorv.instance) return 1;
    // The plug-in draws its own menus, with the host's entry in them.
    dorv.host.answers().menuCanPopup = false;
    dorv.host.answers().menuItems.push_back(kithost::MenuItem::entry("Host: Automate", 1));
    kithost::ContractCheck contract(*dorv.instance);

    HWND window = hostWindow(1000, 600);
    clap_window parent = {CLAP_WINDOW_API_WIN32, {}};
    parent.win32 = window;
    if (!dorv->guiCreate(CLAP_WINDOW_API_WIN32, false) ||
        !dorv->guiExt()->set_parent(dorv->plugin(), &parent))
        return std::fprintf(stderr, "the editor did not open\n"), 1;

    const uint32_t count = dorv->paramCount();
    std::vector<clap_id> ids;
    std::vector<double> values;
    for (uint32_t i = 0; i < count; ++i) {
        const auto info = dorv->paramInfo(i);
        ids.push_back(info ? info->id : CLAP_INVALID_ID);
        values.push_back(NAN);  // each value is written once at the start
    }

    kithost::OutputEventList flushed;
    size_t menus = 0;
    bool ready = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(stop) && std::chrono::steady_clock::now() < end) {
        pump();
        dorv->fireTimers();
        flushed.clear();
        dorv->idle(&flushed);
        contract.observe(flushed);
        for (uint32_t i = 0; i < flushed.size(); ++i) {
            const clap_event_header* e = flushed.get(i);
            if (e->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
            if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                e->type == CLAP_EVENT_PARAM_GESTURE_END) {
                const auto* g = reinterpret_cast<const clap_event_param_gesture*>(e);
                line((e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? "begin " : "end ") +
                     std::to_string(g->param_id));
            }
        }
        for (uint32_t i = 0; i < count; ++i) {
            const double v = dorv->paramValue(ids[i]).value_or(NAN);
            if (v == values[i] || (std::isnan(v) && std::isnan(values[i]))) continue;
            values[i] = v;
            char text[64];
            std::snprintf(text, sizeof text, "value %u %.17g", unsigned(ids[i]), v);
            line(text);
        }
        const auto& populates = dorv.host.calls().menuPopulates;
        for (; menus < populates.size(); ++menus) line("menu " + std::to_string(menus + 1));
        if (!ready) {
            ready = true;
            line("ready");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    dorv->guiDestroy();
    DestroyWindow(window);
    for (const std::string& breach : contract.breaches()) line("breach " + breach);
    if (!contract.openGestures().empty()) line("breach a gesture left open");
    line("done");
    std::fclose(log);
    return 0;
}
