/*
 * Counts the nodes and the nesting of the tree being built in one shared record and throws once
 * either passes its bound. Scopes undo their own share when they end, so an exception leaving a
 * build restores the depth, the open builds and the name chains.
 */
#include "bloc/parser/TreeBounds.h"

#include <algorithm>

#include "bloc/parser/ParserUtility.h"

namespace bloc::parser {

namespace {

struct Progress {
  int builds = 0;  // open TreeBuild scopes
  std::size_t nodes = 0;
  int depth = 0;
};

Progress& progress() {
  static Progress p;  // patterns are built on the main thread only
  return p;
}

}  // namespace

TreeBuild::TreeBuild() {
  Progress& p = progress();
  // A build inside another adds to the outer one's count; only the outermost starts from 0.
  if (p.builds++ == 0) p.nodes = 0;
}

TreeBuild::~TreeBuild() { --progress().builds; }

void TreeBuild::count() {
  if (++progress().nodes > kMaxTreeSize)
    throw TreeTooLarge("Pattern too large: more than " + std::to_string(kMaxTreeSize) + " elements");
}

TreeLevel::TreeLevel() {
  if (++progress().depth > kMaxTreeDepth) {
    // A constructor that throws gets no destructor call, so the level is taken back here;
    // otherwise each failure would leave the depth one too high.
    --progress().depth;
    throw TreeTooLarge("Pattern nested too deeply: more than " + std::to_string(kMaxTreeDepth) + " levels");
  }
}

TreeLevel::~TreeLevel() { --progress().depth; }

CycleGuard::CycleGuard(std::vector<std::string>& chain, const std::string& name) : _chain(chain) {
  if (std::find(chain.begin(), chain.end(), name) != chain.end()) fail("Pattern cycle: " + name);
  chain.push_back(name);
}

}  // namespace bloc::parser
