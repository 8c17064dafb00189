/*
 * Lets the user pick a picture below gTextFolder from a tree with a preview. The tree normally
 * comes from a text cache: MakeFolderList walks the disk and writes it, ReadFolderList turns it
 * into nodes, and SetFileExt runs the two in that order. A node's Tag carries the result, either
 * the folder mark or the picture's path, and GetFileName hands it out. preview() decides whether
 * OK is enabled, so selecting a node by click or by SetInitName goes through it.
 */
#include "textures/texture_select_form.h"

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>

#include "platform/io/folder_walk.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/safe_file.h"
#include "platform/sys/images.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace {

// Tag of a folder node. Picture tags contain a path separator, so none can equal it.
const QString kFolderMark = QStringLiteral("d");
const QString kDownload = QStringLiteral("DL部品");
const QString kAttribute = QStringLiteral("Attribute");

// "x.dt0", "x.dt1": downloaded pictures previewed from under "DL部品".
bool isDownloadName(const QString& text)
{
    const QString t = text.toLower();
    // Tests only the three characters before the last one: "x.dt0" gives ".dt".
    return t.size() >= 4 && t.mid(t.size() - 4, 3) == QStringLiteral(".dt");
}

QString upToFirstDot(const QString& s)
{
    const int dot = s.indexOf(QLatin1Char('.'));
    return dot < 0 ? s : s.left(dot);
}

// A name that the cache's line format cannot carry: it would read back as a
// block line or split into two lines or path components.
bool unfitForCache(const QString& name)
{
    return name.startsWith(QLatin1Char('>')) || name.startsWith(QLatin1Char('<')) ||
           name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'));
}

QString iniValue(const QString& key, const QString& file)
{
    // A missing key reads as empty; callers that must tell the two apart use profileValue.
    return platform::GetPrivateProfileString(kAttribute, key, QString(), file);
}

} // namespace

// Both closing buttons hide the form rather than unload it, so the caller can still read OK() and
// GetFileName().
TextureSelectForm::TextureSelectForm()
{
    setCaption(QStringLiteral("ﾃｸｽﾁｬﾌﾞﾗｳｻﾞ"));
    setBorderStyle(platform::vbFixedDialog);
    resize(560, 420);
    Combo1 = new platform::TextBox(this);
    Combo1->Move(120, 120, 8000, 300);
    TreeView1 = new platform::TreeView(this);
    TreeView1->Move(120, 540, 4200, 4800);
    Image1 = new platform::ImageBox(this);
    Image1->setStretch(true);
    Image1->Move(4440, 540, 3780, 2800);
    Text2 = new platform::TextBox(this, true);
    Text2->setLocked(true);
    Text2->Move(4440, 3460, 3780, 1000);
    SSCommand3 = new platform::SSCommand(this, QStringLiteral("最新の情報に更新"));
    SSCommand3->Move(120, 5460, 2000, 420);
    SSCommand1[0] = new platform::SSCommand(this, QStringLiteral("ＯＫ"));
    SSCommand1[0]->Move(5220, 5460, 1400, 420);
    SSCommand1[0]->setDefault(true);
    SSCommand1[1] = new platform::SSCommand(this, QStringLiteral("ｷｬﾝｾﾙ"));
    SSCommand1[1]->Move(6820, 5460, 1400, 420);
    SSCommand1[1]->setCancel(true);

    TreeView1->Click = [this] { preview(); };
    TreeView1->NodeClick = [this](platform::Node&) { preview(); };
    // A double-click on a picture that can be confirmed confirms it.
    TreeView1->DblClick = [this] {
        platform::Node* n = TreeView1->SelectedItem();
        if (n && n->Tag != kFolderMark && SSCommand1[0]->isEnabled())
            SSCommand1[0]->click();
    };
    Combo1->Click = [this] { Image1->setPicture(QPixmap()); };
    SSCommand1[0]->Click = [this] {
        ok_ = -1;
        hide();
    };
    // ok_ stays at the 0 from OnFormLoad.
    SSCommand1[1]->Click = [this] { hide(); };
    SSCommand3->Click = [this] { refresh(); };
}

