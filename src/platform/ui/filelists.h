#pragma once
// File, folder and drive lists. Paths use '/'; the pattern may list several
// wildcards separated by ';' ("*.qs3;*.tdd") and matches without regard to
// letter case, as on the original's file system. Names starting with '.' are
// the hidden files here and are not listed.
#include <functional>

#include <QListWidget>
#include <QComboBox>

#include "platform/ui/control.h"

namespace platform {

class FileListBox : public QListWidget, public Control {
public:
    explicit FileListBox(QWidget* parent = nullptr);
    QString Path() const { return path_; }
    // A folder that does not exist raises run-time error 76.
    void setPath(const QString& path);
    QString Pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    // The selected file name (no folder), empty when none.
    QString FileName() const;
    int ListCount() const { return count(); }
    QString List(int index) const;
    int ListIndex() const { return currentRow(); }
    // -1 clears the selection; other values outside the list raise 380.
    // A new index raises Click, as a user's choice does.
    void setListIndex(int index);
    // The files of a second folder join the list, a name Path has already
    // once; "" lists Path alone.
    void setAlsoListed(const QString& folder);
    // Reads the folder again (the list is not watched).
    void Refresh();
    std::function<void()> Click, DblClick, PathChange, PatternChange;

private:
    void fill();
    QString path_, alsoListed_;
    QString pattern_ = QStringLiteral("*.*");
    bool quiet_ = false;
};

// The folders from the root down to Path, each open under the one before,
// then the sub-folders of Path. Changing Path raises Change; a double click
// (or Enter) on a row opens that folder, so the user goes up by a folder
// above Path and down by a sub-folder.
class DirListBox : public QListWidget, public Control {
public:
    explicit DirListBox(QWidget* parent = nullptr);
    QString Path() const { return path_; }
    // A folder that does not exist raises run-time error 76.
    void setPath(const QString& path);
    // The sub-folders of Path.
    int ListCount() const { return count() - openRows_; }
    // Full path of sub-folder i (0-based); -1 is Path itself, -2 the folder
    // holding it and so on up to the root.
    QString List(int index) const;
    // As List counts: -1 while Path's own row is chosen.
    int ListIndex() const;
    // -(open folders) .. ListCount() - 1; other values raise 380.
    void setListIndex(int index);
    void Refresh();
    std::function<void()> Change, Click;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fill();
    void open(QListWidgetItem* row);
    QString path_;
    int openRows_ = 0;   // rows of Path and the folders above it
};

// The "drives" are the mounted file systems; Drive is the root of one.
class DriveListBox : public QComboBox, public Control {
public:
    explicit DriveListBox(QWidget* parent = nullptr);
    QString Drive() const;
    // Selects the mount point holding `path` (the deepest one); raises Change
    // when that is another drive. A path on no mounted file system raises 68.
    void setDrive(const QString& path);
    int ListCount() const { return count(); }
    QString List(int index) const;
    std::function<void()> Change;
    // Raised before the focus leaves; setting cancel keeps it here.
    std::function<void(int& cancel)> Validate;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool quiet_ = false;
};

} // namespace platform
