/*
 * Routes polls through two global pointers it does not own; a host must be replaced or cleared
 * before it is destroyed.
 */
#include "platform/host.h"

namespace {
Host* running_host = nullptr;
void (*poll_observer)() = nullptr;
}  // namespace

void set_host(Host* host) { running_host = host; }
Host* current_host() { return running_host; }

void set_poll_observer(void (*observer)()) { poll_observer = observer; }

void host_poll(PollKind kind) {
    if (poll_observer) poll_observer();
    if (running_host) running_host->poll(kind);
}
