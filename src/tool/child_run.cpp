/*
 * Forks and execs a program, drains its two output pipes until both reach end of file, then reaps
 * it. A pipe or fork error leaves started false with the reason in err. An exec error happens in
 * the child, so it arrives as status 127 with the reason in the captured standard error.
 */
#include "tool/child_run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pipeline/font_build.h"

child_result run_child(const std::vector<std::string>& argv_in,
                       const std::vector<std::string>& env) {
    child_result r;
    std::vector<std::string> args = argv_in;
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so args must not change between here and
    // execv.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out_pipe[2], err_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        r.err = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
        return r;
    }
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        r.err = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return r;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0) ::dup2(null_fd, 0);
        // putenv keeps the pointer it is given, so the strings must live until execv; after the
        // fork only the child's environment changes.
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        ::execv(args[0].c_str(), argv.data());
        std::fprintf(stderr, "cannot run %s: %s\n", args[0].c_str(), std::strerror(errno));
        _exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (pid < 0) {
        r.err = std::string("cannot start ") + args[0] + ": " + std::strerror(errno);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        return r;
    }
    r.started = true;
    // Both pipes are watched together: reading one to its end first could hang once the child
    // fills the other and blocks.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int open_count = 2;
    char buf[8192];
    // End of file comes only when no write end is left open, hence the parent closing its own
    // copies above.
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips an entry whose descriptor is negative.
                fds[i].fd = -1;
                --open_count;
                continue;
            }
            sinks[i]->append(buf, size_t(n));
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    return find_on_path(name, path ? path : "");
}
