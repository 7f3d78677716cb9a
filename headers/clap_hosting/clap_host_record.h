// The clap_host record a host hands to a plug-in, written once for every face
// that hosts one (the VST3 and LV2 adapters and our host library): the C
// tables of each host extension, guarded, and the lookup of the extensions a
// face offers. A face derives from HostRecord and overrides only the calls it
// answers; the others do nothing and answer false.
#pragma once

#include "clap_extras.h"
#include "guarded.h"

#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <cstring>

namespace kit::hosting {

// Fills a C clap_host whose host_data points back at this object, so that each call from the
// plug-in ends in a virtual method of the face. A call enters through a static function of C,
// which recovers the record from the clap_host pointer and dispatches to the override. Extensions
// go the same way: get_extension asks extension(), which checks with offersExtension() and then
// takes a table from record(). Those tables are static and shared by all records, since the
// instance is found from the host pointer passed with each call. The object has to stay at one
// address for as long as the plug-in holds the pointer from clap().
class HostRecord {
  public:
    // Plain pointers that the constructor stores without copying the text, so each string has to
    // live as long as the record. String literals meet this; a temporary std::string's c_str()
    // does not.
    struct Identity {
        const char* name = "";
        const char* vendor = "";
        const char* url = "";
        const char* version = "";
        clap_version_t clapVersion = KIT_CLAP_VERSION;
    };

    explicit HostRecord(const Identity& identity) {
        host_.clap_version = identity.clapVersion;
        // The way back from C to C++: from() casts this pointer to HostRecord*. It is stored here
        // as exactly that type, so the cast also holds for a face that has several base classes.
        host_.host_data = this;
        host_.name = identity.name;
        host_.vendor = identity.vendor;
        host_.url = identity.url;
        host_.version = identity.version;
        // Only addresses are stored here and no virtual method runs, so the face need not be fully
        // constructed yet. Its overrides come into play when the plug-in calls through the record.
        host_.get_extension = guarded<&C::getExtension>;
        host_.request_restart = guarded<&C::requestRestart>;
        host_.request_process = guarded<&C::requestProcess>;
        host_.request_callback = guarded<&C::requestCallback>;
    }
    // The face's own part is already gone when this runs, so the plug-in has to be done with the
    // record before the face is destroyed.
    virtual ~HostRecord() = default;
    // A copy would carry the first object's address in host_data and send the plug-in's calls
    // there.
    HostRecord(const HostRecord&) = delete;
    HostRecord& operator=(const HostRecord&) = delete;

    // Points into this object, so it is valid only as long as the record itself.
    const clap_host* clap() const { return &host_; }
    // The record behind a clap_host made by this class; null for null.
    static HostRecord* from(const clap_host* host) {
        // Takes only a clap_host filled by the constructor above. The host_data of any other one
        // would be cast to the wrong type, and only a null host is caught.
        return host ? static_cast<HostRecord*>(host->host_data) : nullptr;
    }

    // The record of a host extension this class knows (the compatible ids
    // included), whether a face offers it or not.
    static const void* record(const char* id);
    // The published id of a known extension's compatible one; others as given.
    static const char* publishedId(const char* id);

  protected:
    // For a name the face holds itself; it must outlive the record.
    void setName(const char* name) { host_.name = name; }

    // What the plug-in's get_extension finds: a known extension the face
    // offers by this id.
    virtual const void* extension(const char* id) {
        // offersExtension() sees the id just as the plug-in sent it, while record() also maps
        // compatible ids. A face that wants to serve KIT_CLAP_EXT_CONTEXT_MENU_COMPAT therefore
        // has to accept that id too, or compare publishedId(id). A null id stops here, so
        // offersExtension() gets none from this path.
        return id && offersExtension(id) ? record(id) : nullptr;
    }
    // Offers nothing by default. Overriding a call such as paramsRescan() is not enough: the
    // plug-in gets the table that leads to it only once this answers true for the extension's id.
    virtual bool offersExtension(const char* /*id*/) const { return false; }

