// IEditController: parameters, their texts, the component handler and the
// view. The controller's own state is empty: the component state holds all.
#include "guarded.h"
#include "adapters/vst3/component.h"
#include "adapters/vst3/component_faces.h"
#include "adapters/vst3/utf16.h"
#include "adapters/vst3/view.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace kit::vst3 {
namespace {

using faces::initialize;
using faces::queryInterface;
using faces::ref;
using faces::self;
using faces::terminate;
using faces::unref;

// The component has already read its state: it is the same object. Either
// state given to the controller is part of a restore: from then on the
// values read back are the plug-in's.
v3_result V3_API setComponentState(void* s, v3_bstream**) {
    self(s)->readPluginValues();
    return V3_OK;
}
v3_result V3_API setState(void* s, v3_bstream**) {
    self(s)->readPluginValues();
    return V3_OK;
}
v3_result V3_API getState(void*, v3_bstream**) {
    return V3_OK;
}
int32_t V3_API getParameterCount(void* s) {
    // The program parameter, present only when there are programs, comes after the plug-in's own.
    // With 10 parameters and some programs the host is told 11, and index 10 is the one paramInfo
    // answers with describeProgramParam.
    return self(s)->paramCount() + (self(s)->programCount() > 0 ? 1 : 0);
}
v3_result V3_API getParameterInfo(void* s, int32_t index, v3_param_info* info) {
    return self(s)->paramInfo(index, info);
}
v3_result V3_API getParameterStringForValue(void* s, v3_param_id id, double normalised,
                                            v3_str_128 out) {
    return self(s)->stringForValue(id, normalised, out);
}
v3_result V3_API getParameterValueForString(void* s, v3_param_id id, int16_t* text,
                                            double* normalised) {
    return self(s)->valueForString(id, text, normalised);
}
double V3_API normalisedParameterToPlain(void* s, v3_param_id id, double normalised) {
    return self(s)->toPlain(id, normalised);
}
double V3_API plainParameterToNormalised(void* s, v3_param_id id, double plain) {
    return self(s)->toNormalised(id, plain);
}
double V3_API getParameterNormalised(void* s, v3_param_id id) {
    return self(s)->normalised(id);
}
v3_result V3_API setParameterNormalised(void* s, v3_param_id id, double normalised) {
    return self(s)->setNormalised(id, normalised);
}
v3_result V3_API setComponentHandler(void* s, v3_component_handler** handler) {
    return self(s)->setComponentHandler(handler);
}
v3_plugin_view** V3_API createView(void* s, const char* name) {
    return self(s)->createView(name);
}

}  // namespace

// The extern is needed because a const at namespace scope is otherwise visible only in its own
// source file. The entries must keep the interface's order, funknown, then plug-in base, then edit
// controller, since the host calls them by position.
extern const v3_edit_controller_cpp kControllerTable = {
    {kit::guarded<faces::queryInterface, V3_INTERNAL_ERR>, kit::guarded<ref>, kit::guarded<unref>},
    {kit::guarded<initialize, V3_INTERNAL_ERR>, kit::guarded<terminate, V3_INTERNAL_ERR>},
    {kit::guarded<setComponentState, V3_INTERNAL_ERR>, kit::guarded<setState, V3_INTERNAL_ERR>,
     kit::guarded<getState, V3_INTERNAL_ERR>, kit::guarded<getParameterCount>,
     kit::guarded<getParameterInfo, V3_INTERNAL_ERR>,
     kit::guarded<getParameterStringForValue, V3_INTERNAL_ERR>,
     kit::guarded<getParameterValueForString, V3_INTERNAL_ERR>,
     kit::guarded<normalisedParameterToPlain>, kit::guarded<plainParameterToNormalised>,
     kit::guarded<getParameterNormalised>, kit::guarded<setParameterNormalised, V3_INTERNAL_ERR>,
     kit::guarded<setComponentHandler, V3_INTERNAL_ERR>, kit::guarded<createView>},
};

