#include "hostkit/memory/GxSlab.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdlib>

#include "hostkit/memory/SlabBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GX_SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GX_SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GX_SLAB_POISON(p, n) ((void)(p), (void)(n))
#define GX_SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace hostkit::memory {

namespace {
// About this many bytes per block when the caller does not choose.
constexpr std::size_t BLOCK_BYTES = 256 * 1024;
// The size and alignment of a slab's further blocks: one large page.
constexpr std::size_t LARGE_BLOCK_BYTES = 2 * 1024 * 1024;
// Shared slabs serve objects up to this many cache lines.
constexpr std::size_t MAX_SHARED_LINES = 64;
constexpr std::size_t FAMILIES = std::size_t(SlabFamily::Count);
}  // namespace

std::size_t GxSlab::strideFor(std::size_t size) {
  std::size_t lines = std::max<std::size_t>(1, (size + LINE - 1) / LINE);
  if (lines >= 8 && std::has_single_bit(lines)) ++lines;
  return lines * LINE;
}

GxSlab::GxSlab(std::size_t size, std::size_t slotsPerBlock)
    : _slotSize(strideFor(size)),
      _slotsPerBlock(slotsPerBlock > 0 ? slotsPerBlock : std::max<std::size_t>(16, BLOCK_BYTES / _slotSize)),
      _fixedBlocks(slotsPerBlock > 0) {}

GxSlab::~GxSlab() {
  for (Block& b : _blocks) {
    GX_SLAB_UNPOISON(b.memory, b.bytes);
    blocks::give(b.memory, b.bytes, b.large ? LARGE_BLOCK_BYTES : LINE);
  }
}

void GxSlab::addBlock() {
  Block b;
  // A slab that grows doubles its blocks (256 KB, 512 KB, 1 MB), then adds whole large pages.
  // A large page is backed whole from its first use, so a slab only some hundreds of objects past
  // its first block (the title's demonstration) would hold megabytes it never touches; a block of
  // small pages takes only the pages its objects use.
  const std::size_t previous = _blocks.empty() ? 0 : _blocks.back().bytes;
  b.large = !_fixedBlocks && previous > LARGE_BLOCK_BYTES / 4;
  if (b.large) {
    // Whole large pages, so that the system can back the block with them.
    b.slots = std::max(_slotsPerBlock, LARGE_BLOCK_BYTES / _slotSize);
    b.bytes = (b.slots * _slotSize + LARGE_BLOCK_BYTES - 1) / LARGE_BLOCK_BYTES * LARGE_BLOCK_BYTES;
    b.memory = static_cast<std::byte*>(blocks::take(b.bytes, LARGE_BLOCK_BYTES, true));
  } else {
    b.slots = _fixedBlocks || _blocks.empty() ? _slotsPerBlock : _blocks.back().slots * 2;
    b.bytes = b.slots * _slotSize;
    b.memory = static_cast<std::byte*>(blocks::take(b.bytes, LINE, false));
  }
  b.freeBits.assign((b.slots + 63) / 64, ~std::uint64_t(0));
  if (std::size_t tail = b.slots % 64) b.freeBits.back() = (std::uint64_t(1) << tail) - 1;
  b.freeCount = b.slots;
  GX_SLAB_POISON(b.memory, b.bytes);
  _blocks.push_back(std::move(b));
}

void* GxSlab::allocate() {
  std::lock_guard lock(_mutex);
  while (_firstWithFree < _blocks.size() && _blocks[_firstWithFree].freeCount == 0) ++_firstWithFree;
  if (_firstWithFree == _blocks.size()) addBlock();
  Block& b = _blocks[_firstWithFree];
  for (std::size_t w = 0; w < b.freeBits.size(); ++w) {
    if (b.freeBits[w] == 0) continue;
    int bit = std::countr_zero(b.freeBits[w]);
    b.freeBits[w] &= b.freeBits[w] - 1;
    --b.freeCount;
    ++_live;
    std::byte* slot = b.memory + (w * 64 + std::size_t(bit)) * _slotSize;
    GX_SLAB_UNPOISON(slot, _slotSize);
    return slot;
  }
  assert(false && "a block counted free slots it does not have");
  return nullptr;
}

