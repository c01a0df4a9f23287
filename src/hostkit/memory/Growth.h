#pragma once
// Room for a vector that is refilled every frame with a count that varies: when it must grow, it
// takes twice the room it had and at least half again the count asked, never just that count, so
// that frames a little fuller than any before do not reallocate it one after another.

#include <algorithm>
#include <cstddef>

namespace hostkit::memory {

template <class Vector>
void reserveGrowing(Vector& v, std::size_t count) {
  if (v.capacity() < count) v.reserve(std::max(count + count / 2, v.capacity() * 2));
}

}  // namespace hostkit::memory
