#pragma once
// Large pages for the heap, asked for before the program starts.
//
// Where the system backs memory with large pages only when asked (transparent huge pages in their
// "madvise" mode, the common default), the C library's allocator asks for them only if its
// tunable says so, and it reads its tunables once, when a process starts. Without them every
// 4 KB page that the heap, the GL driver's textures and its shader compiler touch for the first
// time is a page fault of its own: tens of thousands before the first frame, and on a virtual
// machine each costs several microseconds. So the program starts itself again, once, with the
// tunable set. Large pages serve the start-up's burst of allocations; in play, where memory is
// freed and taken again all the time, a partly used large page stays resident whole, so once the
// game runs new memory comes in small pages again.

#include <optional>
#include <string>
#include <string_view>

namespace hostkit::system {

// The tunables to start the program with, given those it has now (null: none) and the text of
// /sys/kernel/mm/transparent_hugepage/enabled; none when there is nothing to gain: large pages
// are always or never given, or the allocator's choice is made already (by the user, or by the
// start before this one).
std::optional<std::string> largePageTunables(const char* tunables, std::string_view mode);

// Runs this program again with the same arguments under largePageTunables, when they say so.
// Returns only when it does not: nothing to gain, a build whose allocator is not the C library's
// (the sanitizers'), or the system refused; the program then goes on as it is.
void restartWithLargePages(char** argv);

// Whether this process started with the allocator asking for large pages on such a system.
bool startedWithLargePages();
// From the end of the current frame on (between frames, on the main thread), new memory comes in
// small pages. Nothing when the process did not start with large pages (a system that always
// gives them keeps doing so).
void endLargePagesAfterFrame();

}  // namespace hostkit::system
