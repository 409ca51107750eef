// invmap's costs: the start-up sequence and its steps, one frame, one "Generate" press.
// Runs from any working directory; every file goes to a scratch directory of its own.

#include "TButton.h"
#include "Unit1.h"
#include "bitmap.h"
#include "frame.h"
#include "gif_lzw.h"
#include "gif_preview.h"
#include "mapfiles.h"
#include "startup.h"
#include "texture.h"
#include "yardsticks.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}
std::filesystem::path scratchPath() {
    return scratch().path().toStdString();
}

// A 448 x 320 credits image with varied sample points, as a user's would be: with a colour
// table, as art for a five-colour target is drawn, or in 24 bits.
QImage creditsImage(int bitsPerPixel) {
    QImage image(448, 320, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, ((x ^ y) * 3) & 0xFF));
    return bitsPerPixel == 8 ? image.convertToFormat(QImage::Format_Indexed8) : image;
}

// A folder holding the image as its credits3.bmp: 8 or 24 bits, or 0 for the bundled sample.
std::filesystem::path creditsFolder(int bitsPerPixel = 8) {
    auto folder = scratchPath() / (std::to_string(bitsPerPixel) + "-bit");
    const auto file = folder / CreditsFileName;
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directory(folder);
        if (bitsPerPixel == 0)
            std::filesystem::copy_file(INVMAP_SAMPLE_IMAGE, file);
        else
            creditsImage(bitsPerPixel).save(QString::fromStdString(file.string()), "BMP");
    }
    return folder;
}

const TableState& builtState() {
    static const auto state = [] {
        auto s = std::make_unique<TableState>();
        s->credits = loadCreditsImage(creditsFolder());
        buildTables(*s, scratchPath());
        return s;
    }();
    return *state;
}

// The whole start-up sequence without a window, the three files already present from the
// run before, on a credits image with a colour table.
void startup(benchmark::State& bench, int bitsPerPixel) {
    const auto folder = creditsFolder(bitsPerPixel);
    auto state = std::make_unique<TableState>();
    for (auto _ : bench) {
        state->credits = loadCreditsImage(folder);
        buildTables(*state, folder);
    }
}
void BM_Startup(benchmark::State& bench) {
    startup(bench, 8);
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMicrosecond);
// The same with a 24-bit image.
void BM_StartupTrueColour(benchmark::State& bench) {
    startup(bench, 24);
}
BENCHMARK(BM_StartupTrueColour)->Unit(benchmark::kMicrosecond);

// 0: the bundled sample; 8 and 24: a 448 x 320 image of that depth.
void BM_LoadCredits(benchmark::State& bench) {
    const auto folder = creditsFolder(static_cast<int>(bench.range(0)));
    for (auto _ : bench)
        benchmark::DoNotOptimize(loadCreditsImage(folder));
}
BENCHMARK(BM_LoadCredits)->Arg(0)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

// A 448 x 320 texture of black and white blocks whose every pixel but the sample points is grey,
// between the two: every block mixed, soft, each pixel of each looked at, the most the check
// does.
std::filesystem::path softCreditsFolder() {
    auto folder = scratchPath() / "soft";
    std::filesystem::create_directory(folder);
    QImage image(448, 320, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int level = (x / 8 + y / 8) % 2 == 0 ? 0 : 255;
            image.setPixel(
                x, y, x % 8 == 0 && y % 8 == 0 ? qRgb(level, level, level) : qRgb(128, 128, 128));
        }
    image.save(QString::fromStdString((folder / CreditsFileName).string()), "BMP");
    return folder;
}

// The texture check with its notes, on an image read: 0, the bundled sample, whose blocks are
// each one colour; 8, the varied image above, every block mixed and no cause found; 1, the soft
// image, the most it looks at.
void BM_TextureCheck(benchmark::State& bench) {
    const int kind = static_cast<int>(bench.range(0));
    const Bitmap credits = loadCreditsImage(kind == 1 ? softCreditsFolder() : creditsFolder(kind));
    for (auto _ : bench)
        benchmark::DoNotOptimize(textureNotes(textureSamples(credits)));
}
BENCHMARK(BM_TextureCheck)->Arg(0)->Arg(8)->Arg(1)->Unit(benchmark::kMicrosecond);

