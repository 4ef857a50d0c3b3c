/*
 * Reads JSON text with comments into a tree of reference-counted nodes and writes it back as
 * indented text. FromText cleans the document once and keeps it as the root's raw text; Parse then
 * splits a node by one level when its content is first needed, giving each child its own raw
 * piece. Strings and numbers are decoded just as late. Handles share nodes, and access to the
 * children through a handle first makes a private copy of a shared node. Malformed inner parts
 * turn into Null nodes, while a document without matching outer brackets throws.
 */
#include "JsonValue.h"

#include <charconv>
#include <stdexcept>

namespace {

// Stands for the quote of an escaped quote inside a cleaned string, so that scans for the
// closing quote do not stop at it.
constexpr char16_t kQuoteMarker = 0x0001;

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The character must have passed IsHexDigit. The order of the tests relies on digits, capitals and
// small letters following each other in that order in the character set.
int HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  if (c >= u'a') return c - u'a' + 10;
  return c - u'A' + 10;
}

bool IsOctalDigit(char16_t c) {
  return c >= u'0' && c <= u'7';
}

// The position after the comment that starts at i and runs to the end of its line.
qsizetype SkipLineComment(QStringView in, qsizetype i) {
  const qsizetype lineEnd = in.indexOf(u'\n', i);
  return lineEnd < 0 ? in.size() : lineEnd + 1;
}

// Drops blanks and comments outside strings; stops at anything that cannot stand in a
// document. A string is copied whole, with each escaped quote stored as backslash + marker; a
// string left open ends the document before it.
QString CleanDocument(QStringView in) {
  QString out;
  out.reserve(in.size());
  const qsizetype n = in.size();
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = in[i].unicode();
    if (c == u'"') {
      QString string(u'"');
      qsizetype j = i + 1;
      bool closed = false;
      while (j < n) {
        const char16_t d = in[j].unicode();
        // A backslash and the character after it are taken as a pair, so in "a\\" the second
        // backslash does not escape the closing quote. After this step a plain quote in the
        // cleaned text is always a string delimiter.
        if (d == u'\\') {
          if (j + 1 >= n) break;
          string += u'\\';
          string += in[j + 1] == u'"' ? QChar(kQuoteMarker) : in[j + 1];
          j += 2;
          continue;
        }
        string += QChar(d);
        ++j;
        if (d == u'"') {
          closed = true;
          break;
        }
      }
      // Stopping early still returns what was collected. FromText tests the outer brackets
      // afterwards, so stray text behind a complete document is ignored, while a cut inside it
      // usually loses the closing bracket and is refused there.
      if (!closed) return out;
      out += string;
      i = j;
    } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
      ++i;
    } else if (c == u'#') {
      i = SkipLineComment(in, i);
    } else if (c == u'/') {
      if (i + 1 < n && in[i + 1] == u'/') {
        i = SkipLineComment(in, i);
      } else if (i + 1 < n && in[i + 1] == u'*') {
        const qsizetype close = in.indexOf(u"*/", i + 2);
        // An unclosed block comment runs to the end of the document.
        i = close < 0 ? n : close + 2;
      } else {
        return out;
      }
    } else if (c < 32 || c > 126) {
      return out;
    } else {
      out += QChar(c);
      ++i;
    }
  }
  return out;
}

// The position after the bracket pair that opens at i (strings inside skipped), or -1 when
// the text ends first.
qsizetype SkipBrackets(QStringView text, qsizetype i) {
  // Only the kind of bracket found at i is counted; the other kind is checked when the inner level
  // is parsed. In "[1,[2]],3" the depth goes 1, 2, 1, 0 and the result is 7, the position of the
  // last comma.
  const char16_t open = text[i].unicode();
  const char16_t close = open == u'[' ? u']' : u'}';
  int depth = 0;
  for (qsizetype j = i; j < text.size(); ++j) {
    const char16_t c = text[j].unicode();
    if (c == u'"') {
      // The plain search for the next quote is enough because CleanDocument has replaced the
      // escaped ones.
      j = text.indexOf(u'"', j + 1);
      if (j < 0) return -1;
    } else if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return j + 1;
    }
  }
  return -1;
}

