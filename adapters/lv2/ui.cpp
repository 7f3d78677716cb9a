/*
 * Opens a CLAP gui inside a host window and then relays values, gestures and sizes between host
 * and plug-in for as long as both exist. hostValues_ is the shared memory of both directions:
 * portEvent and idle record what the host holds, so a value is not echoed back. guiCreated_ and
 * instance_ tell what is still alive, and the methods test them first because the plug-in may go
 * before the UI does.
 */
#include "adapters/lv2/ui.h"

#include "adapters/lv2/child_window.h"
#include "adapters/lv2/instance.h"
#include "adapters/lv2/parent_size.h"

#include <clap/ext/gui.h>

#include <new>

namespace kit::lv2 {

Ui* Ui::create(Instance& instance, uintptr_t parent, const Host& host, LV2UI_Widget* widget) {
    const clap_plugin* plugin = instance.plugin();
    const clap_plugin_gui* gui = instance.gui();
    if (!plugin || !gui || !parent || !host.write ||
        !gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false))
        return nullptr;
    auto* ui = new (std::nothrow) Ui(instance, host);
    if (!ui) return nullptr;
    // Attached before the first step that can fail, because the deletes below run the destructor,
    // which detaches.
    instance.attachUi(ui);
    if (!gui->create(plugin, CLAP_WINDOW_API_X11, false)) {
        delete ui;
        return nullptr;
    }
    // Set only after create succeeded, so closeGui destroys no gui that was never made.
    ui->guiCreated_ = true;
    // The child windows are noted before set_parent, so that the one the editor adds can be told
    // apart afterwards. If none is found, the widget is the parent itself.
    const ChildWindows before(parent);
    clap_window window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = clap_xwnd(parent);
    if (!gui->set_parent(plugin, &window)) {
        delete ui;
        return nullptr;
    }
    gui->show(plugin);
    ui->parentSize_.reset(new (std::nothrow) ParentSize(parent));
    uint32_t w = 0, h = 0;
    if (host.resize && gui->get_size(plugin, &w, &h))
        host.resize->ui_resize(host.resize->handle, int(w), int(h));
    // The host sizes and focuses the editor's own window.
    const uintptr_t child = ChildWindows(parent).newSince(before);
    *widget = reinterpret_cast<LV2UI_Widget>(child ? child : parent);
    return ui;
}

Ui::Ui(Instance& instance, const Host& host)
    : instance_(&instance), host_(host), hostValues_(instance.layout().count()) {
    // Control ports start at the plug-in's current values; the other ports stay 0.
    for (uint32_t p = 0; p < instance.layout().params; ++p)
        hostValues_[instance.layout().firstControl() + p] = instance.pluginValue(p);
}

Ui::~Ui() {
    closeGui();
    if (instance_) instance_->detachUi(this);
}

void Ui::closeGui() {
    if (!guiCreated_ || !instance_) return;
    guiCreated_ = false;
    instance_->gui()->hide(instance_->plugin());
    instance_->gui()->destroy(instance_->plugin());
}

// The gui must close while instance_ still points at the plug-in. Afterwards idle and resize
// return 1, portEvent ignores its input and the destructor detaches nothing.
void Ui::pluginGone() {
    closeGui();
    instance_ = nullptr;
}

void Ui::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (!instance_ || format != 0 || size != sizeof(float) || !buffer || port >= hostValues_.size())
        return;
    // Recorded before it is passed on, so that idle finds the value equal and does not write it
    // back.
    hostValues_[port] = *static_cast<const float*>(buffer);
    instance_->hostValue(port, hostValues_[port]);
}

int Ui::idle() {
    if (!instance_) return 1;
    // Only what the host's controls do not hold yet goes to the host.
    instance_->deliverEdits([this](uint32_t port, float value, Gesture gesture) {
        if (gesture == Gesture::None) {
            if (hostValues_[port] == value) return;
            hostValues_[port] = value;
            host_.write(host_.controller, port, sizeof value, 0, &value);
        } else if (host_.touch) {
            host_.touch->touch(host_.touch->handle, port, gesture == Gesture::Begin);
        }
    });
    if (guiCreated_ && parentSize_)
        if (const auto size = parentSize_->changed()) resize(size->first, size->second);
    instance_->fireTimers();
    return guiCreated_ ? 0 : 1;
}

int Ui::resize(int width, int height) {
    if (!guiCreated_ || width <= 0 || height <= 0) return 1;
    const clap_plugin* plugin = instance_->plugin();
    const clap_plugin_gui* gui = instance_->gui();
    // A size the editor cannot take is refused whole.
    uint32_t w = uint32_t(width), h = uint32_t(height);
    // For example, if 500 x 300 is asked and the editor adjusts it to 500 x 320, the answer is 1
    // and set_size is not called.
    if (!gui->adjust_size(plugin, &w, &h) || w != uint32_t(width) || h != uint32_t(height))
        return 1;
    return gui->set_size(plugin, w, h) ? 0 : 1;
}

bool Ui::requestResize(uint32_t width, uint32_t height) {
    return host_.resize &&
           host_.resize->ui_resize(host_.resize->handle, int(width), int(height)) == 0;
}

}  // namespace kit::lv2
