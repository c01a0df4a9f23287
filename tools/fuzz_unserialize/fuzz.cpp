// libFuzzer target for the save-text reader: any input must give a value or
// an error, never a crash, a hang or a huge allocation. Each input is read
// as a general text and as a save slot reads it, and a value read is
// written out again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "GenericTypes.h"
#include "save/Serializer.h"
#include "save/Unserializer.h"

namespace {

void readAndWrite(const std::string& text, bool asSlot) {
  try {
    save::Unserializer reader(text);
    if (asSlot) {
      save::Unserializer::Limits limits;
      limits.allowCustom = limits.allowException = limits.allowEnums = limits.allowClassRefs = false;
      reader.setLimits(limits);
      reader.setResolver(save::NullResolver::instance());
    } else {
      reader.setResolver(std::make_shared<savetext::GenericResolver>());
    }
    value::Value v = reader.unserialize();
    save::Serializer::run(v);
  } catch (const value::Thrown&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  readAndWrite(text, false);
  readAndWrite(text, true);
  return 0;
}
