#pragma once
// The window as designed, in pixels at 96 dots an inch: its outer frame on the screen, the
// client area inside it, and the eight controls at their places in that area, in the order the
// Tab key visits those that take the focus. Every front-end lays its window out from here.

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// The outer rectangle with classic borders and caption, and the client area inside it.
constexpr Rect DesignedFrame{192, 107, 737, 691};
constexpr int ClientWidth = 729, ClientHeight = 657;
constexpr const char* FormCaption = "Form1";

enum class ControlKind { Image, Button, Memo, MaskEdit, CheckBox };
struct ControlPlace {
    const char* name;
    ControlKind kind;
    Rect place;
    const char* caption; // the buttons' and the check box's; null for the others
};
// In the order they are created, which is also the order they are drawn in.
constexpr std::array<ControlPlace, 8> Controls{{
    {"Image1", ControlKind::Image, {8, 8, 256, 256}, nullptr},
    {"Image2", ControlKind::Image, {272, 8, 448, 320}, nullptr},
    {"Button1", ControlKind::Button, {72, 272, 97, 25}, "Generate"},
    {"Memo1", ControlKind::Memo, {8, 296, 257, 337}, nullptr},
    {"Image3", ControlKind::Image, {272, 336, 448, 320}, nullptr},
    {"Button2", ControlKind::Button, {168, 272, 97, 25}, "Test"},
    {"MaskEdit1", ControlKind::MaskEdit, {12, 274, 54, 21}, nullptr},
    {"CheckBox1", ControlKind::CheckBox, {8, 640, 97, 17}, "CheckBox1"},
}};
// The controls that take the focus, in the Tab key's order; the first has it at the start.
constexpr std::array<const char*, 5> TabOrder{"Button1", "Memo1", "Button2", "MaskEdit1",
                                              "CheckBox1"};
// The control `name`, one of Controls.
constexpr const ControlPlace& controlNamed(std::string_view name) {
    for (const ControlPlace& control : Controls)
        if (name == control.name)
            return control;
    throw std::invalid_argument("no such control");
}

// Three optional digits, blanks shown as spaces: what MaskEdit1 takes.
constexpr int MaskEditDigits = 3;
// The font the controls draw with: MS Sans Serif at 8 points, 11 pixels at 96 dots an inch.
constexpr const char* ControlFontFamily = "MS Sans Serif";
constexpr const char* ControlFontFallback = "Microsoft Sans Serif";
constexpr int ControlFontPixels = 11;

// The window's designed place when its outer rectangle fits `available`, otherwise moved just
// enough to fit, or to the area's top-left corner where it is larger.
constexpr Point fittedPosition(const Rect& designed, const Rect& available) {
    const auto fit = [](int at, int size, int low, int extent) {
        return std::max(low, std::min(at, low + extent - size));
    };
    return {fit(designed.x, designed.width, available.x, available.width),
            fit(designed.y, designed.height, available.y, available.height)};
}

// Where a window of `width` x `height` opens over its owner's outer rectangle `owner`: centred on
// it, then moved as fittedPosition moves it to fit `available`, the work area of the owner's
// monitor.
constexpr Point centredPosition(const Rect& owner, int width, int height, const Rect& available) {
    return fittedPosition(
        {owner.x + (owner.width - width) / 2, owner.y + (owner.height - height) / 2, width, height},
        available);
}
