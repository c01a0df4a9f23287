/*
 * The operands are fixed when an element is built, and runFrame hands them to the actor and
 * returns true in the same call. No element here stores progress of its own, so one element can
 * act for several actors.
 */
#pragma once
// Elements that make the actor act: fire, vanish, event and command. Each
// takes no time.

#include <string>
#include <vector>

#include "bloc/Command.h"
#include "bloc/element/Element.h"

namespace bloc::element {

class Fire final : public Instant<DefaultElement> {
 public:
  Fire(PatternPtr pattern, bool bind, bool hide, std::string category)
      : _pattern(std::move(pattern)), _bind(bind), _hide(hide), _category(std::move(category)) {}
  // Dereferences the pattern unchecked, as pattern() does, so a Fire must be built with a non-null
  // one.
  ~Fire() override { releaseChild(*_pattern); }
  bool runFrame(Actor& actor) override;

  Pattern& pattern() const { return *_pattern; }
  bool bind() const { return _bind; }
  bool hide() const { return _hide; }
  const std::string& category() const { return _category; }

 private:
  PatternPtr _pattern;
  bool _bind;
  bool _hide;
  std::string _category;
};

class Vanish final : public Instant<DefaultElement> {
 public:
  bool runFrame(Actor& actor) override;
};

class TriggerEvent final : public Instant<DefaultElement> {
 public:
  // Inside the initialisers the bare names mean the parameters, which are moved into the const
  // members of the same name.
  TriggerEvent(std::string eventText, std::vector<std::string> stringArguments)
      : eventText(std::move(eventText)), stringArguments(std::move(stringArguments)) {}
  const std::string eventText;
  const std::vector<std::string> stringArguments;
  bool runFrame(Actor& actor) override;
};

class SendCommand final : public Instant<DefaultElement> {
 public:
  // The command is built from its text once, here; every run sends that same object.
  explicit SendCommand(std::string commandText) : _command(std::move(commandText)) {}
  bool runFrame(Actor& actor) override;
  const Command& command() const { return _command; }

 private:
  Command _command;
};

}  // namespace bloc::element
