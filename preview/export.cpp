#include "export.h"

#include "bytesink.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <gif_lib.h>
#include <optional>
#include <png.h>
#include <string>
#include <vector>

namespace {

// A preview file that only ever appears complete. It is written as an unnamed file in the
// target's folder and given its name at the end, so that no signal, not even SIGKILL, leaves
// anything behind. Where the folder's file system cannot make unnamed files it is written under
// a short temporary name beside the target, removed on failure and on SIGINT, SIGTERM and
// SIGHUP. An older file of the target's name is replaced in one step.
class PendingFile {
public:
    explicit PendingFile(const std::filesystem::path& file)
        : file_(file), folder_(file.has_parent_path() ? file.parent_path() : ".") {
        int fd = platform::openUnnamed(folder_, file_);
        if (fd < 0)
            fd = createTemporary();
        sink_.emplace(file_, fd);
    }
    ~PendingFile() {
        if (done_)
            return;
        if (!temporary_.empty())
            platform::removeFile(temporary_);
        if (namedTarget_)
            platform::removeFile(file_);
        platform::keepOnSignal();
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    ByteSink& sink() { return *sink_; }
    void complete() {
        sink_->flush();
        if (temporary_.empty())
            nameAtTheEnd();
        sink_->close();
        if (!temporary_.empty())
            platform::replaceFile(temporary_, file_, file_);
        done_ = true;
        platform::keepOnSignal();
    }

private:
    // A name of its own length, whatever the target's: every name the folder can hold works.
    std::filesystem::path temporaryName(int serial) const {
        return folder_ / (".invmap-" + std::to_string(platform::processId()) + '-' +
                          std::to_string(serial) + ".part");
    }
    int createTemporary() {
        for (int serial = 0;; ++serial) {
            temporary_ = temporaryName(serial);
            platform::removeOnSignal(temporary_);
            const int fd = platform::createNew(temporary_, file_);
            if (fd >= 0)
                return fd;
        }
    }
    // The unnamed file takes the target's name, or, where an older file holds it, a temporary
    // name that then replaces it.
    void nameAtTheEnd() {
        const int fd = sink_->fd();
        if (platform::nameUnnamed(fd, file_, file_)) {
            namedTarget_ = true;
            return;
        }
        for (int serial = 0;; ++serial) {
            temporary_ = temporaryName(serial);
            platform::removeOnSignal(temporary_);
            if (platform::nameUnnamed(fd, temporary_, file_))
                return;
        }
    }

    std::filesystem::path file_, folder_, temporary_;
    std::optional<ByteSink> sink_;
    bool namedTarget_ = false, done_ = false;
};

// The texture's distinct colours, in texel order, and each texel's place among them.
struct ColourMap {
    std::vector<TColor> colours;
    Palette indexTexture{}; // texel t holds its colour's index, in the red channel
};

ColourMap colourMapOf(const Palette& texture) {
    ColourMap map;
    for (int t = 0; t < 64; ++t) {
        const TColor colour = texture[t / 8][t % 8];
        std::size_t index = 0;
        while (index < map.colours.size() && map.colours[index] != colour)
            ++index;
        if (index == map.colours.size())
            map.colours.push_back(colour);
        map.indexTexture[t / 8][t % 8] = static_cast<TColor>(index);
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

// How far the lookup centres move from one frame to another: the larger of the two swings'
// changes, which are the changes of the first lookup's row and column.
int swingStep(const FrameOffsets& from, const FrameOffsets& to) {
    return std::max(std::abs(to.v10 - from.v10), std::abs(to.u10 - from.u10));
}

} // namespace

int seamlessLoopFrames(std::int32_t first) {
    const FrameOffsets start = frameOffsets(first);
    FrameOffsets previous = start;
    int largestStep = 0;
    std::int32_t counter = first;
    for (int n = 2; n <= MaxLoopFrames; ++n) {
        counter = nextFrameCounter(counter);
        const FrameOffsets next = frameOffsets(counter);
        largestStep = std::max(largestStep, swingStep(previous, next));
        previous = next;
        if (n % LoopFrameMultiple == 0 && swingStep(next, start) <= largestStep)
            return n;
    }
    return MaxLoopFrames;
}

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

void writePreviewPng(const InversionTables& tables, const Palette& texture, std::int32_t counter,
                     int scale, const std::filesystem::path& file) {
    const Frame frame = renderFrame(tables, texture, counter);
    const int width = FrameWidth * scale, height = FrameHeight * scale;
    std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = frame.at(x / scale, y / scale);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> encoded;
    // Asked for its size first, then encoded into a buffer of that size.
    if (png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr))
        encoded.resize(size);
    if (encoded.empty() ||
        !png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, nullptr))
        throw FileError(file, image.message[0] ? image.message : "PNG encoding failed");
    png_image_free(&image);

    PendingFile pending(file);
    pending.sink().put({encoded.data(), size});
    pending.complete();
}
