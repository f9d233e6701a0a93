// The key and mouse help pages.
#pragma once

void show_key_help();
void show_mouse_help();
