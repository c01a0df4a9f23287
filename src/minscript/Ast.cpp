/*
 * Builds the script language's syntax tree and turns tokens, types, expressions and errors into
 * text. Each make function allocates a node, sets its kind and stores the parts in general-purpose
 * fields such as a, b, list and name, so a field's meaning depends on the kind, and the renderer
 * has to read it back the same way. Operators are resolved to an Op when the node is made. The
 * render() functions spell out the structure with kind names, while constString() and
 * tokenString() give text close to the source.
 */
#include "minscript/Ast.h"

#include <string_view>
#include <unordered_map>

namespace minscript {

// The qualified name matters: a plain formatFloat(value) here would call this function again.
std::string formatFloat(double value) { return value::formatFloat(value); }

namespace {

// The whole symbol must match, so ">>" is never taken for the start of ">>>=". A symbol missing
// from the table gives Op::None instead of an error. The table is built once, on the first call.
Op binaryOp(Symbol name) {
  static const std::unordered_map<std::string_view, Op> ops = {
      {"+", Op::Add},        {"-", Op::Sub},         {"*", Op::Mul},         {"/", Op::Div},
      {"%", Op::Mod},        {"&", Op::And},         {"|", Op::Or},          {"^", Op::Xor},
      {"<<", Op::Shl},       {">>", Op::Shr},        {">>>", Op::UShr},      {"==", Op::Eq},
      {"!=", Op::Ne},        {">=", Op::Ge},         {"<=", Op::Le},         {">", Op::Gt},
      {"<", Op::Lt},         {"||", Op::BoolOr},     {"&&", Op::BoolAnd},    {"=", Op::Assign},
      {"...", Op::Range},    {"+=", Op::AddAssign},  {"-=", Op::SubAssign},  {"*=", Op::MulAssign},
      {"/=", Op::DivAssign}, {"%=", Op::ModAssign},  {"&=", Op::AndAssign},  {"|=", Op::OrAssign},
      {"^=", Op::XorAssign}, {"<<=", Op::ShlAssign}, {">>=", Op::ShrAssign}, {">>>=", Op::UShrAssign},
      {"=>", Op::Arrow}};
  auto it = ops.find(name.str());
  return it == ops.end() ? Op::None : it->second;
}

// Kept apart from the binary table because "-" means Neg here and Sub there. "++" and "--" give
// the same Op before or after the operand; the node's prefix flag tells the two apart.
Op unaryOp(Symbol name) {
  static const std::unordered_map<std::string_view, Op> ops = {
      {"!", Op::Not}, {"++", Op::Increment}, {"-", Op::Neg}, {"--", Op::Decrement}, {"~", Op::BitNot}};
  auto it = ops.find(name.str());
  return it == ops.end() ? Op::None : it->second;
}

// The switches over kinds here have no default, so a compiler can warn when a new kind is not
// handled. The empty value after it is reached only by a kind outside the enum.
value::Value constToValue(const Const& c) {
  switch (c.kind) {
    case Const::CInt: return value::Value(c.i);
    case Const::CFloat: return value::Value(c.f);
    case Const::CString: return value::Value(c.s);
  }
  return {};
}

}  // namespace

// The kind is compared first, so the integer 1 and the float 1.0 are different constants. Floats
// compare with ==, so a NaN does not equal even itself.
bool Const::operator==(const Const& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case CInt: return i == o.i;
    case CFloat: return f == o.f;
    case CString: return s == o.s;
  }
  return false;
}

// Strings come back without quotes or escapes, so the integer 5 and the string "5" give the same
// text. Use render() where they must differ: it gives CInt(5) and CString(5).
std::string constString(const Const& c) {
  switch (c.kind) {
    case Const::CInt: return std::to_string(c.i);
    case Const::CFloat: return formatFloat(c.f);
    case Const::CString: return c.s;
  }
  return {};
}

// Only constants and the kinds that carry text compare a payload; two tokens of another kind, such
// as two commas, are equal as soon as their kinds are.
bool Token::operator==(const Token& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case TConst: return value == o.value;
    case TId:
    case TOp:
    case TMeta:
    case TPrepro: return text == o.text;
    default: return true;
  }
}