    virtual void requestRestart() {}
    virtual void requestProcess() {}
    virtual void requestCallback() {}
    // The message pointer is passed on unchecked, so an override has to allow for null.
    virtual void log(kit_clap_log_severity /*severity*/, const char* /*msg*/) {}
    virtual void paramsRescan(clap_param_rescan_flags /*flags*/) {}
    virtual void paramsClear(clap_id /*id*/, clap_param_clear_flags /*flags*/) {}
    virtual void paramsRequestFlush() {}
    virtual void tailChanged() {}
    virtual void latencyChanged() {}
    virtual void guiResizeHintsChanged() {}
    // For the calls that return bool, the default false is also what a null host gets, so the
    // plug-in sees a refusal either way.
    virtual bool guiRequestResize(uint32_t /*width*/, uint32_t /*height*/) { return false; }
    virtual bool guiRequestShow() { return false; }
    virtual bool guiRequestHide() { return false; }
    virtual void guiClosed(bool /*wasDestroyed*/) {}
    // The default leaves *id unwritten. An override receives the plug-in's pointer unchecked and
    // has to test it before storing the new timer's id.
    virtual bool timerRegister(uint32_t /*periodMs*/, clap_id* /*id*/) { return false; }
    virtual bool timerUnregister(clap_id /*id*/) { return false; }
    virtual void stateMarkDirty() {}
    // With both defaults in place the answers say that the caller is on neither thread. A face
    // that offers the thread-check extension should override both this and isAudioThread().
    virtual bool isMainThread() const { return false; }
    virtual bool isAudioThread() const { return false; }
    virtual bool menuPopulate(const kit_clap_context_menu_target* /*target*/,
                              const kit_clap_context_menu_builder* /*builder*/) {
        return false;
    }
    virtual bool menuPerform(const kit_clap_context_menu_target* /*target*/, clap_id /*action*/) {
        return false;
    }
    virtual bool menuCanPopup() { return false; }
    virtual bool menuPopup(const kit_clap_context_menu_target* /*target*/, int32_t /*screen*/,
                           int32_t /*x*/, int32_t /*y*/) {
        return false;
    }
    virtual void presetLoadError(uint32_t /*kind*/, const char* /*location*/,
                                 const char* /*loadKey*/, int32_t /*osError*/,
                                 const char* /*msg*/) {}
    virtual void presetLoaded(uint32_t /*kind*/, const char* /*location*/,
                              const char* /*loadKey*/) {}

