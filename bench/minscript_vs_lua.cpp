// The cost of one evaluation of a typical pattern expression, by minscript and
// by Lua 5.4 side by side, each against an equivalent host object: `this` and
// `shot` expose number properties through getters looked up by name, `math`
// offers C++ functions; member keys are compared as interned names on both
// sides. Both sides must compute the expected value, and both count their
// allocations per evaluation. The goal is for minscript to be no slower than
// Lua.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "minscript/Interp.h"
#include "minscript/Parser.h"
#include "value/PropertyTable.h"
#include "value/Value.h"

#include "CountingNew.h"
#include "Goals.h"

namespace {

using value::Value;

// The state both sides read.
struct Actor {
  double x = 10, y = -4, speed = 3, direction = 90, directionToTarget = 135;
};

using Getter = double (*)(const Actor&);
const std::vector<std::pair<const char*, Getter>>& getters() {
  static const std::vector<std::pair<const char*, Getter>> g = {
      {"x", [](const Actor& a) { return a.x; }},
      {"y", [](const Actor& a) { return a.y; }},
      {"speed", [](const Actor& a) { return a.speed; }},
      {"direction", [](const Actor& a) { return a.direction; }},
      {"direction_to_target", [](const Actor& a) { return a.directionToTarget; }},
  };
  return g;
}

// A stand-in for a random draw that both sides compute the same way.
double randomSigned(double max) { return -0.5 * max; }

// ---- minscript side ----

class ActorHost final : public value::HostObject {
 public:
  explicit ActorHost(Actor& a) : actor(a) {}
  static const value::PropertyTable<ActorHost>& table() {
    static const auto* t = [] {
      auto* p = new value::PropertyTable<ActorHost>();
      p->add("x", [](ActorHost& h) { return Value(h.actor.x); });
      p->add("y", [](ActorHost& h) { return Value(h.actor.y); });
      p->add("speed", [](ActorHost& h) { return Value(h.actor.speed); });
      p->add("direction", [](ActorHost& h) { return Value(h.actor.direction); });
      p->add("direction_to_target", [](ActorHost& h) { return Value(h.actor.directionToTarget); });
      return p;
    }();
    return *t;
  }
  Value getProperty(std::string_view name) override { return table().get(*this, name); }
  Value getMember(value::Name name) override { return table().get(*this, name); }
  bool setMember(value::Name, const Value&) override { return false; }
  Actor& actor;
};

class MathClass final : public value::ClassInfo {
 public:
  MathClass() : ClassInfo("BlocMath") {
    _randomSignedName = value::Name::intern("randomSigned");
    _randomSigned = Value::function(value::make<value::NativeFunction>(
        [](const Value&, std::span<const Value> args) {
          return Value(randomSigned(args.empty() || args[0].isNull() ? 1.0 : value::toFloat(args[0])));
        },
        "randomSigned"));
  }
  Value getStatic(std::string_view name) const override { return name == "randomSigned" ? _randomSigned : Value(); }
  Value getStaticMember(value::Name name) const override { return name == _randomSignedName ? _randomSigned : Value(); }