v3_result Component::paramInfo(int32_t index, v3_param_info* out) const {
    if (index == paramCount() && programCount() > 0 && out) {
        describeProgramParam(out);
        return V3_OK;
    }
    // A negative index is caught before the cast, which would turn -1 into a huge size_t.
    const clap_param_info* info = index >= 0 ? params_.at(size_t(index)) : nullptr;
    if (!info || !out) return V3_INVALID_ARG;
    params_.describe(*info, out);
    return V3_OK;
}

v3_result Component::stringForValue(v3_param_id id, double normalised, int16_t* out) const {
    // The name is read without a null check, so programIndex must return an index inside the list
    // whenever the list is not empty.
    if (id == kProgramParamId && programCount() > 0 && out) {
        toUtf16(program(programIndex(normalised))->name, out, 128);
        return V3_OK;
    }
    const clap_param_info* info = param(id);
    if (!info || !out || !paramsExt_) return V3_INVALID_ARG;
    // CLAP's text functions work on plain values, so the normalised one is converted first.
    // Zeroing the buffer and ending it by hand below keep the text terminated even if the plug-in
    // fills all 128 bytes.
    char text[128] = {};
    if (!paramsExt_->value_to_text(plugin_, id, params_.toPlain(*info, normalised), text,
                                   sizeof text))
        return V3_FALSE;
    text[sizeof text - 1] = '\0';
    toUtf16(text, out, 128);
    return V3_OK;
}

v3_result Component::valueForString(v3_param_id id, const int16_t* text, double* normalised) const {
    const clap_param_info* info = param(id);
    const bool programs = id == kProgramParamId && programCount() > 0;
    // Past this test info may be null only when programs is true, so the code after the program
    // branch may dereference it. Program names come from the component's own list and need no
    // params extension.
    if ((!info && !programs) || !text || !normalised || (!programs && !paramsExt_))
        return V3_INVALID_ARG;
    // The conversion builds a std::string and can run out of memory; the catch turns that into a
    // result code.
    try {
        const std::string utf8 = toUtf8(text, 128);
        if (programs) {
            // The name must match exactly, and where two programs share a name the first one is
            // chosen.
            for (int32_t i = 0; i < programCount(); ++i) {
                if (program(i)->name != utf8) continue;
                *normalised = programNormalised(i);
                return V3_OK;
            }
            return V3_FALSE;
        }
        double plain = 0.0;
        if (!paramsExt_->text_to_value(plugin_, id, utf8.c_str(), &plain)) return V3_FALSE;
        *normalised = params_.toNormalised(*info, plain);
        return V3_OK;
    } catch (...) {
        return V3_NOMEM;
    }
}

// An id that belongs to no parameter gets its value back unchanged, here and in toNormalised.
double Component::toPlain(v3_param_id id, double normalised) const {
    if (id == kProgramParamId && programCount() > 0) return programIndex(normalised);
    const clap_param_info* info = param(id);
    return info ? params_.toPlain(*info, normalised) : normalised;
}

double Component::toNormalised(v3_param_id id, double plain) const {
    if (id == kProgramParamId && programCount() > 0) {
        // NaN would pass through clamp and has no defined lround result, so anything not finite
        // becomes program 0. With 5 programs, 7.0 is clamped to 4, and 2.5 rounds away from zero
        // to 3.
        const double index =
            std::isfinite(plain) ? std::clamp(plain, 0.0, programCount() - 1.0) : 0;
        return programNormalised(int32_t(std::lround(index)));
    }
    const clap_param_info* info = param(id);
    return info ? params_.toNormalised(*info, plain) : plain;
}

double Component::normalised(v3_param_id id) {
    deliver();
    if (id == kProgramParamId && programCount() > 0) return programNormalised(currentProgram_);
    const clap_param_info* info = param(id);
    if (!info || !paramsExt_) return 0.0;
    const size_t index = params_.indexOf(*info);
    double value = 0.0;
    // Until a waiting value has been handed over, get_value would still report the old one, and
    // the host would see its own change undone.
    if (std::optional<double> waiting = controllerValues_.waiting(index))
        value = *waiting;
    else if (!paramsExt_->get_value(plugin_, id, &value))
        return 0.0;
    // The host's exact number is returned only while the plain value still equals the one it was
    // turned into. If 0.3 became plain 0, it reads back as 0.3 until the plug-in moves to another
    // value, which is then converted normally.
    return controllerValues_.given(index, value).value_or(params_.toNormalised(*info, value));
}

