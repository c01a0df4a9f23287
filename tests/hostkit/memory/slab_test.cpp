#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "hostkit/memory/GxSlab.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using hostkit::memory::GxSlab;
using hostkit::memory::SlabFamily;

namespace {

TEST(MemorySlab, SlotsInOrderAlignedAndApartByTheStride) {
  GxSlab slab(100, 8);
  EXPECT_EQ(slab.slotSize(), 128u);
  std::vector<char*> slots;
  for (int i = 0; i < 8; ++i) slots.push_back(static_cast<char*>(slab.allocate()));
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[i]) % GxSlab::LINE, 0u);
    if (i > 0) {
      EXPECT_EQ(slots[i] - slots[i - 1], 128);
    }
  }
  EXPECT_EQ(slab.blockCount(), 1u);
  for (char* s : slots) slab.deallocate(s);
}

TEST(MemorySlab, StrideAvoidsPowersOfTwoOfLines) {
  struct Case {
    std::size_t size, stride;
  };
  for (Case c : {Case{1, 64}, Case{64, 64}, Case{65, 128}, Case{200, 256}, Case{256, 256}, Case{500, 576},
                 Case{480, 576}, Case{2048, 2112}, Case{1088, 1088}})
    EXPECT_EQ(GxSlab::strideFor(c.size), c.stride) << c.size;
}

TEST(MemorySlab, FreedSlotsAreHandedOutAgainLowestFirstAcrossBlocks) {
  GxSlab slab(64, 4);
  std::vector<void*> slots;
  for (int i = 0; i < 12; ++i) slots.push_back(slab.allocate());
  EXPECT_EQ(slab.blockCount(), 3u);
  EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), 12u);
  for (void* s : slots) EXPECT_TRUE(slab.owns(s));
  int outside = 0;
  EXPECT_FALSE(slab.owns(&outside));

  // Free one slot in the last block and two in the first: the next three
  // requests take the first block's in order, then the last block's.
  slab.deallocate(slots[10]);
  slab.deallocate(slots[2]);
  slab.deallocate(slots[1]);
  EXPECT_EQ(slab.liveCount(), 9u);
  EXPECT_EQ(slab.allocate(), slots[1]);
  EXPECT_EQ(slab.allocate(), slots[2]);
  EXPECT_EQ(slab.allocate(), slots[10]);
  // Full again: a new block.
  void* extra = slab.allocate();
  EXPECT_EQ(slab.blockCount(), 4u);
  EXPECT_EQ(std::count(slots.begin(), slots.end(), extra), 0);

  // Everything back, then a wave as large again reuses the blocks in order.
  slab.deallocate(extra);
  for (void* s : slots) slab.deallocate(s);
  EXPECT_EQ(slab.liveCount(), 0u);
  for (void* s : slots) EXPECT_EQ(slab.allocate(), s);
  EXPECT_EQ(slab.blockCount(), 4u);
  for (void* s : slots) slab.deallocate(s);
}

// A slab without a block size doubles its blocks after the first (two, then
// four times as many slots) and then grows by whole large pages: slots still
// come in order, one beside the other within a block, every large block
// starts on a large page, and every slot is found, given back and handed out
// again.
TEST(MemorySlab, DefaultSlabDoublesItsBlocksThenGrowsByLargePages) {
  constexpr std::size_t kLargePage = 2 * 1024 * 1024;
  GxSlab slab(192);
  const std::size_t first = slab.slotsPerBlock();
  // The first slot of each block: three of small pages, then two large ones (into the second).
  const std::size_t starts[] = {0, first, 3 * first, 7 * first, 7 * first + kLargePage / 192};
  const std::size_t count = starts[4] + 1;
  std::vector<char*> slots;
  for (std::size_t i = 0; i < count; ++i) slots.push_back(static_cast<char*>(slab.allocate()));
  EXPECT_EQ(slab.blockCount(), 5u);
  EXPECT_EQ(slab.blockBytes(), 7 * first * 192 + 2 * kLargePage);
  for (std::size_t i : {starts[3], starts[4]}) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[i]) % kLargePage, 0u) << i;
  }
  for (std::size_t b = 0; b < 4; ++b)
    for (std::size_t i = starts[b] + 1; i < starts[b + 1]; ++i) ASSERT_EQ(slots[i] - slots[i - 1], 192) << i;
  for (std::size_t i : {starts[0], starts[1] - 1, starts[1], starts[2], starts[3], count - 2, count - 1})
    EXPECT_TRUE(slab.owns(slots[i])) << i;
  slab.deallocate(slots[first + 5]);
  EXPECT_EQ(slab.allocate(), slots[first + 5]);
  slab.deallocate(slots[starts[3] + 5]);
  EXPECT_EQ(slab.allocate(), slots[starts[3] + 5]);
  for (char* s : slots) slab.deallocate(s);
  EXPECT_EQ(slab.liveCount(), 0u);
}

TEST(MemorySlab, SharedSlabsKeepFamiliesApartAndSendLargeSizesToTheHeap) {
  constexpr SlabFamily extras = SlabFamily::VectorExtras;
  EXPECT_EQ(GxSlab::shared(extras, 300), GxSlab::shared(extras, 320));
  EXPECT_NE(GxSlab::shared(extras, 300), GxSlab::shared(SlabFamily::Stores, 300));
  EXPECT_EQ(GxSlab::shared(SlabFamily::Count, 300), nullptr);
  EXPECT_NE(GxSlab::shared(extras, 300), GxSlab::shared(extras, 400));
  EXPECT_EQ(GxSlab::shared(extras, 64 * 1024), nullptr);

  GxSlab::Usage before = GxSlab::sharedUsage();
  void* small = GxSlab::allocateShared(extras, 300);
  void* large = GxSlab::allocateShared(extras, 64 * 1024);
  EXPECT_TRUE(GxSlab::shared(extras, 300)->owns(small));
  EXPECT_EQ(GxSlab::sharedUsage().liveBytes, before.liveBytes + GxSlab::strideFor(300));
  GxSlab::deallocateShared(extras, small, 300);
  GxSlab::deallocateShared(extras, large, 64 * 1024);
  EXPECT_EQ(GxSlab::sharedUsage().liveBytes, before.liveBytes);
}

#if defined(__SANITIZE_ADDRESS__)
// A pointer kept past its object's end reads poisoned memory, as it would on
// the general heap; so does one past the end of a slot's object.
TEST(MemorySlab, SlotsNotHandedOutArePoisoned) {
  GxSlab slab(64, 4);
  auto* a = static_cast<char*>(slab.allocate());
  EXPECT_FALSE(__asan_address_is_poisoned(a));
  EXPECT_FALSE(__asan_address_is_poisoned(a + 63));
  EXPECT_TRUE(__asan_address_is_poisoned(a + 64));  // the next slot, never handed out
  slab.deallocate(a);
  EXPECT_TRUE(__asan_address_is_poisoned(a));
  EXPECT_EQ(slab.allocate(), a);
  EXPECT_FALSE(__asan_address_is_poisoned(a));
  slab.deallocate(a);
}
#endif

}  // namespace
