// Typing into the editor's text entry: any bytes and key commands, presses,
// double clicks and lost focus, into a View of a few editable widgets with
// their own limits. The text being edited and every committed text stay
// within the widget's length and hold only what may be typed; Escape commits
// nothing, every other way out commits exactly once.
#include "fuzz_check.h"
#include "kit/ui/view.h"

#include <FuzzedDataProvider.h>

#include <memory>
#include <string>

namespace {

using dorvfuzz::check;

bool allowed(const std::string& text, const kit::ui::EditLimits& limits) {
    if (text.size() > limits.maxLength) return false;
    for (char c : text) {
        const bool printable = c >= 0x20 && c <= 0x7E;
        if (!printable && !(c == '\n' && limits.multiline)) return false;
        if (limits.decimalPoint && c == ',') return false;
    }
    return true;
}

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
        check(allowed(std::string(text), limits) || text == value,
              "a committed text breaks the widget's limits");
        value = text;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    kit::ui::View view;
    view.reset({300, 100});
    Field* fields[3];
    for (int i = 0; i < 3; ++i) {
        auto field = std::make_unique<Field>();
        field->bounds = {float(i * 100), 0, 100, 100};
        field->limits.maxLength = in.ConsumeIntegralInRange<size_t>(0, 40);
        field->limits.decimalPoint = in.ConsumeBool();
        field->limits.multiline = in.ConsumeBool();
        field->value = in.ConsumeRandomLengthString(8);
        fields[i] = view.add(std::move(field));
    }

    while (in.remaining_bytes() > 0) {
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
            check(now->editBuffer == &view.entry().text, "the edited widget misses its buffer");
        }
        if (before && view.editing() != before) {
            check(before->editBuffer == nullptr, "a widget kept its buffer after the entry ended");
            check(before->commits == commitsBefore + (escaped ? 0 : 1),
                  escaped ? "Escape committed the entry" : "the entry ended without one commit");
        }
    }
    view.reset({300, 100});
    return 0;
}
