#include "texture.h"

#include "bytesink.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt's BMP reader stops quietly when the pixel data runs out and leaves the rest of the
// image uninitialised. This device passes reads through and remembers whether the reader
// ever asked for more than the file holds: a complete bitmap never does.
class StrictDevice : public QIODevice {
public:
    explicit StrictDevice(QIODevice& source) : source_(source), size_(source.size()) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool ranShort() const { return ranShort_; }
    qint64 size() const override { return size_; } // asked often; a file's would cost a stat each
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && source_.seek(pos); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = source_.read(data, maxSize);
        if (n < maxSize)
            ranShort_ = true;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& source_;
    const qint64 size_;
    bool ranShort_ = false;
};

QImage decodeStrictly(QIODevice& source) {
    StrictDevice device(source);
    QImageReader reader(&device, "bmp");
    reader.setAutoDetectImageFormat(false); // a PNG named .bmp is still not a bitmap
    QImage image = reader.read();
    if (device.ranShort())
        return {};
    return image;
}

// Opens without blocking (a FIFO would wait for a writer) and refuses what is not a file.
int openRegularFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw FileError::fromErrno(file, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileError::fromErrno(file, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw S_ISDIR(info.st_mode) ? FileError::fromErrno(file, EISDIR)
                                    : FileError(file, "Not a regular file");
    }
    return fd;
}

} // namespace

QImage decodeBitmap(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeStrictly(buffer);
}

QImage loadCreditsImage(const std::filesystem::path& file) {
    QFile source;
    const int fd = openRegularFile(file);
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw FileError(file, source.errorString().toStdString());
    }
    QImage image = decodeStrictly(source);
    if (image.isNull())
        throw FileError(file, "Bitmap image is not valid");
    return image;
}

void sampleTexturePalette(const QImage& credits, Palette& palette) {
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j) {
            const QPoint at(SampleSpacing * j, SampleSpacing * i);
            palette[i][j] =
                credits.valid(at) ? tcolorFromRgb(credits.pixel(at)) : OutsideImageColour;
        }
}

std::uint8_t colourCode(TColor colour) {
    for (const CodedColour& coded : CodedColours)
        if (coded.colour == colour)
            return coded.code;
    return 0;
}

void deriveColourCodes(const Palette& palette, ColourCodes& codes) {
    for (int i = 0; i < TextureSize; ++i)
        for (int j = 0; j < TextureSize; ++j)
            codes[i][j] = colourCode(palette[i][j]);
}

void writePixelPairFile(const ColourCodes& codes, const std::filesystem::path& file) {
    const auto code = [&codes](int texel) { return codes[texel / 8][texel % 8]; };
    ByteSink sink(file);
    for (int k = 0; k < PixelPairRows; ++k)
        for (int l = 0; l < PixelPairCols; ++l)
            sink.put(static_cast<std::uint8_t>(code(k % 64) * 8 + code(l % 64)));
    sink.close();
}
