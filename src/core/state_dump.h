// The editor's state as "name: value" lines, for the headless host's dump.
#pragma once

#include <cstdio>

void write_state_dump(FILE* out);