void TextureSelectForm::OnFormLoad()
{
    ok_ = 0;
    centerOnScreen();
    Combo1->setWidth(ScaleWidth() - 2 * Combo1->Left());
    // Entries are compared with the last four characters of a name, which is why "jpeg" and "tiff"
    // stand without a dot.
    SetFileExt(QStringLiteral(".jpg|.bmp|jpeg|.tif|tiff"));
}

QString TextureSelectForm::CacheFilePath() { return gTempFolder + QStringLiteral("/Texture.dat"); }

// "a/b.jpg" becomes "a/b.atd", and a plain "b" becomes "b.atd".
QString TextureSelectForm::AttributeFileOf(const QString& picture)
{
    const int dot = picture.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? picture + QLatin1Char('.') : picture.left(dot + 1)) + QStringLiteral("atd");
}

// Keeps the first path component of each configured value: "tex\wood,1" gives "tex". Repeated
// names are not removed here.
QStringList TextureSelectForm::topFolders()
{
    QStringList values, tops;
    CommonModule::ReadTextureFolders(values);
    for (const QString& v : values)
        tops.append(v.section(QLatin1Char(','), 0, 0).section(QLatin1Char('\\'), 0, 0));
    return tops;
}

// The lowered tail must equal a whole entry of ext_, so "A.JPEG" matches "jpeg"; entries have to
// be in lower case.
bool TextureSelectForm::isPicture(const QString& name) const
{
    const QString tail = name.right(4).toLower();
    return ext_.contains(tail);
}

// Empty without a selection. On a folder this is the folder mark, but preview() has disabled OK by
// then.
QString TextureSelectForm::GetFileName() const
{
    platform::Node* n = TreeView1->SelectedItem();
    return n ? n->Tag : QString();
}

// ext_ has to be set first, because the walk filters with isPicture. An existing cache is taken as
// it is, so pictures added on disk appear only after refresh().
void TextureSelectForm::SetFileExt(const QString& list)
{
    ext_ = list.split(QLatin1Char('|'));
    if (!QFileInfo::exists(CacheFilePath()))
        MakeFolderList();
    TreeView1->ClearNodes();
    ReadFolderList();
}

// Returns true when the cache reached the disk. If not, the bytes stay in memoryCache_ for
// ReadFolderList and the tree still fills.
bool TextureSelectForm::MakeFolderList()
{
    QString text;
    // Each top folder is tried on its own, so a failure in one does not stop the rest.
    for (const QString& top : topFolders()) {
        try {
            MakeFolderListSub(text, top);
        } catch (const vb::RuntimeError&) {
            // a failed walk leaves a shorter cache
        }
    }
    const QByteArray out = vb::toCp932(text);
    memoryCache_.clear();
    if (platform::WriteWholeFile(CacheFilePath(), out) == 0)
        return true;
    memoryCache_ = out;
    return false;
}

