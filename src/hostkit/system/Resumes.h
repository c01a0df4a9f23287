#pragma once
// A process that the system stopped (SIGSTOP, a terminal's Ctrl-Z) did not run until it was
// continued: a clock read across the stop counts time the program never had. On POSIX the
// continue signal (SIGCONT) is counted here; elsewhere no such stop exists and nothing counts.

namespace hostkit::system {

// How many times the process was continued after a stop since it started watching, which the
// first call does. Any thread.
unsigned long resumeCount();

// Counts one continue, as the signal does; safe inside a signal handler. A test stands for a
// continue by it.
void noteResume();

}  // namespace hostkit::system
