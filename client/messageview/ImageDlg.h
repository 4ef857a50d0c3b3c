#pragma once
// The emoticon picker: one popup of 240 x 170 pixels shared by every window that inserts
// emoticons. It shows one set at a time (system or custom, EmoticonFile.h) in pages of 10 x 5
// cells, previews the emoticon under the mouse at full size on the side away from it, opens
// the emoticon manager, and on a click hides itself and tells the handle it serves (the one
// that showed it last, ImagePicker.h). In system-only mode the tabs and the manage link are
// hidden and every showing starts on system page 1.
//
// Created by the first window that needs it and kept, shown or hidden, until the process
// ends (g_emoticonPicker). Only the pictures of the pages shown are decoded. A click outside
// the popup closes it without a pick. UI thread.

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

#include "EmoticonFile.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "MyPicture.h"

class CImagePicker;

class CImageDlg : public CExDialog {
 public:
  enum Element { kNextPage = 1, kPreviousPage = 2, kManage = 3, kSystemTab = 4, kCustomTab = 5 };
  enum Mode { kSystem = 1, kCustom = 2 };
  static constexpr int kFirstSystemCell = 2300;
  static constexpr int kFirstCustomCell = 2600;
  static constexpr int kRows = 5, kCols = 10, kCell = 24, kPerPage = kRows * kCols;
  static constexpr int kWidth = 240, kHeight = 170;
  // Results of HideAndNotify.
  static constexpr int kPickedSystem = 1, kPickedCustom = 2, kDismissed = -3;

  CImageDlg();
  ~CImageDlg() override;

  // The one picker, created at the screen point (lower left corner) for the handle and
  // shown; the existing one when there is one.
  static CImageDlg* Open(CImagePicker* handle, int x, int y, QWidget* opener);
  // The picker, or null before the first window created it.
  static CImageDlg* Picker();
  // Destroys the picker (the end of the process, and tests).
  static void Destroy();

  // System-only mode on (tabs and manage link hidden, system set) or off (the tab chosen
  // last comes back).
  static void SetSystemOnly(bool systemOnly);
  // A custom emoticon appended to the custom file: one more custom cell.
  static void AddCustomEmoticon(const QString& picture, const QString& tip);
  // Both files read again, the current page of the current set shown again.
  static void ReloadAll();
  // Shows the emoticon manager, creating it when needed.
  static void OpenManager();

  // Shows the popup for the handle (CImagePicker::Show).
  void ShowFor(CImagePicker* handle, int x, int y);
  // The handle stops existing: hide and detach when it is served.
  void Forget(CImagePicker* handle);

  int CurrentMode() const { return m_mode; }
  int CurrentPage() const { return m_mode == kSystem ? m_system.page : m_custom.page; }
  int PageCount() const { return m_mode == kSystem ? m_system.pages : m_custom.pages; }
  // "current/count" as the label shows it.
  QString PageLabel() const;
  bool IsShownForOwner() const { return m_shown; }
  bool IsSystemOnly() const { return m_systemOnly; }
  int HoverCell() const { return m_hoverCell; }
  const QString& SelectedFile() const { return m_selectedFile; }
  const QString& SelectedCode() const { return m_selectedCode; }
  CImagePicker* ActiveHandle() const { return m_pActiveHandle; }
  CExControl* ElementAt(int id) const;
  const QStringList& SystemFiles() const { return m_systemFiles; }
  const QStringList& CustomFiles() const { return m_customFiles; }
  // Where the preview stands (client coordinates), or an empty rectangle while hidden.
  QRect PreviewRect() const;
  // How many cells have decoded their picture.
  int DecodedCells() const;

  // The mouse at a client point: the preview follows the cell under it.
  void UpdateHover(const QPoint& client);

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  void OnCancel() override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Cell {
    std::unique_ptr<CExControl> element;
    QString thumbnail;  // the picture the cell shows
    bool decoded = false;
  };
  struct Set {
    std::vector<Cell> cells;
    int page = 1;
    int pages = 1;
  };

  Set& SetOf(int mode) { return mode == kSystem ? m_system : m_custom; }
  QStringList& FilesOf(int mode) { return mode == kSystem ? m_systemFiles : m_customFiles; }
  void LoadSet(int mode);
  void ResizeCells(int mode, int count);
  void SetCell(int mode, int index, const QString& thumbnail, const QString& tip);
  void RegisterElements();
  void ShowPage(int mode);
  void TurnPage(int step);
  void CheckTab(int mode);
  void SelectTab(int mode);
  void PrepareForShow();
  void HideAndNotify(int result);
  void ClearHover();

  CImagePicker* m_pActiveHandle = nullptr;
  int m_mode = kSystem;
  QStringList m_systemFiles;
  QStringList m_systemCodes;
  QStringList m_customFiles;
  QString m_selectedFile;
  QString m_selectedCode;
  Set m_system;
  Set m_custom;
  int m_hoverCell = -1;
  bool m_shown = false;
  bool m_systemOnly = false;
  int m_lastTab = kSystem;
  bool m_hiding = false;
  CExControl m_elements[kCustomTab + 1];  // by id; 0 unused
  CMyPicture* m_preview = nullptr;     // 2074
  QWidget* m_previewBack = nullptr;    // 2075
};

extern CImageDlg* g_emoticonPicker;
