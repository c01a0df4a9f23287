#include "hostkit/system/MemoryLedger.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "hostkit/system/MainQueue.h"
#include "hostkit/system/MemoryLedgerLines.h"

namespace hostkit::system {

std::int64_t ledger::kilobytesAfter(std::string_view line, std::string_view key) {
  if (!line.starts_with(key)) return -1;
  line.remove_prefix(key.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  std::int64_t kilobytes = 0;
  std::from_chars(line.data(), line.data() + line.size(), kilobytes);
  return kilobytes * 1024;
}

namespace {

constexpr double MB = 1024.0 * 1024.0;

void appendMegabytes(std::string& out, std::string_view name, std::int64_t bytes) {
  char number[32];
  std::snprintf(number, sizeof number, "%.1f", double(bytes) / MB);
  out += ", ";
  out += name;
  out += ' ';
  out += number;
  out += " MB";
}

}  // namespace

std::string_view MemoryLedger::name(Owner owner) {
  switch (owner) {
    case IMAGE_PIXELS: return "image pixels";
    case TEXTURES: return "textures (GL copies)";
    case SOUND_SAMPLES: return "sound samples";
    case SOUND_BUFFERS: return "sound buffers (OpenAL copies)";
    case ACTOR_SLABS: return "actor slabs";
    case OWNER_COUNT: break;
  }
  return "?";
}

namespace {

enum MappingKind { OTHER, GRAPHICS, PROGRAM, LIBRARY };

MappingKind kindOf(std::string_view path, std::string_view programPath) {
  if (path.empty() || path.front() != '/') return OTHER;  // anonymous, [heap], [stack], ...
  // The program's file replaced while it runs (a new build) is named "<path> (deleted)", here and in
  // /proc/self/exe alike.
  if (path == programPath) return PROGRAM;
  // Shared memory (an image shared with the X server) is counted apart, as the process's shared pages.
  if (path.find(" (deleted)") != std::string_view::npos || path.starts_with("/dev/shm/") ||
      path.starts_with("/memfd:") || path.starts_with("/SYSV"))
    return OTHER;
  if (path.find("/dri/") != std::string_view::npos || path.find("libLLVM") != std::string_view::npos ||
      path.find("libgallium") != std::string_view::npos)
    return GRAPHICS;
  return LIBRARY;
}

}  // namespace

void MemoryLedger::addSmapsLine(Mappings& into, std::string_view line, std::string_view programPath, int& kind) {
  if (std::int64_t rss = ledger::kilobytesAfter(line, "Rss:"); rss >= 0) {
    if (kind == GRAPHICS) into.graphicsCode += rss;
    if (kind == PROGRAM) into.program += rss;
    if (kind == LIBRARY) into.libraries += rss;
    return;
  }
  if (std::int64_t anonymous = ledger::kilobytesAfter(line, "Anonymous:"); anonymous >= 0) {
    // The written pages of a file mapping are the process's own: out of the file's count, into the data's.
    if (kind == GRAPHICS) into.graphicsCode -= anonymous;
    if (kind == PROGRAM) into.program -= anonymous;
    if (kind == LIBRARY) into.libraries -= anonymous;
    if (kind != OTHER) into.libraryData += anonymous;
    return;
  }
  // A mapping's header: "start-end perms offset device inode   path"; its fields are "Name:  value".
  const std::size_t dash = line.find('-');
  const std::size_t space = line.find(' ');
  if (dash == std::string_view::npos || space == std::string_view::npos || dash > space) return;
  std::size_t field = space;
  for (int i = 0; i < 4 && field != std::string_view::npos; ++i)
    field = line.find_first_not_of(' ', line.find(' ', field + 1));
  std::string_view path = field == std::string_view::npos ? std::string_view{} : line.substr(field);
  kind = kindOf(path, programPath);
}

void MemoryLedger::returnFreeMemoryAfterFrame() {
  if (_returnAsked.exchange(true, std::memory_order_relaxed)) return;
  MainQueue::post([] {
    _returnAsked.store(false, std::memory_order_relaxed);
    returnFreeMemory();
  });
}

std::string MemoryLedger::report(std::string_view label) {
  Process p = process();
  std::string out = "memory ";
  out += label;
  out += ':';
  char head[96];
  std::snprintf(head, sizeof head, " resident %.1f MB (peak %.1f MB)", double(p.resident) / MB,
                double(p.peakResident) / MB);
  out += head;
  const Mappings m = mappings();
  appendMegabytes(out, "file-backed", p.fileBacked);
  appendMegabytes(out, "of it GL driver and LLVM code", m.graphicsCode);
  appendMegabytes(out, "the program and its embedded assets", m.program);
  appendMegabytes(out, "other libraries", m.libraries);
  appendMegabytes(out, "shared with X", p.shared);
  appendMegabytes(out, "anonymous", p.anonymous);
  appendMegabytes(out, "heap in use", p.heapInUse);
  appendMegabytes(out, "heap free in its arenas", p.heapFree);
  appendMegabytes(out, "libraries' written data", m.libraryData);
  std::int64_t owned = 0;
  for (int i = 0; i < OWNER_COUNT; ++i) {
    auto owner = Owner(i);
    appendMegabytes(out, name(owner), bytes(owner));
    owned += bytes(owner);
  }
  // The anonymous memory no owner claims: the allocator's other blocks (the GL driver's context,
  // window buffers and shader compiler, the program's objects), stacks. tools/memory/heap_owners.py
  // names the heap's owners.
  appendMegabytes(out, "anonymous not owned", p.anonymous - owned - m.libraryData);
  return out;
}

}  // namespace hostkit::system
