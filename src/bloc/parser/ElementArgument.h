#pragma once
// Element arguments: the validated, not yet built form of one element of a
// pattern body. Arguments never change once made; createElement builds new
// element objects at every call, so two trees never share an element.

#include <memory>
#include <string>

#include "bloc/element/Element.h"
#include "bloc/element/ElementName.h"
#include "value/Value.h"

namespace bloc::parser {

class ElementArgument {
 public:
  virtual ~ElementArgument() = default;
  virtual element::ElementPtr createElement() const = 0;
};

using ElementArgumentPtr = std::shared_ptr<const ElementArgument>;

// The element that does nothing.
class NullElementArgument final : public ElementArgument {
 public:
  element::ElementPtr createElement() const override;
};

struct ElementArgumentBuilder {
  // The argument of one item of a pattern body; a malformed item gives the
  // null element argument (and is reported when drops are reported).
  static ElementArgumentPtr build(const value::Value& content);
  // The single key of an element mapping, as text.
  static std::string getFirstKey(const value::Value& map);
  // The keyword's argument, without the protection of build.
  static ElementArgumentPtr buildArgument(element::ElementName elementName, const std::string& key,
                                          const value::Value& content);
};

// Sets the back link of a child created for `holder`. The shared null
// element and null pattern keep theirs: they are shared by every tree.
void setParent(element::Element& child, element::Element& holder);

}  // namespace bloc::parser
