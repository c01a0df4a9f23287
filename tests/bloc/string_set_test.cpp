// The command texts of a frame: held once, asked by text, emptied at the frame's end.
#include "bloc/StringSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the texts in the set's own order, so comparing the result checks order as well as
// content.
std::vector<std::string> keysOf(const bloc::StringSet& set) { return {set.keys().begin(), set.keys().end()}; }

TEST(StringSet, HoldsEachTextOnceInTheOrderAdded) {
  bloc::StringSet set;
  EXPECT_TRUE(set.empty());
  set.add("fire");
  set.add("a command text longer than any short string");
  // Adding a text again neither repeats it nor moves it from its first place.
  set.add("fire");
  EXPECT_EQ(keysOf(set), (std::vector<std::string>{"fire", "a command text longer than any short string"}));
  EXPECT_TRUE(set.exists("fire"));
  EXPECT_FALSE(set.exists("Fire"));
  EXPECT_FALSE(set.exists(""));
}

// Only one of the two texts is added again after the clear, so the other must stay absent.
TEST(StringSet, ClearEmptiesItAndItFillsAgain) {
  bloc::StringSet set;
  set.add("fire");
  set.add("bomb");
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.exists("fire"));
  EXPECT_FALSE(set.exists("bomb"));
  set.add("bomb");
  EXPECT_EQ(keysOf(set), (std::vector<std::string>{"bomb"}));
  EXPECT_FALSE(set.exists("fire")) << "a slot kept from before the clear is not held";
}

}  // namespace