// Appends one block per folder: ">" with the path, the picture names, then "<". Subfolders come
// first: "tex" with a.jpg and a subfolder "wood" with b.jpg gives ">tex\wood", "b.jpg", "<",
// ">tex", "a.jpg", "<". A folder that does not resolve still gets an empty block.
void TextureSelectForm::MakeFolderListSub(QString& out, const QString& relFolder)
{
    std::optional<QString> abs = platform::resolveInFolder(gTextFolder, relFolder);
    platform::FolderWalkScope walk;
    if (abs && !walk.enter(*abs))
        return;   // entered before through a link
    QStringList folders, pictures;
    QString defaults;   // the folder's "default.atd" as the listing names it
    if (abs) {
        // One readdir pass: the file system names the kind of each entry, so
        // a large library costs no stat per picture.
        std::vector<platform::FolderEntry> entries;
        platform::ReadFolderEntries(*abs, entries);
        for (const platform::FolderEntry& e : entries) {
            if (e.name.startsWith(QLatin1Char('.')) || unfitForCache(e.name))
                continue;
            if (e.isDir)
                folders.append(e.name);
            else if (e.name.compare(QStringLiteral("default.atd"), Qt::CaseInsensitive) == 0)
                defaults = e.name;
            else if (isPicture(e.name))
                pictures.append(e.name);
        }
    }
    // Must finish before this folder's own ">" line is written, since blocks do not nest.
    for (const QString& f : folders)
        MakeFolderListSub(out, relFolder + QLatin1Char('\\') + f);
    QString ambient, diffuse;
    // Only a folder that has one is asked: a missing file would be looked
    // for again without regard to case, once per key.
    if (abs && !defaults.isEmpty()) {
        const QString def = *abs + QLatin1Char('/') + defaults;
        ambient = iniValue(QStringLiteral("ambient"), def);
        diffuse = iniValue(QStringLiteral("diffuse"), def);
    }
    const QLatin1StringView crlf("\r\n");
    out.append(QLatin1Char('>')).append(relFolder).append(crlf);
    for (const QString& p : pictures) {
        out.append(p).append(crlf);
        // A name whose trail byte is the backslash code gets the folder's
        // lighting copied into its own attribute file. A refused write is skipped.
        const bool ascii = std::all_of(p.begin(), p.end(), [](QChar c) { return c.unicode() < 0x80; });
        // The character 表, for instance, is 0x95 0x5C in CP932, and 0x5C is the backslash. Plain
        // ASCII names are ruled out first, which saves converting them.
        if (!ascii && vb::toCp932(p).contains('\\')) {
            const QString atd = AttributeFileOf(*abs + QLatin1Char('/') + p);
            // A value the picture already has is written back unchanged; only a missing key takes
            // the folder's, which is empty when there is no "default.atd".
            const auto own = [&](const QString& key, const QString& fallback) {
                const std::optional<QString> v = platform::profileValue(kAttribute, key, atd);
                platform::WritePrivateProfileString(kAttribute, key, v ? *v : fallback, atd);
            };
            own(QStringLiteral("ambient"), ambient);
            own(QStringLiteral("diffuse"), diffuse);
        }
    }
    out += QStringLiteral("<\r\n");
}

// The file wins over memoryCache_, which is read only when the file cannot be opened.
void TextureSelectForm::ReadFolderList()
{
    QFile f(CacheFilePath());
    if (f.open(QIODevice::ReadOnly))
        readCache(f.readAll());
    else
        readCache(memoryCache_);
}

