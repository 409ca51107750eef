#include "startup.h"

#include "mapfiles.h"

void buildTables(TableState& state, const std::filesystem::path& dir) {
    sampleTexturePalette(state.credits, state.palette);
    computeInversionTables(state.inversion);
    writeMapFile(state.inversion, dir / MapFileName);
    writeOddMapFile(state.inversion, dir / OddMapFileName);
    // Codes only after both map files: a failed map write leaves them zero.
    deriveColourCodes(state.palette, state.codes);
    writePixelPairFile(state.codes, dir / PixelPairFileName);
}
