// minscript: checks and debugging of expression texts.
//
//   minscript parse TEXT   prints the syntax tree, or the error
//   minscript eval TEXT    prints the text form of the value, or the error
#include <cstdio>
#include <cstring>
#include <string>

#include "minscript/Ast.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: minscript parse TEXT | minscript eval TEXT\n");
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
    if (std::strcmp(command, "eval") == 0) {
      minscript::ExprPtr tree = parser.parseString(text);
      minscript::Interp interp;
      std::printf("%s\n", value::toText(interp.execute(*tree)).c_str());
      return 0;
    }
  } catch (const minscript::Error& e) {
    std::printf("%s\n", e.render().c_str());
    return 1;
  } catch (const value::Thrown& t) {
    std::printf("%s\n", t.what());
    return 1;
  }
  return usage();
}
