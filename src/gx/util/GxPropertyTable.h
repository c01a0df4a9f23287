#pragma once

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "value/Dynamic.h"
#include "value/PropertyTable.h"
#include "value/Value.h"

namespace gx::util {

class IGxPropertyHost;

// The named members of an engine class: the value layer's table over the
// engine's objects, so that tweens reach members the way scripts do. Numbers
// are read and written as values; object members (hosts themselves) let dotted
// paths such as `scale.x` walk into them. Lookups fall back to the parent table.
using GxPropertyTable = value::PropertyTable<IGxPropertyHost>;

// An object whose members can be reached by name (tweens of `alpha`, `scale.x`, ...).
// A class returns its table from `propertyTable`; a subclass that adds members
// returns its own table, built with the parent's table as its parent, and a
// subclass that adds none simply inherits the override.
class IGxPropertyHost {
 public:
  virtual ~IGxPropertyHost() = default;
  virtual const GxPropertyTable& propertyTable() const = 0;
};

// Typed builder of the table of class T (which derives from IGxPropertyHost):
//
//   const GxPropertyTable& GxSprite::propertyTable() const {
//     static const GxPropertyTable table = GxProperties<GxSprite>(&GxObject::classProperties())
//         .number("alpha", &GxSprite::get_alpha, &GxSprite::set_alpha)
//         .field("angle", &GxSprite::angle)
//         .object("scale", &GxSprite::scale);
//     return table;
//   }
//
// Accessors may be member functions, data members or callables taking T&. A tween
// reaches a dotted name such as "scale.x" by walking the object members named
// before the last dot, then reads and writes the number named last.
template <class T>
class GxProperties : public GxPropertyTable {
 public:
  explicit GxProperties(const GxPropertyTable* parent = nullptr) : GxPropertyTable(parent) {}

  // A number read through `getter` and written through `setter` (nullptr: read-only).
  template <class G, class S>
  GxProperties& number(std::string_view name, G getter, S setter) {
    Setter set = nullptr;
    if constexpr (!std::is_null_pointer_v<S>) {
      set = [setter](IGxPropertyHost& h, const value::Value& v) { std::invoke(setter, self(h), value::toFloat(v)); };
    }
    add(
        name,
        [getter](IGxPropertyHost& h) {
          return value::Value::rawFloat(static_cast<double>(std::invoke(getter, self(h))));
        },
        std::move(set));
    return *this;
  }

  // A read-only number.
  template <class G>
  GxProperties& number(std::string_view name, G getter) {
    return number(name, getter, nullptr);
  }

  // A numeric data member, read and written directly.
  template <class M, class C>
  GxProperties& field(std::string_view name, M C::*member) {
    static_assert(std::is_arithmetic_v<M>, "field() takes numeric members");
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class");
    add(
        name, [member](IGxPropertyHost& h) { return value::Value::rawFloat(static_cast<double>(self(h).*member)); },
        [member](IGxPropertyHost& h, const value::Value& v) { self(h).*member = static_cast<M>(value::toFloat(v)); });
    return *this;
  }

  // An object member: `getter` yields a pointer to (or a reference of) a host, or
  // null. A data member holding a pointer or a host by value works too.
  template <class G>
  GxProperties& object(std::string_view name, G getter) {
    GxPropertyTable::object(name, [getter](IGxPropertyHost& h) -> IGxPropertyHost* {
      decltype(auto) r = std::invoke(getter, self(h));
      using R = std::remove_reference_t<decltype(r)>;
      if constexpr (std::is_pointer_v<R>) {
        return r;
      } else {
        return &r;
      }
    });
    return *this;
  }

 private:
  static T& self(IGxPropertyHost& h) { return static_cast<T&>(h); }
};

}  // namespace gx::util
