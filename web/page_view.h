#pragma once
// The page as the windows' window: their actions (window_actions.h) run on the page, shown
// through the page's view, the files a user saves offered to download, an error report in a
// dialog with its ways on, and reload on save on a file the browser keeps open.

#include "frame.h"
#include "generator.h"
#include "window_actions.h"

#include <filesystem>
#include <string>

// What page.cpp draws with, for the page's view.
namespace page {
void showCreditsImage(const Bitmap* shown); // Image2; null: cleared
void showFrame(const Frame* frame);         // Image3; null: cleared
void setStatusPart(StatusPart part, const std::string& shown, const std::string& detail = {});
void appendLine(const std::string& line);
void offerDownload(const std::filesystem::path& file);
void withdrawDownloads();
void textureChanged();
} // namespace page

// The windows' actions over the generator's state the page works on (page_state.h).
WindowActions& pageActions();

// The start-up on a credits image laid in the page's memory; `kept`: the browser keeps the
// user's file open, so that reload on save sees its saves.
void openLaid(const std::filesystem::path& image, bool kept);
