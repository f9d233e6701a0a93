// Checks of the editor's state for the soak runs: what must hold whenever
// the editor waits for input, and what must hold once the main loop has
// ended. Each returns an empty string when all holds, else what is wrong.
#pragma once

#include <string>

// Screens saved by menus and dialogs that may be open at once (a menu, a
// dialog reached from it, a message box over that): more outstanding far
// blocks at a wait mean a box was not given back.
constexpr long MAX_NESTED_SAVED_SCREENS = 4;
// Likewise for pointer hides that may be in force at once.
constexpr int MAX_NESTED_POINTER_HIDES = 4;

// At any wait for input, in the main loop as in a menu, a dialog or a
// browse: contour lengths within the buffers, the active point inside the
// contour, the library count and slot sizes, no fitting mark left, and the
// saved screens and pointer hides within their nesting. saved_before: far
// blocks that were outstanding before the editor started (0 in a fresh
// process).
std::string check_wait_invariants(long saved_before = 0);

// After the main loop: every saved screen given back and the pointer shown.
std::string check_exit_invariants(long saved_before = 0);