// Rebuilds the tree line by line. `current` is the folder whose block is open, or null outside a
// usable block, and `download` tells whether the path began with the download folder.
void TextureSelectForm::readCache(const QByteArray& bytes)
{
    platform::TreeView& tv = *TreeView1;
    // Sorting waits until all nodes are in.
    tv.setSorted(false);
    platform::Node* current = nullptr;
    bool download = false;
    // One conversion for the whole file; CP932 has no byte of a line end
    // inside a double-byte character.
    const QString all = vb::fromCp932(bytes);
    for (QStringView rawLine : QStringView(all).split(QLatin1Char('\n'))) {
        if (rawLine.endsWith(QLatin1Char('\r')))
            rawLine.chop(1);
        if (rawLine.isEmpty())
            continue;
        const QString line = rawLine.toString();
        if (line.startsWith(QLatin1Char('>'))) {
            const QStringList parts = line.mid(1).split(QLatin1Char('\\'));
            download = parts.first() == kDownload;
            // The download folder is left out of the tree: "DL部品\tex\wood" goes under the root
            // "tex", together with ordinary pictures of that path. Their tags keep the prefix.
            const int start = download ? 1 : 0;
            current = nullptr;
            // "DL部品" alone names no root: its block is skipped.
            if (start >= parts.size() || parts[start].isEmpty())
                continue;
            const QString rootName = parts[start];
            platform::Node* node = tv.findNode(rootName);
            if (!node)
                node = &tv.AddNode(nullptr, platform::tvwLast, rootName, rootName);
            if (node->Tag.isEmpty())
                node->Tag = kFolderMark;
            // Folder components match whole node texts, folders only, so a
            // name with a "." can neither loop nor land on a picture.
            for (int i = start; node;) {
                const bool match = node->Tag == kFolderMark && node->Text() == parts[i];
                if (match && i == parts.size() - 1) {
                    current = node;
                    break;
                }
                if (match) {
                    ++i;
                    if (platform::Node* c = node->Child()) {
                        node = c;
                    } else {
                        node = &tv.AddNode(node, platform::tvwChild, {}, parts[i]);
                        node->Tag = kFolderMark;
                    }
                } else if (platform::Node* n = node->Next()) {
                    node = n;
                } else {
                    node = &tv.AddNode(node, platform::tvwNext, {}, parts[i]);
                    node->Tag = kFolderMark;
                }
            }
        } else if (line == QStringLiteral("<")) {
            if (current)
                current = current->Parent();
        } else if (current) {
            platform::Node& n = tv.AddNode(current, platform::tvwChild, {}, line);
            // a.jpg under "tex\wood" gets the tag "tex\wood\a.jpg", or "DL部品\tex\wood\a.jpg" when
            // downloaded.
            n.Tag = (download ? kDownload + QLatin1Char('\\') : QString()) + current->FullPath() +
                    QLatin1Char('\\') + line;
        }
    }
    tv.setSorted(true);
}

// Shows the selected picture with its attributes and enables OK only once the picture has loaded.
// A folder or an unreadable picture disables OK and leaves the previous image standing.
void TextureSelectForm::preview()
{
    platform::Node* n = TreeView1->SelectedItem();
    if (!n)
        return;
    if (n->Tag == kFolderMark) {
        SSCommand1[0]->setEnabled(false);
        return;
    }
    const QString full = n->FullPath();
    const QString rel = isDownloadName(n->Text()) ? kDownload + QLatin1Char('\\') + full : full;
    // Set before loading, so the path box names the selected picture even when it cannot be shown;
    // refresh() finds the selection again from this text.
    Combo1->setText(full);
    const std::optional<QString> p = platform::resolveInFolder(gTextFolder, rel);
    QImage image;
    if (!p || !platform::LoadImage(*p, image) || image.isNull()) {
        SSCommand1[0]->setEnabled(false);
        return;
    }
    Image1->setPicture(image);
    const QString atd = AttributeFileOf(*p);
    QString info = iniValue(QStringLiteral("name"), atd);
    if (gDebug) {
        const QString def = QFileInfo(*p).path() + QStringLiteral("/default.atd");
        // Only a key missing from the picture's own file falls back to the folder's defaults; a
        // key present but empty counts as a value.
        const auto sized = [&](const QString& key) {
            const std::optional<QString> v = platform::profileValue(kAttribute, key, atd);
            return v ? *v : iniValue(key, def);
        };
        info += QStringLiteral("\r\nsizex=") + sized(QStringLiteral("sizex")) + QStringLiteral("\r\nsizey=") +
                sized(QStringLiteral("sizey"));
    }
    Text2->setText(info);
    SSCommand1[0]->setEnabled(true);
}

