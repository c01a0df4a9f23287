#pragma once
// The standard streams as the program finds them at start. A launcher may start it with standard
// error going into a pipe nobody reads any more (`kestrune 2>&1 | true`), with a stream closed,
// or under a limit on the size of the files it writes. None may cost more than the lines or the
// file written there.

namespace hostkit::system {

// Called first thing in main, before any thread starts: a write into a pipe whose reader is gone
// fails (and the line is lost) instead of ending the process, and so does a write past the limit
// on the size of a file (it fails with EFBIG); a standard stream that is closed is
// opened onto the null device, so that no file the program opens later takes its place and
// receives what is meant for the stream. On Windows, where the GUI program gets no console,
// standard output and error that were not redirected go to the console of the Command Prompt
// that started the program, when one did.
void guardStandardStreams();

}  // namespace hostkit::system
