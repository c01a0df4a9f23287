#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "value/Name.h"

namespace gx::util {

class GxPropertyTable;

// An object whose members can be reached by name (tweens of `alpha`, `scale.x`, ...).
// A class returns its table from `propertyTable`; a subclass that adds members
// returns its own table, built with the parent's table as its parent, and a
// subclass that adds none simply inherits the override.
class IGxPropertyHost {
 public:
  virtual ~IGxPropertyHost() = default;
  virtual const GxPropertyTable& propertyTable() const = 0;
};

// The named members of one class: numbers (read, and written when a setter is
// given) and objects (hosts themselves, so that dotted paths such as `scale.x` can
// walk into them). Lookups fall back to the parent table.
class GxPropertyTable {
 public:
  struct Property {
    value::Name name;
    std::function<double(IGxPropertyHost&)> getNumber;            // set for numbers
    std::function<void(IGxPropertyHost&, double)> setNumber;      // absent: read-only
    std::function<IGxPropertyHost*(IGxPropertyHost&)> getObject;  // set for objects

    bool isNumber() const { return static_cast<bool>(getNumber); }
    bool isObject() const { return static_cast<bool>(getObject); }
  };

  explicit GxPropertyTable(const GxPropertyTable* parent = nullptr) : _parent(parent) {}

  const GxPropertyTable* parent() const { return _parent; }

  // The property of that name, here or in a parent table; null when there is none.
  const Property* find(value::Name name) const;
  const Property* find(std::string_view name) const { return find(value::Name(name)); }

  // Own properties, in the order they were added.
  const std::vector<Property>& ownProperties() const { return _properties; }

 protected:
  void addProperty(Property p);

 private:
  const GxPropertyTable* _parent;
  std::vector<Property> _properties;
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
    Property p;
    p.name = value::Name(name);
    p.getNumber = [getter](IGxPropertyHost& h) -> double { return static_cast<double>(std::invoke(getter, self(h))); };
    if constexpr (!std::is_null_pointer_v<S>) {
      p.setNumber = [setter](IGxPropertyHost& h, double v) { invokeSetter(setter, self(h), v); };
    }
    addProperty(std::move(p));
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
    Property p;
    p.name = value::Name(name);
    p.getNumber = [member](IGxPropertyHost& h) -> double { return static_cast<double>(self(h).*member); };
    p.setNumber = [member](IGxPropertyHost& h, double v) { self(h).*member = static_cast<M>(v); };
    addProperty(std::move(p));
    return *this;
  }

  // An object member: `getter` yields a pointer to (or a reference of) a host, or
  // null. A data member holding a pointer or a host by value works too.
  template <class G>
  GxProperties& object(std::string_view name, G getter) {
    Property p;
    p.name = value::Name(name);
    p.getObject = [getter](IGxPropertyHost& h) -> IGxPropertyHost* {
      decltype(auto) r = std::invoke(getter, self(h));
      using R = std::remove_reference_t<decltype(r)>;
      if constexpr (std::is_pointer_v<R>) {
        return r;
      } else {
        return &r;
      }
    };
    addProperty(std::move(p));
    return *this;
  }

 private:
  static T& self(IGxPropertyHost& h) { return static_cast<T&>(h); }

  template <class S>
  static void invokeSetter(const S& setter, T& obj, double v) {
    std::invoke(setter, obj, v);  // numeric parameters convert as usual
  }
};

}  // namespace gx::util
