#pragma once
// The program's reader and writer of JSON text (the answers of outside web services).
//
// A tree is a set of reference-counted nodes reached through JsonNodeRef handles. Reading only
// cleans the text and checks its outer brackets; each container is split the first time its
// children are asked for or it is written, and each string is decoded the first time its
// value is read. Malformed members and elements become null nodes; only a document without a
// matching outer pair of brackets is refused (std::invalid_argument). Writing gives indented
// text (LF, tabs, `"name" : value`). A tree and its handles belong to one thread at a time.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

enum class JsonKind : std::uint8_t {
  Null = 0,
  String = 1,
  Number = 2,
  Bool = 3,
  Array = 4,
  Object = 5
};

class JsonValue;

// A handle that holds one reference to a node.
class JsonNodeRef {
 public:
  // Takes over one reference that the caller holds.
  explicit JsonNodeRef(JsonValue* node) : m_node(node) {}
  JsonNodeRef(const JsonNodeRef& other);
  JsonNodeRef(JsonNodeRef&& other) noexcept : m_node(other.m_node) { other.m_node = nullptr; }
  JsonNodeRef& operator=(const JsonNodeRef& other);
  ~JsonNodeRef();

  // Copy on write: a node that other handles also hold is replaced by a deep copy.
  void MakeUnique();
  // The children of an array (elements) or object (members) in document order; nothing for
  // other kinds. The node is made unique and parsed first.
  JsonNodeRef* ChildrenBegin();
  JsonNodeRef* ChildrenEnd();

  QString GetName() const;
  // The decoded string, the text of a number or bool as read, "null" or empty for null.
  QString GetString() const;
  // An array or object written at indent level 0; empty for other kinds.
  QString ToText() const;

  JsonValue* operator->() const { return m_node; }
  JsonValue& operator*() const { return *m_node; }

 private:
  JsonValue* m_node;
};

// The children of a node; each child handle owns one reference to its child.
class JsonArray {
 public:
  void Append(JsonNodeRef child);
  void Clear() { m_items.clear(); }
  void Reserve(std::size_t capacity) { m_items.reserve(capacity); }
  JsonNodeRef* begin() { return m_items.data(); }
  JsonNodeRef* end() { return m_items.data() + m_items.size(); }
  const JsonNodeRef* begin() const { return m_items.data(); }
  const JsonNodeRef* end() const { return m_items.data() + m_items.size(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(m_items.size()); }

 private:
  std::vector<JsonNodeRef> m_items;
};

class JsonValue {
 public:
  // The root of the document; throws std::invalid_argument (empty message) when the cleaned
  // text does not begin with '[' and end with ']', or begin with '{' and end with '}'.
  static JsonNodeRef FromText(QStringView document);
  // An empty, parsed object.
  static JsonNodeRef NewObject();
  // A deep copy with reference count 1.
  static JsonValue* Duplicate(const JsonValue& source);

  // Takes the node apart once: decodes a string, reads a number, splits a container.
  void Parse();
  // The node as text at the given indent level; the name is left out for the root and for
  // array elements.
  QString Stringify(int indent, bool omitName);

  std::int32_t refCount = 1;
  JsonKind kind = JsonKind::Null;
  bool nameEscaped = false;
  QString name;
  // Before parsing: the value's own text as read. After parsing: the decoded string; empty for
  // a container; the text as read for a number or bool; "null" or empty for null.
  QString text;
  bool textEscaped = false;
  double number = 0;
  bool flag = false;
  JsonArray children;
  bool parsed = false;

 private:
  void ParseNumber();
  void SplitArray(QStringView source);
  void SplitObject(QStringView source);
  void AddChild(QStringView nameText, QStringView valueText);
  void BecomeNull();
};
