// dorv.vst3 as a Windows VST3 host loads it: LoadLibrary, InitDll, the
// factory from GetPluginFactory with Dorv's class, ExitDll.
#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <travesty/factory.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The factory's interface as a C caller sees it: FUnknown's three calls first.
struct FactoryCalls {
    v3_result(V3_API* queryInterface)(void*, const v3_tuid, void**);
    uint32_t(V3_API* ref)(void*);
    uint32_t(V3_API* unref)(void*);
    v3_result(V3_API* getFactoryInfo)(void*, v3_factory_info*);
    int32_t(V3_API* numClasses)(void*);
    v3_result(V3_API* getClassInfo)(void*, int32_t, v3_class_info*);
};

// A class id as Windows reads it: a COM GUID, in the system's own text.
std::string guidText(const v3_tuid id) {
    GUID guid;
    static_assert(sizeof guid == sizeof(v3_tuid));
    std::memcpy(&guid, id, sizeof guid);
    wchar_t text[40];
    if (StringFromGUID2(guid, text, 40) == 0) return "";
    return std::string(text, text + wcslen(text));
}

template <class F>
F exported(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(WindowsVst3, TheModuleOffersDorvThroughItsThreeExports) {
    HMODULE module = LoadLibraryA(DORV_VST3_PATH);
    ASSERT_NE(module, nullptr);
    auto initDll = exported<bool (*)()>(module, "InitDll");
    auto exitDll = exported<bool (*)()>(module, "ExitDll");
    auto getFactory = exported<FactoryCalls** (*)()>(module, "GetPluginFactory");
    ASSERT_TRUE(initDll && exitDll && getFactory);
    EXPECT_EQ(exported<void*>(module, "clap_entry"), nullptr);

    ASSERT_TRUE(initDll());
    FactoryCalls** factory = getFactory();
    ASSERT_NE(factory, nullptr);
    v3_factory_info info{};
    EXPECT_EQ((*factory)->getFactoryInfo(factory, &info), V3_OK);
    EXPECT_STREQ(info.vendor, "Tolvo");
    ASSERT_GE((*factory)->numClasses(factory), 1);
    v3_class_info cls{};
    EXPECT_EQ((*factory)->getClassInfo(factory, 0, &cls), V3_OK);
    EXPECT_STREQ(cls.name, "Dorv");
    // The id the README gives, read the same as on Linux and macOS.
    EXPECT_EQ(guidText(cls.class_id), "{A00AE0BC-A3DB-2B35-8D2D-3F6D2A2F74C1}");
    EXPECT_STREQ(cls.category, "Audio Module Class");
    (*factory)->unref(factory);
    EXPECT_TRUE(exitDll());
    FreeLibrary(module);
}

}  // namespace
