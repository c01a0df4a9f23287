/*
 * Finds members by name, searching a table's own entries before its parents', so a subclass entry
 * hides a parent's of the same name; adding replaces only own entries.
 */
#include "gx/util/GxPropertyTable.h"

namespace gx::util {

const GxPropertyTable::Property* GxPropertyTable::find(value::Name name) const {
  for (const GxPropertyTable* t = this; t != nullptr; t = t->_parent) {
    for (const Property& p : t->_properties) {
      if (p.name == name) return &p;
    }
  }
  return nullptr;
}

void GxPropertyTable::addProperty(Property p) {
  for (Property& own : _properties) {
    if (own.name == p.name) {
      own = std::move(p);  // a later definition replaces an earlier one
      return;
    }
  }
  _properties.push_back(std::move(p));
}

}  // namespace gx::util
