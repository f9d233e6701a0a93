// Runs a piece of a test in a forked child, for limits that must not touch
// the test process: a file size limit (a full disk) or an unprivileged user
// (so permission bits count even when the tests run as root).
#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace font_test {

// The child's exit status (0..255), or -1 when it did not exit normally.
inline int run_in_child(const std::function<int()>& body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// In the child: writes past bytes fail with EFBIG instead of raising SIGXFSZ.
inline bool limit_file_size(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// In the child: give up root, if the tests run as root.
inline bool drop_root() {
    if (geteuid() != 0) return true;
    return setgid(65534) == 0 && setuid(65534) == 0;
}

}  // namespace font_test
