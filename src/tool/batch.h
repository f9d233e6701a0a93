// Many inputs through one command, in worker processes: each input is handled
// by a process forked from the tool as it started, so it meets the model in
// the state a run of its own would (the model is global), and its standard
// output and error are kept until every input before it has been printed.
#pragma once

#include <functional>

// The default number of workers: the cores this process may run on.
int batch_default_jobs();

// Calls job(i) for i = 0 .. count - 1 in forked workers, at most jobs at a
// time, and writes the standard output and error each left, input by input,
// in input order. Returns 1 when any job returned nonzero or died, else 0.
int run_batch_in_order(int count, int jobs, const std::function<int(int)>& job);
