// Stand-ins for saved classes that a debugging tool does not link: any class
// name resolves to an instance that keeps its name and its fields in order,
// so a text re-encodes as it was written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "save/Unserializer.h"
#include "value/Value.h"

namespace savetext {

class GenericInstance final : public value::HostObject {
 public:
  explicit GenericInstance(std::string className) : _className(std::move(className)) {}
  std::string_view className() const override { return _className; }
  value::Value getProperty(std::string_view name) override { return _fields.get(name); }
  bool setProperty(std::string_view name, const value::Value& v) override {
    _fields.set(name, v);
    return true;
  }
  std::vector<std::string> fieldNames() const override { return _fields.fieldNames(); }

 private:
  std::string _className;
  value::Object _fields;
};

class GenericClass final : public value::ClassInfo {
 public:
  using ClassInfo::ClassInfo;
  value::Value createEmpty() const override { return value::Value::host(value::make<GenericInstance>(name())); }
};

// Every class name resolves; enumerations stay unknown (their constructors
// cannot be guessed).
class GenericResolver final : public save::Resolver {
 public:
  value::Ref<value::ClassInfo> resolveClass(std::string_view name) override {
    return value::make<GenericClass>(std::string(name));
  }
  value::Ref<value::EnumInfo> resolveEnum(std::string_view) override { return nullptr; }
};

}  // namespace savetext
