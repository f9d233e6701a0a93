// Inputs handled by a few forked worker processes: each worker takes the
// next input not yet taken until none is left, with its standard output and
// error caught in memory files of its own; the caller is handed each
// input's status and output in input order, as soon as every input before
// it is done. A worker is forked once and handles many inputs, so every
// input does not pay a process's start and its page faults; the caller's
// fresh_state, run in the worker before each input but its first, puts the
// state back that a newly forked worker has.
#pragma once

#include <functional>
#include <string>

// What ready is handed for an input whose worker died before finishing it.
constexpr int WORKER_DIED = -1;

// Runs job(i) for i = 0 .. count - 1 in at most jobs workers, then calls
// ready(i, status, out, err) for each i in order: status is job's return
// value (WORKER_DIED when its worker died), out and err what it wrote on
// standard output and error. Returns false (with errno set) only when no
// worker could be started for inputs still waiting; the inputs handed to
// ready by then are done.
bool run_in_forked_workers(
    int count, int jobs, const std::function<int(int)>& job,
    const std::function<void()>& fresh_state,
    const std::function<void(int, int, const std::string&, const std::string&)>& ready);
