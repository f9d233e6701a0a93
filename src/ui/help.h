#pragma once

void show_key_help();
void show_mouse_help();
void key_help_command();    // CMD_KEY_HELP inside the command frame
void mouse_help_command();  // CMD_MOUSE_HELP