// The position of wanted at the top level from `from` on: strings and bracket pairs are
// skipped; a closing bracket at the top level or the end of the text gives -1.
qsizetype FindTopLevel(QStringView text, qsizetype from, char16_t wanted) {
  // The wanted character is compared last, so it cannot be a quote or a bracket. Callers pass a
  // container with its own closing bracket still in place, and that bracket ends the search.
  qsizetype i = from;
  while (i < text.size()) {
    const char16_t c = text[i].unicode();
    if (c == u'"') {
      const qsizetype close = text.indexOf(u'"', i + 1);
      if (close < 0) return -1;
      i = close + 1;
    } else if (c == u'[' || c == u'{') {
      i = SkipBrackets(text, i);
      if (i < 0) return -1;
    } else if (c == u']' || c == u'}') {
      return -1;
    } else if (c == wanted) {
      return i;
    } else {
      ++i;
    }
  }
  return -1;
}

// Decodes the backslash escapes of a name or string; every escape reads only what is there.
QString DecodeEscapes(QStringView in, bool* escaped) {
  QString out;
  out.reserve(in.size());
  const qsizetype n = in.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = in[i];
    if (c != u'\\') {
      out += c;
      ++i;
      continue;
    }
    *escaped = true;
    if (i + 1 >= n) break;
    const char16_t e = in[i + 1].unicode();
    i += 2;
    switch (e) {
      case kQuoteMarker:
        out += u'"';
        break;
      case u'\'':
      case u'/':
      case u'\\':
        out += QChar(e);
        break;
      case u'b':
        out += QChar(8);
        break;
      case u'f':
        out += QChar(12);
        break;
      case u'n':
        out += QChar(10);
        break;
      case u'r':
        out += QChar(13);
        break;
      case u't':
        out += QChar(9);
        break;
      case u'v':
        out += QChar(11);
        break;
      case u'x': {
        int code = 0;
        int digits = 0;
        // Takes at most two digits: \x41 gives "A", and \x4 followed by a non-digit gives the
        // character 4.
        for (; digits < 2 && i < n && IsHexDigit(in[i].unicode()); ++digits, ++i) {
          code = code * 16 + HexValue(in[i].unicode());
        }
        if (digits > 0) out += QChar(code);
        break;
      }
      case u'u': {
        // With fewer than four hex digits i stays behind the "u", so just the backslash and the
        // "u" are dropped and the rest is read as ordinary text.
        if (i + 4 > n) break;
        int code = 0;
        bool valid = true;
        for (qsizetype k = i; k < i + 4; ++k) {
          valid = valid && IsHexDigit(in[k].unicode());
          if (valid) code = code * 16 + HexValue(in[k].unicode());
        }
        if (!valid) break;
        // A surrogate pair written as two escapes arrives as its two code units in order.
        out += QChar(static_cast<char16_t>(code));
        i += 4;
        break;
      }
      default:
        // Up to three octal digits in all: \101 goes 1, 8, 65 and gives "A". The largest value,
        // 511, fits one code unit. Another unknown escape adds nothing to the result.
        if (IsOctalDigit(e)) {
          int code = e - u'0';
          for (int k = 0; k < 2 && i < n && IsOctalDigit(in[i].unicode()); ++k, ++i) {
            code = code * 8 + (in[i].unicode() - u'0');
          }
          out += QChar(static_cast<char16_t>(code));
        }
        break;
    }
  }
  return out;
}

