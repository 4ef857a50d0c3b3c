/*
 * Opens the address book window on demand and answers its questions with the program's own
 * dialogs, message box and menu. The first Open makes and fills the window; later ones show the
 * same object, served by the one host made in the constructor.
 */
#include "AddressBookForAppCenter.h"

#include <QCursor>

#include "AddressBookDlg.h"
#include "AddressBookHost.h"
#include "BCMenu.h"
#include "ContactModelCalls.h"
#include "EditTXLDlg.h"
#include "ShowMsgBox.h"
#include "StatementSupport.h"
#include "contactviews/dialogs/NamedGroupDlg.h"

namespace {

constexpr int kAddressBookGroupMode = 2;

class ProgramAddressBookHost final : public AddressBookHost {
 public:
  std::optional<QString> AskGroupName(QWidget* over, const QString&, const QString&,
                                      const QString& current) override {
    CNamedGroupDlg dialog(current, over, current.isEmpty(), 0, kAddressBookGroupMode);
    // The book refuses a taken name itself, with its message.
    dialog.SetChecks({[] { return ContactModelCalls::Current().OwnRecord().m_nState != 0; },
                      [](const QString&, bool, std::int32_t, int) { return true; }});
    if (dialog.DoModal() != 1) return std::nullopt;
    return dialog.Text();
  }
  void Tell(QWidget* over, const QString& text) override {
    ShowMsgBox(over, text, 0, QStringLiteral("提示"), 1, 0);
  }
  bool EditContact(QWidget* over, AddressBookEntry& entry, bool isNew) override {
    CEditTXLDlg dialog(over, isNew, entry,
                       [this](QWidget* on, const QString& text) { Tell(on, text); });
    if (dialog.DoModal() != 1) return false;
    // Assigned only when the dialog ended with 1, so the caller can tell a saved entry by the
    // returned true.
    entry = dialog.Entry();
    return true;
  }
  std::optional<int> ChooseFromMenu(QWidget* over, const QStringList& texts) override {
    BCMenu menu;
    // Menu ids start at 1 because 0 means nothing was chosen: the third text gets id 3 and comes
    // back as index 2.
    for (int i = 0; i < texts.size(); ++i)
      menu.AppendODMenu(texts[i], 0, static_cast<UINT>(i + 1));
    const QPoint at = QCursor::pos();
    const UINT chosen = TrackSkinPopupMenu(at.x(), at.y(), over, &menu);
    if (chosen == 0) return std::nullopt;
    return static_cast<int>(chosen) - 1;
  }
};

}  // namespace

AddressBookForAppCenter::AddressBookForAppCenter()
    : m_host(std::make_unique<ProgramAddressBookHost>()) {}

// Defined here, where both types are complete, as unique_ptr needs for deleting them. m_window is
// declared after m_host and so goes first, while the host it refers to still exists.
AddressBookForAppCenter::~AddressBookForAppCenter() = default;

void AddressBookForAppCenter::Open() {
  if (!m_window) {
    m_window = std::make_unique<CAddressBookDlg>(*m_host, MainDatabasePath());
    m_window->Create();
  }
  m_window->Open();
}
