#include "mapfiles.h"

#include "bytesink.h"

namespace {

template <typename KeepColumn>
void writeMapBytes(const InversionTables& tables, const std::filesystem::path& file,
                   KeepColumn keep) {
    ByteSink sink(file);
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapCols; ++c)
            if (keep(c))
                sink.put(mapByte(tables, r, c));
    sink.close();
}

} // namespace

void writeMapFile(const InversionTables& tables, const std::filesystem::path& file) {
    writeMapBytes(tables, file, [](int) { return true; });
}

void writeOddMapFile(const InversionTables& tables, const std::filesystem::path& file) {
    writeMapBytes(tables, file, [](int c) { return isOddMapColumn(c); });
}
