// Many inputs through one command, in worker processes: a few workers are
// forked from the tool as it started and each takes the next input not yet
// taken until none is left. Before every input but its first a worker calls
// the caller's fresh_state, which puts back the state it was forked in, so
// each input meets the model as a run of its own would (the model is
// global). What a worker writes for an input is kept until every input
// before it has been printed.
#pragma once

#include <cstdio>
#include <functional>

// The default number of workers: the cores this process may run on.
int batch_default_jobs();

// Calls job(i) for i = 0 .. count - 1 in at most jobs forked workers, and
// writes what each left on its standard output to out and on its standard
// error to standard error, input by input, in input order. fresh_state (may
// be empty) runs in a worker before each input after its first. Returns 1
// when any job failed (returned other than 0 or TOOL_EMPTY_RESULT, or its
// worker died), else TOOL_EMPTY_RESULT when any job returned it, else 0.
int run_batch_in_order(int count, int jobs, FILE* out, const std::function<int(int)>& job,
                       const std::function<void()>& fresh_state = {});
