#pragma once
// View > Texture on Windows: the texture's 8 x 8 texels enlarged, each in its colour with its
// code, those that code 0 or whose alpha was dropped framed in magenta, and under them the
// texture check in full and each marked texel's pixel and colour; pointing at a texel tells the
// same in a tip. A window of its own; it follows every start-up.

#include "BaseWindow.h"
#include "texture.h"

#include <string>
#include <vector>
#include <windows.h>

class TextureView : public BaseWindow<TextureView> {
public:
    explicit TextureView(HWND owner);
    ~TextureView();
    TextureView(const TextureView&) = delete;
    TextureView& operator=(const TextureView&) = delete;

    // The texture read (`read` false: none, the grid empty) and the check's notes.
    void showSamples(const TextureSamples& samples, bool read,
                     const std::vector<std::string>& notes);
    std::wstring checkText() const;  // the notes in full, or that every texel is a target colour
    std::wstring pointsText() const; // each marked point, a line each
    HWND grid() const { return grid_; }
    // What the tip of the texel pointed at tells, its sample point as the list under the texels
    // tells a marked one; empty off the texels.
    std::wstring tipText() const;

private:
    friend class BaseWindow<TextureView>;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK gridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void paintGrid(HDC dc) const;
    void pointAt(int x, int y); // in the grid; the tip follows the texel there
    void setTip(const std::wstring& text);

    HWND tip_ = nullptr;
    int pointed_ = -1; // the texel the tip tells; none

    HWND grid_ = nullptr, check_ = nullptr, points_ = nullptr;
    HFONT font_ = nullptr;
    TextureSamples samples_;
    bool read_ = false;
    int cell_ = 40; // device pixels a texel
};
