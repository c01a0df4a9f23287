#pragma once
// The running process as the system shows it: its environment and its threads' processor time;
// and its end. Paths and texts are UTF-8.

namespace hostkit::system::process {

// Sets the environment variable `name` to `value` for this process and the libraries it loads,
// unless it is set already (a value the user gave is kept).
void setVariableUnlessSet(const char* name, const char* value);

// The processor time the calling thread has used, in microseconds; -1 where the system does not
// tell it (only Linux does here).
long threadProcessorMicros();

// A thread of the program's own was given up on while a library held it (the sound output's,
// held by an output that takes no more of what it mixes): until it tells that it has ended, it
// may hold what the C library's own ending waits on, such as a stream it writes through. Any
// thread.
void noteThreadGivenUp();
void noteGivenUpThreadEnded();

// The program's last step, once it has done its own ending (its saves written, its platform
// ended): gives `code` back, for main to return. While a thread given up on still runs, it writes
// out what the standard output and error hold and ends the process at once with `code` instead:
// the C library's ending (its exit handlers, the static objects' destructors and its flush of
// every stream) could wait on that thread for ever.
int finish(int code);

}  // namespace hostkit::system::process
