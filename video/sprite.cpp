#include "video/sprite.h"

int32_t draw_x;
int32_t draw_y;
clip_window clip_rect;

void blit_raw(const hpx_sprite*, hpx_sprite*) {}
void blit_rle_vclip(const hpx_sprite*, hpx_sprite*) {}
void blit_rle_clip(const hpx_sprite*, hpx_sprite*) {}
void blit_rle(const hpx_sprite*, hpx_sprite*) {}
void rle_to_raw(hpx_sprite*, const hpx_sprite*) {}
const uint8_t* skip_rle_row(const uint8_t* p) { return p; }
bool hpx_check(const uint8_t*, uint32_t, bool) { return false; }
const hpx_sprite* hpx_find(const char*) { return nullptr; }
void sprite_reset() { clip_rect = clip_window{}; draw_x = draw_y = 0; }