QString EscapeText(const QString& in) {
  QString out;
  out.reserve(in.size());
  for (const QChar ch : in) {
    const char16_t c = ch.unicode();
    switch (c) {
      case 8:
        out += u"\\b";
        break;
      case 9:
        out += u"\\t";
        break;
      case 10:
        out += u"\\n";
        break;
      case 11:
        out += u"\\v";
        break;
      case 12:
        out += u"\\f";
        break;
      case 13:
        out += u"\\r";
        break;
      case u'"':
        out += u"\\\"";
        break;
      case u'\'':
        out += u"\\'";
        break;
      case u'/':
        out += u"\\/";
        break;
      case u'\\':
        out += u"\\\\";
        break;
      default:
        if (c < 32 || c > 126) {
          out += QStringLiteral("\\u") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// Tests the characters, not their order, so "1-2" passes and ParseNumber decides on the value.
// Empty text passes too; AddChild handles that case before it asks.
bool IsNumberText(QStringView text) {
  for (const QChar c : text) {
    if (!QStringView(u"0123456789.e+-").contains(c)) return false;
  }
  return true;
}

}  // namespace

// Handles ------------------------------------------------------------------------------------

JsonNodeRef::JsonNodeRef(const JsonNodeRef& other) : m_node(other.m_node) {
  if (m_node) ++m_node->refCount;
}

JsonNodeRef& JsonNodeRef::operator=(const JsonNodeRef& other) {
  // Comparing nodes rather than handles covers self-assignment and two handles to the same node.
  if (m_node == other.m_node) return *this;
  JsonValue* old = m_node;
  m_node = other.m_node;
  // The new node is counted before the old one is released. If other is a child handle inside the
  // old node, deleting that node first would destroy the value being assigned.
  if (m_node) ++m_node->refCount;
  if (old && --old->refCount == 0) delete old;
  return *this;
}

JsonNodeRef::~JsonNodeRef() {
  if (m_node && --m_node->refCount == 0) delete m_node;
}

// Gives this handle a node of its own before the children are handed out for change; the remaining
// handles keep the old node. The handle must hold a node.
void JsonNodeRef::MakeUnique() {
  if (m_node->refCount <= 1) return;
  --m_node->refCount;
  m_node = JsonValue::Duplicate(*m_node);
}

// Begin and end belong to the same array only while the handle is not copied between the two
// calls: a copy raises the count, and the second call would then move to a duplicate.
JsonNodeRef* JsonNodeRef::ChildrenBegin() {
  MakeUnique();
  m_node->Parse();
  return m_node->children.begin();
}

JsonNodeRef* JsonNodeRef::ChildrenEnd() {
  MakeUnique();
  m_node->Parse();
  return m_node->children.end();
}

QString JsonNodeRef::GetName() const {
  return m_node->name;
}

// Parsing changes a shared node in place, which is allowed because it alters the stored form and
// not the meaning. A number gives its source spelling; an array or object gives an empty text,
// since its content has moved to the children.
QString JsonNodeRef::GetString() const {
  m_node->Parse();
  return m_node->text;
}

// Gives text for arrays and objects only, an empty string for the other kinds. The node's own name
// is left out because the result stands as a document.
QString JsonNodeRef::ToText() const {
  if (m_node->kind != JsonKind::Array && m_node->kind != JsonKind::Object) return {};
  return m_node->Stringify(0, true);
}

void JsonArray::Append(JsonNodeRef child) {
  // Reserving at the first append spares short lists several reallocations. Growth beyond the
  // capacity moves the handles, so pointers from ChildrenBegin do not outlast it.
  if (m_items.capacity() == 0) m_items.reserve(8);
  m_items.push_back(std::move(child));
}

// Nodes --------------------------------------------------------------------------------------

JsonNodeRef JsonValue::FromText(QStringView document) {
  QString cleaned = CleanDocument(document);
  // Only the outermost brackets are tested here. Errors further in show up later, as Null nodes,
  // when the level that holds them is parsed.
  const bool isArray = cleaned.startsWith(u'[') && cleaned.endsWith(u']');
  const bool isObject = cleaned.startsWith(u'{') && cleaned.endsWith(u'}');
  if (!isArray && !isObject) throw std::invalid_argument("");
  auto* root = new JsonValue;
  root->kind = isArray ? JsonKind::Array : JsonKind::Object;
  root->text = std::move(cleaned);
  return JsonNodeRef(root);
}

JsonNodeRef JsonValue::NewObject() {
  auto* node = new JsonValue;
  node->kind = JsonKind::Object;
  // A new object has no raw text, so it counts as parsed; otherwise Parse would miss the braces
  // and make it Null.
  node->parsed = true;
  return JsonNodeRef(node);
}

// Copies the whole subtree, so that no later change in the copy reaches the source. Nodes not yet
// parsed are copied as raw text and stay unparsed.
JsonValue* JsonValue::Duplicate(const JsonValue& source) {
  auto* copy = new JsonValue;
  copy->kind = source.kind;
  copy->nameEscaped = source.nameEscaped;
  copy->name = source.name;
  copy->text = source.text;
  copy->textEscaped = source.textEscaped;
  copy->number = source.number;
  copy->flag = source.flag;
  copy->parsed = source.parsed;
  copy->children.Reserve(static_cast<std::size_t>(source.children.Count()));
  for (const JsonNodeRef& child : source.children) {
    copy->children.Append(JsonNodeRef(Duplicate(*child)));
  }
  return copy;
}

void JsonValue::BecomeNull() {
  kind = JsonKind::Null;
  text = QStringLiteral("null");
}

void JsonValue::Parse() {
  // Each node is parsed once. A second run would decode escapes twice or look for brackets in text
  // that is already cleared.
  if (parsed) return;
  switch (kind) {
    case JsonKind::String:
      if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        text = DecodeEscapes(QStringView(text).mid(1, text.size() - 2), &textEscaped);
      } else {
        BecomeNull();
      }
      break;
    case JsonKind::Number:
      ParseNumber();
      break;
    case JsonKind::Array:
    case JsonKind::Object: {
      const bool isArray = kind == JsonKind::Array;
      if (text.startsWith(isArray ? u'[' : u'{') && text.endsWith(isArray ? u']' : u'}')) {
        // The split functions work on views into this string, so it has to outlive them; text
        // itself may be overwritten by BecomeNull meanwhile.
        const QString source = text;
        if (isArray) {
          SplitArray(source);
        } else {
          SplitObject(source);
        }
        text.clear();
      } else {
        BecomeNull();
      }
      break;
    }
    case JsonKind::Null:
    case JsonKind::Bool:
      break;
  }
  parsed = true;
}

void JsonValue::ParseNumber() {
  // Read as the C library's decimal conversion reads it, whatever the locale: the longest
  // number at the start of the text, 0 when there is none.
  const QByteArray ascii = text.toLatin1();
  const char* first = ascii.constData();
  const char* last = first + ascii.size();
  // from_chars accepts no leading plus sign, so one is skipped: "+5" gives 5. Before a minus sign
  // it stays, and "+-5" gives 0. Text after the number is ignored: "12-3" gives 12. The text
  // member is kept, so output repeats the original spelling.
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  number = result.ec == std::errc() ? value : 0;
}

void JsonValue::SplitArray(QStringView source) {
  // Two characters are just the brackets: an empty array without children.
  if (source.size() < 3) return;
  qsizetype start = 1;
  for (;;) {
    const qsizetype comma = FindTopLevel(source, start, u',');
    if (comma < 0) break;
    const QStringView element = source.mid(start, comma - start);
    // A colon at the top level of an element belongs to an object member, so its presence makes
    // the whole array Null.
    if (FindTopLevel(element, 0, u':') >= 0) {
      BecomeNull();
      return;
    }
    AddChild({}, element);
    start = comma + 1;
  }
  // The piece after the last comma, without the closing bracket. For "[1,[2,3]]" the loop adds "1"
  // and sets start to 3; the inner comma is skipped, and the last piece is 9 - 1 - 3 = 5
  // characters long, "[2,3]".
  const QStringView last = source.mid(start, source.size() - 1 - start);
  if (FindTopLevel(last, 0, u':') >= 0) {
    BecomeNull();
    return;
  }
  AddChild({}, last);
}

void JsonValue::SplitObject(QStringView source) {
  if (source.size() < 3) return;
  // A name is what stands between its quotes: from after the character that precedes it up
  // to two characters before its colon, without its first character.
  const auto nameBefore = [&](qsizetype after, qsizetype colon) {
    // Here after is the position of the opening quote. In "{"ab":5}" it is 1 and the colon is at
    // 5, so the length is 5 - 1 - 2 = 2 and the name is "ab". The quotes themselves are not
    // checked.
    const qsizetype length = colon - after - 2;
    return length > 0 ? source.mid(after + 1, length) : QStringView();
  };
  qsizetype nameStart = 1;
  qsizetype colon = FindTopLevel(source, nameStart, u':');
  if (colon < 0) {
    BecomeNull();
    return;
  }
  for (;;) {
    const QStringView memberName = nameBefore(nameStart, colon);
    const qsizetype comma = FindTopLevel(source, colon + 1, u',');
    if (comma < 0) {
      // The last value ends before the closing brace: in a text of 8 characters with the colon at
      // 5 it is 8 - 5 - 2 = 1 character long.
      AddChild(memberName, source.mid(colon + 1, source.size() - colon - 2));
      return;
    }
    AddChild(memberName, source.mid(colon + 1, comma - colon - 1));
    nameStart = comma + 1;
    colon = FindTopLevel(source, nameStart, u':');
    if (colon < 0) {
      BecomeNull();
      return;
    }
  }
}

// Chooses the kind from the first and last characters and leaves strings, numbers and containers
// for a later Parse. The value is copied out of the parent's text, which is cleared after the
// split. A value that fits no kind becomes Null and is still appended, so the positions of the
// following children do not shift.
void JsonValue::AddChild(QStringView nameText, QStringView valueText) {
  auto* child = new JsonValue;
  child->name = DecodeEscapes(nameText, &child->nameEscaped);
  child->text = valueText.toString();
  const auto fail = [child] {
    child->BecomeNull();
    child->parsed = true;
  };
  if (valueText.isEmpty()) {
    child->kind = JsonKind::Null;
    child->parsed = true;
  } else {
    const QChar first = valueText.front();
    const QChar last = valueText.back();
    // The length test keeps a single quote character, which is both first and last, from counting
    // as a string.
    if (first == u'"' && last == u'"' && valueText.size() >= 2) {
      child->kind = JsonKind::String;
    } else if (first == u'[' && last == u']') {
      child->kind = JsonKind::Array;
    } else if (first == u'{' && last == u'}') {
      child->kind = JsonKind::Object;
    } else if (first == u't' || first == u'f') {
      const bool truth = first == u't';
      if (valueText == (truth ? u"true" : u"false")) {
        child->kind = JsonKind::Bool;
        child->flag = truth;
        child->parsed = true;
      } else {
        fail();
      }
    } else if (first == u'n') {
      fail();  // "null" itself, and anything else that starts like it
    } else if (IsNumberText(valueText)) {
      child->kind = JsonKind::Number;
    } else {
      fail();
    }
  }
  children.Append(JsonNodeRef(child));
}

QString JsonValue::Stringify(int indent, bool omitName) {
  QString out;
  if (!omitName) {
    out += u'"';
    out += nameEscaped ? EscapeText(name) : name;
    out += u"\" : ";
  }
  // Done before the switch because parsing can turn a malformed container into Null. The other
  // kinds are written without being parsed.
  if (kind == JsonKind::Array || kind == JsonKind::Object) Parse();
  switch (kind) {
    case JsonKind::String:
      if (parsed) {
        out += u'"';
        // Text that came without escapes is written as it stands, so characters beyond ASCII stay
        // readable; text that had escapes is escaped in full.
        out += textEscaped ? EscapeText(text) : text;
        out += u'"';
      } else {
        // An unparsed string still has its quotes and backslashes, so restoring the escaped quotes
        // gives back the source spelling.
        out += QString(text).replace(QChar(kQuoteMarker), u'"');
      }
      break;
    case JsonKind::Null:
    case JsonKind::Number:
    case JsonKind::Bool:
      out += text;
      break;
    case JsonKind::Array:
    case JsonKind::Object: {
      const bool isArray = kind == JsonKind::Array;
      out += isArray ? u'[' : u'{';
      const std::int32_t count = children.Count();
      std::int32_t index = 0;
      for (JsonNodeRef& child : children) {
        out += u'\n';
        out += QString(indent + 1, u'\t');
        // Array elements go without a name, object members with one. An object with the member a =
        // 1 becomes a brace, a line with a tab and "a" : 1, and the closing brace on its own line;
        // an empty container stays on one line.
        out += child->Stringify(indent + 1, isArray);
        if (++index < count) out += u',';
      }
      if (count > 0) {
        out += u'\n';
        out += QString(indent, u'\t');
      }
      out += isArray ? u']' : u'}';
      break;
    }
  }
  return out;
}
