#include "bloc/IntMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Random inserts, erases and clears against std::map, for the hash table and
// for the small map on both sides of its inline capacity.
template <typename Map>
void matchesStdMap(Map& map, int keys, unsigned seed) {
  static int values[64];
  std::map<int32_t, int*> model;
  std::mt19937 rng(seed);
  for (int step = 0; step < 4000; ++step) {
    int32_t key = int32_t(rng() % unsigned(keys)) * 7919 - 100;
    int* value = &values[rng() % 64];
    switch (rng() % 9) {
      case 0:
      case 1:
      case 2:
      case 3: {
        bool fresh = model.find(key) == model.end();
        ASSERT_EQ(map.insert(key, value), fresh);
        if (fresh) model[key] = value;
        break;
      }
      case 4:
      case 5:
      case 6: {
        auto it = model.find(key);
        ASSERT_EQ(map.erase(key), it == model.end() ? nullptr : it->second);
        if (it != model.end()) model.erase(it);
        break;
      }
      case 7:
        if (rng() % 20 == 0) {
          map.clear();
          model.clear();
        }
        break;
      default: break;
    }
    ASSERT_EQ(map.size(), model.size());
    ASSERT_EQ(map.contains(key), model.count(key) == 1);
    ASSERT_EQ(map.find(key), model.count(key) ? model[key] : nullptr);
  }
  std::map<int32_t, int*> visited;
  map.forEach([&](int32_t k, int* v) { EXPECT_TRUE(visited.emplace(k, v).second); });
  EXPECT_EQ(visited, model);
}

TEST(IntMap, BehavesAsAMap) {
  for (int keys : {3, 12, 40}) {
    bloc::IntMap<int> map(2);
    matchesStdMap(map, keys, unsigned(keys));
    bloc::SmallIntMap<int, 2> small;
    matchesStdMap(small, keys, unsigned(keys) + 1);
    bloc::SmallIntMap<int, 8> wider;
    matchesStdMap(wider, keys, unsigned(keys) + 2);
  }
}

}  // namespace

namespace {

// A cleared small map gives its hash table back, emptied, and the next map of
// the value type to outgrow its own entries takes that one instead of a new one.
TEST(IntMap, ASmallMapGivesItsTableBackWhenCleared) {
  using Small = bloc::SmallIntMap<int, 2>;
  static int value = 0;
  Small a, b;
  for (int32_t key = 0; key < 5; ++key) ASSERT_TRUE(a.insert(key, &value));
  const std::size_t made = Small::tables().createdOnDemand();
  const int ready = Small::tables().length();
  a.clear();
  EXPECT_EQ(Small::tables().length(), ready + 1);
  for (int32_t key = 0; key < 5; ++key) EXPECT_TRUE(b.insert(key, &value)) << key;
  EXPECT_EQ(Small::tables().createdOnDemand(), made);
  EXPECT_EQ(Small::tables().length(), ready);
  for (int32_t key = 0; key < 5; ++key) {
    EXPECT_EQ(b.find(key), &value);
    EXPECT_EQ(a.find(key), nullptr);
  }
  EXPECT_EQ(b.size(), 5u);
  EXPECT_TRUE(a.empty());
}

}  // namespace