// The controller keeps the value. While the plug-in is active, the next
// process call hands it over (hosts send it to the processor as well, but
// not all of them, and not a validator); while inactive it goes in here,
// through flush.
v3_result Component::setNormalised(v3_param_id id, double normalised) {
    deliver();
    // A host that sets the program it is at, as one syncing its values does,
    // changes nothing.
    if (id == kProgramParamId && programCount() > 0) {
        const int32_t index = programIndex(normalised);
        // Presets load on the main thread, so another thread only leaves the index for
        // loadWantedProgram. There is one slot: a second choice made before the first is loaded
        // replaces it.
        if (std::this_thread::get_id() != mainThread_) {
            programWanted_.store(index, std::memory_order_release);
            return V3_OK;
        }
        // The conditional covers the whole of the || expression, so selectProgram runs only when
        // the index differs, and V3_FALSE means that its load failed.
        return index == currentProgram_ || selectProgram(index) ? V3_OK : V3_FALSE;
    }
    const clap_param_info* info = param(id);
    if (!info) return V3_INVALID_ARG;
    controllerValues_.set(params_.indexOf(*info), normalised, params_.toPlain(*info, normalised));
    if (!active_.load(std::memory_order_acquire))
        flushControllerValues(mainInput_, mainOut_.clap());
    return V3_OK;
}

// Must run on the thread that owns `in`, or while holding audioSide_ in its place. taken() comes
// after flush so that a value counts as waiting until the plug-in has it. Without the params
// extension nothing is taken and the values stay waiting. flush is called even with an empty list,
// which also lets the plug-in send its own edits to `out`.
void Component::flushControllerValues(InputEvents& in, const clap_output_events* out) {
    if (!paramsExt_) return;
    in.clear();
    controllerValues_.take([&](size_t index, double plain) { in.add(*params_.at(index), plain); });
    paramsExt_->flush(plugin_, in.list(), out);
    controllerValues_.taken();
    in.clear();
}

void Component::settleControllerValues() {
    using namespace std::chrono_literals;
    // A host that processes takes them within a block or two.
    const auto start = std::chrono::steady_clock::now();
    // Polls for at most about 50 ms. With no process calls coming, the values would otherwise
    // never leave the queue and the saved state would lack them.
    while (controllerValues_.anyWaiting() && std::chrono::steady_clock::now() - start < 50ms)
        std::this_thread::sleep_for(1ms);
    // The values are checked again first, so the audio side is not taken for nothing. If it cannot
    // be had within 500 ms, the values simply stay waiting.
    if (!controllerValues_.anyWaiting() || !holdAudioSide(500ms)) return;
    // The audio thread's own lists are used because this call stands in for that thread, and
    // audioSide_ keeps process away from them meanwhile.
    flushControllerValues(inputEvents_, audioOut_.clap());
    // Every path that took the audio side must reach this store, or later process calls would
    // output only silence. Release order makes the list changes above visible to the next holder.
    audioSide_.store(false, std::memory_order_release);
}

v3_result Component::setComponentHandler(v3_component_handler** handler) {
    handler2_.reset();
    handler_ = Ref<v3_component_handler>::share(handler);
    // queryInterface already returns a counted reference, so it is adopted; the handler itself
    // belongs to the host and is shared.
    handler2_ = Ref<v3_component_handler2>::adopt(
        vst3::queryInterface<v3_component_handler2>(handler, v3_component_handler2_iid));
    // Comes last so that anything still queued goes to the new handler.
    deliver();
    return V3_OK;
}

v3_plugin_view** Component::createView(const char* name) {
    deliver();
    // One view at a time: while view_ is set, a further request gets null, as does any name other
    // than "editor".
    if (!plugin_ || view_ || !name || std::strcmp(name, "editor") != 0) return nullptr;
    view_ = View::create(*this);
    return view_ ? view_->asInterface() : nullptr;
}

}  // namespace kit::vst3
