/*
 * Drives the setup wizard as a small state machine: m_nStep selects the visible page and OnNext
 * decides what leaving it means. Buttons, keys and a worker's successful result all arrive at
 * OnNext, so a finished worker advances the progress page just as a click advances the others.
 * m_nOperation, set when a worker is chosen, later decides which pages follow and whether the
 * finish actions run. m_strInstallFolder is shared by the worker, the desktop links and the finish
 * actions, so it has to be final before the worker starts.
 */
#include "VantorixInstallDlg.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

#include "DesktopEntry.h"
#include "Edition.h"
#include "FeatureDlg.h"
#include "FinishDlg.h"
#include "FolderRules.h"
#include "InstallMsgBox.h"
#include "InstallProcess.h"
#include "InstallProgressDlg.h"
#include "InstallRecord.h"
#include "InstallSkin.h"
#include "LanguageStrings.h"
#include "LegacySystem.h"
#include "LicenseDlg.h"
#include "PathDlg.h"
#include "RepairDlg.h"
#include "SystemFunctions.h"
#include "UninstallProcess.h"
#include "WelcomeDlg.h"

using LanguageStrings::GetLanguageString;

namespace {

const QString kAppCaption = QStringLiteral("Pelquardo安装");
// Fits between the painted parts of the window: right of the 161-pixel band, below the 41-pixel
// caption, and ending at y 411 (41 + 370), where the separator line is drawn.
const QRect kPageRect(161, 41, 378, 370);

// One row per step, indexed by m_nStep. nextText is a string table index, because the Next button
// changes its wording from step to step.
struct StepLook {
  int nextText;
  bool back, next, cancel;
  bool closeOff;  // the close box goes off (else it is left as it is)
};
// The buttons of each step (Back text 1 and Cancel text 4 throughout).
const StepLook kSteps[7] = {
    {2, false, true, true, false}, {5, true, true, true, false}, {2, false, false, false, true},
    {6, false, true, false, true}, {2, true, true, true, false}, {2, false, true, false, true},
    {2, false, true, true, false},
};

}  // namespace

// Builds the context for a real run; tests can fill the same fields with their own functions. The
// legacy object is static because the context and the workers hold only a plain pointer to it.
InstallerContext InstallerContext::FromSystem(const QString& installerFolder) {
  static NullLegacySystem legacy;
  InstallerContext context;
  context.paths = InstallPaths::FromEnvironment(geteuid() == 0);
  context.payload = installerFolder + QStringLiteral("/vantorix");
  context.legacy = &legacy;
  context.findProcess = [](const QString& name) { return FindProcessByName(name); };
  // The layout and icon codes are accepted to match the signature of ask but are not used by this
  // message box.
  context.ask = [](int buttons, const QString& text, int, int, const QString& caption,
                   bool defaultFirst) {
    return CInstallMsgBox::ShowMessage(buttons, nullptr, text, caption, defaultFirst);
  };
  context.openFile = [](const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  };
  context.startProgram = [](const QString& path) {
    QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
  };
  // Depends on paths, so it must follow the FromEnvironment assignment.
  context.defaultFolder = context.paths.defaultParent + QLatin1Char('/') + Edition().productFolder;
  return context;
}

CVantorixInstallDlg::CVantorixInstallDlg(InstallerContext context) : m_context(std::move(context)) {
  m_bCaptionDrag = true;
}

CVantorixInstallDlg::~CVantorixInstallDlg() = default;

