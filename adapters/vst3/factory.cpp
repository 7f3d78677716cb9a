/*
 * Presents the plug-ins of a CLAP factory to a VST3 host as classes it can list and create.
 * factoryFor hands out one shared, reference-counted object, and the host's calls arrive through
 * static functions in kTable that find the object again from the face pointer. Class indices are
 * the CLAP factory's own, and class IDs are worked out from the CLAP ids on each call, so the
 * listings and createInstance agree without a stored table. Components live by their own reference
 * counts, apart from the factory's.
 */
#include "adapters/vst3/factory.h"

#include "guarded.h"
#include "adapters/vst3/class_id.h"
#include "adapters/vst3/com.h"
#include "adapters/vst3/component.h"
#include "adapters/vst3/sub_categories.h"
#include "adapters/vst3/utf16.h"

#include <cstring>
#include <new>

namespace kit::vst3 {
namespace {

constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSdkVersion = "VST 3.7";
constexpr int32_t kManyInstances = 0x7FFFFFFF;
constexpr int32_t kUnicode = 0x10;

const char* orEmpty(const char* text) {
    return text ? text : "";
}

// The fields every version of the class information shares.
template <class Info>
void describeClass(const clap_plugin_descriptor& d, Info* info) {
    // Clears the fields that neither this function nor its caller fills. The name is left to the
    // callers, because one version of the struct holds it as UTF-16.
    std::memset(info, 0, sizeof *info);
    classIdFor(d.id, info->class_id);
    info->cardinality = kManyInstances;
    copyUtf8(kCategory, info->category, sizeof info->category);
}

// A failure here costs only the sub-categories: the text is left empty and the class is still
// listed.
void copySubCategories(const clap_plugin_descriptor& d, char* out, size_t size) {
    try {
        copyUtf8(subCategories(d.features), out, size);
    } catch (...) {  // out of memory: none
        out[0] = '\0';
    }
}

class Factory {
  public:
    explicit Factory(const clap_plugin_factory* clap) : face_{&kTable, this}, clap_(clap) {}

    // A VST3 interface pointer points at a pointer to the function table, so the cast holds only
    // while the table pointer is the first member of the face.
    v3_plugin_factory** asInterface() { return reinterpret_cast<v3_plugin_factory**>(&face_); }
    static Factory* live;

  private:
    // Clearing live lets the next factoryFor call make a new object instead of returning a deleted
    // one. The destructor is private, so deletion goes through unref.
    ~Factory() { live = nullptr; }

    static Factory* self(void* s) { return ownerOf<Factory>(s); }
    // Returns null outside the list, which the class info calls report as an invalid argument and
    // createInstance uses to end its loop.
    const clap_plugin_descriptor* descriptor(int32_t index) const {
        return index >= 0 && uint32_t(index) < clap_->get_plugin_count(clap_)
                   ? clap_->get_plugin_descriptor(clap_, uint32_t(index))
                   : nullptr;
    }

    static v3_result V3_API queryInterface(void* s, const v3_tuid iid, void** obj) {
        // Each factory version extends the one before it, so a single table and the same pointer
        // serve all four ids.
        if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_factory_iid) ||
            sameId(iid, v3_plugin_factory_2_iid) || sameId(iid, v3_plugin_factory_3_iid)) {
            self(s)->refs_.add();
            *obj = s;
            return V3_OK;
        }
        *obj = nullptr;
        return V3_NO_INTERFACE;
    }
    static uint32_t V3_API ref(void* s) { return self(s)->refs_.add(); }
    static uint32_t V3_API unref(void* s) {
        Factory* f = self(s);
        // The count is kept in a local because the object may be gone by the time it is returned.
        const uint32_t left = f->refs_.drop();
        if (left == 0) delete f;
        return left;
    }

