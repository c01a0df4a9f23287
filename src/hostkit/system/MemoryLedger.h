#pragma once
// What the program's large holders keep in memory, by owner: each owner adds
// the bytes it takes and subtracts those it gives back, from any thread. With
// the process's own figures (resident set, its peak, the allocator's heap) the
// ledger tells where the resident memory goes; `report` prints it on one line.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hostkit::system {

class MemoryLedger {
 public:
  enum Owner {
    // Decoded images kept in memory (premultiplied RGBA).
    IMAGE_PIXELS,
    // Images uploaded to OpenGL: the driver keeps its own copy (with a
    // software rasteriser, in this process's memory).
    TEXTURES,
    // Sounds as held: 16-bit PCM, or the Ogg Vorbis bytes of music decoded as it plays.
    SOUND_SAMPLES,
    // Sounds handed to OpenAL, which keeps its own copy of the samples.
    SOUND_BUFFERS,
    // The slabs actors and their pattern stores are made in.
    ACTOR_SLABS,
    OWNER_COUNT
  };

  static void add(Owner owner, std::int64_t bytes) { _bytes[owner].fetch_add(bytes, std::memory_order_relaxed); }
  static void remove(Owner owner, std::int64_t bytes) { _bytes[owner].fetch_sub(bytes, std::memory_order_relaxed); }
  static void set(Owner owner, std::int64_t bytes) { _bytes[owner].store(bytes, std::memory_order_relaxed); }
  static std::int64_t bytes(Owner owner) { return _bytes[owner].load(std::memory_order_relaxed); }
  static std::string_view name(Owner owner);

  // The process as the system sees it, in bytes; 0 where it cannot tell.
  struct Process {
    std::int64_t resident = 0;      // VmRSS
    std::int64_t peakResident = 0;  // VmHWM
    std::int64_t anonymous = 0;     // RssAnon: the heap, stacks, the drivers' memory
    std::int64_t fileBacked = 0;    // RssFile: the program, its embedded assets, the libraries
    std::int64_t heapInUse = 0;     // what the allocator has handed out and not had back
    std::int64_t heapFree = 0;      // freed blocks the allocator keeps (a trim returns their pages)
    std::int64_t shared = 0;        // RssShmem: shared memory (the window's image shared with X)
  };
  static Process process();

  // The resident pages of the mapped files by the file's owner, and the anonymous pages inside
  // them (a library's data, written by the loader's relocations or by the library; LLVM's are
  // megabytes), from /proc/self/smaps; all 0 where it cannot be read.
  struct Mappings {
    std::int64_t graphicsCode = 0;  // the GL driver and the compiler it builds shaders with (LLVM)
    std::int64_t program = 0;       // this program: its code and the assets embedded in it
    std::int64_t libraries = 0;     // every other library's code and read-only data
    std::int64_t libraryData = 0;   // written pages of the libraries' (and the program's) data
  };
  static Mappings mappings();
  // Sorts one smaps line: a mapping's header names the file (empty: anonymous), a "Rss:" or
  // "Anonymous:" line adds to the mapping last named. `programPath` is the program's own file;
  // `kind` carries the last named mapping's owner from line to line (0 before the first).
  static void addSmapsLine(Mappings& into, std::string_view line, std::string_view programPath, int& kind);

  // One line: "memory <label>: resident 123.4 MB (peak 130.0 MB), ...", each
  // owner with its megabytes, then what the owners do not account for.
  static std::string report(std::string_view label);

  // Hands the heap's free pages back to the system. The C library keeps what
  // the program frees for later allocations; after a screen's images, sounds
  // and textures go, that can be many megabytes the next screen never uses.
  // Costs a walk over the free lists: call it where a pause does not show
  // (a screen change, after large frees), not every frame.
  static void returnFreeMemory();
  // The same, once the frame that asks is on screen (between frames, on the main thread): a
  // screen change or a large upload asks in the middle of a frame, whose later work would fault
  // the pages given back in again. Asks within one frame make one walk.
  static void returnFreeMemoryAfterFrame();
  // Tells the system that these bytes of the program's own file (its embedded assets, read-only)
  // are not needed for now: the pages that hold nothing else leave the resident set, and are read
  // from the file again when next touched. Only for bytes of the program's file image: other
  // memory would lose what it holds.
  static void returnFilePages(std::span<const unsigned char> bytes);

 private:
  static inline std::array<std::atomic<std::int64_t>, OWNER_COUNT> _bytes{};
  static inline std::atomic<bool> _returnAsked{false};
};

}  // namespace hostkit::system