// Builds controls and pages once, then picks the opening step. The pages must exist before
// ShowStep, which touches all seven of them.
bool CVantorixInstallDlg::OnInitDialog() {
  CExDialog::OnInitDialog();
  setFixedSize(540, 467);
  setWindowTitle(GetLanguageString(0));
  // Indexed by element id; the ids start at 1, so the first value only fills the unused slot 0.
  const int kinds[] = {0,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kPushButton,
                       CExControl::kLabel};
  for (int id = kClose; id <= kTitle; ++id) {
    CExControl& element = Button(id);
    element.m_nID = id;
    element.m_nKind = kinds[id];
    element.SetFont(12, 400, false, QStringLiteral("宋体"));
    element.m_clrText = element.m_clrHover = RGB(0x1C, 0x3D, 0x4E);
    // The control is registered by address, which stays valid because m_elements is a fixed array
    // living as long as the wizard.
    AddControl(id, &element);
  }
  Button(kClose).SetImage(InstallSkin::Image(InstallSkin::Picture::Close), 3);
  Button(kClose).m_nFrameCount = 3;
  Button(kClose).MoveTo(QRect(width() - 40, 0, 40, 24));
  for (int id : {kBack, kNext, kCancel}) {
    Button(id).SetImage(InstallSkin::Image(InstallSkin::Picture::Button), 4);
    Button(id).m_nFocusStyle = 2;
  }
  // With a width of 540 the three buttons start at x 278, 362 and 446. Each is 74 wide, which
  // leaves gaps of 10 and a right margin of 20.
  Button(kBack).MoveTo(QRect(width() - 262, height() - 42, 74, 27));
  Button(kNext).MoveTo(QRect(width() - 178, height() - 42, 74, 27));
  Button(kCancel).MoveTo(QRect(width() - 94, height() - 42, 74, 27));
  CExControl& title = Button(kTitle);
  title.m_clrText = title.m_clrHover = RGB(0xFF, 0xFF, 0xFF);
  title.MoveTo(QRect(20, 15, 150, 15));
  title.m_strText = Edition().wizardTitle;
  for (int id : {kBack, kNext, kCancel}) {
    AddTabStopControl(&Button(id));
  }
  BuildTabOrder();

  m_pWelcome = new CWelcomeDlg(this);
  m_pLicense = new CLicenseDlg(this);
  m_pProgress = new CInstallProgressDlg(this);
  m_pFinish = new CFinishDlg(this);
  m_pFeature = new CFeatureDlg(this);
  m_pPath = new CPathDlg(this, m_context.defaultFolder);
  m_pRepair = new CRepairDlg(this);
  for (int step = 0; step < 7; ++step) {
    Page(step)->CreatePage();
    Page(step)->setGeometry(kPageRect);
  }

  // An installation named by the install record opens on the repair-or-remove step.
  if (const auto record =
          InstallRecord::Read(m_context.paths.RecordPath(Edition().productFolder))) {
    m_strInstallFolder = InstallRecord::InstallFolderOf(record->uninstallString);
    m_nStep = 6;
  }
  // Only edition 0 looks for an older product. This runs after the record lookup, so an older
  // product found here replaces the recorded folder.
  if (Edition().number == 0 && m_context.legacy != nullptr) {
    QString older = m_context.legacy->OlderProductFolder();
    if (!older.isEmpty()) {
      // Drops one trailing slash, "/opt/old/" becoming "/opt/old", while the length test keeps a
      // bare "/" from turning into an empty string.
      if (older.size() > 1 && older.endsWith(QLatin1Char('/'))) {
        older.chop(1);
      }
      m_bOldProduct = true;
      m_strInstallFolder = older;
      m_nStep = 6;
    }
  }
  ShowStep(m_nStep);
  Button(kNext).SetFocusMark();
  return true;
}

// The array order defines the step numbers and must match the rows of kSteps. A step outside 0 to
// 6 gives null.
CInstallPage* CVantorixInstallDlg::Page(int step) const {
  CInstallPage* pages[7] = {m_pWelcome, m_pLicense, m_pProgress, m_pFinish,
                            m_pPath,    m_pFeature, m_pRepair};
  return step >= 0 && step < 7 ? pages[step] : nullptr;
}

// Makes one page visible and sets the buttons from kSteps. The step must be 0 to 6, as it indexes
// the table unchecked.
void CVantorixInstallDlg::ShowStep(int step) {
  m_nStep = step;
  for (int i = 0; i < 7; ++i) {
    Page(i)->setVisible(i == step);
  }
  const StepLook& look = kSteps[step];
  Button(kBack).m_strText = GetLanguageString(1);
  Button(kNext).m_strText = GetLanguageString(look.nextText);
  Button(kCancel).m_strText = GetLanguageString(4);
  Button(kBack).m_bEnabled = look.back;
  Button(kNext).m_bEnabled = look.next;
  Button(kCancel).m_bEnabled = look.cancel;
  // The close box is only ever switched off here; a later step with closeOff false does not bring
  // it back.
  if (look.closeOff) {
    Button(kClose).m_bEnabled = false;
  }
  update();
}

// Returns the box's result code, which callers compare with 6 for Yes or 2 for Cancel.
int CVantorixInstallDlg::Ask(int buttons, int text, int layout, int icon, bool defaultFirst) {
  return m_context.ask(buttons, GetLanguageString(text), layout, icon, GetLanguageString(0),
                       defaultFirst);
}

void CVantorixInstallDlg::Inform(const QString& text) {
  m_context.ask(0, text, 3, 0, GetLanguageString(0), false);
}

