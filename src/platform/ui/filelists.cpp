/*
 * Implements list controls for files, folders and drives on top of Qt item widgets. Paths are
 * brought to one absolute form first, then checked, then stored, and the file and folder lists
 * rebuild their rows from the stored path in fill(). Change events come after the rebuild, so a
 * handler sees the new rows. The three controls do not call each other; keeping them in step is up
 * to the event handlers.
 */
#include "platform/ui/filelists.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>

#include "platform/ui/event_wiring.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

constexpr int kErrInvalidProperty = 380;
constexpr int kErrDeviceUnavailable = 68;
constexpr int kErrPathNotFound = 76;

// Gives an absolute path with forward slashes and without "." or ".." parts, so that paths can be
// compared as strings. With /home/u as current folder, "sub\..\docs" becomes "/home/u/docs".
QString cleanFolder(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QDir(p).absolutePath());
}

} // namespace

// ---- FileListBox ---------------------------------------------------------------
FileListBox::FileListBox(QWidget* parent) : QListWidget(parent), Control(this)
{
    hookEvents(viewport());
    ui_detail::connectListEvents(this, quiet_, Click, DblClick);
    path_ = QDir::currentPath();
}

// A path that is not a folder throws before anything changes. Setting the same path again still
// rereads the folder, but raises no PathChange.
void FileListBox::setPath(const QString& path)
{
    const QString p = cleanFolder(path);
    if (!QFileInfo(p).isDir())
        throw vb::RuntimeError(kErrPathNotFound);
    const bool changed = p != path_;
    path_ = p;
    fill();
    if (changed && PathChange)
        PathChange();
}

void FileListBox::setPattern(const QString& pattern)
{
    const bool changed = pattern != pattern_;
    pattern_ = pattern.isEmpty() ? QStringLiteral("*.*") : pattern;
    fill();
    if (changed && PatternChange)
        PatternChange();
}

void FileListBox::Refresh() { fill(); }

void FileListBox::setAlsoListed(const QString& folder)
{
    alsoListed_ = folder;
    fill();
}

// Rebuilds the rows from path_, pattern_ and alsoListed_, and selects the former file again if it
// is still listed. quiet_ holds back Click meanwhile, since clearing and reselecting both change
// the current row.
void FileListBox::fill()
{
    QStringList globs;
    for (const QString& g : pattern_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimmed so that "*.bmp; *.jpg" gives two usable globs; a leading blank would become part
        // of the second one.
        const QString t = g.trimmed();
        // "*.*" means every file, with or without an extension.
        globs << (t == QStringLiteral("*.*") ? QStringLiteral("*") : t);
    }
    QDir dir(path_);
    dir.setFilter(QDir::Files | QDir::Readable);
    dir.setNameFilters(globs);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // Must be read before clear(), which removes the current row.
    const QString keep = FileName();
    quiet_ = true;
    clear();
    QStringList names = dir.entryList(globs, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (!alsoListed_.isEmpty() && QFileInfo(alsoListed_).isDir()) {
        for (const QString& name : QDir(alsoListed_).entryList(globs, QDir::Files | QDir::Readable, QDir::Name)) {
            // On a name clash, ignoring case, the file in path_ wins: "A.TXT" there hides "a.txt"
            // of the second folder. Rows carry the bare name, so they do not show which folder a
            // file came from.
            const bool known = std::any_of(names.begin(), names.end(), [&](const QString& n) {
                return n.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                names << name;
        }
        names.sort(Qt::CaseInsensitive);
    }
    for (const QString& name : names)
        addItem(name);
    setCurrentRow(-1);
    if (!keep.isEmpty())
        for (int i = 0; i < count(); ++i)
            if (item(i)->text() == keep)
                setCurrentRow(i);
    quiet_ = false;
}

QString FileListBox::FileName() const
{
    const int r = currentRow();
    return r >= 0 && r < count() ? item(r)->text() : QString();
}

QString FileListBox::List(int index) const
{
    return index >= 0 && index < count() ? item(index)->text() : QString();
}

// Accepts -1 for no selection up to count() - 1. Choosing the row that is already current does
// nothing, so it raises no Click.
void FileListBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        throw vb::RuntimeError(kErrInvalidProperty);
    if (index == currentRow())
        return;
    setCurrentRow(index);
    if (index < 0) {
        clearSelection();
        if (Click)
            Click();
    }
}

// ---- DirListBox ---------------------------------------------------------------------
DirListBox::DirListBox(QWidget* parent) : QListWidget(parent), Control(this)
{
    hookEvents(viewport());
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { open(it); });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (Click)
            Click();
    });
    path_ = QDir::currentPath();
    fill();
}

