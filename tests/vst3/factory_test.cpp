// The module's exports and its VST3 factory, as a host scanning it sees them.
#include "host/vst3_host.h"
#include "vst3/probe_log.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace {

using vst3host::Module;

// A failed open is recorded here without stopping the test, since gtest's ASSERT macros need a
// function returning void. The result may therefore be null, and callers assert on it before use.
std::unique_ptr<Module> openModule(const char* path) {
    std::string error;
    auto module = Module::open(path, &error);
    EXPECT_TRUE(module) << error;
    return module;
}

TEST(Vst3Module, ExportsOnlyTheVst3EntryPoints) {
    auto module = openModule(DORV_VST3_PATH);
    ASSERT_TRUE(module);
    // Symbols are looked up through the module's own handle, so a null result means that neither
    // it nor the libraries it depends on export the name.
    for (const char* name : {"GetPluginFactory", "ModuleEntry", "ModuleExit"})
        EXPECT_NE(dlsym(module->handle(), name), nullptr) << name;
    // The CLAP entry stays inside: a VST3 bundle is not also a CLAP plug-in.
    for (const char* name : {"clap_entry", "InitDll", "ExitDll"})
        EXPECT_EQ(dlsym(module->handle(), name), nullptr) << name;
}

TEST(Vst3Module, BundleHasTheLinuxLayout) {
    const std::string path = DORV_VST3_PATH;
    // This checks only the text of the configured path.
    EXPECT_NE(path.find("/dorv.vst3/Contents/x86_64-linux/dorv.so"), std::string::npos) << path;
}

