/* The floor for invmap-tables as a process: a static C program that does the same work, written
 * for speed alone, with the same I/O. It reads credits3.bmp from the working directory in one
 * read (a 4-bit bitmap with a colour table, bottom-up, as the bundled sample is), samples the
 * texture, computes the map bytes from one quadrant of the grid, and writes map, mapodd and tex
 * byte for byte as invmap-tables does, each opened with O_TRUNC, written in one piece, closed.
 * It checks only what it needs to stay in bounds. bench/tables_race.sh races it. */
#include <fcntl.h>
#include <math.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

static uint8_t file[1 << 20];

static uint32_t le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int put(const char* name, const uint8_t* bytes, size_t size) {
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, bytes, size) != (ssize_t)size)
        return 1;
    return close(fd) != 0;
}

static int code(uint32_t bgr) {
    switch (bgr) {
    case 0x000000: return 1;
    case 0x5500AA: return 2;
    case 0x5555AA: return 3;
    case 0xAAAAFF: return 4;
    case 0xFFFFFF: return 5;
    default: return 0;
    }
}

static uint8_t texel(double d) {
    return (uint8_t)((int64_t)(800.5 + d) & 7);
}

int main(void) {
    const int fd = open("credits3.bmp", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    const ssize_t size = read(fd, file, sizeof file);
    close(fd);
    if (size < 54 || le32(file + 14) != 40 || file[28] != 4)
        return 1;
    const uint32_t offset = le32(file + 10), width = le32(file + 18), height = le32(file + 22);
    const uint32_t colours = le32(file + 46) ? le32(file + 46) : 16;
    const uint32_t stride = (width * 4 + 31) / 32 * 4;
    if (width < 57 || height < 57 || offset + (size_t)stride * height > (size_t)size)
        return 1;

    uint8_t codes[64];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const uint8_t* row = file + offset + (size_t)stride * (height - 1 - 8 * i);
            const unsigned index = (row[4 * j] >> 4) & 15; /* x = 8j: a high nibble */
            uint32_t colour = 0;
            if (index < colours) {
                const uint8_t* e = file + 54 + 4 * index;
                colour = (uint32_t)e[2] | (uint32_t)e[1] << 8 | (uint32_t)e[0] << 16;
            }
            codes[8 * i + j] = (uint8_t)code(colour);
        }

    static uint8_t map[144 * 224], odd[144 * 112], tex[128 * 256];
    const double k = 1 / sqrt(17728.0);
    for (int r = 0; r < 72; ++r) {
        const double y = ((r - 72) + 0.5) * k / 3;
        for (int c = 0; c < 112; ++c) {
            const double x = ((c - 112) + 0.5) * k / 3, q = x * x + y * y;
            const double p = (x / q) * 1.5, n = (-y / q) * 1.5;
            const int vt = texel(n), vb = texel(-n), ul = texel(p), ur = texel(-p);
            map[r * 224 + c] = (uint8_t)(vt * 8 + ul);
            map[r * 224 + 223 - c] = (uint8_t)(vt * 8 + ur);
            map[(143 - r) * 224 + c] = (uint8_t)(vb * 8 + ul);
            map[(143 - r) * 224 + 223 - c] = (uint8_t)(vb * 8 + ur);
        }
    }
    for (int r = 0; r < 144; ++r)
        for (int c = 0, o = 0; c < 224; c += 4, o += 2) {
            odd[r * 112 + o] = map[r * 224 + c + 1];
            odd[r * 112 + o + 1] = map[r * 224 + c + 2];
        }
    for (int kk = 0; kk < 128; ++kk)
        for (int l = 0; l < 256; ++l)
            tex[kk * 256 + l] = (uint8_t)(codes[kk % 64] * 8 + codes[l % 64]);
    return put("map", map, sizeof map) || put("mapodd", odd, sizeof odd) ||
           put("tex", tex, sizeof tex);
}
