/*
 * Checks a JSON reader and writer that works on demand: a container keeps its text until its
 * children are needed, and a string is decoded when it is read. What a test calls first therefore
 * matters, since an unread string is written back as it came and a read one may be escaped anew.
 * Handles share nodes by reference count, and iterating a shared node gives that handle a copy of
 * its own.
 */
#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>
#include <vector>

#include "JsonValue.h"

namespace {

// Takes the handle by reference because iterating parses its node and may swap a shared node for a
// copy. With a handle passed by value the caller would keep the unparsed node.
std::vector<JsonNodeRef> Children(JsonNodeRef& node) {
  return std::vector<JsonNodeRef>(node.ChildrenBegin(), node.ChildrenEnd());
}

struct WriteCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique within its list.
  const char* name;
  const char16_t* document;
  const char16_t* written;
};

class JsonWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(JsonWriteTest, WritesExactText) {
  // Nothing is read between parsing and writing, so the expected text shows what ToText makes of
  // untouched nodes.
  JsonNodeRef root = JsonValue::FromText(GetParam().document);
  EXPECT_EQ(root.ToText(), QString::fromUtf16(GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonWriteTest,
    ::testing::Values(
        WriteCase{"Object", u"{\"a\":1}", u"{\n\t\"a\" : 1\n}"},
        WriteCase{"EmptyArray", u"[]", u"[]"}, WriteCase{"EmptyObject", u"{}", u"{}"},
        WriteCase{
            "Nested", u"{\"a\":[1,\"x\"],\"b\":{\"c\":true,\"d\":null}}",
            u"{\n\t\"a\" : [\n\t\t1,\n\t\t\"x\"\n\t],\n\t\"b\" : {\n\t\t\"c\" : true,\n\t\t\"d\" "
            u": null\n\t}\n}"},
        // Blanks and comments go; Chinese text without escapes stays as it is.
        WriteCase{"BlanksAndComments", u" { # note\n \"s\" : \"中文 x\" // end\n /* c */ }",
                  u"{\n\t\"s\" : \"中文 x\"\n}"},
        // An unread string is written as it came, escapes included.
        WriteCase{"UnreadString", u"[\"a\\nb中\",\"q\\\"q\"]",
                  u"[\n\t\"a\\nb中\",\n\t\"q\\\"q\"\n]"},
        // A member with nothing after its colon is written with an empty value.
        WriteCase{"MemberWithoutValue", u"{\"e\":}", u"{\n\t\"e\" : \n}"},
        // A name that held an escape is written escaped.
        WriteCase{"EscapedName", u"{\"a\\tb\":-2}", u"{\n\t\"a\\tb\" : -2\n}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonValueTest, ReadStringIsWrittenBackEscaped) {
  JsonNodeRef root = JsonValue::FromText(u"[\"a\\nb中\",\"plain中\"]");
  for (JsonNodeRef& child : Children(root))
    child.GetString();
  EXPECT_EQ(root.ToText(), QStringLiteral("[\n\t\"a\\nb\\u4E2D\",\n\t\"plain中\"\n]"));
}

struct ValueCase {
  const char* name;
  const char16_t* document;  // an array of one element, or an object of one member
  JsonKind kind;
  const char16_t* text;  // GetString of the value
  // Compared only when kind is Number; the other cases put 0 here.
  double number;
};

class JsonValueCaseTest : public ::testing::TestWithParam<ValueCase> {};

// Bad values don't throw. 1E5 with its capital E and the cut "tru" turn into Null and read as
// "null", while a member without a value is also Null but reads as empty text.
TEST_P(JsonValueCaseTest, ReadsOneValue) {
  JsonNodeRef root = JsonValue::FromText(GetParam().document);
  const std::vector<JsonNodeRef> children = Children(root);
  ASSERT_EQ(children.size(), 1u);
  JsonNodeRef value = children[0];
  EXPECT_EQ(value.GetString(), QString::fromUtf16(GetParam().text));
  EXPECT_EQ(value->kind, GetParam().kind);
  if (GetParam().kind == JsonKind::Number) {
    EXPECT_DOUBLE_EQ(value->number, GetParam().number);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonValueCaseTest,
    ::testing::Values(
        ValueCase{"Exponent", u"{\"n\":-1.5e+3}", JsonKind::Number, u"-1.5e+3", -1500},
        ValueCase{"Fraction", u"[0.25]", JsonKind::Number, u"0.25", 0.25},
        ValueCase{"CapitalExponent", u"{\"n\":1E5}", JsonKind::Null, u"null", 0},
        ValueCase{"CutLiteral", u"{\"t\":tru}", JsonKind::Null, u"null", 0},
        ValueCase{"True", u"{\"t\":true}", JsonKind::Bool, u"true", 0},
        ValueCase{"MissingValue", u"{\"e\":}", JsonKind::Null, u"", 0},
        ValueCase{"EscapedQuote", u"[\"q\\\"q\"]", JsonKind::String, u"q\"q", 0},
        ValueCase{"SimpleEscapes", u"[\"\\b\\f\\n\\r\\t\\v\\/\\'\\\\\"]", JsonKind::String,
                  u"\b\f\n\r\t\v/'\\", 0},
        ValueCase{"OctalHexUnicode", u"[\"\\101\\x41\\u0041\\q\"]", JsonKind::String, u"AAA", 0},
        ValueCase{"SurrogatePair", u"[\"\\uD83D\\uDE00\"]", JsonKind::String, u"😀", 0},
        // Escapes cut short by the end of the string read only what is there.
        ValueCase{"CutUnicodeEscape", u"[\"\\u12\"]", JsonKind::String, u"12", 0},
        ValueCase{"CutHexEscape", u"[\"a\\x\"]", JsonKind::String, u"a", 0},
        ValueCase{"OctalBell", u"[\"\\7\"]", JsonKind::String, u"\x07", 0},
        ValueCase{"Colon", u"[\"a:b\"]", JsonKind::String, u"a:b", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonValueTest, ColonInsideStringIsNotTopLevel) {
  JsonNodeRef root = JsonValue::FromText(u"[1,\"a:b\"]");
  const std::vector<JsonNodeRef> children = Children(root);
  // A colon in quotes separates nothing, so the array keeps two elements instead of becoming Null.
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[1].GetString(), QStringLiteral("a:b"));
}

TEST(JsonValueTest, BareColonElementMakesArrayNull) {
  JsonNodeRef root = JsonValue::FromText(u"[1,a:b]");
  // Called only to make the array parse; before that its kind would not show the error. The bare
  // colon then turns the whole array into Null.
  root.ChildrenBegin();
  EXPECT_EQ(root->kind, JsonKind::Null);
  EXPECT_EQ(root->children.Count(), 1);  // the element read before stays
  // An array spoilt this way is written as no text at all, not as "null".
  EXPECT_EQ(root.ToText(), QString());
}

TEST(JsonValueTest, ObjectMembersInOrderWithDecodedNames) {
  JsonNodeRef root = JsonValue::FromText(u"{\"a\":1,\"b\\u0041\":{\"c\":[true,false]}}");
  const std::vector<JsonNodeRef> members = Children(root);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].GetName(), QStringLiteral("a"));
  EXPECT_EQ(members[1].GetName(), QStringLiteral("bA"));
  // Copied into a handle of its own because Children needs one it may change, and the vector is
  // const.
  JsonNodeRef inner = members[1];
  const std::vector<JsonNodeRef> innerMembers = Children(inner);
  ASSERT_EQ(innerMembers.size(), 1u);
  JsonNodeRef list = innerMembers[0];
  const std::vector<JsonNodeRef> flags = Children(list);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_TRUE(flags[0]->flag);
  EXPECT_FALSE(flags[1]->flag);
}

TEST(JsonValueTest, RefusesDocumentsWithoutOuterBrackets) {
  // These fail at once rather than on first reading: a byte order mark, a bare word or other
  // character before the bracket, an empty text, a missing closing bracket, and a string left
  // open, also by a backslash at the very end. In {"a":"b} the brace belongs to the open string
  // and closes nothing.
  for (const char16_t* document :
       {u"\uFEFF{\"a\":1}", u"abc", u"", u"[1,2", u"{\"a\":1", u"{\"a\":\"b}", u"/x{}",
        u"\u00e9{\"a\":1}", u"[\"\\", u"{\"a\":\"b\\"}) {
    EXPECT_THROW(JsonValue::FromText(document), std::invalid_argument)
        << QString::fromUtf16(document).toStdString();
  }
}

TEST(JsonValueTest, IteratingASharedNodeCopiesIt) {
  JsonNodeRef first = JsonValue::FromText(u"[1,2]");
  JsonNodeRef second = first;
  EXPECT_EQ(first->refCount, 2);
  // Iterating through second gives it a node of its own with the parsed children. The first handle
  // is then the only user of the old node, which still holds its unparsed text.
  EXPECT_EQ(Children(second).size(), 2u);
  EXPECT_NE(&*first, &*second);
  EXPECT_EQ(first->refCount, 1);
  EXPECT_FALSE(first->parsed);
  EXPECT_EQ(first->text, QStringLiteral("[1,2]"));
}

TEST(JsonValueTest, AssignmentReplacesNewObject) {
  JsonNodeRef handle = JsonValue::NewObject();
  EXPECT_EQ(handle.ToText(), QStringLiteral("{}"));
  handle = JsonValue::FromText(u"{\"k\":\"v\"}");
  // The temporary handle is gone by now, so a count of 1 shows that the assignment left no extra
  // reference behind.
  EXPECT_EQ(handle->refCount, 1);
  EXPECT_EQ(Children(handle).at(0).GetString(), QStringLiteral("v"));
}

}  // namespace
