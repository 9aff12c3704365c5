#include "res/level.h"

uint8_t* wave_script;
uint32_t wave_cursor;
uint32_t wave_script_end;
tile_entry tile_table[MAX_TILES];
uint16_t tile_count;
uint8_t* patch_zone;
map_cell layer_map[MAX_LAYERS][MAX_ROWS * MAP_COLUMNS];
map_cell* layer_cells[MAX_LAYERS];
uint16_t layer_count;

bool level_load() { return true; }

void level_reset() {}
