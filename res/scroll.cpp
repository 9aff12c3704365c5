#include "res/scroll.h"

scroll_layer scroll_layers[2];

void scroll_step() {}
void wave_release() {}
void scroll_reset() { scroll_layers[0] = scroll_layers[1] = scroll_layer{}; }