  private:
    // The C entry points: each finds its record through host_data; a null
    // host pointer from a confused plug-in gets the failure value.
    struct C {
        // Runs the call on the record behind host, or returns fail when host is null. R is
        // normally deduced from fail, so a plain false makes the result bool. Being nested in
        // HostRecord, C may call the protected virtual methods.
        template <class R, class Call>
        static R on(const clap_host* host, R fail, Call call) {
            HostRecord* self = from(host);
            return self ? call(*self) : fail;
        }
        // The form for calls without a result, told from the one above by its two arguments
        // instead of three. A null host makes it do nothing.
        template <class Call>
        static void on(const clap_host* host, Call call) {
            if (HostRecord* self = from(host)) call(*self);
        }
        static const void* CLAP_ABI getExtension(const clap_host* h, const char* id) {
            // R is spelled out because nullptr alone would deduce std::nullptr_t, which cannot
            // hold the table pointer that extension() returns.
            return on<const void*>(h, nullptr, [&](HostRecord& s) { return s.extension(id); });
        }
        static void CLAP_ABI requestRestart(const clap_host* h) {
            on(h, [](HostRecord& s) { s.requestRestart(); });
        }
        static void CLAP_ABI requestProcess(const clap_host* h) {
            on(h, [](HostRecord& s) { s.requestProcess(); });
        }
        static void CLAP_ABI requestCallback(const clap_host* h) {
            on(h, [](HostRecord& s) { s.requestCallback(); });
        }
        static void CLAP_ABI log(const clap_host* h, kit_clap_log_severity severity,
                                 const char* msg) {
            // Capturing by reference is enough here and in the entries below, because on() runs
            // the lambda before it returns and keeps no copy.
            on(h, [&](HostRecord& s) { s.log(severity, msg); });
        }
        static void CLAP_ABI paramsRescan(const clap_host* h, clap_param_rescan_flags flags) {
            on(h, [&](HostRecord& s) { s.paramsRescan(flags); });
        }
        static void CLAP_ABI paramsClear(const clap_host* h, clap_id id,
                                         clap_param_clear_flags flags) {
            on(h, [&](HostRecord& s) { s.paramsClear(id, flags); });
        }
        static void CLAP_ABI paramsRequestFlush(const clap_host* h) {
            on(h, [](HostRecord& s) { s.paramsRequestFlush(); });
        }
        static void CLAP_ABI tailChanged(const clap_host* h) {
            on(h, [](HostRecord& s) { s.tailChanged(); });
        }
        static void CLAP_ABI latencyChanged(const clap_host* h) {
            on(h, [](HostRecord& s) { s.latencyChanged(); });
        }
        static void CLAP_ABI guiResizeHintsChanged(const clap_host* h) {
            on(h, [](HostRecord& s) { s.guiResizeHintsChanged(); });
        }
        static bool CLAP_ABI guiRequestResize(const clap_host* h, uint32_t width, uint32_t height) {
            return on(h, false, [&](HostRecord& s) { return s.guiRequestResize(width, height); });
        }
        static bool CLAP_ABI guiRequestShow(const clap_host* h) {
            return on(h, false, [](HostRecord& s) { return s.guiRequestShow(); });
        }
        static bool CLAP_ABI guiRequestHide(const clap_host* h) {
            return on(h, false, [](HostRecord& s) { return s.guiRequestHide(); });
        }
        static void CLAP_ABI guiClosed(const clap_host* h, bool wasDestroyed) {
            on(h, [&](HostRecord& s) { s.guiClosed(wasDestroyed); });
        }
        static bool CLAP_ABI timerRegister(const clap_host* h, uint32_t periodMs, clap_id* id) {
            return on(h, false, [&](HostRecord& s) { return s.timerRegister(periodMs, id); });
        }
        static bool CLAP_ABI timerUnregister(const clap_host* h, clap_id id) {
            return on(h, false, [&](HostRecord& s) { return s.timerUnregister(id); });
        }
        static void CLAP_ABI stateMarkDirty(const clap_host* h) {
            on(h, [](HostRecord& s) { s.stateMarkDirty(); });
        }
        static bool CLAP_ABI isMainThread(const clap_host* h) {
            return on(h, false, [](HostRecord& s) { return s.isMainThread(); });
        }
        static bool CLAP_ABI isAudioThread(const clap_host* h) {
            return on(h, false, [](HostRecord& s) { return s.isAudioThread(); });
        }
        static bool CLAP_ABI menuPopulate(const clap_host* h,
                                          const kit_clap_context_menu_target* target,
                                          const kit_clap_context_menu_builder* builder) {
            return on(h, false, [&](HostRecord& s) { return s.menuPopulate(target, builder); });
        }
        static bool CLAP_ABI menuPerform(const clap_host* h,
                                         const kit_clap_context_menu_target* target,
                                         clap_id action) {
            return on(h, false, [&](HostRecord& s) { return s.menuPerform(target, action); });
        }
        static bool CLAP_ABI menuCanPopup(const clap_host* h) {
            return on(h, false, [](HostRecord& s) { return s.menuCanPopup(); });
        }
        static bool CLAP_ABI menuPopup(const clap_host* h,
                                       const kit_clap_context_menu_target* target, int32_t screen,
                                       int32_t x, int32_t y) {
            return on(h, false, [&](HostRecord& s) { return s.menuPopup(target, screen, x, y); });
        }
        static void CLAP_ABI presetLoadError(const clap_host* h, uint32_t kind,
                                             const char* location, const char* loadKey,
                                             int32_t osError, const char* msg) {
            on(h, [&](HostRecord& s) { s.presetLoadError(kind, location, loadKey, osError, msg); });
        }
        static void CLAP_ABI presetLoaded(const clap_host* h, uint32_t kind, const char* location,
                                          const char* loadKey) {
            on(h, [&](HostRecord& s) { s.presetLoaded(kind, location, loadKey); });
        }
    };

