#pragma once
// Fills HTML page templates with field values and repeated sections.
//
// A template is 8-bit text (UTF-8) with two marker forms: a field "@@name@@", replaced by the
// field's current value, and a section, the text between two identical markers
// "<!-- @@name@@ -->", emitted once for every time the caller appends it, each copy with the
// values its fields had then. Sections nest. Values are inserted as they are given: callers
// escape outside text before they set it.
//
// Filling: EnterSection(name) makes a sub-section of the current section current; SetField
// sets its fields; AppendSection appends one filled copy; LeaveSection returns to the
// enclosing section. Fields of the root are set while no section is entered.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class HtmlTemplate {
 public:
  struct FieldEntry {
    QByteArray value;
  };
  struct SectionEntry {
    QByteArray name;
    std::unique_ptr<HtmlTemplate> section;
    std::size_t position;  // index of the enclosing section's piece that follows the section
  };

  HtmlTemplate() = default;
  HtmlTemplate(const HtmlTemplate&) = delete;
  HtmlTemplate& operator=(const HtmlTemplate&) = delete;

  // 0; -3 when the text does not parse (an "@@" without partner, a section name used twice in
  // one section, a section without its end marker); -5 when the file cannot be read whole;
  // -7 when it does not open. After a failure the template is empty.
  int Load(const QString& path);

  // The direct sub-section of that name of the section, or null.
  static SectionEntry* FindSection(const QByteArray& name, HtmlTemplate* section);
  // The field of that name in the section's own text, or null.
  static FieldEntry* FindField(const QByteArray& name, HtmlTemplate* section);

  // Makes the named sub-section of the current section current; false when there is none.
  bool EnterSection(const QByteArray& name);
  // Makes the section that encloses the current one current.
  void LeaveSection();

  // Sets a field of the current section; an unknown name does nothing.
  void SetField(const QByteArray& name, const QByteArray& value);
  void SetFieldUtf8(const QString& text, const QByteArray& name);
  // Sets the field in the section and, recursively, in every sub-section.
  static void SetFieldAll(HtmlTemplate* section, const QByteArray& name, const QByteArray& value);

  // Appends one filled copy of the current section to its output; the copies of its
  // sub-sections move into that copy. Nothing when no section is entered.
  void AppendSection();

  // The finished page of the root.
  qsizetype OutputLength() const { return Render().size(); }
  QByteArray Render() const;
  // Writes the finished page; returns the number of bytes written.
  qsizetype WriteToFile(std::FILE* file) const;

  // Frees everything the section holds, sub-sections included; it is empty afterwards.
  void FreeSection();

 private:
  struct Piece {
    QByteArray text;
    FieldEntry* field = nullptr;  // a field reference when set
  };

  int Parse(std::string_view whole, std::size_t begin, std::size_t end);
  void AddLiteral(std::string_view text);
  // The section's pieces with the copies of its sub-sections at their places.
  void RenderInto(QByteArray& out) const;

  std::vector<Piece> m_pieces;
  QByteArray m_output;
  std::vector<std::unique_ptr<SectionEntry>> m_sections;
  std::map<QByteArray, std::unique_ptr<FieldEntry>> m_fields;
  HtmlTemplate* m_current = this;
  HtmlTemplate* m_parent = nullptr;
};
