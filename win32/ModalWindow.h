#pragma once
// What every options window of invmap.exe does alike: modal to its owner until OK, Cancel or
// the close box ends it, laid out again at a new DPI.

#include "DpiLayout.h"

#include <functional>
#include <windows.h>

// How an options window ended: OK accepts; Cancel and the close box do not.
struct ModalEnd {
    bool done = false;
    bool accepted = false;
};

// Takes the messages every options window answers alike (OK and Cancel, the close box, a new
// DPI); whether `message` was one of them, its answer then 0.
bool takeEndingMessage(ModalEnd& end, DpiLayout& layout, HWND window, UINT message, WPARAM wParam,
                       LPARAM lParam);

// Shows `window` over `owner`, disabled meanwhile, the focus on `focus`, and runs its messages
// until it ends; `takeFirst` may take a message before the dialog keys do. Whether OK ended it.
bool runModal(HWND window, HWND owner, HWND focus, const ModalEnd& end,
              const std::function<bool(const MSG&)>& takeFirst = {});
