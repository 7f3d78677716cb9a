// Shared drawing routines: the label style, text, shapes, buttons and lamps.
// The label style is the text upper-cased (ASCII), font "mono-medium", size
// 11, letter spacing 1. Routines that set a letter spacing put it back to 0.
#pragma once

#include "kit/ui/toolkit/geometry.h"

#include <nanovg.h>

#include <string>
#include <string_view>

namespace kit::ui {

std::string upper(std::string_view text);
float labelWidth(NVGcontext* vg, std::string_view text);
void drawLabel(NVGcontext* vg, float x, float y, std::string_view text, NVGcolor colour, int align);
float drawText(NVGcontext* vg, float x, float y, std::string_view text, const char* font,
               float size, NVGcolor colour, int align, float spacing = 0.0f);
float textWidth(NVGcontext* vg, std::string_view text, const char* font, float size,
                float spacing = 0.0f);
// Begins a new path: a rounded rectangle, radius at most half of each side.
void roundedRect(NVGcontext* vg, Rect r, float radius);
void drawPanel(NVGcontext* vg, Rect r, NVGcolor colour);
// A button that cannot act now (`enabled` false) shows a faint label and no highlight.
void drawButton(NVGcontext* vg, Rect r, std::string_view text, bool active, bool highlighted,
                bool enabled = true);
void drawLamp(NVGcontext* vg, Point centre, bool lit);

}  // namespace kit::ui
