// The sound device: one primary buffer, 44100 Hz, unsigned 8-bit, mono,
// played in a loop and written in place.

#include "core/core.h"
#include "sound/sound.h"

uint32_t snd_buffer;
uint32_t snd_buffer_size;
uint32_t snd_block_pos;
uint32_t snd_last_pos;

namespace {

constexpr uint32_t COOP_WRITEPRIMARY = 4;
constexpr uint32_t BUFFER_PRIMARY_STICKYFOCUS = 0x4001;
constexpr uint32_t PLAY_LOOPING = 1;

const char* ds_error_text(int32_t result) {
    switch (result) {
    case DSERR_NOAGGREGATION: return "DS_ERROR: NOAGGREGATION";
    case DSERR_OUTOFMEMORY: return "DS_ERROR: OUTOFMEMORY";
    case DSERR_INVALIDPARAM: return "DS_ERROR: INVALIDPARAM";
    case DSERR_ALLOCATED: return "DS_ERROR: ALLOCATED";
    case DSERR_NODRIVER: return "DS_ERROR: NODRIVER";
    default: return "DS_ERROR: UNKNOWN";
    }
}

int32_t fail(uint32_t* buffer_out, int32_t result) {
    *buffer_out = 0;
    status_box(ds_error_text(result));
    return 0;
}

}  // namespace

int32_t snd_init(uint32_t* buffer_out, plat_window window) {
    int32_t result = plat_ds_create();
    if (result != PLAT_OK) return fail(buffer_out, result);

    const plat_wave_format format{1, 1, 44100, 44100, 1, 8};
    result = plat_ds_set_cooperative_level(window, COOP_WRITEPRIMARY);
    if (result != PLAT_OK) return fail(buffer_out, result);
    result = plat_ds_create_buffer(BUFFER_PRIMARY_STICKYFOCUS);
    if (result != PLAT_OK) return fail(buffer_out, result);
    *buffer_out = 1;
    plat_ds_set_format(&format);
    if (plat_ds_get_caps(&snd_buffer_size) != PLAT_OK) {
        error_box("Getcaps faible", window);
    }
    plat_ds_play(PLAY_LOOPING);
    return 1;
}
