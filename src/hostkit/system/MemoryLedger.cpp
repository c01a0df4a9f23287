#include "hostkit/system/MemoryLedger.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <malloc.h>

namespace hostkit::system {

namespace {

constexpr double MB = 1024.0 * 1024.0;

// "VmRSS:     1234 kB" -> 1234 * 1024.
std::int64_t kilobytesAfter(const std::string& line, std::string_view key) {
  if (line.compare(0, key.size(), key) != 0) return -1;
  return std::int64_t(std::strtoll(line.c_str() + key.size(), nullptr, 10)) * 1024;
}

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

MemoryLedger::Process MemoryLedger::process() {
  Process p;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (std::int64_t v = kilobytesAfter(line, "VmRSS:"); v >= 0) p.resident = v;
    if (std::int64_t v = kilobytesAfter(line, "VmHWM:"); v >= 0) p.peakResident = v;
    if (std::int64_t v = kilobytesAfter(line, "RssAnon:"); v >= 0) p.anonymous = v;
    if (std::int64_t v = kilobytesAfter(line, "RssFile:"); v >= 0) p.fileBacked = v;
  }
  struct mallinfo2 heap = mallinfo2();
  p.heapInUse = std::int64_t(heap.uordblks + heap.hblkhd);
  return p;
}

void MemoryLedger::returnFreeMemory() { malloc_trim(0); }

std::string MemoryLedger::report(std::string_view label) {
  Process p = process();
  std::string out = "memory ";
  out += label;
  out += ':';
  char head[96];
  std::snprintf(head, sizeof head, " resident %.1f MB (peak %.1f MB)", double(p.resident) / MB,
                double(p.peakResident) / MB);
  out += head;
  appendMegabytes(out, "file-backed", p.fileBacked);
  appendMegabytes(out, "anonymous", p.anonymous);
  appendMegabytes(out, "heap in use", p.heapInUse);
  std::int64_t owned = 0;
  for (int i = 0; i < OWNER_COUNT; ++i) {
    auto owner = Owner(i);
    appendMegabytes(out, name(owner), bytes(owner));
    owned += bytes(owner);
  }
  // The anonymous memory no owner claims: the allocator's other blocks, the
  // drivers' own (shader code, the rasteriser's buffers), stacks.
  appendMegabytes(out, "anonymous not owned", p.anonymous - owned);
  return out;
}

}  // namespace hostkit::system
