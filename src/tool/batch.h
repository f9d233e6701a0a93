// Many inputs through one command, in worker processes: each input is handled
// by a process forked from the tool as it started, so it meets the model in
// the state a run of its own would (the model is global), and its standard
// output and error are kept until every input before it has been printed.
#pragma once

#include <cstdio>
#include <functional>

// The default number of workers: the cores this process may run on.
int batch_default_jobs();

// Calls job(i) for i = 0 .. count - 1 in forked workers, at most jobs at a
// time, and writes what each left on its standard output to out and on its
// standard error to standard error, input by input, in input order. Returns
// 1 when any job failed (returned other than 0 or TOOL_EMPTY_RESULT, or
// died), else TOOL_EMPTY_RESULT when any job returned it, else 0.
int run_batch_in_order(int count, int jobs, FILE* out, const std::function<int(int)>& job);
