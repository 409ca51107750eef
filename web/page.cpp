// The page's side in WebAssembly: the window logic, started on the bundled sample or on a credits
// image the user opens, shown through a view of a few calls into the page's script, which only
// draws. Every decision and every word is the window logic's.

#include "export_request.h"
#include "file_error.h"
#include "generator.h"
#include "layout.h"
#include "mapfiles.h"
#include "menu_table.h"
#include "page_compare.h"
#include "page_files.h"
#include "page_state.h"
#include "page_view.h"
#include "platform.h"
#include "player.h"
#include "startup.h"
#include "startup_run.h"
#include "texture.h"
#include "texture_view.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <emscripten/emscripten.h>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Where an opened image lies, alone in its folder, the tables written beside it in the page's
// memory.
constexpr const char* OpenedFolder = "/opened";
// Where an exported preview is written before it is offered, the last one alone.
constexpr const char* PreviewFolder = "/preview";

} // namespace

// The view: what the page shows, each a call into the page's script (page.js's invmapView).
EM_JS(void, jsShowCreditsImage, (const std::uint32_t* pixels, int width, int height),
      { invmapView.showCreditsImage(pixels, width, height); });
EM_JS(void, jsShowFrame, (const std::uint32_t* pixels, int width, int height),
      { invmapView.showFrame(pixels, width, height); });
EM_JS(void, jsAppendLine, (const char* line), { invmapView.appendLine(UTF8ToString(line)); });
EM_JS(void, jsSetStatusPart, (int part, const char* text, const char* detail),
      { invmapView.setStatusPart(part, UTF8ToString(text), UTF8ToString(detail)); });
EM_JS(void, jsOfferDownload, (const char* name, const std::uint8_t* bytes, std::size_t size),
      { invmapView.offerDownload(UTF8ToString(name), bytes, size); });
EM_JS(void, jsWithdrawDownloads, (), { invmapView.withdrawDownloads(); });
EM_JS(void, jsTextureChanged, (), { invmapView.textureChanged(); });

namespace {

GeneratorState state;
std::string text; // the last text handed to the script

// A colour 0xAARRGGBB as a canvas's bytes R, G, B, A in memory.
std::uint32_t canvasWord(std::uint32_t argb) {
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

} // namespace

// Image2's picture, the credits image's kept corner; none where no image was read.
void page::showCreditsImage(const Bitmap* shown) {
    if (!shown) {
        jsShowCreditsImage(nullptr, 0, 0);
        return;
    }
    const Bitmap& credits = *shown;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(credits.keptWidth()) *
                                      static_cast<std::size_t>(credits.keptHeight()));
    std::size_t i = 0;
    for (int y = 0; y < credits.keptHeight(); ++y)
        for (int x = 0; x < credits.keptWidth(); ++x)
            pixels[i++] = canvasWord(credits.at(x, y));
    jsShowCreditsImage(pixels.data(), credits.keptWidth(), credits.keptHeight());
}

// Image3's picture, or none.
void page::showFrame(const Frame* frame) {
    if (!frame) {
        jsShowFrame(nullptr, 0, 0);
        return;
    }
    std::array<std::uint32_t, FrameWidth * FrameHeight> pixels{};
    std::size_t i = 0;
    for (int y = 0; y < FrameHeight; ++y)
        for (int x = 0; x < FrameWidth; ++x) {
            const Rgb p = frame->at(x, y);
            pixels[i++] = 0xFF000000u | static_cast<std::uint32_t>(p.b) << 16 |
                          static_cast<std::uint32_t>(p.g) << 8 | p.r;
        }
    jsShowFrame(pixels.data(), FrameWidth, FrameHeight);
}

void page::setStatusPart(StatusPart part, const std::string& shown, const std::string& detail) {
    jsSetStatusPart(static_cast<int>(part), shown.c_str(), detail.c_str());
}

void page::appendLine(const std::string& line) {
    jsAppendLine(line.c_str());
}

void page::withdrawDownloads() {
    jsWithdrawDownloads();
}

void page::textureChanged() {
    jsTextureChanged();
}

namespace {

// A file of the page's memory, whole.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
    const int fd = platform::openForReading(file);
    std::vector<std::uint8_t> bytes;
    try {
        std::uint64_t size = 0;
        platform::kindOf(fd, size, file);
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(platform::readAt(fd, 0, bytes.data(), bytes.size(), file));
    } catch (...) {
        platform::closeFile(fd);
        throw;
    }
    platform::closeFile(fd);
    return bytes;
}

} // namespace

void page::offerDownload(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = fileBytes(file);
    jsOfferDownload(shownPath(file.filename()).c_str(), bytes.data(), bytes.size());
}