// Finds and selects the node of a stored path, ignoring case and extension. "Tex\Wood\a.jpg" is
// reduced to "tex\wood\a" and matched one component per level. If two pictures differ only in
// extension, the first in tree order is taken.
void TextureSelectForm::SetInitName(const QString& name)
{
    Combo1->setText(name);
    // Drops the old selection, so GetFileName() cannot return it when the new name is not found.
    TreeView1->setSelectedItem(nullptr);
    platform::Node* cursor = TreeView1->nodeOf(TreeView1->treeWidget()->topLevelItem(0));
    bool selected = false;
    QString rest = upToFirstDot(name.toLower());
    while (!rest.isEmpty() && cursor) {
        const int slash = rest.indexOf(QLatin1Char('\\'));
        const QString part = slash < 0 ? rest : rest.left(slash);
        rest = slash < 0 ? QString() : rest.mid(slash + 1);
        platform::Node* found = nullptr;
        for (platform::Node* n = cursor; n; n = n->Next())
            if (upToFirstDot(n->Text().toLower()) == part) {
                found = n;
                break;
            }
        if (!found)
            break;
        found->EnsureVisible();
        if (slash >= 0) {
            found->setExpanded(true);
            // Null for a folder without children, which ends the loop with nothing selected.
            cursor = found->Child();
        } else {
            // The last component may also be a folder; preview() then keeps OK disabled.
            TreeView1->setSelectedItem(found);
            selected = true;
            preview();
        }
    }
    // preview() did not run in this case, so OK could still be enabled from an earlier picture.
    if (!selected)
        SSCommand1[0]->setEnabled(false);
    TreeView1->update();
}

// Walks the disk again and returns to the picture named in the path box.
void TextureSelectForm::refresh()
{
    // Removed first because ReadFolderList prefers the file: if the new one could not be written,
    // the old list would be read instead of memoryCache_.
    QFile::remove(CacheFilePath());
    MakeFolderList();
    TreeView1->ClearNodes();
    ReadFolderList();
    SetInitName(Combo1->Text());
}

// Fills the tree straight from the disk, without the cache. Blank and repeated top folders are
// skipped, and one that does not resolve stays as an empty root.
void TextureSelectForm::InitTreeView()
{
    platform::TreeView& tv = *TreeView1;
    tv.setSorted(false);
    for (const QString& top : topFolders()) {
        if (top.isEmpty() || tv.findNode(top))
            continue;
        platform::Node& root = tv.AddNode(nullptr, platform::tvwLast, top, top);
        root.Tag = kFolderMark;
        if (const std::optional<QString> abs = platform::resolveInFolder(gTextFolder, top))
            MakeTreeSubFolder(&root, *abs);
    }
    tv.setSorted(true);
}

// Adds the entries of `folder` below `parent`, then descends into the folders among them. Tags
// here hold the folder path as passed in plus the file name, unlike the paths relative to the
// library that readCache stores.
void TextureSelectForm::MakeTreeSubFolder(platform::Node* parent, const QString& folder)
{
    platform::FolderWalkScope walk;
    // A folder the walk refuses is not listed, which keeps links that lead back from recursing
    // without end.
    if (!walk.enter(folder))
        return;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (it.fileInfo().isDir()) {
            TreeView1->AddNode(parent, platform::tvwChild, {}, name).Tag = kFolderMark;
            continue;
        }
        const QString tail = name.right(4).toLower();
        // Downloaded pictures appear under their picture extension: "x.dt0" is shown as "x.bmp"
        // and "x.dt1" as "x.jpg", while the tag keeps the real file name.
        QString text;
        if (tail == QStringLiteral(".dt0"))
            text = name.left(name.size() - 3) + QStringLiteral("bmp");
        else if (tail == QStringLiteral(".dt1"))
            text = name.left(name.size() - 3) + QStringLiteral("jpg");
        else if (isPicture(name))
            text = name;
        else
            continue;
        TreeView1->AddNode(parent, platform::tvwChild, {}, text).Tag = folder + QLatin1Char('/') + name;
    }
    parent->setSorted(true);
    // Runs after the listing is complete. A folder node's text is its name on disk, so the child
    // path can be built from it.
    for (platform::Node* c = parent->Child(); c; c = c->Next())
        if (c->Tag == kFolderMark)
            MakeTreeSubFolder(c, folder + QLatin1Char('/') + c->Text());
}
