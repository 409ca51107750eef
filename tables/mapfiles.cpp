/*
 * Builds a map file's bytes in memory, row by row, with a predicate choosing the columns, then
 * writes them through a ByteSink.
 */
#include "mapfiles.h"

#include "bytesink.h"

#include <array>
#include <cstddef>

namespace {

// The file's bytes in order, built whole and handed to the sink in one piece.
template <typename KeepColumn>
void writeMapBytes(const InversionTables& tables, const std::filesystem::path& file,
                   KeepColumn keep) {
    // Sized for the full map, 144 * 224 = 32256 bytes; the odd map fills 144 * 112 = 16128 of
    // them.
    std::array<std::uint8_t, MapRows * MapCols> bytes;
    std::size_t size = 0;
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c)
            if (keep(c))
                bytes[size++] = mapByte(tables, r, c);
    ByteSink sink(file);
    sink.put({bytes.data(), size});
    // Closed explicitly, since a failure met in the destructor would go unreported.
    sink.close();
}

} // namespace

void writeMapFile(const InversionTables& tables, const std::filesystem::path& file) {
    writeMapBytes(tables, file, [](int) { return true; });
}

void writeOddMapFile(const InversionTables& tables, const std::filesystem::path& file) {
    writeMapBytes(tables, file, [](int c) { return isOddMapColumn(c); });
}