std::string tokenString(const Token& t) {
  switch (t.kind) {
    case Token::TEof: return "<eof>";
    case Token::TConst: return constString(t.value);
    case Token::TId:
    case Token::TOp: return t.text;
    case Token::TPOpen: return "(";
    case Token::TPClose: return ")";
    case Token::TBrOpen: return "{";
    case Token::TBrClose: return "}";
    case Token::TDot: return ".";
    case Token::TComma: return ",";
    case Token::TSemicolon: return ";";
    case Token::TBkOpen: return "[";
    case Token::TBkClose: return "]";
    case Token::TQuestion: return "?";
    case Token::TDoubleDot: return ":";
    // The marker is not part of the stored text, so it is put back here: a TMeta token with the
    // text "foo" gives "@foo", a TPrepro token "#foo".
    case Token::TMeta: return "@" + t.text;
    case Token::TPrepro: return "#" + t.text;
  }
  return {};
}

// ---- construction ----

namespace {
// Returns a pointer the make functions can fill in before they hand it out as an ExprPtr. Fields
// they do not set keep their defaults.
std::shared_ptr<Expr> node(Expr::Kind k) {
  auto e = std::make_shared<Expr>();
  e->kind = k;
  return e;
}
std::shared_ptr<CType> typeNode(CType::Kind k) {
  auto t = std::make_shared<CType>();
  t->kind = k;
  return t;
}
}  // namespace

// Missing parameters and an empty list are kept apart: the path Int renders as CTPath([Int],null)
// without parameters and as CTPath([Int],[]) with an empty list.
CTypePtr CType::makePath(std::vector<std::string> path, std::optional<std::vector<CTypePtr>> params) {
  auto t = typeNode(CTPath);
  t->path = std::move(path);
  t->params = std::move(params);
  return t;
}
CTypePtr CType::makeFun(std::vector<CTypePtr> args, CTypePtr ret) {
  auto t = typeNode(CTFun);
  t->args = std::move(args);
  t->ret = std::move(ret);
  return t;
}
CTypePtr CType::makeAnon(std::vector<AnonTypeField> fields) {
  auto t = typeNode(CTAnon);
  t->fields = std::move(fields);
  return t;
}
// The wrapping kinds, CTParent, CTOpt and CTNamed, all keep the inner type in the same field,
// which lets the renderer treat the first two as one case.
CTypePtr CType::makeParent(CTypePtr inner) {
  auto t = typeNode(CTParent);
  t->type = std::move(inner);
  return t;
}
CTypePtr CType::makeOpt(CTypePtr inner) {
  auto t = typeNode(CTOpt);
  t->type = std::move(inner);
  return t;
}
CTypePtr CType::makeNamed(std::string name, CTypePtr inner) {
  auto t = typeNode(CTNamed);
  t->name = std::move(name);
  t->type = std::move(inner);
  return t;
}

