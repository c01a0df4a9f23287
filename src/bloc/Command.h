#pragma once
// A command sent by a pattern to every actor of its side; identified by its text.

#include <string>

namespace bloc {

class Command {
 public:
  explicit Command(std::string commandText) : commandText(std::move(commandText)) {}
  const std::string commandText;
};

}  // namespace bloc
