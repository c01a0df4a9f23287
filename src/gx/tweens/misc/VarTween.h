#pragma once

#include <vector>

#include "gx/tweens/GxTween.h"
#include "gx/util/GxPropertyTable.h"
#include "value/Name.h"

namespace gx::tweens::misc {

// Moves named numeric properties of an object (through its property table) from
// the values they hold when the tween begins to the given targets.
class VarTween : public GxTween {
 public:
  struct PropertyInfo {
    util::IGxPropertyHost* object;                  // holds the property (end of the path)
    const util::GxPropertyTable::Member* property;  // how to write it
    value::Name field;
    double startValue;
    double range;
  };

  explicit VarTween(const GxTweenOptions& options = {}, GxTweenManager* manager = nullptr)
      : GxTween(options, manager) {}

  // Sets the object, targets and duration and starts; start values are read afresh.
  VarTween* tween(util::IGxPropertyHost* object, GxTweenValues properties, double duration);
  // Builds the property records; throws with the message of a bad property.
  void initializeVars();
  void update(double elapsed) override;
  void destroy() override;

  const std::vector<PropertyInfo>& propertyInfos() const { return _propertyInfos; }

 private:
  util::IGxPropertyHost* _object = nullptr;
  GxTweenValues _properties;
  std::vector<PropertyInfo> _propertyInfos;
};

}  // namespace gx::tweens::misc
