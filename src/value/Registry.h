// The type registry: every class and enumeration whose values are found by
// name (saved classes, script classes) is registered under its full dotted
// name, or its bare name when it belongs to no package.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "value/Value.h"

namespace value {

class Registry {
 public:
  // The program's registry. Classes are added by explicit start-up code.
  static Registry& global();

  // Adds or replaces the class under its name.
  void addClass(Ref<ClassInfo> c);
  void addEnum(Ref<EnumInfo> e);
  // Null when nothing is registered under the name.
  Ref<ClassInfo> findClass(std::string_view name) const;
  Ref<EnumInfo> findEnum(std::string_view name) const;
  void removeClass(std::string_view name);
  void removeEnum(std::string_view name);

  // Registers the HostClass of T under `name` and gives it.
  template <class T>
  Ref<ClassInfo> addHostClass(std::string name) {
    Ref<ClassInfo> c = make<HostClass<T>>(std::move(name));
    addClass(c);
    return c;
  }

 private:
  std::unordered_map<std::string, Ref<ClassInfo>, StringHash, std::equal_to<>> _classes;
  std::unordered_map<std::string, Ref<EnumInfo>, StringHash, std::equal_to<>> _enums;
};

}  // namespace value
