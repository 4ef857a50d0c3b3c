/*
 * Answers the settings windows' questions with the program's message box, Qt's file choosers and
 * the contact picker, unless a replacement is registered. Both file-level pointers are borrowed
 * and never deleted here, so whoever sets one has to reset it before the object it points to goes.
 */
#include "SetupPrompts.h"

#include <QFileDialog>

#include "ContactStore.h"
#include "FileRuleSet.h"
#include "ShowMsgBox.h"
#include "contactviews/dialogs/UserSelDlg.h"

namespace {

const CContactStore* g_store = nullptr;

class DesktopPrompts final : public SetupPrompts {
 public:
  int Tell(QWidget* parent, const QString& text, int buttons, int layout) override {
    return ShowMsgBox(parent, text, buttons == 0 ? 0 : 1, QStringLiteral("提示"), 0, buttons,
                      layout);
  }
  std::optional<QString> ChooseFolder(QWidget* parent, const QString& title) override {
    // Qt reports a cancelled chooser as an empty string, which becomes no value.
    const QString folder = QFileDialog::getExistingDirectory(parent, title);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
  }
  std::optional<QString> ChooseWaveFile(QWidget* parent, const QString& folder) override {
    const QString file =
        QFileDialog::getOpenFileName(parent, QString(), folder, QStringLiteral("(*.wav)"));
    if (file.isEmpty()) return std::nullopt;
    return file;
  }
  std::optional<Senders> ChooseSenders(QWidget* parent, const QString& currentIds) override {
    if (!g_store) return std::nullopt;
    CUserSelDlg::Request request;
    QStringList ids;
    SplitToStringList(currentIds, u';', ids);
    // Ids without a cached contact are left out of the preselection; text that is no number
    // becomes 0 through toInt and is looked up as such.
    for (const QString& id : ids)
      if (const ContactInfo* known = g_store->FindCached(id.trimmed().toInt()))
        request.preset.push_back(*known);
    const std::optional<std::vector<std::int32_t>> chosen =
        CUserSelDlg::Pick(parent, *g_store, request);
    if (!chosen) return std::nullopt;
    QStringList chosenIds, names;
    // Ids and names grow in step, so the nth name belongs to the nth id. With 17 cached as "Li"
    // and 23 not cached, the results are "17;23" and "Li;23".
    for (std::int32_t id : *chosen) {
      const ContactInfo* contact = g_store->FindCached(id);
      chosenIds.append(QString::number(id));
      names.append(contact ? contact->m_strName : QString::number(id));
    }
    return Senders{chosenIds.join(u';'), names.join(u';')};
  }
};

SetupPrompts* g_registered = nullptr;

}  // namespace

SetupPrompts& SetupPrompts::Program() {
  static DesktopPrompts desktop;
  return g_registered ? *g_registered : desktop;
}

void SetupPrompts::SetProgram(SetupPrompts* prompts) {
  g_registered = prompts;
}

void SetupPrompts::SetContactStore(const CContactStore* store) {
  g_store = store;
}
