#pragma once
// Reports of what the pattern parser leaves out: a malformed element becomes
// the element that does nothing, a pattern whose tree fails is not stored;
// and notices of what it reads otherwise than written (a frame count out of
// range, a section it does not know, a pattern name given twice).
// The game runs on without them; these reports are for the people writing
// pattern files. With KESTRUNE_BLOC_REPORT set to anything but "" or "0",
// every drop is written to stderr as
//   [bloc] <file>: <pattern>: <what>: <message>
// A listener (tests, tools) receives every drop whether or not the
// environment asks for the stderr report.

#include <functional>
#include <string>

namespace bloc::parser {

struct DroppedItem {
  enum Kind { ELEMENT, PATTERN, NOTICE };
  Kind kind;
  std::string file;     // the pattern file, "" outside a load
  std::string pattern;  // the pattern being read or built, "" when none
  std::string message;
};

class Report {
 public:
  using Listener = std::function<void(const DroppedItem&)>;

  static void drop(DroppedItem::Kind kind, const std::string& message);
  // Something read, and handled, otherwise than written.
  static void notice(const std::string& message) { drop(DroppedItem::NOTICE, message); }
  // Replaces the listener; an empty one removes it.
  static void setListener(Listener listener);
  // Whether KESTRUNE_BLOC_REPORT asks for the stderr report.
  static bool enabledByEnvironment();

  // The file and pattern named in reports while it lives.
  class Scope {
   public:
    Scope(const std::string* file, const std::string* pattern);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::string _file;
    std::string _pattern;
  };

  static constexpr const char* ENVIRONMENT_VARIABLE = "KESTRUNE_BLOC_REPORT";
};

}  // namespace bloc::parser
