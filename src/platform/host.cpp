#include "platform/host.h"

namespace {
Host* running_host = nullptr;
}

void set_host(Host* host) { running_host = host; }
Host* current_host() { return running_host; }
