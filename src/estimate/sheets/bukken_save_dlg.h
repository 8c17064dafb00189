#pragma once
// "初期設定ファイルの保存": the name of an initial-settings file in the folder
// of the current construction method, checked to be writable.
#include <QString>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CheckBox;
class CommandButton;
class FileListBox;
class Frame;
class PictureBox;
class TextBox;
} // namespace platform

class BukkenSaveDlg : public platform::DefaultForm<BukkenSaveDlg> {
public:
    BukkenSaveDlg();

    platform::PictureBox* Etched = nullptr;
    platform::ControlArray<platform::Frame> SSFrame1;
    platform::TextBox* Text1 = nullptr;
    platform::FileListBox* File1 = nullptr;
    platform::CheckBox* Check1 = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 0 保存, 1 キャンセル

    bool Cancel() const { return cancel_; }
    QString FileTitle() const;
    void setFileTitle(const QString& title);
    QString FilePath() const;
    void setFilePath(const QString& path);
    // Saves into the user's copy of a data-relative folder (made here); the
    // list shows the installed sets of that folder too.
    void setDataFolder(const QString& folder);
    bool SetDefault() const;

    // name with ".bsd" (case as written) or appended; empty for ".bsd" alone.
    static QString NormalizeFileName(const QString& name);
    // An existing file passes; another is created and removed again. False
    // (after the system's message) when it cannot be created.
    static bool CanWriteFile(const QString& path);

protected:
    void OnFormLoad() override;

private:
    void OnSave();

    bool cancel_ = true;
};
