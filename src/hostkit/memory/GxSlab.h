#pragma once
// Storage for many objects that a loop walks in the order they were made (the
// actors of an army, their pattern records): slots of one size carved from
// large blocks, side by side, so that objects made one after another sit next
// to each other in memory and a walk over them reads memory in order instead
// of jumping around the heap.
//
// A slot is handed out lowest block first, lowest slot first, so a wave of
// objects made after others were freed again lies in ascending order. Slots
// are aligned to a cache line. Blocks stay until the slab goes away; a slab
// frees its blocks then, live slots or not (their objects must be gone).
// Objects are made and freed from any thread; one mutex guards the slab.
//
// Under AddressSanitizer every slot that is not handed out is poisoned, so a
// read through a pointer to a freed object is reported as it would be for the
// general heap.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace hostkit::memory {

// The families of the shared slabs. Objects of one family lie together, apart
// from other families' objects even when their sizes are alike.
enum class SlabFamily : int {
  // The pattern runtime's actors, and the game's actors built on them.
  Actors,
  // The pattern stores the actors own.
  Stores,
  // The pattern vectors' rarely made parts (references, component references).
  VectorExtras,
  // Not a family: the number of families.
  Count,
};

class GxSlab {
 public:
  static constexpr std::size_t LINE = 64;

  // Slots hold `size` bytes (rounded up to whole cache lines; a power of two
  // of 8 or more lines gets one line more, so that the same member of
  // neighbouring objects does not fall into few cache sets). A block holds
  // `slotsPerBlock` slots, at least one. Without a count, the first block
  // holds about 256 KB, each further one twice as many slots as the one
  // before until a block would reach a large page's worth, and from then on
  // each block is whole large pages (2 MB, on a large page where the system
  // gives one), so that a walk over many thousands of objects needs few
  // address translations while a slab of a thousand takes no large page.
  explicit GxSlab(std::size_t size, std::size_t slotsPerBlock = 0);
  ~GxSlab();
  GxSlab(const GxSlab&) = delete;
  GxSlab& operator=(const GxSlab&) = delete;

  // A slot of slotSize() bytes, uninitialised.
  void* allocate();
  // Gives back a slot this slab handed out.
  void deallocate(void* slot);
  bool owns(const void* p) const;

  std::size_t slotSize() const { return _slotSize; }
  // Slots of the first block (and of every block of a slab given a count).
  std::size_t slotsPerBlock() const { return _slotsPerBlock; }
  std::size_t blockCount() const;
  // Bytes the blocks take.
  std::size_t blockBytes() const;
  // Slots handed out and not given back.
  std::size_t liveCount() const;

  // The slot stride for objects of `size` bytes.
  static std::size_t strideFor(std::size_t size);

  // Shared slabs by size, for class-level operator new and delete: objects of
  // a class family that should lie together call these with their size.
  // Sizes beyond a few kilobytes go to the general heap.
  static void* allocateShared(SlabFamily family, std::size_t size);
  static void deallocateShared(SlabFamily family, void* p, std::size_t size) noexcept;
  // The shared slab that serves `size` bytes for the family, or null for the
  // general heap (for checks).
  static GxSlab* shared(SlabFamily family, std::size_t size);
  // Bytes of the shared slabs' blocks, and of the slots handed out of them.
  struct Usage {
    std::size_t blockBytes = 0;
    std::size_t liveBytes = 0;
  };
  static Usage sharedUsage();

 private:
  struct Block {
    std::byte* memory;
    std::size_t slots;
    std::size_t bytes;
    bool large;                           // aligned to a large page
    std::vector<std::uint64_t> freeBits;  // one bit per slot, set while free
    std::size_t freeCount;
  };

  Block* blockOf(const void* p);
  const Block* blockOf(const void* p) const;
  void addBlock();

  std::size_t _slotSize;
  std::size_t _slotsPerBlock;
  bool _fixedBlocks;
  std::vector<Block> _blocks;
  // No block before this one has a free slot.
  std::size_t _firstWithFree = 0;
  std::size_t _live = 0;
  mutable std::mutex _mutex;
};

}  // namespace hostkit::memory