ExprPtr Expr::makeConst(Const v) {
  auto e = node(EConst);
  e->value = std::move(v);
  // Converted once, here, so that the ready value can be read from the node. It must read
  // e->value, since v has just been moved from.
  e->constValue = constToValue(e->value);
  return e;
}
ExprPtr Expr::makeIdent(Symbol name) {
  auto e = node(EIdent);
  e->name = name;
  // The slot follows from the name alone, so it is looked up once per node, when the node is made.
  e->slot = fixedSlot(name);
  return e;
}
// Both the type and the initial value may be null; they then render as "null", keeping their
// places.
ExprPtr Expr::makeVar(Symbol name, CTypePtr type, ExprPtr init) {
  auto e = node(EVar);
  e->name = name;
  e->type = std::move(type);
  e->a = std::move(init);
  return e;
}
ExprPtr Expr::makeParent(ExprPtr inner) {
  auto e = node(EParent);
  e->a = std::move(inner);
  return e;
}
ExprPtr Expr::makeBlock(ExprList exprs) {
  auto e = node(EBlock);
  e->list = std::move(exprs);
  return e;
}
ExprPtr Expr::makeField(ExprPtr object, Symbol field) {
  auto e = node(EField);
  e->a = std::move(object);
  e->name = field;
  return e;
}
// The symbol is stored next to the resolved operator, so an unknown one still shows up in the
// rendered text although its op is Op::None.
ExprPtr Expr::makeBinop(Symbol op, ExprPtr left, ExprPtr right) {
  auto e = node(EBinop);
  e->name = op;
  e->op = binaryOp(op);
  e->a = std::move(left);
  e->b = std::move(right);
  return e;
}
ExprPtr Expr::makeUnop(Symbol op, bool prefix, ExprPtr operand) {
  auto e = node(EUnop);
  e->name = op;
  e->op = unaryOp(op);
  // The only difference between ++i and i++: they render as EUnop(++,true,EIdent(i)) and
  // EUnop(++,false,EIdent(i)).
  e->prefix = prefix;
  e->a = std::move(operand);
  return e;
}
ExprPtr Expr::makeCall(ExprPtr callee, ExprList args) {
  auto e = node(ECall);
  e->a = std::move(callee);
  e->list = std::move(args);
  return e;
}
ExprPtr Expr::makeIf(ExprPtr cond, ExprPtr thenExpr, ExprPtr elseExpr) {
  auto e = node(EIf);
  e->a = std::move(cond);
  e->b = std::move(thenExpr);
  e->c = std::move(elseExpr);
  return e;
}
ExprPtr Expr::makeWhile(ExprPtr cond, ExprPtr body) {
  auto e = node(EWhile);
  e->a = std::move(cond);
  e->b = std::move(body);
  return e;
}
ExprPtr Expr::makeFor(Symbol varName, ExprPtr iterable, ExprPtr body) {
  auto e = node(EFor);
  e->name = varName;
  e->a = std::move(iterable);
  e->b = std::move(body);
  return e;
}
ExprPtr Expr::makeBreak() {
  // A break has no parts, so one node serves every tree. It must therefore never be changed after
  // it is made, and its address does not identify a place in a script. The same holds for
  // continue.
  static const ExprPtr shared = node(EBreak);
  return shared;
}
ExprPtr Expr::makeContinue() {
  static const ExprPtr shared = node(EContinue);
  return shared;
}
// The body is in a, not in b as for the loops, and type holds the return type. An empty name
// renders as "null".
ExprPtr Expr::makeFunction(std::vector<FunctionArg> args, ExprPtr body, Symbol name, CTypePtr ret) {
  auto e = node(EFunction);
  e->args = std::move(args);
  e->a = std::move(body);
  e->name = name;
  e->type = std::move(ret);
  return e;
}
ExprPtr Expr::makeReturn(ExprPtr value) {
  auto e = node(EReturn);
  e->a = std::move(value);
  return e;
}
ExprPtr Expr::makeArray(ExprPtr array, ExprPtr index) {
  auto e = node(EArray);
  e->a = std::move(array);
  e->b = std::move(index);
  return e;
}
ExprPtr Expr::makeArrayDecl(ExprList elements) {
  auto e = node(EArrayDecl);
  e->list = std::move(elements);
  return e;
}
ExprPtr Expr::makeNew(Symbol className, ExprList args) {
  auto e = node(ENew);
  e->name = className;
  e->list = std::move(args);
  return e;
}
ExprPtr Expr::makeThrow(ExprPtr value) {
  auto e = node(EThrow);
  e->a = std::move(value);
  return e;
}
// The protected body is in a and the catch body in b; name and type describe the caught variable.
ExprPtr Expr::makeTry(ExprPtr body, Symbol varName, CTypePtr varType, ExprPtr catchBody) {
  auto e = node(ETry);
  e->a = std::move(body);
  e->name = varName;
  e->type = std::move(varType);
  e->b = std::move(catchBody);
  return e;
}
ExprPtr Expr::makeObject(std::vector<ObjectField> fields) {
  auto e = node(EObject);
  e->fields = std::move(fields);
  return e;
}
// Laid out exactly like makeIf(), so that one renderer case covers both; only the kind differs.
ExprPtr Expr::makeTernary(ExprPtr cond, ExprPtr thenExpr, ExprPtr elseExpr) {
  auto e = node(ETernary);
  e->a = std::move(cond);
  e->b = std::move(thenExpr);
  e->c = std::move(elseExpr);
  return e;
}
// The default branch is kept apart from the cases, in b, where null renders as "null".
ExprPtr Expr::makeSwitch(ExprPtr subject, std::vector<SwitchCase> cases, ExprPtr defaultExpr) {
  auto e = node(ESwitch);
  e->a = std::move(subject);
  e->cases = std::move(cases);
  e->b = std::move(defaultExpr);
  return e;
}
// Takes the condition first, although a do-while loop has it last in the source, so the fields
// match those of makeWhile().
ExprPtr Expr::makeDoWhile(ExprPtr cond, ExprPtr body) {
  auto e = node(EDoWhile);
  e->a = std::move(cond);
  e->b = std::move(body);
  return e;
}
ExprPtr Expr::makeMeta(Symbol name, std::optional<ExprList> args, ExprPtr target) {
  auto e = node(EMeta);
  e->name = name;
  // Records whether there was an argument list at all, because list is empty both for no list and
  // for an empty one. They render as "null" and "[]".
  e->hasList = args.has_value();
  if (args) e->list = std::move(*args);
  e->a = std::move(target);
  return e;
}
ExprPtr Expr::makeCheckType(ExprPtr inner, CTypePtr type) {
  auto e = node(ECheckType);
  e->a = std::move(inner);
  e->type = std::move(type);
  return e;
}

