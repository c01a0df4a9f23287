// Save text: any input gives a value or an error, never a crash, a hang or a
// huge allocation; and whatever is read writes out as a text that reads back
// to the same text. Each input is read as a general text and as a slot reads
// it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "GenericTypes.h"
#include "save/Serializer.h"
#include "save/Unserializer.h"

namespace {

void readAndWrite(const std::string& text, bool asSlot) {
  std::string written;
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
    written = save::Serializer::run(reader.unserialize());
  } catch (const value::Thrown&) {
    return;
  }
  // What the writer wrote reads back, and writes the same text again.
  save::Unserializer again(written);
  again.setResolver(std::make_shared<savetext::GenericResolver>());
  if (save::Serializer::run(again.unserialize()) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  readAndWrite(text, false);
  readAndWrite(text, true);
  return 0;
}