// A bitmap file in memory: a 40-byte header, `table` colour-table entries, then `pixels`.
std::vector<std::uint8_t> bitmapFile(int width, int height, int bits, int compression, int table,
                                     const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> file;
    const auto put = [&file](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const auto offset = static_cast<std::uint32_t>(54 + 4 * table);
    file.insert(file.end(), {'B', 'M'});
    put(offset + static_cast<std::uint32_t>(pixels.size()), 4);
    put(0, 4);
    put(offset, 4);
    for (const std::uint32_t field :
         {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
        put(field, 4);
    put(1, 2);
    put(static_cast<std::uint32_t>(bits), 2);
    for (const std::uint32_t field : {static_cast<std::uint32_t>(compression), 0u, 2835u, 2835u,
                                      static_cast<std::uint32_t>(table), 0u})
        put(field, 4);
    for (int i = 0; i < table; ++i)
        put(static_cast<std::uint32_t>(i * 0x010101), 4);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

constexpr std::size_t HostileSize = 16 << 20;

// The RLE stream that costs the most a byte: runs of 255 far past the end of a row, 16 MiB of
// them, then the end-of-bitmap mark.
void BM_DecodeRleRunsPastTheRow(benchmark::State& bench) {
    std::vector<std::uint8_t> stream(HostileSize);
    for (std::size_t i = 0; i < stream.size(); i += 2) {
        stream[i] = 0xFF;
        stream[i + 1] = 0x05;
    }
    stream.insert(stream.end(), {0, 1});
    const auto file = bitmapFile(8192, 1, 8, 1, 256, stream);
    for (auto _ : bench)
        benchmark::DoNotOptimize(decodeBitmap(file, WholeImage));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * file.size()));
}
BENCHMARK(BM_DecodeRleRunsPastTheRow)->Unit(benchmark::kMillisecond);

// The same size of 24-bit rows, the cheapest bytes there are, all of them kept (the corner alone
// would leave the rows below it unread).
void BM_DecodeRows24(benchmark::State& bench) {
    constexpr int Width = 8192, Height = HostileSize / (3 * Width);
    const auto file = bitmapFile(Width, Height, 24, 0, 0,
                                 std::vector<std::uint8_t>(std::size_t{3} * Width * Height, 7));
    for (auto _ : bench)
        benchmark::DoNotOptimize(decodeBitmap(file, WholeImage));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * file.size()));
}
BENCHMARK(BM_DecodeRows24)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 RLE8 stream as drawing programs write them: runs of 1 to 24 pixels and absolute
// runs of 3 to 34, every row ended, the image too.
std::vector<std::uint8_t> rle8Stream(int side) {
    std::vector<std::uint8_t> stream;
    std::uint32_t random = 20261221;
    const auto next = [&random](std::uint32_t below) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % below;
    };
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side;) {
            const int left = side - x;
            if (next(3) == 0 && left >= 3) {
                const int n = std::min<int>(3 + static_cast<int>(next(32)), left);
                stream.insert(stream.end(), {0, static_cast<std::uint8_t>(n)});
                for (int i = 0; i < n; ++i)
                    stream.push_back(static_cast<std::uint8_t>(next(256)));
                if (n % 2 == 1)
                    stream.push_back(0);
                x += n;
            } else {
                const int n = std::min<int>(1 + static_cast<int>(next(24)), left);
                stream.insert(stream.end(),
                              {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(next(256))});
                x += n;
            }
        }
        stream.insert(stream.end(), {0, 0});
    }
    stream.insert(stream.end(), {0, 1});
    return stream;
}

constexpr int RleSide = 2048;