TEST(Vst3Factory, DescribesDorvFromItsClapDescriptor) {
    auto module = openModule(DORV_VST3_PATH);
    ASSERT_TRUE(module);

    v3_factory_info factory{};
    ASSERT_EQ(module->table().v1.get_factory_info(module->factory(), &factory), V3_OK);
    EXPECT_STREQ(factory.vendor, "Tolvo");
    EXPECT_STREQ(factory.url, "https://tolvo.audio/dorv");
    EXPECT_EQ(factory.flags, 0x10);

    // With a single class, index 0 is the only valid one, which the out-of-range checks at the end
    // rely on.
    ASSERT_EQ(module->classCount(), 1);
    auto info = module->classInfo(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(std::memcmp(info->class_id, vst3host::kDorvClassId, 16), 0);
    EXPECT_STREQ(info->category, "Audio Module Class");
    EXPECT_STREQ(info->name, "Dorv");
    EXPECT_EQ(info->cardinality, 0x7FFFFFFF);

    auto info2 = module->classInfo2(0);
    ASSERT_TRUE(info2);
    EXPECT_EQ(std::memcmp(info2->class_id, vst3host::kDorvClassId, 16), 0);
    EXPECT_STREQ(info2->sub_categories, "Fx|Filter");
    EXPECT_STREQ(info2->vendor, "Tolvo");
    EXPECT_STREQ(info2->version, DORV_VERSION);
    EXPECT_STREQ(info2->name, "Dorv");

    auto info3 = module->classInfo3(0);
    ASSERT_TRUE(info3);
    // This version of the class info holds name, vendor and version as UTF-16, so they are
    // converted before comparing; the sub-categories stay a narrow string.
    EXPECT_EQ(vst3host::utf8(info3->name, 64), "Dorv");
    EXPECT_EQ(vst3host::utf8(info3->vendor, 64), "Tolvo");
    EXPECT_EQ(vst3host::utf8(info3->version, 64), DORV_VERSION);
    EXPECT_STREQ(info3->sub_categories, "Fx|Filter");

    // One past the end and a negative index must both give no info.
    EXPECT_FALSE(module->classInfo(1));
    EXPECT_FALSE(module->classInfo(-1));
    EXPECT_FALSE(module->classInfo2(1));
}

TEST(Vst3Factory, EveryClapPluginIsAClassWithItsOwnId) {
    auto module = openModule(PROBE_VST3_PATH);
    ASSERT_TRUE(module);
    ASSERT_EQ(module->classCount(), 2);
    auto first = module->classInfo3(0), second = module->classInfo3(1);
    ASSERT_TRUE(first && second);
    // Hosts tell classes apart by these 16 bytes, so two plug-ins sharing an id could not both be
    // addressed.
    EXPECT_NE(std::memcmp(first->class_id, second->class_id, 16), 0);
    EXPECT_STREQ(first->sub_categories, "Fx|Delay");
    // Non-ASCII names survive the trip to UTF-16.
    EXPECT_EQ(vst3host::utf8(second->name, 64), "VST3 Probe Two \xE2\x80\x93 \xF0\x9F\x8E\xB5");
    EXPECT_EQ(vst3host::utf8(second->version, 64), "2.0");
}

TEST(Vst3Factory, CreatesOnlyItsOwnClassesAndOnlyKnownInterfaces) {
    auto module = openModule(DORV_VST3_PATH);
    ASSERT_TRUE(module);
    const auto& f = module->table().v1;
    // Starts as a non-null dummy, so finding null after the refused call shows that the factory
    // cleared it.
    void* obj = reinterpret_cast<void*>(1);

    v3_tuid other;
    std::memcpy(other, vst3host::kDorvClassId, 16);
    // Flipping one bit of the last byte gives an id whose first 15 bytes still match, so a
    // comparison that stops early would be caught.
    other[15] ^= 1;
    EXPECT_NE(f.create_instance(module->factory(), other, v3_component_iid, &obj), V3_OK);
    EXPECT_EQ(obj, nullptr);

    // Here the class id is right but the interface is one the class does not implement.
    EXPECT_NE(f.create_instance(module->factory(), vst3host::kDorvClassId, v3_bstream_iid, &obj),
              V3_OK);
    EXPECT_EQ(obj, nullptr);

    // One object answers as component, processor and controller; each
    // query adds a reference the caller gives back.
    ASSERT_EQ(
        f.create_instance(module->factory(), vst3host::kDorvClassId, v3_audio_processor_iid, &obj),
        V3_OK);
    ASSERT_NE(obj, nullptr);
    auto* unknown = kit::vst3::unknownOf(obj);
    void* component = nullptr;
    void* controller = nullptr;
    void* context = nullptr;
    EXPECT_EQ(unknown->query_interface(obj, v3_component_iid, &component), V3_OK);
    EXPECT_EQ(unknown->query_interface(obj, v3_edit_controller_iid, &controller), V3_OK);
    EXPECT_EQ(unknown->query_interface(obj, v3_process_context_requirements_iid, &context), V3_OK);
    // Again a non-null dummy, to show that a refused query clears its output. The view is not a
    // face of this object; it comes from the controller's create_view.
    void* view = reinterpret_cast<void*>(1);
    EXPECT_EQ(unknown->query_interface(obj, v3_plugin_view_iid, &view), V3_NO_INTERFACE);
    EXPECT_EQ(view, nullptr);
    ASSERT_TRUE(component && controller && context);
    const auto* needs = kit::vst3::tableOf<v3_process_context_requirements_cpp>(
        static_cast<v3_process_context_requirements**>(context));
    // The result is a bit mask. Only the two tested bits are required, so further bits may be set
    // without failing.
    const uint32_t wanted = needs->req.get_process_context_requirements(context);
    EXPECT_TRUE(wanted & V3_PROCESS_CTX_NEED_TEMPO);
    EXPECT_TRUE(wanted & V3_PROCESS_CTX_NEED_TRANSPORT_STATE);
    // Creation gave one reference and the three successful queries one each, four in all; the
    // refused view query added none. Releasing three here leaves one, so the final unref must
    // return 0.
    for (void* p : {component, controller, context}) kit::vst3::release(p);
    EXPECT_EQ(unknown->unref(obj), 0u);
}

TEST(Vst3Factory, FactoryQueriesReachTheSameObject) {
    auto module = openModule(DORV_VST3_PATH);
    ASSERT_TRUE(module);
    // Each factory version extends the one before it, so a single pointer can serve all four ids.
    // Every successful query is paired with a release, leaving the module's own reference intact.
    for (const auto* iid : {&v3_funknown_iid, &v3_plugin_factory_iid, &v3_plugin_factory_2_iid,
                            &v3_plugin_factory_3_iid}) {
        void* obj = nullptr;
        ASSERT_EQ(
            kit::vst3::unknownOf(module->factory())->query_interface(module->factory(), *iid, &obj),
            V3_OK);
        EXPECT_EQ(obj, module->factory());
        kit::vst3::release(obj);
    }
    // A second GetPluginFactory gives the same factory with one more reference.
    using Get = v3_plugin_factory** (*)();
    auto get = reinterpret_cast<Get>(dlsym(module->handle(), "GetPluginFactory"));
    v3_plugin_factory** again = get();
    EXPECT_EQ(again, module->factory());
    kit::vst3::release(again);
}

TEST(Vst3Factory, InitialisesTheClapEntryOncePerModuleUse) {
    auto module = openModule(PROBE_VST3_PATH);
    ASSERT_TRUE(module);
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(module->handle(), "ModuleEntry"));
    auto exit = reinterpret_cast<Exit>(dlsym(module->handle(), "ModuleExit"));
    // The log lives inside the loaded probe module, so it is reached through a function the module
    // exports.
    auto logOf = reinterpret_cast<vst3probe::Log* (*)()>(dlsym(module->handle(), "vst3probe_log"));
    ASSERT_TRUE(entry && exit && logOf);
    vst3probe::Log& log = *logOf();
    // The open module already counts as one user, so this pair takes the count from 1 to 2 and
    // back to 1.
    EXPECT_TRUE(entry(module->handle()));  // nested: no second init
    EXPECT_TRUE(exit());                   // one user left: no deinit
    // Declared after module, the lock is destroyed first, so the mutex is released before the
    // module that holds it goes away.
    std::lock_guard lock(log.mutex);
    // The whole list is compared, so any extra entry fails the test.
    EXPECT_EQ(log.calls, std::vector<std::string>{"entry init path"});
}

}  // namespace
