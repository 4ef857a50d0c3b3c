#pragma once
// The scripts that the program's page views run over their pages, composed with every text
// passed as a string value (never as script text).

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The texts as a script's array of strings.
QString ScriptStrings(const QStringList& texts);
// A call of the page's function with the texts as its arguments that gives {ran, value}: ran
// false when the function is missing or throws. Nothing for a name that is no plain script
// name.
std::optional<QString> PageFunctionCall(const QString& function, const QStringList& args);
// What such a call gave: whether it ran, and its value.
struct PageFunctionOutcome {
  bool ran = false;
  QVariant value;
};
PageFunctionOutcome ReadPageFunctionOutcome(const QVariant& result);
// Replaces every style sheet of the page whose text holds an "html {" rule by the css; gives
// how many it replaced.
QString SkinStyleScript(const QString& css);
