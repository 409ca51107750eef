#pragma once
// File > Compare with a screenshot...'s dialogs on Windows: the counters to search (every
// counter, or a range), and the progress window of the search, which runs on a thread of its
// own while the window answers, with its Cancel. The flow is the window's actions'
// (window_actions.h).

#include "background_work.h"
#include "compare_request.h"

#include <optional>
#include <string>
#include <windows.h>

namespace CompareOption {
constexpr int Every = 201, Range = 202, First = 203, Frames = 204, Cancel = 205;
}
constexpr const wchar_t* CompareOptionsClass = L"invmapCompareOptions";
constexpr const wchar_t* CompareProgressClass = L"invmapCompareProgress";

// Every counter (as offered by default) or the counters from the first, as many as given; none
// where cancelled.
std::optional<CompareChoice> askCompareOptions(HWND owner, const CompareChoice& offered);

// Waits for `work` while the window's messages run, so that the windows answer and draw: a
// progress window with Cancel, modal to `owner`. Returns once the work has ended.
void awaitingWork(HWND owner, const std::wstring& title, BackgroundWork& work);