// ---- names ----

const char* kindName(Expr::Kind k) {
  // Indexed directly by the enum value, with no range check, as are the other name tables below.
  // The entries must stay in the enum's order: a kind inserted in the middle without its name here
  // would shift every name after it.
  static const char* const names[] = {
      "EConst", "EIdent", "EVar", "EParent", "EBlock",    "EField",    "EBinop",   "EUnop",  "ECall",
      "EIf",    "EWhile", "EFor", "EBreak",  "EContinue", "EFunction", "EReturn",  "EArray", "EArrayDecl",
      "ENew",   "EThrow", "ETry", "EObject", "ETernary",  "ESwitch",   "EDoWhile", "EMeta",  "ECheckType"};
  return names[k];
}

const char* kindName(Token::Kind k) {
  static const char* const names[] = {"TEof",     "TConst",    "TId",        "TOp",    "TPOpen",     "TPClose",
                                      "TBrOpen",  "TBrClose",  "TDot",       "TComma", "TSemicolon", "TBkOpen",
                                      "TBkClose", "TQuestion", "TDoubleDot", "TMeta",  "TPrepro"};
  return names[k];
}

const char* kindName(CType::Kind k) {
  static const char* const names[] = {"CTPath", "CTFun", "CTAnon", "CTParent", "CTOpt", "CTNamed"};
  return names[k];
}

const char* kindName(Const::Kind k) {
  static const char* const names[] = {"CInt", "CFloat", "CString"};
  return names[k];
}

// ---- rendering ----

namespace {

struct Out {
  std::string s;
  bool first = true;
  Out& open(const char* name) {
    s += name;
    s += '(';
    first = true;
    return *this;
  }
  void sep() {
    if (!first) s += ',';
    first = false;
  }
};

// Declared ahead because the two call each other: expressions contain types, and a type's metadata
// can contain expressions.
void renderExpr(std::string& s, const Expr* e);
void renderType(std::string& s, const CType* t);

// An empty list gives "[]", and a null element gives "null", so the number of elements stays
// visible.
void renderList(std::string& s, const ExprList& list) {
  s += '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) s += ',';
    renderExpr(s, list[i].get());
  }
  s += ']';
}

void renderTypeList(std::string& s, const std::vector<CTypePtr>& list) {
  s += '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) s += ',';
    renderType(s, list[i].get());
  }
  s += ']';
}

void renderStrings(std::string& s, const std::vector<std::string>& list) {
  s += '[';
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) s += ',';
    s += list[i];
  }
  s += ']';
}

void renderMeta(std::string& s, const std::vector<MetadataEntry>& meta) {
  s += '[';
  for (size_t i = 0; i < meta.size(); ++i) {
    if (i) s += ',';
    s += "{name:" + meta[i].name;
    // The params key is left out when there is no list, so an entry foo gives {name:foo}, but
    // {name:foo,params:[]} when its list is empty.
    if (meta[i].params) {
      s += ",params:";
      renderList(s, *meta[i].params);
    }
    s += '}';
  }
  s += ']';
}

