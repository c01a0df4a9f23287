// Save text: any input gives a value or an error, never a crash, a hang or a
// huge allocation; and whatever is read writes out, reads back equal, and
// writes the same text again. Each input is read as a general text and as a
// slot reads it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "GenericTypes.h"
#include "save/Serializer.h"
#include "save/Unserializer.h"
#include "value/Objects.h"

namespace {

using value::Kind;
using value::Value;

// The same data, kind by kind and field by field (shared parts compare as
// copies; the writer writes them out so).
bool same(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return a.asBool() == b.asBool();
    case Kind::Int: return a.asInt() == b.asInt();
    case Kind::Float: return a.asFloat() == b.asFloat() || (std::isnan(a.asFloat()) && std::isnan(b.asFloat()));
    case Kind::String: return a.asString() == b.asString();
    case Kind::Date: return a.asDate().milliseconds == b.asDate().milliseconds;
    case Kind::Bytes: return a.asBytes().data == b.asBytes().data;
    case Kind::Class: return a.asClass().name() == b.asClass().name();
    case Kind::Enum: return a.asEnum().name() == b.asEnum().name();
    case Kind::Array:
    case Kind::List: {
      const auto& x = a.asArray().items;
      const auto& y = b.asArray().items;
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i])) return false;
      return true;
    }
    case Kind::Object: {
      const auto& x = a.asObject().fields();
      const auto& y = b.asObject().fields();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].first != y[i].first || !same(x[i].second, y[i].second)) return false;
      return true;
    }
    case Kind::IntMap:
    case Kind::StringMap:
    case Kind::ObjectMap:
    case Kind::EnumValueMap: {
      const auto& x = a.asMap().entries();
      const auto& y = b.asMap().entries();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!same(x[i].first, y[i].first) || !same(x[i].second, y[i].second)) return false;
      return true;
    }
    case Kind::Host: {
      value::HostObject& x = a.asHost();
      value::HostObject& y = b.asHost();
      if (x.className() != y.className() || x.fieldNames() != y.fieldNames()) return false;
      for (const std::string& name : x.fieldNames())
        if (!same(x.getProperty(name), y.getProperty(name))) return false;
      return true;
    }
    case Kind::EnumValue: {
      const value::EnumValue& x = a.asEnumValue();
      const value::EnumValue& y = b.asEnumValue();
      if (x.type->name() != y.type->name() || x.index != y.index || x.args.size() != y.args.size()) return false;
      for (std::size_t i = 0; i < x.args.size(); ++i)
        if (!same(x.args[i], y.args[i])) return false;
      return true;
    }
    case Kind::Function: return false;
  }
  return false;
}

Value read(const std::string& text, bool asSlot) {
  save::Unserializer reader(text);
  if (asSlot) {
    save::Unserializer::Limits limits;
    limits.allowCustom = limits.allowException = limits.allowEnums = limits.allowClassRefs = false;
    reader.setLimits(limits);
    reader.setResolver(save::NullResolver::instance());
  } else {
    reader.setResolver(std::make_shared<savetext::GenericResolver>());
  }
  return reader.unserialize();
}

void readAndWrite(const std::string& text, bool asSlot) {
  Value first;
  try {
    first = read(text, asSlot);
  } catch (const value::Thrown&) {
    return;
  }
  // From here on every failure is a finding: a slot that reads must write.
  std::string written;
  Value again;
  try {
    written = save::Serializer::run(first);
    again = read(written, asSlot);
  } catch (const value::Thrown&) {
    __builtin_trap();
  }
  if (!same(first, again) || save::Serializer::run(again) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  readAndWrite(text, false);
  readAndWrite(text, true);
  return 0;
}
