#pragma once
// One page of the emoticon manager: a set as a numbered list of picture, name and shortcut
// (the code on the system page), with Add, Delete, Modify, Move up and Move down. The system
// page only reorders. Changes stay in the rows until the manager saves them (Save); the
// picture copies of Add and Modify are made at once. UI thread.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "EmoticonFile.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "ListCtrlDx.h"
#include "MyPicture.h"

class CSkinScrollWnd;

class CImageListDlg : public CExDialog {
 public:
  enum Element { kAdd = 1, kDelete = 2, kModify = 3, kMoveUp = 4, kMoveDown = 5 };

  struct Row {
    QString name;
    QString code;
    // The row's picture; a row whose picture copy failed has none and is not saved.
    std::optional<QString> path;
    QImage thumbnail;  // 20 x 20
  };

  // custom: the custom page (else the system page); placed at rect inside parent.
  CImageListDlg(QWidget* parent, EmoticonSetKind kind, const QRect& rect);
  ~CImageListDlg() override;

  // Reads the set's file into the rows.
  void Load();
  // Rewrites the set's file from the rows that have a picture, in list order.
  bool Save() const;
  // The file's last entry as one more row (after it was appended elsewhere).
  void AppendLastEntry();
  // Whether a row with a picture other than excluded has exactly this shortcut.
  bool IsShortcutInUse(const QString& shortcut, const QString& excluded, bool ignoreExclusion) const;

  // The commands (also the buttons).
  void Add();
  void Delete();
  void Modify();
  void Move(int step);
  // New rows from the add dialog's results: copies made now, named after now.
  void AddPictures(const QStringList& paths, const QStringList& names,
                   const QStringList& shortcuts);
  // The modify dialog's results for the selected row.
  void ApplyModify(const QString& path, const QString& name, const QString& shortcut);

  const std::vector<Row>& Rows() const { return m_rows; }
  bool IsCustom() const { return m_kind == EmoticonSetKind::Custom; }
  CListCtrlDx& List() { return *m_list; }
  CMyPicture& Preview() { return *m_preview; }
  CExControl& ElementAt(Element id) { return m_elements[id]; }
  int Selected() const;
  void Select(int row);

 protected:
  bool OnInitDialog() override;
  void LoadSkin() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  Row MakeRow(const EmoticonEntry& entry) const;
  void FillList();
  void FillRow(int index);
  void UpdateButtons();
  void Tell(const QString& text);

  EmoticonSetKind m_kind;
  EmoticonSetPaths m_paths;
  QRect m_place;
  std::vector<Row> m_rows;
  bool m_bInitialised = false;
  CExControl m_elements[kMoveDown + 1];  // by id; 0 unused
  CListCtrlDx* m_list = nullptr;
  CMyPicture* m_preview = nullptr;
  CSkinScrollWnd* m_pScroll = nullptr;  // belongs to the list
};