bool CVantorixInstallDlg::ProgramRunning(bool olderProduct) {
  std::vector<std::pair<QString, int>> programs;
  if (olderProduct) {
    programs = {{QStringLiteral("Vantorix"), 12},
                {QStringLiteral("Kiv"), 13},
                {QStringLiteral("Update"), 11}};
  } else {
    programs = Edition().blockers;
  }
  // The list order matters: the first match decides which message appears, and the remaining
  // programs are not looked up. A true result tells the caller to stay on its step.
  for (const auto& [name, message] : programs) {
    if (m_context.findProcess(name) != 0) {
      Inform(GetLanguageString(message));
      return true;
    }
  }
  return false;
}

// Used for both a new installation and a repair. All fields are set before Start because the
// worker may read them as soon as it runs, and no pointer is kept since the worker is marked to
// delete itself.
void CVantorixInstallDlg::StartInstall(const QString& target) {
  auto* worker = new CInstallProcess;
  worker->m_bAutoDelete = true;
  worker->m_pWnd = this;
  worker->m_strSource = m_context.payload;
  worker->m_strTarget = target;
  worker->m_bOldProduct = m_bOldProduct;
  worker->m_paths = m_context.paths;
  worker->m_pLegacy = m_context.legacy;
  worker->m_nEdition = Edition().number;
  worker->Start();
}

// Each failed check returns before a worker exists, leaving the wizard on the folder page for
// another try.
void CVantorixInstallDlg::NextFromFolder() {
  m_nOperation = 0;
  m_strInstallFolder = m_pPath->PathText();
  if (!FolderRules::IsValidInstallPath(m_strInstallFolder)) {
    m_context.ask(0, QStringLiteral("路径有误，请重新输入！"), 3, 0, kAppCaption, false);
    // Queued so that the focus moves after this handler has returned. With m_pPath as the context
    // object, Qt drops the call if the page is destroyed first.
    QMetaObject::invokeMethod(
        m_pPath, [path = m_pPath] { path->OnFocusPath(1); }, Qt::QueuedConnection);
    return;
  }
  // Converts bytes to megabytes in floating point, so fractions count: 524288000 bytes are exactly
  // 500 MB, and having exactly the needed amount passes.
  if (static_cast<double>(m_pPath->m_nFreeSpace) / 1048576.0 < Edition().spaceNeededMb) {
    m_context.ask(0, QStringLiteral("磁盘空间不足，请进行磁盘清理或选择其他磁盘分区重新安装！"), 3,
                  0, kAppCaption, false);
    return;
  }
  // The adjusted path goes back into the member, not a local, because MakeDesktopLinks and
  // FinishActions build their targets from it later. mkpath also succeeds when the folder already
  // exists.
  m_strInstallFolder =
      FolderRules::ApplyProductFolderRule(m_strInstallFolder, Edition().productFolder);
  if (!QDir().mkpath(m_strInstallFolder)) {
    Inform(GetLanguageString(64));
    return;
  }
  StartInstall(m_strInstallFolder);
  ShowStep(2);
}

// Box 6 selects repair; otherwise the step means removal. The check for running programs comes
// first and covers both.
void CVantorixInstallDlg::NextFromRepair() {
  if (ProgramRunning(m_bOldProduct)) {
    return;
  }
  if (m_pRepair->IsChecked(6)) {
    // The folder is settled before the worker starts: the files, the links and the finish
    // actions all use the same one.
    m_nOperation = 1;
    ShowStep(2);
    QDir().mkpath(m_strInstallFolder);
    StartInstall(m_strInstallFolder);
    return;
  }
  m_nOperation = 2;
  // Asked while step 6 is still showing, because ShowStep(2) would turn the close box off for
  // good. Any answer but Yes returns to the choice, and the next press sets m_nOperation anew.
  if (Ask(4, 61, 1, 1, true) != 6) {
    ShowStep(6);
    return;
  }
  ShowStep(2);
  // Yes (6) keeps the user data; any other result makes the worker remove it. The worker is
  // created only after this answer, as it needs the flag before Start.
  const bool keepUserData = Ask(4, 62, 1, 1, true) == 6;
  // The progress page is shared with installing, so its labels are replaced for a removal.
  m_pProgress->SetElementText(1, GetLanguageString(36));
  m_pProgress->SetElementText(2, GetLanguageString(37));
  auto* worker = new CUninstallProcess;
  worker->m_bAutoDelete = true;
  worker->m_pWnd = this;
  worker->m_strInstallFolder = m_strInstallFolder;
  worker->m_bRemoveUserData = !keepUserData;
  worker->m_bOldProduct = m_bOldProduct;
  worker->m_paths = m_context.paths;
  worker->m_pLegacy = m_context.legacy;
  worker->m_nEdition = Edition().number;
  worker->Start();
}

