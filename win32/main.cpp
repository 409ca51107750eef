// invmap.exe: the window program on Windows. The command line's operand, a folder or a credits
// image, is where the start-up works; the window's keys go through the form.

#include "Text.h"
#include "Unit1.h"
#include "menu_table.h"

#include <exception>
#include <objbase.h>
#include <optional>
#include <shellapi.h>
#include <string>
#include <vector>

namespace {

// The command line as UTF-8 words, the program's name first.
std::vector<std::string> commandWords() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(utf8(words[i]));
    LocalFree(words);
    return arguments;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::vector<std::string> arguments = commandWords();
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    // --help and --version in a box, as no terminal shows what a window program prints; a
    // command line it does not take, the problem alone, and no window.
    if (const std::optional<BoxedAnswer> answer = answerInABox(arguments)) {
        MessageBoxW(nullptr, wide(answer->text).c_str(), wide(ProgramName).c_str(),
                    MB_OK | (answer->problem ? MB_ICONERROR : MB_ICONINFORMATION));
        CoUninitialize();
        return answer->problem ? 2 : 0;
    }
    static GeneratorState state; // the tables' pages are touched only when computed
    std::optional<TForm1> form;
    try {
        form.emplace(state, startFolderOf(arguments), instance);
    } catch (const std::exception& error) {
        MessageBoxW(nullptr, wide(error.what()).c_str(), wide(ProgramName).c_str(),
                    MB_OK | MB_ICONERROR);
        return 1;
    }
    form->FormCreate(nullptr); // before the window is first shown
    ShowWindow(form->Handle, show);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form->takeKey(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return static_cast<int>(message.wParam);
}
