#include "gif_preview.h"

#include "gif_lzw.h"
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

// giflib's output goes to the file's sink; the first failure is kept and thrown once giflib
// returns.
struct GifOutput {
    ByteSink* sink = nullptr;
    std::exception_ptr failure;
};

int writeGifBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<GifOutput*>(gif->UserData);
    if (out->failure)
        return 0;
    try {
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

// A GIF colour map holds a power of two, at least two, entries: the bits of the size that holds
// `colours`.
int colourMapBits(std::size_t colours) {
    int bits = 1;
    while ((std::size_t{1} << bits) < colours)
        ++bits;
    return bits;
}

// The screen and its colour map; the bits of the map's size.
int putScreen(GifWriter& gif, const std::vector<TColor>& colours, int scale) {
    const int bits = colourMapBits(colours.size());
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < colours.size(); ++i)
        map->Colors[i] = {redOf(colours[i]), greenOf(colours[i]), blueOf(colours[i])};
    const int result =
        EGifPutScreenDesc(gif.operator->(), FrameWidth * scale, FrameHeight * scale, 8, 0, map);
    GifFreeMapObject(map);
    gif.check(result);
    return bits;
}

void putLooping(GifWriter& gif) {
    static constexpr GifByteType Application[] = "NETSCAPE2.0";
    static constexpr GifByteType Forever[] = {1, 0, 0}; // loop count 0: for ever
    gif.check(EGifPutExtensionLeader(gif.operator->(), APPLICATION_EXT_FUNC_CODE));
    gif.check(EGifPutExtensionBlock(gif.operator->(), 11, Application));
    gif.check(EGifPutExtensionBlock(gif.operator->(), 3, Forever));
    gif.check(EGifPutExtensionTrailer(gif.operator->()));
}

// One frame as the file holds it: its graphics control extension, image descriptor and coded
// pixels, each frame's image coded afresh (a GIF's code table starts anew for every image), so
// that frames coded on their own, in any order, make the file one thread makes.
struct CodedFrame {
    std::vector<std::uint8_t> bytes; // kept from frame to frame, so that its memory is reused
};

// What a coder codes with, kept from frame to frame.
struct CoderScratch {
    std::vector<std::uint8_t> line; // one row of the frame's indices, enlarged
    LzwTable table;
};

void putLittleEndian16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The frame whose red channel holds colour-map indices, enlarged to scale x scale.
void codeFrame(CodedFrame& coded, CoderScratch& scratch, const Frame& indices, int scale,
               int colourBits) {
    const int width = FrameWidth * scale, height = FrameHeight * scale;
    std::vector<std::uint8_t>& out = coded.bytes;
    out.clear();
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, GifFrameDelay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    out.insert(out.end(), {0x21, GRAPHICS_EXT_FUNC_CODE, 4});
    out.insert(out.end(), extension, extension + 4);
    out.push_back(0);
    out.push_back(0x2C); // an image at 0, 0, of the frame's size, with no colour map of its own
    putLittleEndian16(out, 0);
    putLittleEndian16(out, 0);
    putLittleEndian16(out, width);
    putLittleEndian16(out, height);
    out.push_back(0);
    LzwCoder coder(out, colourBits, scratch.table);
    std::vector<std::uint8_t>& line = scratch.line;
    line.resize(static_cast<std::size_t>(width));
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x)
            std::fill_n(line.begin() + x * scale, scale, indices.at(x, y).r);
        for (int copy = 0; copy < scale; ++copy)
            coder.add(line);
    }
    coder.finish();
}

} // namespace

int previewThreads() {
    return static_cast<int>(std::max(1u, platform::availableCores()));
}

PreviewSize gifPreviewSize(const InversionTables& tables, const Palette& texture,
                           const PreviewFrames& frames) {
    constexpr int Samples = 16;
    const ColourMap map = colourMapOf(texture);
    const auto derived = std::make_unique<FrameTables>();
    deriveFrameTables(tables, *derived);
    const int bits = colourMapBits(map.colours.size());
    // The signature, screen and colour map, the looping extension and the trailer.
    const std::uint64_t around = 6 + 7 + 3 * (std::uint64_t{1} << bits) + 19 + 1;
    const int samples = std::min(frames.count, Samples);
    std::uint64_t sampled = 0;
    CodedFrame coded;
    CoderScratch scratch;
    for (int k = 0; k < samples; ++k) {
        // Spread over the frames, each k mod 8 frames further on, so that in a loop of a
        // multiple of 8 frames the samples do not all fall on the same step of every eight.
        const int i =
            samples == frames.count
                ? k
                : std::min(static_cast<int>(static_cast<std::int64_t>(k) * frames.count / samples) +
                               k % 8,
                           frames.count - 1);
        codeFrame(coded, scratch,
                  renderFrame(*derived, map.indexTexture, advancedCounter(frames.first, i)),
                  frames.scale, bits);
        sampled += coded.bytes.size();
    }
    return {around + (sampled * static_cast<std::uint64_t>(frames.count) + samples / 2) /
                         static_cast<std::uint64_t>(samples),
            samples == frames.count};
}

void writePreviewGif(const InversionTables& tables, const Palette& texture,
                     const PreviewFrames& frames, const std::filesystem::path& file,
                     const FrameProgress& progress, int threads) {
    const ColourMap map = colourMapOf(texture);
    const auto derived = std::make_unique<FrameTables>();
    deriveFrameTables(tables, *derived);
    PendingFile pending(file);
    GifWriter gif(GifOutput{&pending.sink(), {}}, file);
    const int colourBits = putScreen(gif, map.colours, frames.scale);
    putLooping(gif);
    const auto code = [&](int i, CodedFrame& coded, CoderScratch& scratch) {
        codeFrame(coded, scratch,
                  renderFrame(*derived, map.indexTexture, advancedCounter(frames.first, i)),
                  frames.scale, colourBits);
    };
    // Each frame goes into the file between the screen and the trailer that giflib writes.
    const auto write = [&](int i, const CodedFrame& coded) {
        pending.sink().put(coded.bytes);
        if (progress)
            progress(i + 1);
    };
    threads = std::min(threads > 0 ? threads : previewThreads(), frames.count);
    if (threads <= 1) {
        CodedFrame coded;
        CoderScratch scratch;
        for (int i = 0; i < frames.count; ++i) {
            code(i, coded, scratch);
            write(i, coded);
        }
    } else {
        codeInOrder<CodedFrame, CoderScratch>(frames.count, threads, code, write);
    }
    gif.close();
    pending.complete();
}