namespace {

const CreditsPlace& place() {
    return pageActions().place();
}

// File > Export preview...: the file `name` (UTF-8; without a preview's ending a GIF) as the
// windows write it from the counter, offered as a download; what came of it in the status bar.
void exportPreview(const std::string& name) {
    std::filesystem::remove_all(PreviewFolder);
    std::filesystem::create_directory(PreviewFolder);
    std::filesystem::path file = platform::pathFromUtf8(name).filename();
    if (file.empty())
        file = suggestedExportName(place()).filename();
    file = std::filesystem::path(PreviewFolder) / withPreviewEnding(file, false);
    const std::string told = writeExport(
        state.tables, exportChoice(file, shownPagePlayer(), state.frameCounter, place()));
    page::setStatusPart(StatusPart::Outcome, told);
    page::offerDownload(file);
}

// The chosen file's bytes laid into a folder of their own under the file's own name, the
// earlier image's folder and tables gone.
CreditsPlace layOpenedFile(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
    std::filesystem::remove_all(OpenedFolder);
    std::filesystem::create_directory(OpenedFolder);
    const std::filesystem::path file =
        std::filesystem::path(OpenedFolder) / platform::pathFromUtf8(name).filename();
    layBytes(file, bytes, size, file.filename());
    return creditsPlace(file);
}

// What the page does for a menu item, by the name its script knows it by; null: nothing yet.
const char* pageAction(MenuCommand command) {
    switch (command) {
    case MenuCommand::NewImage:
        return "new";
    case MenuCommand::Open:
        return "open";
    case MenuCommand::StartSample:
        return "sample";
    case MenuCommand::SavePalette:
        return "palette";
    case MenuCommand::ReloadOnSave:
        return "reloadonsave";
    case MenuCommand::ExportPreview:
        return "export";
    case MenuCommand::Play:
        return "play";
    case MenuCommand::Compare:
        return "compare";
    case MenuCommand::Texture:
        return "texture";
    case MenuCommand::Shortcuts:
        return "shortcuts";
    case MenuCommand::About:
        return "about";
    default:
        return nullptr;
    }
}

// The window's key list without the keys of what the page has not.
std::vector<KeyRow> pageShortcuts() {
    std::vector<KeyRow> rows;
    for (const KeyRow& row : keyboardShortcuts()) {
        const auto item = std::find_if(MenuItems.begin(), MenuItems.end(), [&row](const auto& i) {
            return keyName(i.key) == row.keys;
        });
        if (item == MenuItems.end() || pageAction(item->command))
            rows.push_back(row);
    }
    return rows;
}

// No exception crosses into the script: what went wrong is told in the status bar, as a start-up
// that could not settle its place.
void showFailure(const std::exception& error) {
    jsWithdrawDownloads();
    page::setStatusPart(StatusPart::Outcome,
                        downloadOutcomeText(placeNotSettled(state, error), {}));
}

template <typename Step> void guarded(Step step) {
    guardedStep(step, showFailure);
}

} // namespace

GeneratorState& pageState() {
    return state;
}

void showPageOutcome(const std::string& told) {
    page::setStatusPart(StatusPart::Outcome, told, told);
}

extern "C" {

// The start-up on the bundled sample, as the page opens.
EMSCRIPTEN_KEEPALIVE void invmapStart() {
    pageActions().guarded([] { pageActions().startFromSample(); });
}

// A credits image the user chose or dropped, `size` bytes at `bytes` (null: no memory for them),
// named `name` (UTF-8); `kept`: the browser keeps the file open for reload on save. A failed
// start-up is reported with its ways on, as in the windows.
EMSCRIPTEN_KEEPALIVE void invmapOpen(const char* name, const std::uint8_t* bytes, std::size_t size,
                                     int kept) {
    jsWithdrawDownloads();
    pageActions().guarded([&] {
        std::filesystem::path image;
        try {
            image = layOpenedFile(name, bytes, size).image;
        } catch (const std::exception& error) {
            pageActions().openFailed(error);
            return;
        }
        openLaid(image, kept != 0);
    });
}

// A file the user chose or dropped that the browser could not read, for `reason` (its words).
EMSCRIPTEN_KEEPALIVE void invmapOpenFailed(const char* name, const char* reason) {
    jsWithdrawDownloads();
    pageActions().guarded([&] {
        pageActions().openFailed(FileError(platform::pathFromUtf8(name).filename(), reason));
    });
}

// The menu item the page's script knows as `action` chosen; `on`: whether an item that is on or
// off now is.
EMSCRIPTEN_KEEPALIVE void invmapRun(const char* action, int on) {
    const std::string name = action;
    for (const MenuItem& item : MenuItems)
        if (const char* known = pageAction(item.command); known && name == known)
            pageActions().guarded([&item, on] { pageActions().run(item.command, on != 0); });
}

// The window's designed client area and its controls, one a line: "name kind x y width height
// caption", after a first line "width height title" and before a last "tab NAME...", the
// controls that take the focus in the Tab key's order.
EMSCRIPTEN_KEEPALIVE const char* invmapLayout() {
    static constexpr std::array<const char*, 5> Kinds{"image", "button", "memo", "maskedit",
                                                      "checkbox"};
    std::string lines =
        std::to_string(ClientWidth) + " " + std::to_string(ClientHeight) + " " + FormCaption + "\n";
    for (const ControlPlace& c : Controls) {
        const Rect& r = c.place;
        lines += std::string(c.name) + " " + Kinds[static_cast<std::size_t>(c.kind)] + " " +
                 std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) +
                 " " + std::to_string(r.height) + " " + (c.caption ? c.caption : "") + "\n";
    }
    lines += "tab";
    for (const char* name : TabOrder)
        lines += std::string(" ") + name;
    text = lines + "\n";
    return text.c_str();
}