void DirListBox::setPath(const QString& path)
{
    const QString p = cleanFolder(path);
    if (!QFileInfo(p).isDir())
        throw vb::RuntimeError(kErrPathNotFound);
    if (p == path_)
        return;
    path_ = p;
    fill();
    if (Change)
        Change();
}

// Used for double click and Enter. The path is taken out of the row before setPath() runs, because
// its fill() deletes all rows, this one included.
void DirListBox::open(QListWidgetItem* row)
{
    if (!row)
        return;
    try {
        setPath(row->data(Qt::UserRole).toString());
    } catch (const vb::RuntimeError&) {
        // A folder gone since the list was filled: the list shows what is there.
        fill();
    }
}

void DirListBox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        open(currentItem());
        return;
    }
    QListWidget::keyPressEvent(e);
}

void DirListBox::Refresh() { fill(); }

// Lists the folders from the root down to path_, then the subfolders of path_. Each row keeps its
// full path under Qt::UserRole, as the visible text is just an indented name. For /home/u there
// are three open rows: "/", "home" and "u".
void DirListBox::fill()
{
    clear();
    // The open folders, root first.
    QStringList chain;
    for (QDir d(path_);;) {
        chain.prepend(d.absolutePath());
        // cdUp() also fails when the parent cannot be entered; the chain then starts at the last
        // folder reached.
        if (d.isRoot() || !d.cdUp())
            break;
    }
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QString indent = QStringLiteral("  ");
    for (int depth = 0; depth < chain.size(); ++depth) {
        const QString& folder = chain[depth];
        // The root has no file name part, so its whole path is shown.
        const QString name = depth == 0 ? folder : QFileInfo(folder).fileName();
        auto* it = new QListWidgetItem(openIcon, indent.repeated(depth) + name, this);
        it->setData(Qt::UserRole, folder);
    }
    openRows_ = int(chain.size());
    QDir dir(path_);
    const QString subIndent = indent.repeated(int(chain.size()));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* it = new QListWidgetItem(closedIcon, subIndent + name, this);
        it->setData(Qt::UserRole, dir.filePath(name));
    }
    // Makes the row of path_ current, which ListIndex() reports as -1.
    setCurrentRow(openRows_ - 1);
}

QString DirListBox::List(int index) const
{
    // Index 0 is the first subfolder, -1 is path_ itself and -2 its parent. With three open rows,
    // index 0 is row 3 and -1 is row 2. Outside the list the result is empty, whereas
    // setListIndex() throws.
    const int row = index + openRows_;
    return row >= 0 && row < count() ? item(row)->data(Qt::UserRole).toString() : QString();
}

int DirListBox::ListIndex() const
{
    const int row = currentRow();
    return row < 0 ? -1 : row - openRows_;
}

void DirListBox::setListIndex(int index)
{
    if (index < -openRows_ || index >= ListCount())
        throw vb::RuntimeError(kErrInvalidProperty);
    setCurrentRow(index + openRows_);
}

// ---- DriveListBox -------------------------------------------------------------------------
DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent), Control(this)
{
    QStringList roots;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady())
            roots << s.rootPath();
    if (!roots.contains(QStringLiteral("/")))
        roots << QStringLiteral("/");
    roots.removeDuplicates();
    roots.sort();
    addItems(roots);
    // Selected before the signal is connected, so construction raises no Change.
    setCurrentIndex(int(roots.indexOf(QStringLiteral("/"))));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!quiet_ && Change)
            Change();
    });
}

QString DriveListBox::Drive() const { return currentText(); }

QString DriveListBox::List(int index) const { return index >= 0 && index < count() ? itemText(index) : QString(); }

// Selects the drive with the longest root that contains the path, which itself need not exist.
// With "/" and "/media/usb" listed, "/media/usb/a" matches both and takes the longer one.
void DriveListBox::setDrive(const QString& path)
{
    const QString p = cleanFolder(path);
    int best = -1;
    qsizetype bestLen = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemText(i);
        // Comparing with a trailing slash keeps "/media/usb2" from counting as inside
        // "/media/usb".
        const bool inside = p == root || p.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
        if (inside && root.size() > bestLen) {
            best = i;
            bestLen = root.size();
        }
    }
    if (best < 0)
        throw vb::RuntimeError(kErrDeviceUnavailable);
    setCurrentIndex(best); // raises Change when it is another drive
}

// Validate can refuse to let the focus go by setting its argument to nonzero; the focus is then
// taken back and the base class does not handle the event.
void DriveListBox::focusOutEvent(QFocusEvent* e)
{
    if (Validate) {
        int cancel = 0;
        Validate(cancel);
        if (cancel) {
            setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QComboBox::focusOutEvent(e);
}

} // namespace platform