GxSlab::Block* GxSlab::blockOf(const void* p) {
  return const_cast<Block*>(static_cast<const GxSlab*>(this)->blockOf(p));
}

const GxSlab::Block* GxSlab::blockOf(const void* p) const {
  auto* byte = static_cast<const std::byte*>(p);
  for (const Block& b : _blocks)
    if (byte >= b.memory && byte < b.memory + _slotSize * b.slots) return &b;
  return nullptr;
}

void GxSlab::deallocate(void* slot) {
  if (slot == nullptr) return;
  std::lock_guard lock(_mutex);
  Block* b = blockOf(slot);
  if (b == nullptr) {
    assert(false && "a slot given back to a slab that did not hand it out");
    return;
  }
  auto offset = std::size_t(static_cast<std::byte*>(slot) - b->memory);
  std::size_t index = offset / _slotSize;
  assert(offset % _slotSize == 0);
  std::uint64_t mask = std::uint64_t(1) << (index % 64);
  assert((b->freeBits[index / 64] & mask) == 0 && "a slot given back twice");
  b->freeBits[index / 64] |= mask;
  ++b->freeCount;
  --_live;
  GX_SLAB_POISON(slot, _slotSize);
  _firstWithFree = std::min(_firstWithFree, std::size_t(b - _blocks.data()));
}

bool GxSlab::owns(const void* p) const {
  std::lock_guard lock(_mutex);
  return blockOf(p) != nullptr;
}

std::size_t GxSlab::blockCount() const {
  std::lock_guard lock(_mutex);
  return _blocks.size();
}

std::size_t GxSlab::blockBytes() const {
  std::lock_guard lock(_mutex);
  std::size_t bytes = 0;
  for (const Block& b : _blocks) bytes += b.bytes;
  return bytes;
}

std::size_t GxSlab::liveCount() const {
  std::lock_guard lock(_mutex);
  return _live;
}

namespace {
// The shared slabs, made on first use and kept for the program's life.
std::atomic<GxSlab*>& sharedSlot(std::size_t family, std::size_t lines) {
  static std::array<std::array<std::atomic<GxSlab*>, MAX_SHARED_LINES + 1>, FAMILIES> slabs{};
  return slabs[family][lines];
}

std::size_t linesFor(std::size_t size) { return std::max<std::size_t>(1, (size + GxSlab::LINE - 1) / GxSlab::LINE); }
}  // namespace

GxSlab* GxSlab::shared(SlabFamily family, std::size_t size) {
  std::size_t lines = linesFor(size);
  const auto index = std::size_t(family);
  if (index >= FAMILIES || lines > MAX_SHARED_LINES) return nullptr;
  std::atomic<GxSlab*>& slot = sharedSlot(index, lines);
  GxSlab* slab = slot.load(std::memory_order_acquire);
  if (slab != nullptr) return slab;
  static std::mutex making;
  std::lock_guard lock(making);
  slab = slot.load(std::memory_order_relaxed);
  if (slab == nullptr) {
    slab = new GxSlab(lines * LINE);  // kept for the program's life
    slot.store(slab, std::memory_order_release);
  }
  return slab;
}

GxSlab::Usage GxSlab::sharedUsage() {
  Usage usage;
  for (std::size_t family = 0; family < FAMILIES; ++family)
    for (std::size_t lines = 1; lines <= MAX_SHARED_LINES; ++lines)
      if (const GxSlab* slab = sharedSlot(family, lines).load(std::memory_order_acquire)) {
        usage.blockBytes += slab->blockBytes();
        usage.liveBytes += slab->liveCount() * slab->slotSize();
      }
  return usage;
}

void* GxSlab::allocateShared(SlabFamily family, std::size_t size) {
  if (GxSlab* slab = shared(family, size)) return slab->allocate();
  return ::operator new(size, std::align_val_t(LINE));
}

void GxSlab::deallocateShared(SlabFamily family, void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  if (GxSlab* slab = shared(family, size)) {
    slab->deallocate(p);
  } else {
    ::operator delete(p, std::align_val_t(LINE));
  }
}

}  // namespace hostkit::memory
