#include "gif_preview.h"

#include "pending_file.h"

#include <algorithm>
#include <exception>
#include <gif_lib.h>
#include <new>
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

// giflib's output goes to the sink; the first failure is kept and thrown once giflib returns.
struct GifOutput {
    ByteSink& sink;
    std::exception_ptr failure;
};

int writeGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<GifOutput*>(gif->UserData);
    if (out->failure)
        return 0;
    try {
        out->sink.put({bytes, static_cast<std::size_t>(length)});
    } catch (...) {
        out->failure = std::current_exception();
        return 0;
    }
    return length;
}

class GifWriter {
public:
    GifWriter(ByteSink& sink, const std::filesystem::path& file) : out_{sink, {}}, file_(file) {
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

} // namespace

void writePreviewGif(const InversionTables& tables, const Palette& texture,
                     const PreviewFrames& frames, const std::filesystem::path& file,
                     const FrameProgress& progress) {
    const ColourMap map = colourMapOf(texture);
    PendingFile pending(file);
    GifWriter gif(pending.sink(), file);
    putScreen(gif, map.colours, frames.scale);
    putLooping(gif);
    std::int32_t counter = frames.first;
    for (int i = 0; i < frames.count; ++i, counter = nextFrameCounter(counter)) {
        putFrame(gif, renderFrame(tables, map.indexTexture, counter), frames.scale);
        if (progress)
            progress(i + 1);
    }
    gif.close();
    pending.complete();
}