// The menu bar's rows, one a line: "MENU<tab>ITEM<tab>KEY<tab>ACTION", in the window's menu's
// order, of the items the page can do so far; the page calls its own ACTION.
EMSCRIPTEN_KEEPALIVE const char* invmapMenu() {
    text.clear();
    for (const MenuItem& item : MenuItems)
        if (const char* action = pageAction(item.command))
            text += std::string(item.menu) + "\t" + item.label + "\t" + keyName(item.key) + "\t" +
                    action + "\n";
    return text.c_str();
}

// Help > Keyboard shortcuts: the window's list as far as the page has its keys, one row a line,
// "KEYS<tab>MEANING".
EMSCRIPTEN_KEEPALIVE const char* invmapKeyboardShortcuts() {
    text.clear();
    for (const KeyRow& row : pageShortcuts())
        text += row.keys + "\t" + row.meaning + "\n";
    return text.c_str();
}

// View > Texture's texels, one a line in texel order, "RRGGBB CODE MARKED POINT": the colour as
// sampled, its code, 1 where it is framed, and its sample point as a tooltip tells it; none
// where no credits image was read.
EMSCRIPTEN_KEEPALIVE const char* invmapTexels() {
    text.clear();
    if (!pageActions().lastStartUp().imageRead)
        return text.c_str();
    for (const SamplePoint& point : textureSamples(state.tables.credits).points) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "%02X%02X%02X", redOf(point.colour),
                      greenOf(point.colour), blueOf(point.colour));
        text += std::string(colour) + " " + std::to_string(point.code) + " " +
                (isMarked(point) ? "1 " : "0 ") + samplePointText(point) + "\n";
    }
    return text.c_str();
}

// View > Texture's text: the check in full and, after a blank line, the framed texels' points.
EMSCRIPTEN_KEEPALIVE const char* invmapTextureCheck() {
    const StartUpOutcome& shown = pageActions().lastStartUp();
    const bool read = shown.imageRead;
    text = textureCheckText(read, shown.textureNotes);
    const std::vector<std::string> marked =
        markedPointLines(read ? textureSamples(state.tables.credits) : TextureSamples{}, read);
    if (!marked.empty())
        text += "\n";
    for (const std::string& line : marked)
        text += "\n" + line;
    return text.c_str();
}

// Help > About invmap: its paragraphs, one a line.
EMSCRIPTEN_KEEPALIVE const char* invmapAbout() {
    text.clear();
    for (const std::string& paragraph : aboutParagraphs())
        text += paragraph + "\n";
    return text.c_str();
}

// The name File > Export preview... offers first.
EMSCRIPTEN_KEEPALIVE const char* invmapSuggestedExportName() {
    text = shownPath(suggestedExportName(place()).filename());
    return text.c_str();
}

// File > Export preview... to the file named `name` (UTF-8). Its failure is told in the status
// bar; the tables stay offered.
EMSCRIPTEN_KEEPALIVE void invmapExport(const char* name) {
    guardedStep([name] { exportPreview(name); },
                [](const std::exception& error) {
                    page::setStatusPart(StatusPart::Outcome, failureText(error));
                });
}

// "Generate": the offsets line appended to Memo1 and the frame shown in Image3.
EMSCRIPTEN_KEEPALIVE void invmapGenerate() {
    guarded([] {
        jsAppendLine(generateFrame(state).c_str());
        page::showFrame(state.framePicture.get());
    });
}

// "Test": the counter advances, nothing is shown.
EMSCRIPTEN_KEEPALIVE void invmapTest() {
    advanceFrameCounter(state);
}

} // extern "C"