 private:
  value::Name _randomSignedName;
  Value _randomSigned;
};

// Allocations per evaluation, and the check that the value is the one both
// sides must compute.
// The fastest mean evaluation of each expression by each side over the calls so far, in ns.
struct Fastest {
  double minscript = 0, lua = 0;
};
std::map<std::string, Fastest>& fastest() {
  static std::map<std::string, Fastest> times;
  return times;
}

// `seconds` is the time of the call's loop; `lua` says which side ran.
void report(benchmark::State& state, long allocationsBefore, double value, double expected, const char* text, bool lua,
            double seconds) {
  state.counters["allocs_per_eval"] =
      double(bench::allocations.load() - allocationsBefore) / double(std::max<int64_t>(1, state.iterations()));
  if (value != expected) state.SkipWithError("the expression computed a wrong value");
  bench::check(std::string(lua ? "lua " : "minscript ") + text + " computes_its_value", value == expected);
  if (state.iterations() == 0) return;
  const double ns = seconds * 1e9 / double(state.iterations());
  Fastest& f = fastest()[text];
  double& side = lua ? f.lua : f.minscript;
  side = side > 0 ? std::min(side, ns) : ns;
  if (f.minscript > 0 && f.lua > 0)
    bench::atMost(std::string("minscript ") + text + " ratio_to_lua", f.minscript / f.lua, 1.0, "x",
                  bench::format("%.1f ns, Lua %.1f ns", f.minscript, f.lua), bench::Take::last);
}

void minscriptExpression(benchmark::State& state, const char* text, double expected) {
  Actor actor, gun;
  minscript::Interp interp;
  interp.variables.set("this", Value::host(value::make<ActorHost>(actor)));
  interp.variables.set("shot", Value::host(value::make<ActorHost>(gun)));
  interp.variables.set("math", Value::classValue(value::make<MathClass>()));
  minscript::Parser parser;
  minscript::ExprPtr tree = parser.parseString(text);
  long before = bench::allocations.load();
  double v = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    v = value::toFloat(interp.execute(*tree));
    benchmark::DoNotOptimize(v);
  }
  report(state, before, v, expected, text, false,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// ---- Lua side ----

// Lua interns short strings, so a key read from the stack is the very string
// registered at start-up: __index compares pointers, as minscript compares
// interned names.
std::vector<std::pair<const char*, Getter>>& internedGetters() {
  static std::vector<std::pair<const char*, Getter>> keys;
  return keys;
}

void internKeys(lua_State* L) {
  internedGetters().clear();
  lua_newtable(L);  // keeps the key strings alive
  int i = 0;
  for (const auto& [name, get] : getters()) {
    lua_pushstring(L, name);
    internedGetters().emplace_back(lua_tostring(L, -1), get);
    lua_rawseti(L, -2, ++i);
  }
  lua_setfield(L, LUA_REGISTRYINDEX, "actor keys");
}

// Only the Actor metatable has this __index, so its first argument is always an actor: read as it
// is, without luaL_checkudata's look-up of the metatable by name on every access.
int actorIndex(lua_State* L) {
  auto* actor = *static_cast<Actor**>(lua_touserdata(L, 1));
  if (lua_type(L, 2) == LUA_TSTRING) {
    const char* key = lua_tostring(L, 2);
    for (const auto& [name, get] : internedGetters())
      if (name == key) {
        lua_pushnumber(L, get(*actor));
        return 1;
      }
  }
  lua_pushnil(L);
  return 1;
}

int luaRandomSigned(lua_State* L) {
  lua_pushnumber(L, randomSigned(luaL_optnumber(L, 1, 1.0)));
  return 1;
}

void pushActor(lua_State* L, Actor* actor) {
  *static_cast<Actor**>(lua_newuserdatauv(L, sizeof(Actor*), 0)) = actor;
  luaL_setmetatable(L, "Actor");
}

// Lua's allocations, counted like minscript's.
void* countingAlloc(void*, void* block, size_t, size_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  if (block == nullptr) bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::realloc(block, size);
}

void luaExpression(benchmark::State& state, const char* text, double expected) {
  Actor actor, gun;
  lua_State* L = lua_newstate(countingAlloc, nullptr);
  internKeys(L);
  luaL_newmetatable(L, "Actor");
  lua_pushcfunction(L, actorIndex);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  pushActor(L, &actor);
  lua_setglobal(L, "this");
  pushActor(L, &gun);
  lua_setglobal(L, "shot");
  lua_newtable(L);
  lua_pushcfunction(L, luaRandomSigned);
  lua_setfield(L, -2, "randomSigned");
  lua_setglobal(L, "math");
  std::string chunk = std::string("return ") + text;
  if (luaL_loadstring(L, chunk.c_str()) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_gc(L, LUA_GCSTOP);  // collections would hide allocations and add noise
  long before = bench::allocations.load();
  double v = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_call(L, 0, 1);
    v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    benchmark::DoNotOptimize(v);
  }
  report(state, before, v, expected, text, true,
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  lua_close(L);
}

const char* const kRandom = "180 + math.randomSigned(20)";
const char* const kThis = "this.direction_to_target + 15";
const char* const kShot = "shot.speed * 0.5 - 2";

}  // namespace

// What every expression must give: 180 - 10, 135 + 15, 3 * 0.5 - 2.
constexpr double kRandomValue = 170, kThisValue = 150, kShotValue = -0.5;

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK_CAPTURE(minscriptExpression, random, kRandom, kRandomValue)->Apply(minOfFive);
BENCHMARK_CAPTURE(luaExpression, random, kRandom, kRandomValue)->Apply(minOfFive);
BENCHMARK_CAPTURE(minscriptExpression, this_member, kThis, kThisValue)->Apply(minOfFive);
BENCHMARK_CAPTURE(luaExpression, this_member, kThis, kThisValue)->Apply(minOfFive);
BENCHMARK_CAPTURE(minscriptExpression, shot_arithmetic, kShot, kShotValue)->Apply(minOfFive);
BENCHMARK_CAPTURE(luaExpression, shot_arithmetic, kShot, kShotValue)->Apply(minOfFive);