    static v3_result V3_API factoryInfo(void* s, v3_factory_info* info) {
        if (!info) return V3_INVALID_ARG;
        std::memset(info, 0, sizeof *info);
        // The vendor and URL are those of the first plug-in. With no plug-ins they stay empty and
        // the call still succeeds.
        if (const clap_plugin_descriptor* d = self(s)->descriptor(0)) {
            copyUtf8(orEmpty(d->vendor), info->vendor, sizeof info->vendor);
            copyUtf8(orEmpty(d->url), info->url, sizeof info->url);
        }
        info->flags = kUnicode;
        return V3_OK;
    }
    static int32_t V3_API classCount(void* s) {
        const clap_plugin_factory* clap = self(s)->clap_;
        return int32_t(clap->get_plugin_count(clap));
    }
    static v3_result V3_API classInfo(void* s, int32_t index, v3_class_info* info) {
        const clap_plugin_descriptor* d = self(s)->descriptor(index);
        if (!d || !info) return V3_INVALID_ARG;
        describeClass(*d, info);
        copyUtf8(orEmpty(d->name), info->name, sizeof info->name);
        return V3_OK;
    }
    static v3_result V3_API createInstance(void* s, const v3_tuid classId, const v3_tuid iid,
                                           void** instance) {
        if (!instance) return V3_INVALID_ARG;
        *instance = nullptr;
        Factory* f = self(s);
        for (int32_t i = 0; const clap_plugin_descriptor* d = f->descriptor(i); ++i) {
            v3_tuid id;
            classIdFor(d->id, id);
            if (!sameId(id, classId)) continue;
            auto* component = new (std::nothrow) Component(f->clap_, d);
            if (!component) return V3_NOMEM;
            // A new component starts with one reference. If the interface is found the count goes
            // to 2 and unref brings it back to 1, the caller's; if not, unref takes it to 0 and
            // the component is destroyed.
            const v3_result result = component->queryInterface(iid, instance);
            component->unref();  // the reference new gave
            return result;
        }
        // No class has this ID; *instance is already null.
        return V3_FALSE;
    }
    static v3_result V3_API classInfo2(void* s, int32_t index, v3_class_info_2* info) {
        const clap_plugin_descriptor* d = self(s)->descriptor(index);
        if (!d || !info) return V3_INVALID_ARG;
        describeClass(*d, info);
        copyUtf8(orEmpty(d->name), info->name, sizeof info->name);
        copySubCategories(*d, info->sub_categories, sizeof info->sub_categories);
        copyUtf8(orEmpty(d->vendor), info->vendor, sizeof info->vendor);
        copyUtf8(orEmpty(d->version), info->version, sizeof info->version);
        copyUtf8(kSdkVersion, info->sdk_version, sizeof info->sdk_version);
        return V3_OK;
    }
    static v3_result V3_API classInfoUtf16(void* s, int32_t index, v3_class_info_3* info) {
        const clap_plugin_descriptor* d = self(s)->descriptor(index);
        if (!d || !info) return V3_INVALID_ARG;
        describeClass(*d, info);
        // The UTF-16 fields are measured in elements with std::size, as sizeof would count bytes
        // and give twice the room there is.
        toUtf16(orEmpty(d->name), info->name, std::size(info->name));
        copySubCategories(*d, info->sub_categories, sizeof info->sub_categories);
        toUtf16(orEmpty(d->vendor), info->vendor, std::size(info->vendor));
        toUtf16(orEmpty(d->version), info->version, std::size(info->version));
        toUtf16(kSdkVersion, info->sdk_version, std::size(info->sdk_version));
        return V3_OK;
    }
    // Instances get their own host context at initialize; nothing to keep.
    static v3_result V3_API setHostContext(void*, v3_funknown**) { return V3_OK; }

    static const v3_plugin_factory_cpp kTable;

    Face<v3_plugin_factory_cpp> face_;
    RefCount refs_;
    const clap_plugin_factory* clap_;
};

Factory* Factory::live = nullptr;

const v3_plugin_factory_cpp Factory::kTable = {
    {kit::guarded<queryInterface, V3_INTERNAL_ERR>, kit::guarded<ref>, kit::guarded<unref>},
    {kit::guarded<factoryInfo, V3_INTERNAL_ERR>, kit::guarded<classCount>,
     kit::guarded<classInfo, V3_INTERNAL_ERR>, kit::guarded<createInstance, V3_INTERNAL_ERR>},
    {kit::guarded<classInfo2, V3_INTERNAL_ERR>},
    {kit::guarded<classInfoUtf16, V3_INTERNAL_ERR>, kit::guarded<setHostContext, V3_INTERNAL_ERR>},
};

}  // namespace

// Each successful call gives the caller one reference to release: the first passes on the one the
// object is created with, later ones add their own. While an object is live, the clap argument is
// ignored and the existing factory is returned. Null means the allocation failed.
v3_plugin_factory** factoryFor(const clap_plugin_factory* clap) {
    if (Factory::live) {
        retain(Factory::live->asInterface());
        return Factory::live->asInterface();
    }
    Factory::live = new (std::nothrow) Factory(clap);
    return Factory::live ? Factory::live->asInterface() : nullptr;
}

}  // namespace kit::vst3
