#include "platform/common/stdio_file.h"

#include "platform/platform.h"

uint64_t stdio_file_size(std::FILE* f) {
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

int32_t stdio_file_seek(std::FILE* f, uint64_t offset) {
    if (offset > stdio_file_size(f)) return PLAT_FAIL;
    return std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0 ? PLAT_OK : PLAT_FAIL;
}
