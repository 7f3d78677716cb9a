// A small widget for routing tests: it records every call it receives.
#pragma once

#include "kit/ui/toolkit/widget.h"

#include <string>
#include <vector>

namespace uitest {

using namespace kit::ui;

// Answers the toolkit's queries from public fields that a test sets, and appends pointer events as
// text to one log, so a gesture can be compared as an ordered list. Committed texts, key commands
// and dropped paths go to lists of their own, so their order relative to the log is not kept. The
// queries themselves leave no trace.
struct Probe : Widget {
    explicit Probe(Rect r, std::string name = "") : name(std::move(name)) { bounds = r; }

    std::string name;
    bool isInteractive = true;
    std::optional<Help> helpCard;
    std::optional<uint32_t> param;
    bool editable = false;
    EditLimits limits;
    std::string initialText = "proposed";
    bool keys = false;
    bool filesHere = false, filesAnywhere = false;
    bool anim = false;
    bool doubleClicks = true;  // has a use for double clicks

    std::vector<std::string> log;
    std::vector<std::string> committed;
    std::vector<std::string>* commitSink = nullptr;  // outlives the probe
    std::vector<KeyCommand> commands;
    std::vector<std::string> dropped;

    void draw(NVGcontext*) override {}
    bool animating() const override { return anim; }
    bool interactive() const override { return isInteractive; }
    std::optional<uint32_t> parameter() const override { return param; }
    std::optional<Help> help() const override { return helpCard; }
    void press(Point, bool fine) override { log.push_back(fine ? "press fine" : "press"); }
    void drag(Point, bool) override { log.push_back("drag"); }
    void release() override { log.push_back("release"); }
    // A declined double click returns false and logs nothing.
    bool doubleClick() override {
        if (doubleClicks) log.push_back("double");
        return doubleClicks;
    }
    // The cast drops the fraction toward zero: -2.7 logs "scroll -2" and 0.5 logs "scroll 0".
    void scroll(float dy, bool) override { log.push_back("scroll " + std::to_string(int(dy))); }
    void hover(Point) override { log.push_back("hover"); }
    bool editableAt(Point) const override { return editable; }
    std::string editText() const override { return initialText; }
    EditLimits editLimits() const override { return limits; }
    // Both lists store their own copy of the text, so the sink's entries stay readable once the
    // probe is destroyed.
    void commitEdit(std::string_view text) override {
        committed.emplace_back(text);
        if (commitSink) commitSink->emplace_back(text);
    }
    bool acceptsFilesAt(Paths) const override { return filesHere; }
    bool acceptsFiles(Paths) const override { return filesAnywhere; }
    // Replaces the earlier paths, so just the latest drop is kept.
    void dropFiles(Paths paths) override { dropped.assign(paths.begin(), paths.end()); }
    bool capturesKeys() const override { return keys; }
    void keyCommand(KeyCommand c) override { commands.push_back(c); }
};

}  // namespace uitest
