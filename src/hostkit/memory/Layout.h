#pragma once
// Compile-time checks of what a class laid out for the cache claims about its
// fields: where a field lies, which fields a range covers. Written beside the
// class or the code that relies on the layout, so that moving a field out of
// place fails the build instead of silently reading other cache lines.
//
// offsetof on a class with virtual functions is only conditionally supported;
// GCC and clang give the plain answer for classes without virtual bases and
// warn. The checks go between KESTRUNE_LAYOUT_CHECKS_BEGIN and _END, which
// silence that warning for them alone. Private fields are reached from a
// member function (or a friend) of the class.

#include <cstddef>

#define KESTRUNE_LAYOUT_CHECKS_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
#define KESTRUNE_LAYOUT_CHECKS_END _Pragma("GCC diagnostic pop")

// The first byte after the field.
#define KESTRUNE_FIELD_END(Class, field) (offsetof(Class, field) + sizeof(Class::field))

// Whether the field lies wholly within the fields from `first` through `last`.
#define KESTRUNE_FIELD_WITHIN(Class, field, first, last) \
  (offsetof(Class, field) >= offsetof(Class, first) &&   \
   KESTRUNE_FIELD_END(Class, field) <= KESTRUNE_FIELD_END(Class, last))

// Whether the field lies wholly within the bytes [from, to) of the class.
#define KESTRUNE_FIELD_IN_BYTES(Class, field, from, to) \
  (offsetof(Class, field) >= (from) && KESTRUNE_FIELD_END(Class, field) <= (to))
