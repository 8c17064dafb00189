#pragma once
// A small modal dialog that lists the files of one kind in one folder by
// their names without extension, takes a new or an existing name, and
// deletes listed files. The caller sets Title, Path and FileExt, calls
// GetFiles, shows it modally, reads FileTitle when OK, and unloads it.
#include <QMap>
#include <QString>

#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class Frame;
class ListBox;
class TextBox;
} // namespace platform

class FileSelectForm : public platform::DefaultForm<FileSelectForm> {
public:
    FileSelectForm();

    QString Title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }
    // The folder of the listed files ('/' separated, no trailing separator).
    QString Path() const { return path_; }
    void setPath(const QString& path) { path_ = path, dataFolder_.clear(); }
    // Lists a data-relative folder: the installed files and the user's own.
    void setDataFolder(const QString& folder);
    // The extension of the listed files, without the dot.
    QString FileExt() const { return ext_; }
    void setFileExt(const QString& ext) { ext_ = ext; }
    // Fills the list from the folder.
    void GetFiles();
    // The chosen name (no folder, no extension), set at OK.
    QString FileTitle() const { return fileTitle_; }
    void setFileTitle(const QString& title) { fileTitle_ = title; }
    bool OK() const { return ok_; }
    // True when no character of the name is one a file name cannot hold.
    // Spaces are not tested.
    static bool ValidFileName(const QString& name);
    void NoDelete();

    platform::TextBox* Text1 = nullptr;
    platform::Frame* Frame1 = nullptr;
    platform::ListBox* List1 = nullptr;
    platform::CommandButton* Command2 = nullptr;     // "削除"
    platform::CommandButton* Command1[2] = {};       // "OK", "ｷｬﾝｾﾙ"

protected:
    void OnFormLoad() override;

private:
    void updateDelete();
    // The name box's check when the focus moves on; false keeps it there.
    bool validateName();
    void OnCommand2Click();

    QString path_, ext_, fileTitle_, dataFolder_;
    bool ok_ = false;
    bool nameLeft_ = false;
    // The file behind each listed item (its full path), so that a delete
    // removes exactly what the list showed.
    QMap<QString, QString> files_;
};