    // The record the plug-in sees. It is a member, not a separate allocation, so its lifetime and
    // address are those of the whole object.
    clap_host host_;
};

// Compares by content, not by pointer, as the plug-in has its own copy of the id text. Null comes
// back as null, which record() relies on for its own check.
inline const char* HostRecord::publishedId(const char* id) {
    if (!id) return id;
    if (std::strcmp(id, KIT_CLAP_EXT_CONTEXT_MENU_COMPAT) == 0) return KIT_CLAP_EXT_CONTEXT_MENU;
    if (std::strcmp(id, KIT_CLAP_EXT_PRESET_LOAD_COMPAT) == 0) return KIT_CLAP_EXT_PRESET_LOAD;
    return id;
}

inline const void* HostRecord::record(const char* id) {
    // The tables are filled by position, so the functions have to follow the field order of each C
    // struct. Two entries of the same signature, such as guiRequestShow and guiRequestHide, could
    // be swapped without a compile error. Being static, the tables stay valid after the call and
    // hold nothing of any one record.
    static const clap_host_params params{guarded<&C::paramsRescan>, guarded<&C::paramsClear>,
                                         guarded<&C::paramsRequestFlush>};
    static const clap_host_latency latency{guarded<&C::latencyChanged>};
    static const clap_host_gui gui{guarded<&C::guiResizeHintsChanged>,
                                   guarded<&C::guiRequestResize>, guarded<&C::guiRequestShow>,
                                   guarded<&C::guiRequestHide>, guarded<&C::guiClosed>};
    static const clap_host_timer_support timers{guarded<&C::timerRegister>,
                                                guarded<&C::timerUnregister>};
    static const clap_host_state state{guarded<&C::stateMarkDirty>};
    static const kit_clap_host_log log{guarded<&C::log>};
    static const clap_host_thread_check threads{guarded<&C::isMainThread>,
                                                guarded<&C::isAudioThread>};
    static const kit_clap_host_context_menu menu{guarded<&C::menuPopulate>,
                                                 guarded<&C::menuPerform>,
                                                 guarded<&C::menuCanPopup>, guarded<&C::menuPopup>};
    static const kit_clap_host_preset_load presetLoad{guarded<&C::presetLoadError>,
                                                      guarded<&C::presetLoaded>};
    static const kit_clap_host_tail tail{guarded<&C::tailChanged>};
    // Only these id and pointer pairs are rebuilt on each call. The record member points at a
    // static table above, so what is returned outlives the array.
    struct Known {
        const char* id;
        const void* record;
    };
    // On the stack, not a static of this inline function: a static would
    // point at the CLAP headers' file-local ids from a section that every
    // includer shares, which the linker may discard under a sanitizer.
    const Known kKnown[] = {
        {CLAP_EXT_PARAMS, &params},
        {CLAP_EXT_LATENCY, &latency},
        {CLAP_EXT_GUI, &gui},
        {CLAP_EXT_TIMER_SUPPORT, &timers},
        {CLAP_EXT_STATE, &state},
        {KIT_CLAP_EXT_LOG, &log},
        {CLAP_EXT_THREAD_CHECK, &threads},
        {KIT_CLAP_EXT_CONTEXT_MENU, &menu},
        {KIT_CLAP_EXT_PRESET_LOAD, &presetLoad},
        {KIT_CLAP_EXT_TAIL, &tail},
    };
    // Maps a compatible id first, so the array needs one row per extension. For example,
    // KIT_CLAP_EXT_PRESET_LOAD_COMPAT becomes KIT_CLAP_EXT_PRESET_LOAD, matches the ninth row and
    // yields &presetLoad.
    const char* published = publishedId(id);
    // strcmp must not be given null, so a null id ends here.
    if (!published) return nullptr;
    for (const Known& known : kKnown)
        if (std::strcmp(published, known.id) == 0) return known.record;
    // An id without a row gives null, which is how CLAP says that an extension is not supported.
    return nullptr;
}

}  // namespace kit::hosting
