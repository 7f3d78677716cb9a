// Scanning must stay cheap: a host that lists plug-ins loads the library,
// calls init, asks for the factory and reads the descriptor; a host that
// indexes presets crawls the factory presets. None of that may touch a file
// or start a thread. This program interposes the calls that would, and
// counts them while armed.
#include "support/dorv.h"

#include "host/preset_indexer.h"

#include <gtest/gtest.h>

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Counts file and thread calls by defining the C library's own functions in this program. The
// dynamic linker finds these definitions first, also for the plug-in; each one counts if armed is
// set, then forwards to the real function. A test arms the counters only around the calls it
// examines, since the loader and the test framework open files of their own. The last test proves
// that the counting works.
std::atomic<bool> armed{false};
// Atomic because a wrapper may run on whichever thread makes the call.
std::atomic<int> fileCalls{0};
std::atomic<int> threadCalls{0};

// RTLD_NEXT looks for the symbol after this program in search order. A plain call by name would
// reach the wrapper again and recurse without end.
template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void countFile() {
    if (armed) ++fileCalls;
}

}  // namespace

extern "C" {
// C linkage keeps the plain symbol name that other code links to. The mode is read only with
// O_CREAT, because fetching an argument the caller did not pass is undefined; otherwise 0 is
// forwarded.
int open(const char* path, int flags, ...) {
    countFile();
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}
// A separate symbol from open in glibc, so code built for large files would go uncounted without
// it.
int open64(const char* path, int flags, ...) {
    countFile();
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return real<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...) {
    countFile();
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & O_CREAT) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return real<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}
// Needs its own wrapper: the C library opens the file internally, without passing through the open
// defined above.
FILE* fopen(const char* path, const char* mode) {
    countFile();
    return real<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}
FILE* fopen64(const char* path, const char* mode) {
    countFile();
    return real<FILE* (*)(const char*, const char*)>("fopen64")(path, mode);
}
DIR* opendir(const char* path) {
    countFile();
    return real<DIR* (*)(const char*)>("opendir")(path);
}
// std::thread is built on this call on Linux, so C++ threads are counted too.
int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
    if (armed) ++threadCalls;
    return real<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>(
        "pthread_create")(thread, attr, start, arg);
}
}

namespace {

TEST(Scan, LoadInitFactoryAndDescriptorDoNoIoAndStartNoThread) {
    void* handle = dlopen(DORV_CLAP_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();  // RTLD_NOW: every symbol resolves
    auto* entry = static_cast<const clap_plugin_entry*>(dlsym(handle, "clap_entry"));
    ASSERT_NE(entry, nullptr);

    // Armed only after dlopen, which itself has to open the library file.
    armed = true;
    // Each round makes two init calls and one deinit, so the second round starts on a library that
    // is already initialised.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(entry->init(DORV_CLAP_PATH));
        ASSERT_TRUE(entry->init(DORV_CLAP_PATH));  // twice is allowed
        auto* factory =
            static_cast<const clap_plugin_factory*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE(factory, nullptr);
        ASSERT_EQ(factory->get_plugin_count(factory), 1u);
        ASSERT_NE(factory->get_plugin_descriptor(factory, 0), nullptr);
        entry->deinit();
    }
    armed = false;

    EXPECT_EQ(fileCalls, 0);
    EXPECT_EQ(threadCalls, 0);
    dlclose(handle);
}

TEST(Scan, CrawlingTheFactoryPresetsOpensNoFile) {
    std::string error;
    auto indexer = kithost::PresetIndexer::open(dorvtest::library(), "io.tvq.dorv.presets", &error);
    ASSERT_NE(indexer, nullptr) << error;
    fileCalls = 0;
    armed = true;
    // Presets built into the plug-in have no path, hence the null location.
    const kithost::PresetMetadata found =
        indexer->metadata(KIT_CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr);
    armed = false;
    // Proves that the crawl really ran; a crawl that found nothing would also open no file.
    EXPECT_EQ(found.presets.size(), 15u);
    EXPECT_EQ(fileCalls, 0);
    EXPECT_EQ(threadCalls, 0);
}

TEST(Scan, InterposerSeesFiles) {
    // Guards the test above against an interposer that never fires.
    armed = true;
    FILE* f = fopen("/proc/self/stat", "r");
    armed = false;
    ASSERT_NE(f, nullptr);
    fclose(f);
    // At least one, not exactly one, because a call may pass through more than one wrapper.
    EXPECT_GE(fileCalls, 1);
    // The load test expects 0 without resetting the counter, so this keeps repeated runs in one
    // process working.
    fileCalls = 0;
}

}  // namespace
