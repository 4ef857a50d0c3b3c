#include "ControlCharacterFilter.h"

#include "Validation.h"

QValidator::State ControlCharacterFilter::validate(QString& text, int& position) const {
  if (!HasControlCharacters(text)) return Acceptable;
  // The caret keeps its place among the characters that stay.
  position = int(WithoutControlCharacters(QStringView(text).left(position)).size());
  text = WithoutControlCharacters(text);
  return Acceptable;
}
