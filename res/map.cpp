#include "res/map.h"

void map_draw() {}
