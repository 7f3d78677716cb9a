// Typing into the editor's text entry, two ways.
//
// Into a View of a few probe widgets with their own limits: any bytes and
// key commands, presses, double clicks and lost focus. The text being edited
// and every committed text stay within the widget's length and hold only what
// may be typed; Escape commits nothing, every other way out commits once.
//
// Into Dorv's own editor view, through the editor's input rules (the change
// brackets around presses, undo and redo keys, paste, the parameter menu):
// pointer presses, drags, double clicks, wheel turns, keys with and without
// Ctrl, typed and pasted bytes. The entry stays within its widget's length,
// and every parameter stays finite and in its range.
#include "fuzz_check.h"
#include "fuzz_plugin.h"
#include "kit/plugin/plugin.h"
#include "kit/ui/toolkit/editor_input.h"
#include "kit/ui/platform/pugl.h"
#include "kit/ui/toolkit/view.h"

#include <FuzzedDataProvider.h>

#include <memory>
#include <string>

namespace {

using dorvfuzz::check;

// Bytes are counted, not characters. Whatever the signedness of char, bytes above 0x7E fail the
// printable test. With maxLength 4 and decimalPoint set, "1.5" passes, "1,5" fails on the comma
// and "12345" on its length.
bool allowed(const std::string& text, const kit::ui::EditLimits& limits) {
    if (text.size() > limits.maxLength) return false;
    for (char c : text) {
        const bool printable = c >= 0x20 && c <= 0x7E;
        if (!printable && !(c == '\n' && limits.multiline)) return false;
        if (limits.decimalPoint && c == ',') return false;
    }
    return true;
}

// A probe widget that is editable at every point and counts its commits, so that probeFields can
// tell whether an entry ended with a commit or without one.
struct Field : kit::ui::Widget {
    std::string value;
    kit::ui::EditLimits limits;
    int commits = 0;
    void draw(NVGcontext*) override {}
    bool editableAt(kit::ui::Point) const override { return true; }
    std::string editText() const override { return value; }
    kit::ui::EditLimits editLimits() const override { return limits; }
    void commitEdit(std::string_view text) override {
        ++commits;
        // The starting value is made of random bytes and may itself break the limits, so
        // committing it back unchanged is accepted. The comparison has to come before value is
        // overwritten.
        check(allowed(std::string(text), limits) || text == value,
              "a committed text breaks the widget's limits");
        value = text;
    }
};

// The editor window's side of the input rules, on a plug-in without a window.
struct WindowStandIn : kit::ui::InputHost {
    kit::Plugin& plugin;
    // Set when the input rules ask for the clipboard and kept over later steps until dorvEditor's
    // last case answers it, so a paste arrives only after a request.
    bool pasteAsked = false;
    explicit WindowStandIn(kit::Plugin& p) : plugin(p) {}
    bool resizable() const override { return plugin.resizable(); }
    void beginChange() override { plugin.beginChange(); }
    void finishChange() override { plugin.finishChange(); }
    void undo() override { plugin.undo(); }
    void redo() override { plugin.redo(); }
    void requestResize(uint32_t, uint32_t) override {}
    std::vector<kit::MenuItem> paramMenu(uint32_t id) override { return plugin.paramMenu(id); }
    void grabFocus() override {}
    void returnFocus() override {}
    void requestPaste() override { pasteAsked = true; }
};

// Drives the whole editor with random events. The plug-in is declared before the view, the window
// and the input rules that refer to it, so it is destroyed after them.
void dorvEditor(FuzzedDataProvider& in) {
    dorvfuzz::FuzzPlugin dorv;
    kit::Plugin& plugin = *kit::Plugin::from(dorv.plugin());
    kit::ui::View view;
    view.reset({1000, 600});
    plugin.buildView(view);
    WindowStandIn window(plugin);
    kit::ui::EditorInput input(view, window);
    // Half of the key events draw from this list, since a random 32-bit code would hardly ever hit
    // one of these keys.
    constexpr uint32_t keys[] = {
        'a',         'z',          'y', 'v', '\t', '\r', PUGL_KEY_ESCAPE, PUGL_KEY_BACKSPACE,
        PUGL_KEY_UP, PUGL_KEY_DOWN};
    double time = 0;
    bool down = false;
    while (in.remaining_bytes() > 0) {
        // The view is 1000 by 600, so the ranges reach 10 units past each edge and some events
        // land outside it.
        const double x = in.ConsumeFloatingPointInRange<double>(-10, 1010);
        const double y = in.ConsumeFloatingPointInRange<double>(-10, 610);
        const kit::ui::Modifiers mods{in.ConsumeBool(), in.ConsumeBool()};
        // The clock only moves forward, by a short or a long step, so that two presses can follow
        // each other closely or well apart.
        time += in.ConsumeBool() ? 0.1 : 1.0;
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:
                // down lets left presses and releases alternate: a second press while the button
                // is held, or a release without a press, is left out. The right button's release
                // below needs no press.
                if (!down) input.buttonPress(kit::ui::Button::Left, x, y, time, mods);
                down = true;
                break;
            case 1:
                input.pointerMove(x, y, mods);
                break;
            case 2:
                if (down) input.buttonRelease(kit::ui::Button::Left, x, y, mods);
                down = false;
                break;
            case 3:
                input.buttonRelease(kit::ui::Button::Right, x, y, mods);
                break;
            case 4:
                input.scroll(x, y, in.ConsumeFloatingPointInRange<double>(-4, 4), mods);
                break;
            case 5:
                input.key(in.ConsumeBool()
                              ? keys[in.ConsumeIntegralInRange<size_t>(0, std::size(keys) - 1)]
                              : in.ConsumeIntegral<uint32_t>(),
                          mods);
                break;
            case 6:
                input.text(in.ConsumeRandomLengthString(24));
                break;
            default:
                // A pending paste is delivered before the focus goes, so that an entry still open
                // can receive it. The request is then cleared, and the focus is lost whether or
                // not there was one.
                if (window.pasteAsked) input.paste(in.ConsumeRandomLengthString(64));
                window.pasteAsked = false;
                input.focusLost();
                break;
        }
        // Text over the limit is accepted only while it equals the widget's own text, which the
        // entry may show before anything is typed.
        if (const kit::ui::Widget* w = view.editing())
            check(view.entry().text.size() <= w->editLimits().maxLength ||
                      view.entry().text == w->editText(),
                  "the entry holds more than the widget allows");
        dorv.checkValues();
    }
    // Input can run out in the middle of a drag, so a held button is released before the view is
    // reset and the parameters are checked a last time.
    if (down) input.buttonRelease(kit::ui::Button::Left, 0, 0, {});
    view.reset({1000, 600});
    dorv.checkValues();
}