// The product's RLE8 decoding of that stream, every pixel kept as the tight decoder it is
// measured against keeps them.
void BM_DecodeRle8(benchmark::State& bench) {
    const auto file = bitmapFile(RleSide, RleSide, 8, 1, 256, rle8Stream(RleSide));
    for (auto _ : bench)
        benchmark::DoNotOptimize(decodeBitmap(file, WholeImage));
}
BENCHMARK(BM_DecodeRle8)->Unit(benchmark::kMillisecond);

void BM_YardstickRle8(benchmark::State& bench) {
    const auto stream = rle8Stream(RleSide);
    std::vector<std::uint8_t> indices(std::size_t{RleSide} * RleSide);
    // The yardstick counts only if it gives the product's indices.
    const Bitmap decoded =
        decodeBitmap(bitmapFile(RleSide, RleSide, 8, 1, 256, stream), WholeImage);
    yardstick::rle8(stream, RleSide, RleSide, indices.data());
    for (int y = 0; y < RleSide; ++y)
        if (std::memcmp(decoded.row(y), &indices[std::size_t{RleSide} * y], RleSide) != 0)
            bench.SkipWithError("the yardstick's indices differ");
    for (auto _ : bench) {
        yardstick::rle8(stream, RleSide, RleSide, indices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_YardstickRle8)->Unit(benchmark::kMillisecond);

void BM_ComputeInversionTables(benchmark::State& bench) {
    auto tables = std::make_unique<InversionTables>();
    for (auto _ : bench) {
        computeInversionTables(*tables);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeInversionTables)->Unit(benchmark::kMicrosecond);

void BM_YardstickInversion(benchmark::State& bench) {
    yardstick::MapBytes map;
    yardstick::inversionMapBytes(map);
    const auto tables = std::make_unique<InversionTables>();
    computeInversionTables(*tables);
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c)
            if (map[r * MapCols + c] != mapByte(*tables, r, c))
                bench.SkipWithError("the yardstick's map bytes differ");
    for (auto _ : bench) {
        yardstick::inversionMapBytes(map);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_YardstickInversion)->Unit(benchmark::kMicrosecond);

void BM_WriteMapFiles(benchmark::State& bench) {
    const TableState& state = builtState();
    for (auto _ : bench) {
        writeMapFile(state.inversion, scratchPath() / MapFileName);
        writeOddMapFile(state.inversion, scratchPath() / OddMapFileName);
    }
}
BENCHMARK(BM_WriteMapFiles)->Unit(benchmark::kMicrosecond);

void BM_WritePixelPairFile(benchmark::State& bench) {
    const TableState& state = builtState();
    for (auto _ : bench)
        writePixelPairFile(state.codes, scratchPath() / PixelPairFileName);
}
BENCHMARK(BM_WritePixelPairFile)->Unit(benchmark::kMicrosecond);

// A frame from the frame tables, derived once, as the preview files and the player draw them.
void BM_RenderFrame(benchmark::State& bench) {
    const TableState& state = builtState();
    const auto derived = std::make_unique<FrameTables>();
    deriveFrameTables(state.inversion, *derived);
    std::int32_t counter = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(renderFrame(*derived, state.palette, counter++));
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMicrosecond);

// The frame as the player's 32-bit words, and those words zoomed 4 times into a picture of
// the player's kind: what the player does a frame besides painting.
void BM_RenderFrameWords(benchmark::State& bench) {
    const TableState& state = builtState();
    const auto derived = std::make_unique<FrameTables>();
    deriveFrameTables(state.inversion, *derived);
    std::vector<std::uint32_t> words(FrameWidth * FrameHeight);
    std::int32_t counter = 0;
    for (auto _ : bench) {
        renderFrameWords(*derived, state.palette, counter++,
                         FrameWords(words.data(), words.size()));
        benchmark::DoNotOptimize(words.data());
    }
}
BENCHMARK(BM_RenderFrameWords)->Unit(benchmark::kMicrosecond);

void BM_ZoomFrameWords(benchmark::State& bench) {
    const int zoom = static_cast<int>(bench.range(0));
    std::vector<std::uint32_t> words(FrameWidth * FrameHeight, 0xFF5500AA);
    std::vector<std::uint32_t> zoomed(words.size() * zoom * zoom);
    for (auto _ : bench) {
        zoomFrameWords(FrameWords(words.data(), words.size()), {0, FrameHeight}, zoom,
                       zoomed.data(), FrameWidth * zoom);
        benchmark::DoNotOptimize(zoomed.data());
    }
}
BENCHMARK(BM_ZoomFrameWords)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// The frame tables, derived from the inversion tables.
void BM_DeriveFrameTables(benchmark::State& bench) {
    const TableState& state = builtState();
    const auto derived = std::make_unique<FrameTables>();
    for (auto _ : bench) {
        deriveFrameTables(state.inversion, *derived);
        benchmark::DoNotOptimize(derived->reversed[0][0]);
    }
}
BENCHMARK(BM_DeriveFrameTables)->Unit(benchmark::kMicrosecond);

// A frame straight from the inversion tables, deriving the frame tables each time, as one
// "Generate" press draws it.
void BM_RenderFrameFromInversionTables(benchmark::State& bench) {
    const TableState& state = builtState();
    std::int32_t counter = 0;
    for (auto _ : bench)
        benchmark::DoNotOptimize(renderFrame(state.inversion, state.palette, counter++));
}
BENCHMARK(BM_RenderFrameFromInversionTables)->Unit(benchmark::kMicrosecond);

void BM_YardstickFrame(benchmark::State& bench) {
    const TableState& state = builtState();
    yardstick::MapBytes map, reversed;
    yardstick::inversionMapBytes(map);
    yardstick::reverseRows(map, reversed);
    std::array<std::uint8_t, 64 * 3> colours{};
    for (int t = 0; t < 64; ++t) {
        const TColor c = texel(state.palette, t);
        colours[3 * t] = redOf(c);
        colours[3 * t + 1] = greenOf(c);
        colours[3 * t + 2] = blueOf(c);
    }
    Frame frame;
    for (std::int32_t counter = 0; counter < 64; ++counter) {
        const FrameOffsets o = frameOffsets(counter);
        yardstick::frame(map, reversed, colours, o.v10, o.u10, scrollRow(counter),
                         &frame.rows[0][0].r);
        if (!(frame == renderFrame(state.inversion, state.palette, counter)))
            bench.SkipWithError("the yardstick's frame differs");
    }
    std::int32_t counter = 0;
    for (auto _ : bench) {
        const FrameOffsets o = frameOffsets(counter);
        yardstick::frame(map, reversed, colours, o.v10, o.u10, scrollRow(counter++),
                         &frame.rows[0][0].r);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_YardstickFrame)->Unit(benchmark::kMicrosecond);

// A window started on the 8-bit credits image, working in that image's folder.
struct StartedWindow {
    StartedWindow() : form(*state, StartFolder{creditsFolder(), {}}) {}
    std::unique_ptr<GeneratorState> state = std::make_unique<GeneratorState>();
    TForm1 form;
};

// One "Generate" press through the window, with Memo1 already holding `range(0)` lines.
void BM_Generate(benchmark::State& bench) {
    StartedWindow window;
    TForm1& form = window.form;
    form.show();
    const std::string line = offsetsLine(frameOffsets(0));
    for (std::int64_t i = 0; i < bench.range(0); ++i)
        form.Memo1->appendPlainText(QString::fromStdString(line));
    QApplication::processEvents();
    for (auto _ : bench) {
        form.Button1->click();
        QApplication::processEvents(); // the repaint a user would see
    }
}
BENCHMARK(BM_Generate)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Heap growth over a long session: 100 000 presses of "Generate", reported a line of Memo1.
void BM_GenerateHeapPerLine(benchmark::State& bench) {
    StartedWindow window;
    TForm1& form = window.form;
    constexpr int Presses = 100000;
    for (auto _ : bench) {
        const std::size_t before = mallinfo2().uordblks;
        for (int i = 0; i < Presses; ++i) {
            form.Button1->click();
            QApplication::processEvents();
        }
        bench.counters["heap_bytes_per_line"] =
            (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before)) / Presses;
    }
}
BENCHMARK(BM_GenerateHeapPerLine)->Iterations(1)->Unit(benchmark::kSecond);

// The LZW coding of a GIF's frames alone, on one core: the first 48 frames of the default loop
// at scale 4 (640 x 260), as the writer's coder and as the tight coder of the same bytes.
struct LzwFrames {
    std::vector<std::vector<std::uint8_t>> pixels;
    int colourBits = 0;
};
const LzwFrames& lzwFrames() {
    static const LzwFrames frames = [] {
        const TableState& state = builtState();
        auto derived = std::make_unique<FrameTables>();
        deriveFrameTables(state.inversion, *derived);
        Palette indexTexture{};
        std::vector<TColor> colours;
        for (int t = 0; t < 64; ++t) {
            const TColor c = texel(state.palette, t);
            const auto found = std::find(colours.begin(), colours.end(), c);
            texel(indexTexture, t) = static_cast<TColor>(found - colours.begin());
            if (found == colours.end())
                colours.push_back(c);
        }
        LzwFrames made;
        while ((1u << made.colourBits) < colours.size())
            ++made.colourBits;
        made.colourBits = std::max(made.colourBits, 1);
        constexpr int Scale = 4;
        for (int counter = 0; counter < 48; ++counter) {
            const Frame frame = renderFrame(*derived, indexTexture, counter);
            std::vector<std::uint8_t> pixels;
            for (int y = 0; y < FrameHeight * Scale; ++y)
                for (int x = 0; x < FrameWidth * Scale; ++x)
                    pixels.push_back(frame.at(x / Scale, y / Scale).r);
            made.pixels.push_back(std::move(pixels));
        }
        return made;
    }();
    return frames;
}

std::vector<std::uint8_t> codedByTheWriter(const LzwFrames& frames, LzwTable& table) {
    std::vector<std::uint8_t> out;
    for (const auto& pixels : frames.pixels) {
        LzwCoder coder(out, frames.colourBits, table);
        coder.add(pixels);
        coder.finish();
    }
    return out;
}

void BM_LzwFrames(benchmark::State& bench) {
    const LzwFrames& frames = lzwFrames();
    LzwTable table;
    for (auto _ : bench)
        benchmark::DoNotOptimize(codedByTheWriter(frames, table));
}
BENCHMARK(BM_LzwFrames)->Unit(benchmark::kMillisecond);

void BM_YardstickLzw(benchmark::State& bench) {
    const LzwFrames& frames = lzwFrames();
    yardstick::LzwTable table;
    const auto code = [&] {
        std::vector<std::uint8_t> out;
        for (const auto& pixels : frames.pixels)
            yardstick::lzw(pixels, frames.colourBits, table, out);
        return out;
    };
    LzwTable own;
    if (code() != codedByTheWriter(frames, own)) // it counts only if it gives the same bytes
        bench.SkipWithError("the yardstick's bytes differ");
    for (auto _ : bench)
        benchmark::DoNotOptimize(code());
}
BENCHMARK(BM_YardstickLzw)->Unit(benchmark::kMillisecond);

// The animated preview as invmap-tables --preview writes it: frames x scale x threads (0: every
// core the benchmark may run on). 384 frames is the default loop from counter 0.
void BM_PreviewGif(benchmark::State& bench) {
    const TableState& state = builtState();
    const auto frames = static_cast<int>(bench.range(0));
    const auto scale = static_cast<int>(bench.range(1));
    const auto threads = static_cast<int>(bench.range(2));
    for (auto _ : bench)
        writePreviewGif(state.inversion, state.palette, {0, frames, scale},
                        scratchPath() / "preview.gif", {}, threads);
    bench.counters["threads"] = threads > 0 ? threads : previewThreads();
}
BENCHMARK(BM_PreviewGif)
    ->ArgNames({"frames", "scale", "threads"})
    ->ArgsProduct({{128, 384, 2000}, {1, 4}, {1, 2, 4, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("invmap"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
