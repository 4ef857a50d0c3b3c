#pragma once
// The filter of a single-line edit that takes no control characters: whatever is typed, pasted
// or set, the edit keeps the text without them (a pasted "name\0x" becomes "namex").

#include <QValidator>

class ControlCharacterFilter : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& text, int& position) const override;
};