// Takes a pointer, not a reference, so that a missing type has a text of its own.
void renderType(std::string& s, const CType* t) {
  if (!t) {
    s += "null";
    return;
  }
  s += kindName(t->kind);
  s += '(';
  switch (t->kind) {
    case CType::CTPath:
      // The path's parts are separated by commas, not dots: the path a.B without parameters gives
      // CTPath([a,B],null).
      renderStrings(s, t->path);
      s += ',';
      if (t->params)
        renderTypeList(s, *t->params);
      else
        s += "null";
      break;
    case CType::CTFun:
      renderTypeList(s, t->args);
      s += ',';
      renderType(s, t->ret.get());
      break;
    case CType::CTAnon:
      s += '[';
      for (size_t i = 0; i < t->fields.size(); ++i) {
        if (i) s += ',';
        const AnonTypeField& f = t->fields[i];
        // A field x of type Int gives {name:x,t:CTPath([Int],null)}; the meta key follows only
        // when the field has metadata.
        s += "{name:" + f.name + ",t:";
        renderType(s, f.t.get());
        if (f.meta) {
          s += ",meta:";
          renderMeta(s, *f.meta);
        }
        s += '}';
      }
      s += ']';
      break;
    case CType::CTParent:
    case CType::CTOpt: renderType(s, t->type.get()); break;
    case CType::CTNamed:
      s += t->name + ',';
      renderType(s, t->type.get());
      break;
  }
  s += ')';
}

// An empty symbol is written as "null", like a missing expression or type.
void renderName(std::string& s, Symbol n) { s += n ? n.str() : std::string("null"); }

// Writes the parts in the order of the matching make function's parameters, so the text reads like
// the call that built the node. For 1 + x it gives EBinop(+,EConst(CInt(1)),EIdent(x)). A change
// to the fields a make function fills needs the same change here.
void renderExpr(std::string& s, const Expr* e) {
  if (!e) {
    s += "null";
    return;
  }
  s += kindName(e->kind);
  // These two have no parts and are written without brackets, so they leave before the opening one
  // is added. Their case at the end only completes the switch.
  if (e->kind == Expr::EBreak || e->kind == Expr::EContinue) return;
  s += '(';
  auto sub = [&](const ExprPtr& p) { renderExpr(s, p.get()); };
  switch (e->kind) {
    case Expr::EConst: s += render(e->value); break;
    case Expr::EIdent: renderName(s, e->name); break;
    case Expr::EVar:
      renderName(s, e->name);
      s += ',';
      renderType(s, e->type.get());
      s += ',';
      sub(e->a);
      break;
    case Expr::EParent:
    case Expr::EThrow:
    case Expr::EReturn: sub(e->a); break;
    case Expr::EBlock:
    case Expr::EArrayDecl: renderList(s, e->list); break;
    case Expr::EField:
      sub(e->a);
      s += ',';
      renderName(s, e->name);
      break;
    case Expr::EBinop:
      renderName(s, e->name);
      s += ',';
      sub(e->a);
      s += ',';
      sub(e->b);
      break;
    case Expr::EUnop:
      renderName(s, e->name);
      s += e->prefix ? ",true," : ",false,";
      sub(e->a);
      break;
    case Expr::ECall:
      sub(e->a);
      s += ',';
      renderList(s, e->list);
      break;
    case Expr::EIf:
    case Expr::ETernary:
      sub(e->a);
      s += ',';
      sub(e->b);
      s += ',';
      sub(e->c);
      break;
    case Expr::EWhile:
    case Expr::EDoWhile:
      sub(e->a);
      s += ',';
      sub(e->b);
      break;
    case Expr::EFor:
      renderName(s, e->name);
      s += ',';
      sub(e->a);
      s += ',';
      sub(e->b);
      break;
    case Expr::EFunction:
      s += '[';
      for (size_t i = 0; i < e->args.size(); ++i) {
        const FunctionArg& arg = e->args[i];
        if (i) s += ',';
        // Keys that say nothing are left out: a plain argument x gives {name:x}, an optional one
        // {name:x,opt:true}.
        s += "{name:" + arg.name.str();
        if (arg.t) {
          s += ",t:";
          renderType(s, arg.t.get());
        }
        if (arg.opt) s += ",opt:true";
        if (arg.value) {
          s += ",value:";
          sub(arg.value);
        }
        s += '}';
      }
      s += "],";
      sub(e->a);
      s += ',';
      renderName(s, e->name);
      s += ',';
      renderType(s, e->type.get());
      break;
    case Expr::EArray:
      sub(e->a);
      s += ',';
      sub(e->b);
      break;
    case Expr::ENew:
      renderName(s, e->name);
      s += ',';
      renderList(s, e->list);
      break;
    case Expr::ETry:
      sub(e->a);
      s += ',';
      renderName(s, e->name);
      s += ',';
      renderType(s, e->type.get());
      s += ',';
      sub(e->b);
      break;
    case Expr::EObject:
      s += '[';
      for (size_t i = 0; i < e->fields.size(); ++i) {
        if (i) s += ',';
        s += "{name:" + e->fields[i].name.str() + ",e:";
        sub(e->fields[i].e);
        s += '}';
      }
      s += ']';
      break;
    case Expr::ESwitch:
      sub(e->a);
      s += ",[";
      for (size_t i = 0; i < e->cases.size(); ++i) {
        if (i) s += ',';
        // One case can list several values for the same result, so the values are a list even when
        // there is just one.
        s += "{values:";
        renderList(s, e->cases[i].values);
        s += ",expr:";
        sub(e->cases[i].expr);
        s += '}';
      }
      s += "],";
      sub(e->b);
      break;
    case Expr::EMeta:
      renderName(s, e->name);
      s += ',';
      if (e->hasList)
        renderList(s, e->list);
      else
        s += "null";
      s += ',';
      sub(e->a);
      break;
    case Expr::ECheckType:
      sub(e->a);
      s += ',';
      renderType(s, e->type.get());
      break;
    case Expr::EBreak:
    case Expr::EContinue: break;
  }
  s += ')';
}

}  // namespace