// Runs when the worker has succeeded. A new installation goes on to the options, while a plain
// repair or a removal jumps to the finish page with its choices hidden.
void CVantorixInstallDlg::NextFromProgress() {
  // Repairing an older product continues as a new installation: resetting m_nOperation to 0 leads
  // through the options page and lets OnNext run FinishActions at the end.
  if (m_nOperation == 1 && m_bOldProduct) {
    m_pFinish->SetElementText(1, GetLanguageString(60));
    m_nOperation = 0;
    ShowStep(5);
  } else if (m_nOperation == 1 || m_nOperation == 2) {
    m_pFinish->SetElementText(1, GetLanguageString(m_nOperation == 1 ? 60 : 63));
    m_pFinish->HideChoices();
    ShowStep(3);
  } else {
    ShowStep(5);
  }
}

void CVantorixInstallDlg::MakeDesktopLinks() {
  const EditionInfo& edition = Edition();
  for (const EditionInfo::DesktopLink& link : edition.desktopLinks) {
    // link.option is the id of a check box on the options page, so an edition's link table and
    // that page must agree on the ids.
    if (!m_pFeature->IsChecked(link.option)) {
      continue;
    }
    DesktopEntry::Entry entry;
    entry.name = link.stem;
    entry.target = m_strInstallFolder + QLatin1Char('/') + link.target;
    entry.categories = QStringLiteral("Network;InstantMessaging;");
    const QString path = m_context.paths.desktop + QLatin1Char('/') +
                         InstallPaths::EntryFileName(edition.productFolder, link.stem);
    DesktopEntry::CreateShortcut(entry, path);
  }
}

// Carries out the choices of the finish page. OnNext calls it only for operation 0, since the
// other operations hide those choices.
void CVantorixInstallDlg::FinishActions() {
  const EditionInfo& edition = Edition();
  const QString folder = m_strInstallFolder;
  if (edition.mailAssociation) {
    // The mail program opens mail files, and with the mail-link box also mail links.
    DesktopEntry::Entry entry;
    entry.name = edition.mainProgram;
    entry.target = folder + QLatin1Char('/') + edition.mainProgram;
    // In a desktop entry, %u stands for the single file or link being opened, so one entry serves
    // both mail files and mail links.
    entry.argument = QStringLiteral("%u");
    entry.categories = QStringLiteral("Network;Email;");
    QStringList types = {QStringLiteral("message/rfc822")};
    if (m_pFinish->IsChecked(6)) {
      types.append(QStringLiteral("x-scheme-handler/mailto"));
    }
    entry.mimeTypes = types;
    // The same id names the entry file and registers the defaults.
    // CUninstallProcess::RemoveEntries rebuilds it from the same two values, so change both
    // together.
    const QString id = InstallPaths::EntryFileName(edition.productFolder, edition.mainProgram);
    DesktopEntry::CreateShortcut(entry, m_context.paths.applications + QLatin1Char('/') + id);
    DesktopEntry::SetMimeDefaults(m_context.paths.mimeapps, id, types, false);
    NotifyShellChanged(m_context.paths.applications);
  }
  if (m_pFinish->IsChecked(3)) {
    m_context.openFile(folder + QStringLiteral("/readme.txt"));
  }
  // The two start boxes depend on the edition: edition 0 honours both, edition 1 only box 4, and
  // edition 3 only box 5.
  if (edition.number <= 1 && m_pFinish->IsChecked(4)) {
    m_context.startProgram(folder + QStringLiteral("/VantorixM"));
  }
  if (edition.number != 1 && m_pFinish->IsChecked(5)) {
    m_context.startProgram(folder + QLatin1Char('/') + edition.mainProgram);
  }
}

void CVantorixInstallDlg::End(int result) {
  // Stored before the dialog is closed, so that Result() already holds the code when the dialog
  // ends.
  m_nResult = result;
  EndDialogEx(result);
}

// The single way forward, called by the Next button, by HandleKey and by event() on a worker's
// success. Each case either shows the next step or leaves that to a helper, which may stay where
// it is.
void CVantorixInstallDlg::OnNext() {
  switch (m_nStep) {
    case 0:
      if (!ProgramRunning(false)) {
        ShowStep(1);
      }
      return;
    case 1:
      ShowStep(4);
      return;
    case 2:
      NextFromProgress();
      return;
    case 3:
      if (m_nOperation == 0) {
        FinishActions();
      }
      End(1);
      return;
    case 4:
      NextFromFolder();
      return;
    case 5:
      MakeDesktopLinks();
      ShowStep(3);
      return;
    case 6:
      NextFromRepair();
      return;
    default:
      return;
  }
}

