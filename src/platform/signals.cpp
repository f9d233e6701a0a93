/*
 * Turns signals into news for a polling loop: the handler only raises counters, and
 * take_signal_news compares them with the counts it has already taken, so neither side resets the
 * other's variables.
 */
#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

namespace {
volatile sig_atomic_t hangups = 0;
volatile sig_atomic_t quits = 0;  // SIGTERM and SIGINT
volatile sig_atomic_t last_quit = 0;
int quits_taken = 0;
int hangups_taken = 0;

void on_signal(int number) {
    if (number == SIGHUP) {
        hangups = hangups + 1;
    } else {
        last_quit = number;
        quits = quits + 1;
    }
}
}  // namespace

void ignore_file_size_signal() { std::signal(SIGXFSZ, SIG_IGN); }

void install_quit_signal_handlers() {
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    // System calls that can be restarted go on after the handler instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int number : {SIGHUP, SIGTERM, SIGINT}) sigaction(number, &sa, nullptr);
}

SignalNews take_signal_news() {
    SignalNews news;
    const int q = quits, h = hangups;
    // A hangup outranks quit signals, which stay untaken.
    if (h != hangups_taken) {
        hangups_taken = h;
        news.end_now = SIGHUP;
        return news;
    }
    if (q == quits_taken) return news;
    // A second quit signal, whether the first was taken or not, ends at once.
    if (quits_taken > 0 || q - quits_taken > 1)
        news.end_now = last_quit;
    else
        news.quit_requested = last_quit;
    quits_taken = q;
    return news;
}
