// savetext: reads one value of save text on standard input and prints it
// re-encoded, or prints the reading error on standard error, as one line of
// plain text, and exits with 1.
//
//   savetext < record.sol
//
// Class instances are read whatever their class, keeping the class name and
// fields; the first value is read and anything after it is ignored.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "GenericTypes.h"
#include "save/Serializer.h"
#include "save/Unserializer.h"

int main() {
  std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  try {
    save::Unserializer reader(std::move(text));
    reader.setResolver(std::make_shared<savetext::GenericResolver>());
    value::Value v = reader.unserialize();
    std::cout << save::Serializer::run(v) << '\n';
    return 0;
  } catch (const std::exception& e) {
    // One line of plain text, whatever the input held (an exception's own text, a name).
    std::cerr << save::shownText(e.what(), save::kShownReasonLength) << '\n';
    return 1;
  }
}
