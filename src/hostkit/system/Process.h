#pragma once
// The running process as the system shows it: its environment and its threads' processor time.
// Paths and texts are UTF-8.

namespace hostkit::system::process {

// Sets the environment variable `name` to `value` for this process and the libraries it loads,
// unless it is set already (a value the user gave is kept).
void setVariableUnlessSet(const char* name, const char* value);

// The processor time the calling thread has used, in microseconds; -1 where the system does not
// tell it (only Linux does here).
long threadProcessorMicros();

}  // namespace hostkit::system::process