std::string render(const Const& c) { return std::string(kindName(c.kind)) + "(" + constString(c) + ")"; }

// Tokens without a payload give the bare kind name, such as TSemicolon; the integer 3 gives
// TConst(CInt(3)).
std::string render(const Token& t) {
  switch (t.kind) {
    case Token::TConst: return std::string("TConst(") + render(t.value) + ")";
    case Token::TId:
    case Token::TOp:
    case Token::TMeta:
    case Token::TPrepro: return std::string(kindName(t.kind)) + "(" + t.text + ")";
    default: return kindName(t.kind);
  }
}

std::string render(const CType& t) {
  std::string s;
  renderType(s, &t);
  return s;
}

std::string render(const Expr& e) {
  std::string s;
  renderExpr(s, &e);
  return s;
}

// Unlike the overload that takes a reference, this one accepts a null pointer and gives "null".
std::string render(const ExprPtr& e) {
  std::string s;
  renderExpr(s, e.get());
  return s;
}

// ---- errors ----

Error::Error(Kind kind, int code, std::string text)
    : _kind(kind), _code(code), _text(std::move(text)), _rendered(render()) {}

// Follows the order of the error kinds, like the tables of kindName().
const char* Error::name() const {
  static const char* const names[] = {
      "EInvalidChar",     "EUnexpected",      "EUnterminatedString", "EUnterminatedComment", "EInvalidPreprocessor",
      "EUnknownVariable", "EInvalidIterator", "EInvalidOp",          "EInvalidAccess",       "ECustom"};
  return names[_kind];
}

// The constructor calls this to fill _rendered, so _kind, _code and _text have to be initialised
// by then. Members are initialised in the order the class declares them, not in the order of the
// initialiser list.
std::string Error::render() const {
  if (!hasArgument()) return name();
  // An invalid character is reported by its code in decimal, so code 64 gives EInvalidChar(64);
  // the other kinds with an argument show their text.
  std::string arg = _kind == EInvalidChar ? std::to_string(_code) : _text;
  return std::string(name()) + "(" + arg + ")";
}

}  // namespace minscript
