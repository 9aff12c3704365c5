// The archive reader on arbitrary files: open, load, and look up every
// entry, reading each entry's bytes in full.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "platform/sim/sim.h"
#include "res/rhf.h"

// The archive is opened by its bare name, so each input is written into a
// scratch folder that the target enters on its first input (crash files
// then land there too unless -artifact_prefix says otherwise).
namespace {
bool enter_scratch_folder() {
    char tmpl[] = "/tmp/fuzz-rhf-XXXXXX";
    return mkdtemp(tmpl) && chdir(tmpl) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool in_scratch = enter_scratch_folder();
    if (!in_scratch) std::abort();
    std::FILE* f = std::fopen("nur.rhf", "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    tav_reset();
    sim_reset();
    std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    if (rhf_open() != 0 && rhf_load() == 0) {
        uint32_t sum = 0;
        for (int32_t i = 0; i < rhf_entry_count(); ++i) {
            const uint8_t* p = rhf_entry_data(i);
            for (uint32_t k = 0; k < rhf_entry_size(i); ++k) sum += p[k];
        }
        if (sum == 0xFFFFFFFFu) std::puts("");  // keeps the reads
    }
    rhf_close();
    return 0;
}
