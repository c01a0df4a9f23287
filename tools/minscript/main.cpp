// minscript: checks and debugging of expression texts.
//
//   minscript parse TEXT   prints the syntax tree, or the error
#include <cstdio>
#include <cstring>
#include <string>

#include "minscript/Ast.h"
#include "minscript/Parser.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: minscript parse TEXT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const char* command = argv[1];
  std::string text = argv[2];
  minscript::Parser parser;
  try {
    if (std::strcmp(command, "parse") == 0) {
      std::printf("%s\n", minscript::render(parser.parseString(text)).c_str());
      return 0;
    }
  } catch (const minscript::Error& e) {
    std::printf("%s\n", e.render().c_str());
    return 1;
  }
  return usage();
}