void probeFields(FuzzedDataProvider& in) {
    kit::ui::View view;
    view.reset({300, 100});
    Field* fields[3];
    for (int i = 0; i < 3; ++i) {
        auto field = std::make_unique<Field>();
        // The three fields stand side by side across the 300 by 100 view, starting at x 0, 100 and
        // 200.
        field->bounds = {float(i * 100), 0, 100, 100};
        // The limit may be 0, and it is drawn independently of the value of up to 8 bytes, so a
        // field can start with text longer than it allows.
        field->limits.maxLength = in.ConsumeIntegralInRange<size_t>(0, 40);
        field->limits.decimalPoint = in.ConsumeBool();
        field->limits.multiline = in.ConsumeBool();
        field->value = in.ConsumeRandomLengthString(8);
        // The view takes ownership. The raw pointers kept here serve only to choose a field to
        // edit until the reset at the end.
        fields[i] = view.add(std::move(field));
    }

    while (in.remaining_bytes() > 0) {
        // The cast holds because this view is given no widgets but Field. The edited field and its
        // commit count are noted before the step, for comparison after it.
        Field* before = static_cast<Field*>(view.editing());
        const int commitsBefore = before ? before->commits : 0;
        bool escaped = false;
        switch (in.ConsumeIntegralInRange(0, 7)) {
            case 0:
            case 1:
            case 2:
                view.textInput(in.ConsumeRandomLengthString(24));
                break;
            case 3: {
                const auto command = kit::ui::KeyCommand(in.ConsumeIntegralInRange(0, 5));
                escaped = command == kit::ui::KeyCommand::Escape;
                view.keyCommand(command);
                break;
            }
            case 4: {
                const kit::ui::Point at{in.ConsumeFloatingPointInRange<float>(-10, 310),
                                        in.ConsumeFloatingPointInRange<float>(-10, 110)};
                view.press(at, in.ConsumeBool(), in.ConsumeBool());
                view.release();
                break;
            }
            case 5:
                view.edit(fields[in.ConsumeIntegralInRange(0, 2)]);
                break;
            case 6:
                // focusLost takes whether to commit. A drawn true means leaving with one commit, a
                // drawn false means leaving as Escape does, with none.
                escaped = !in.ConsumeBool();
                view.focusLost(!escaped);
                break;
            default:
                view.keyCommand(kit::ui::KeyCommand::Backspace);
                break;
        }
        if (Field* now = static_cast<Field*>(view.editing())) {
            check(view.entry().text.size() <= now->limits.maxLength ||
                      view.entry().text == now->value,
                  "the entry holds more than the widget allows");
            // While a widget is edited it must point at the view's live entry text. Once the entry
            // has ended, the check below wants that pointer null again.
            check(now->editBuffer == &view.entry().text, "the edited widget misses its buffer");
        }
        // Applies when the step left another widget, or none, being edited. With 2 commits before
        // the step, the old field must now have 3, or still 2 if the step escaped.
        if (before && view.editing() != before) {
            check(before->editBuffer == nullptr, "a widget kept its buffer after the entry ended");
            check(before->commits == commitsBefore + (escaped ? 0 : 1),
                  escaped ? "Escape committed the entry" : "the entry ended without one commit");
        }
    }
    view.reset({300, 100});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // FuzzedDataProvider takes booleans from the end of the data, so the last byte picks the path.
    // Empty input gives false and runs probeFields with no steps.
    if (in.ConsumeBool())
        dorvEditor(in);
    else
        probeFields(in);
    return 0;
}
