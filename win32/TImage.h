#pragma once
// A picture area on Windows: a child window that draws its picture from the top-left corner,
// each pixel as zoom x zoom device pixels (the monitor's whole scale factor), clipped, over the
// window's background. The picture is kept as 32-bit rows, top row first.

#include "frame.h"

#include <cstdint>
#include <vector>
#include <windows.h>

struct Picture32 {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, row by row from the top
    bool empty() const { return width == 0; }
};

// Registers the window class once; the area's handle is made with CreateWindowExW(TImageClass).
extern const wchar_t* const TImageClass;
void registerTImage();

// The picture shown in `area`, and its zoom; an empty picture clears it.
void setPicture(HWND area, Picture32 picture, int zoom = 1);
const Picture32& pictureOf(HWND area);

// A frame as a picture area shows it.
Picture32 framePicture(const Frame& frame);
