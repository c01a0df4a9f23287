/*
 * Moves properties found by dotted name from their current values to targets. `tween` only stores
 * the request; the first update past the delay resolves each path into a record of host, member,
 * start and range. Later updates write from those records without walking the paths again.
 */
#include "gx/tweens/misc/VarTween.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

namespace gx::tweens::misc {

namespace {

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

VarTween* VarTween::tween(util::IGxPropertyHost* object, GxTweenValues properties, double duration) {
  _object = object;
  _properties = std::move(properties);
  _propertyInfos.clear();
  this->duration = duration;
  start();
  return this;
}

void VarTween::initializeVars() {
  for (const auto& [fullName, target] : _properties) {
    std::string_view rest = fullName;
    util::IGxPropertyHost* current = _object;
    // For "scale.x" the loop walks through the object "scale" and leaves "x" in `rest` as the
    // member to write.
    for (size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
      const std::string_view part = rest.substr(0, dot);
      const util::GxPropertyTable::Member* p =
          current != nullptr ? current->propertyTable().find(value::Name(part)) : nullptr;
      util::IGxPropertyHost* next = (p != nullptr && p->isObject()) ? p->object(*current) : nullptr;
      if (next == nullptr) {
        throw std::runtime_error("The object does not have the property " + inQuotes(part) + " in " +
                                 inQuotes(fullName));
      }
      current = next;
      rest = rest.substr(dot + 1);
    }
    const value::Name field(rest);
    const util::GxPropertyTable::Member* p = current != nullptr ? current->propertyTable().find(field) : nullptr;
    // An object member that currently holds null is reported as missing, not as non-numeric.
    if (p == nullptr || (p->isObject() && p->object(*current) == nullptr)) {
      throw std::runtime_error("The object does not have the property " + inQuotes(rest));
    }
    const value::Value read = p->get ? p->get(*current) : value::Value();
    const double value = read.isNumber() ? read.asNumber() : NAN;
    if (std::isnan(value)) throw std::runtime_error("The property " + inQuotes(rest) + " is not numeric.");
    // A start of 2 and a target of 5 store the range 3, so scale 0.5 writes 3.5.
    _propertyInfos.push_back(PropertyInfo{current, p, field, value, target - value});
  }
}

void VarTween::update(double elapsed) {
  if (_destroyed) return;
  // During the delay only the base runs, so changes made to the properties meanwhile still count
  // in the start values.
  if (currentDelay() > _secondsSinceStart) {
    GxTween::update(elapsed);
    return;
  }
  if (_propertyInfos.empty()) initializeVars();
  GxTween::update(elapsed);
  // A tween destroyed by its own callback has no records left and writes nothing.
  for (size_t i = 0; i < _propertyInfos.size(); ++i) {
    // The size is read again at each step, so the loop ends if a setter destroys this tween.
    // Members without a setter are skipped.
    const PropertyInfo& info = _propertyInfos[i];
    if (info.property->set)
      info.property->set(*info.object, value::Value::rawFloat(info.startValue + info.range * scale));
  }
}

void VarTween::destroy() {
  GxTween::destroy();
  _object = nullptr;
  _properties.clear();
  _propertyInfos.clear();
}

}  // namespace gx::tweens::misc