// HandleKey calls this on any step, so steps other than 1 and 4 must be ignored here.
void CVantorixInstallDlg::OnBack() {
  if (m_nStep == 1) {
    ShowStep(0);
  } else if (m_nStep == 4) {
    ShowStep(1);
  }
}

void CVantorixInstallDlg::OnCancel() {
  // The question asks for confirmation; result 2, which also stands for a closed box, keeps the
  // wizard open.
  if (Ask(1, 8, 3, 1, false) != 2) {
    End(2);
  }
}

// Returns false for a key that does not apply to the current step, so that PreTranslateMessage can
// pass it on to the base class.
bool CVantorixInstallDlg::HandleKey(int key) {
  switch (key) {
    case Qt::Key_Escape:
      if (m_nStep == 0 || m_nStep == 1 || m_nStep == 4) {
        OnCancel();
        return true;
      }
      return false;
    case Qt::Key_B:
      OnBack();
      return true;
    case Qt::Key_I:
      // The licence page is left with I, not N; step 1 is therefore missing from the list under N.
      if (m_nStep == 1) {
        OnNext();
        return true;
      }
      return false;
    case Qt::Key_N:
      if (m_nStep == 0 || m_nStep == 4 || m_nStep == 5 || m_nStep == 6) {
        OnNext();
        return true;
      }
      return false;
    case Qt::Key_R:
      m_pPath->OnBrowse();
      return true;
    default:
      return false;
  }
}

bool CVantorixInstallDlg::OnControlClick(int id) {
  // A click on a disabled button is still reported as handled, so nothing else acts on it.
  if (!Button(id).m_bEnabled) {
    return true;
  }
  if (id == kClose || id == kCancel) {
    OnCancel();
  } else if (id == kBack) {
    OnBack();
  } else if (id == kNext) {
    OnNext();
  }
  return true;
}

// Controls get the input first, then the wizard's keys, then the base class. A key a control has
// used thus never triggers a step change.
bool CVantorixInstallDlg::PreTranslateMessage(const InputMessage& msg) {
  if (RouteInputToControls(msg)) {
    return true;
  }
  if (msg.message == WM_KEYDOWN && HandleKey(msg.key)) {
    return true;
  }
  return CExDialog::PreTranslateMessage(msg);
}

// Receives the worker's reports. The type is compared before the cast, because other events are
// not WorkerReport objects and belong to the base class.
bool CVantorixInstallDlg::event(QEvent* e) {
  if (e->type() != WorkerReport::EventType()) {
    return CExDialog::event(e);
  }
  const auto* report = static_cast<WorkerReport*>(e);
  switch (report->kind) {
    case WorkerReport::Status:
      m_pProgress->SetElementText(3, report->text);
      // Paints at once instead of waiting for the event loop, so each path becomes visible even
      // when reports arrive in quick succession.
      m_pProgress->repaint();
      break;
    case WorkerReport::Percent:
      m_pProgress->SetPosition(report->value);
      break;
    case WorkerReport::Result:
      // A failure shows the worker's own text and ends the wizard; success counts as pressing Next
      // on the progress page.
      if (report->value == 0) {
        Inform(report->text);
        End(1);
      } else {
        OnNext();
      }
      break;
  }
  return true;
}

// Paints the skin picture, or a plain imitation of it when the picture cannot be loaded. The
// controls are drawn last so that they lie on top of either.
void CVantorixInstallDlg::DrawDialog(QPainter* dc) {
  const QString background = LanguageStrings::GetFolders().skin + QStringLiteral("/Install.png");
  const QImage image(background);
  if (!image.isNull()) {
    dc->drawImage(rect(), image);
  } else {
    dc->fillRect(rect(), QColor(0xF5, 0xF6, 0xF8));
    QLinearGradient band(0, 0, 0, height());
    band.setColorAt(0, QColor(0x1F, 0x5F, 0xB0));
    band.setColorAt(1, QColor(0x2C, 0x7B, 0xD6));
    dc->fillRect(QRect(0, 0, width(), 41), QColor(0x1A, 0x4F, 0x96));
    dc->fillRect(QRect(0, 41, 161, height() - 41), band);
    dc->setPen(QColor(0xFF, 0xFF, 0xFF));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(20);
    font.setBold(true);
    dc->setFont(font);
    dc->drawText(QRect(0, 150, 161, 40), Qt::AlignCenter, Edition().productFolder);
    dc->fillRect(QRect(161, 411, width() - 161, 1), QColor(0xDD, 0xDD, 0xDD));
  }
  DrawControls(dc);
}
