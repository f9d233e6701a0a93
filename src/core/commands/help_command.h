// The help commands: a help page, then the screen drawn again.
#pragma once

void key_help_command();    // CMD_KEY_HELP inside the command frame
void mouse_help_command();  // CMD_MOUSE_HELP
