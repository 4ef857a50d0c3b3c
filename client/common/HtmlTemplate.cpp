/*
 * Builds a page from a template with named fields and repeatable sections. Parse turns the text
 * into a tree: each section holds its literal and field pieces, its nested sections and the output
 * collected so far. After Load, a caller enters a section, sets its fields, appends it once per
 * repetition and leaves it; Render then joins the top level with the collected output. The nested
 * sections and the cursor m_current use raw pointers, so a loaded object has to stay at its
 * address.
 */
#include "HtmlTemplate.h"

#include "Log.h"

namespace {

constexpr std::string_view kMarker = "@@";
constexpr std::string_view kSectionOpen = "<!-- ";
constexpr std::string_view kSectionClose = " -->";

QByteArray ToBytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Returns 0, or -7 when the file cannot be opened, -5 when it cannot be read whole and -3 when the
// markers do not fit together. Parsing adds to what the object already holds, so call FreeSection
// before loading again.
int HtmlTemplate::Load(const QString& path) {
  std::FILE* file = std::fopen(path.toUtf8().constData(), "rbe");
  if (!file) {
    LogError(__FILE__, __LINE__, u"fd == NULL  %s\r\n", path);
    return -7;
  }
  QByteArray text;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  bool complete = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  if (complete) {
    text.resize(size);
    complete = std::fread(text.data(), 1, static_cast<std::size_t>(size), file) ==
               static_cast<std::size_t>(size);
  }
  std::fclose(file);
  if (!complete) {
    LogError(__FILE__, __LINE__, u"TPL_READ_ERROR\r\n");
    return -5;
  }
  const std::string_view whole(text.constData(), static_cast<std::size_t>(text.size()));
  const int result = Parse(whole, 0, whole.size());
  if (result != 0) FreeSection();
  return result;
}

void HtmlTemplate::AddLiteral(std::string_view text) {
  if (!text.empty()) m_pieces.push_back(Piece{ToBytes(text), nullptr});
}

int HtmlTemplate::Parse(std::string_view whole, std::size_t begin, std::size_t end) {
  // Cutting only the end hides markers beyond this section while offsets still count from the
  // start of whole.
  const std::string_view text = whole.substr(0, end);
  std::size_t rest = begin;
  for (;;) {
    const std::size_t open = text.find(kMarker, rest);
    if (open == std::string_view::npos) {
      AddLiteral(text.substr(rest));
      return 0;
    }
    const std::size_t close = text.find(kMarker, open + kMarker.size());
    if (close == std::string_view::npos) return -3;
    const std::size_t afterClose = close + kMarker.size();
    const QByteArray name =
        ToBytes(text.substr(open + kMarker.size(), close - open - kMarker.size()));
    // "@@name@@" is a section marker only with exactly "<!-- " before it and " -->" after it;
    // otherwise it is a field.
    const bool isSection =
        open >= kSectionOpen.size() &&
        whole.substr(open - kSectionOpen.size(), kSectionOpen.size()) == kSectionOpen &&
        text.substr(afterClose, kSectionClose.size()) == kSectionClose;
    if (!isSection) {
      AddLiteral(text.substr(rest, open - rest));
      // Repeated uses of a name within a section share one entry, so a single SetField fills them
      // all. The entry lives on the heap, so the pointer kept in the piece stays valid as m_fields
      // grows.
      std::unique_ptr<FieldEntry>& field = m_fields[name];
      if (!field) field = std::make_unique<FieldEntry>();
      m_pieces.push_back(Piece{{}, field.get()});
      rest = afterClose;
      continue;
    }
    const std::size_t markerStart = open - kSectionOpen.size();
    if (markerStart > rest) AddLiteral(text.substr(rest, markerStart - rest));
    // Section names must be unique among siblings, since they are looked up by name alone.
    if (FindSection(name, this)) return -3;
    // The end marker repeats the start marker; it is searched for from its "@@" on, at least
    // one whole "<!-- " after the start marker.
    const std::size_t bodyStart = afterClose + kSectionClose.size();
    // In "<!-- @@row@@ -->X<!-- @@row@@ -->" open is 5 and bodyStart 16, so marker is "@@row@@
    // -->". It is found again at 22, the body is the range 16 to 17, and parsing goes on at 33.
    const std::string_view marker = text.substr(open, bodyStart - open);
    const std::size_t searchFrom = bodyStart + kSectionOpen.size();
    const std::size_t found =
        searchFrom <= text.size() ? text.find(marker, searchFrom) : std::string_view::npos;
    if (found == std::string_view::npos ||
        text.substr(found - kSectionOpen.size(), kSectionOpen.size()) != kSectionOpen) {
      return -3;
    }
    // The piece count at this moment records the section's place: RenderInto writes that many
    // pieces before it.
    auto entry = std::make_unique<SectionEntry>(
        SectionEntry{name, std::make_unique<HtmlTemplate>(), m_pieces.size()});
    entry->section->m_parent = this;
    if (entry->section->Parse(whole, bodyStart, found - kSectionOpen.size()) != 0) return -3;
    m_sections.push_back(std::move(entry));
    rest = found + marker.size();
  }
}

HtmlTemplate::SectionEntry* HtmlTemplate::FindSection(const QByteArray& name,
                                                      HtmlTemplate* section) {
  for (const auto& entry : section->m_sections) {
    if (entry->name == name) return entry.get();
  }
  return nullptr;
}

HtmlTemplate::FieldEntry* HtmlTemplate::FindField(const QByteArray& name, HtmlTemplate* section) {
  const auto found = section->m_fields.find(name);
  return found == section->m_fields.end() ? nullptr : found->second.get();
}

// On false the cursor has not moved, so the caller must then skip the matching LeaveSection, which
// would go up one level too far.
bool HtmlTemplate::EnterSection(const QByteArray& name) {
  SectionEntry* entry = FindSection(name, m_current);
  if (!entry) return false;
  m_current->m_current = entry->section.get();
  m_current = entry->section.get();
  return true;
}

void HtmlTemplate::LeaveSection() {
  if (m_current != this) m_current = m_current->m_parent;
}

// Looks in the current section only, not in its parents; an unknown name is ignored.
void HtmlTemplate::SetField(const QByteArray& name, const QByteArray& value) {
  if (FieldEntry* field = FindField(name, m_current)) field->value = value;
}

// The arguments are in the opposite order to SetField: text first, then name.
void HtmlTemplate::SetFieldUtf8(const QString& text, const QByteArray& name) {
  SetField(name, text.toUtf8());
}

void HtmlTemplate::SetFieldAll(HtmlTemplate* section, const QByteArray& name,
                               const QByteArray& value) {
  section->SetField(name, value);
  for (const auto& entry : section->m_sections)
    SetFieldAll(entry->section.get(), name, value);
}

void HtmlTemplate::RenderInto(QByteArray& out) const {
  std::size_t next = 0;
  const auto writePiecesUpTo = [&](std::size_t stop) {
    for (; next < stop; ++next) {
      const Piece& piece = m_pieces[next];
      out += piece.field ? piece.field->value : piece.text;
    }
  };
  for (const auto& entry : m_sections) {
    writePiecesUpTo(entry->position);
    // Uses the output collected by AppendSection, so a section that was never appended leaves
    // nothing in the page.
    out += entry->section->m_output;
  }
  writePiecesUpTo(m_pieces.size());
}

void HtmlTemplate::AppendSection() {
  HtmlTemplate* section = m_current;
  if (section == this) return;
  QByteArray copy;
  section->RenderInto(copy);
  section->m_output += copy;
  // Nested output is already in the copy; clearing it lets the next repetition start without the
  // previous one's rows. Field values are kept, so a field not set again repeats its last value.
  for (const auto& entry : section->m_sections)
    entry->section->m_output.clear();
}

QByteArray HtmlTemplate::Render() const {
  QByteArray out;
  RenderInto(out);
  return out;
}

// A result below the page size means that the write was cut short.
qsizetype HtmlTemplate::WriteToFile(std::FILE* file) const {
  const QByteArray page = Render();
  return static_cast<qsizetype>(
      std::fwrite(page.constData(), 1, static_cast<std::size_t>(page.size()), file));
}

void HtmlTemplate::FreeSection() {
  m_pieces.clear();
  m_output.clear();
  m_sections.clear();
  m_fields.clear();
  // The cursor may point into a section that was just destroyed.
  m_current = this;
}
