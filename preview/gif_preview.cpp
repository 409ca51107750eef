#include "gif_preview.h"

#include "ordered_coder.h"
#include "pending_file.h"
#include "platform.h"

#include <algorithm>
#include <exception>
#include <gif_lib.h>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace {

// The texture's distinct colours, in texel order, and each texel's place among them.
struct ColourMap {
    std::vector<TColor> colours;
    Palette indexTexture{}; // texel t holds its colour's index, in the red channel
};

ColourMap colourMapOf(const Palette& texture) {
    ColourMap map;
    for (int t = 0; t < 64; ++t) {
        const TColor colour = texel(texture, t);
        std::size_t index = 0;
        while (index < map.colours.size() && map.colours[index] != colour)
            ++index;
        if (index == map.colours.size())
            map.colours.push_back(colour);
        texel(map.indexTexture, t) = static_cast<TColor>(index);
    }
    return map;
}

// giflib's output goes to the file's sink, or to bytes in memory for a frame coded on its own;
// the first failure is kept and thrown once giflib returns.
struct GifOutput {
    ByteSink* sink = nullptr;
    std::vector<std::uint8_t>* memory = nullptr;
    std::exception_ptr failure;
};

int writeGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<GifOutput*>(gif->UserData);
    if (out->failure)
        return 0;
    try {
        if (out->memory)
            out->memory->insert(out->memory->end(), bytes, bytes + length);
        else
            out->sink->put({bytes, static_cast<std::size_t>(length)});
    } catch (...) {
        out->failure = std::current_exception();
        return 0;
    }
    return length;
}

class GifWriter {
public:
    GifWriter(GifOutput output, const std::filesystem::path& file)
        : out_(std::move(output)), file_(file) {
        int error = 0;
        gif_ = EGifOpen(&out_, writeGifBytes, &error);
        if (!gif_)
            throw FileError(file, GifErrorString(error));
        EGifSetGifVersion(gif_, true);
    }
    ~GifWriter() {
        if (gif_)
            EGifCloseFile(gif_, nullptr);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    GifFileType* operator->() const { return gif_; }
    // Every giflib call goes through here: a failure throws, the sink's own error first.
    void check(int result) const {
        if (out_.failure)
            std::rethrow_exception(out_.failure);
        if (result == GIF_ERROR)
            throw FileError(file_, GifErrorString(gif_->Error));
    }
    void close() {
        int error = 0;
        const int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (out_.failure)
            std::rethrow_exception(out_.failure);
        if (result == GIF_ERROR)
            throw FileError(file_, GifErrorString(error));
    }

private:
    GifOutput out_;
    const std::filesystem::path& file_;
    GifFileType* gif_ = nullptr;
};

void putScreen(GifWriter& gif, const std::vector<TColor>& colours, int scale) {
    int size = 2; // a GIF colour map holds a power of two, at least two, entries
    while (size < static_cast<int>(colours.size()))
        size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    if (!map)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < colours.size(); ++i)
        map->Colors[i] = {redOf(colours[i]), greenOf(colours[i]), blueOf(colours[i])};
    const int result =
        EGifPutScreenDesc(gif.operator->(), FrameWidth * scale, FrameHeight * scale, 8, 0, map);
    GifFreeMapObject(map);
    gif.check(result);
}

void putLooping(GifWriter& gif) {
    static constexpr GifByteType Application[] = "NETSCAPE2.0";
    static constexpr GifByteType Forever[] = {1, 0, 0}; // loop count 0: for ever
    gif.check(EGifPutExtensionLeader(gif.operator->(), APPLICATION_EXT_FUNC_CODE));
    gif.check(EGifPutExtensionBlock(gif.operator->(), 11, Application));
    gif.check(EGifPutExtensionBlock(gif.operator->(), 3, Forever));
    gif.check(EGifPutExtensionTrailer(gif.operator->()));
}

// One frame whose red channel holds colour-map indices, enlarged to scale x scale.
void putFrame(GifWriter& gif, const Frame& indices, int scale) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, GifFrameDelay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    gif.check(EGifPutExtension(gif.operator->(), GRAPHICS_EXT_FUNC_CODE, 4, extension));
    gif.check(EGifPutImageDesc(gif.operator->(), 0, 0, FrameWidth * scale, FrameHeight * scale,
                               false, nullptr));
    std::vector<GifPixelType> line(static_cast<std::size_t>(FrameWidth * scale));
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x)
            std::fill_n(line.begin() + x * scale, scale, indices.at(x, y).r);
        for (int copy = 0; copy < scale; ++copy)
            gif.check(EGifPutLine(gif.operator->(), line.data(), static_cast<int>(line.size())));
    }
}

// One frame as the file holds it: its graphics control extension, image descriptor and coded
// pixels, from `begin` to the end of `bytes`. giflib codes every image afresh, so a frame coded
// on its own is byte for byte the frame coded in the whole file; the screen written first only
// tells the coder the colour map's size.
struct CodedFrame {
    std::vector<std::uint8_t> bytes; // kept from frame to frame, so that its memory is reused
    std::size_t begin = 0;
};

void codeFrame(CodedFrame& coded, const FrameTables& tables, const ColourMap& map,
               std::int32_t counter, int scale, const std::filesystem::path& file) {
    coded.bytes.clear();
    GifWriter gif(GifOutput{nullptr, &coded.bytes, {}}, file);
    putScreen(gif, map.colours, scale);
    coded.begin = coded.bytes.size();
    putFrame(gif, renderFrame(tables, map.indexTexture, counter), scale);
    const std::size_t end = coded.bytes.size();
    gif.close();
    coded.bytes.resize(end); // without the trailer that closing wrote
}

} // namespace

int previewThreads() {
    return static_cast<int>(std::max(1u, platform::availableCores()));
}

void writePreviewGif(const InversionTables& tables, const Palette& texture,
                     const PreviewFrames& frames, const std::filesystem::path& file,
                     const FrameProgress& progress, int threads) {
    const ColourMap map = colourMapOf(texture);
    const auto derived = std::make_unique<FrameTables>();
    deriveFrameTables(tables, *derived);
    PendingFile pending(file);
    GifWriter gif(GifOutput{&pending.sink(), nullptr, {}}, file);
    putScreen(gif, map.colours, frames.scale);
    putLooping(gif);
    const auto counterOf = [&frames](int i) { return advancedCounter(frames.first, i); };
    threads = std::min(threads > 0 ? threads : previewThreads(), frames.count);
    if (threads <= 1) {
        for (int i = 0; i < frames.count; ++i) {
            putFrame(gif, renderFrame(*derived, map.indexTexture, counterOf(i)), frames.scale);
            if (progress)
                progress(i + 1);
        }
    } else {
        codeInOrder<CodedFrame>(
            frames.count, threads,
            [&](int i, CodedFrame& coded) {
                codeFrame(coded, *derived, map, counterOf(i), frames.scale, file);
            },
            [&](int i, const CodedFrame& coded) {
                pending.sink().put(std::span<const std::uint8_t>(coded.bytes).subspan(coded.begin));
                if (progress)
                    progress(i + 1);
            });
    }
    gif.close();
    pending.complete();
}
