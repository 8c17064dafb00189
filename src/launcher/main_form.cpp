/*
 * Shows the documents of one folder as icons and lets the user open, rename, delete and refresh
 * them, start the drawing program, open web pages or run the update. OnFormLoad settles the
 * documents folder and hands out the samples, then MakeFolderList fills the list and sets
 * currentFolder_, the folder in which document renames and deletes take place. An entry's Tag,
 * derived from the end of its file name, decides what the label edit and menu handlers do with it.
 * Rebuilding the list drops its items, so an item pointer or reference must not be used after
 * MakeFolderList.
 */
#include "launcher/main_form.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "launcher/ftp_form.h"
#include "launcher/main_module.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/process.h"
#include "platform/sys/rastel_loader.h"
#include "platform/sys/single_instance.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"

namespace {

const QString kProductFolder = QStringLiteral("ドミラ2010");
const QString kDocumentsRoot = QStringLiteral("図面");
// Used in two places: under the user's documents folder it is the root of the property folders,
// under the program folder it leads to the sample drawings.
const QString kPropertyFolder = QStringLiteral("物件");
const QString kNewProperty = QStringLiteral("新規物件");

// The list's pictures, in the order of the image list.
const char* const kPictureKeys[] = {"kBukken",   "kHeimen",  "kMitumori", "kNewBukken", "kNewHeimen",
                                    "kNewMitumori", "kSheetEdit", "kHyousiEdit", "kBuzaiEdit", "kLorvant",
                                    "kNewLorvant", "kKibiroi", "kNabrel",   "k3D"};

// The tag selects the behaviour and the picture only the icon, so two endings may share a tag and
// still look different, as qsm and qsv do. The picture must be one of kPictureKeys.
struct Kind {
    const char* ending; // last three characters of the name, lower case
    const char* tag;
    const char* picture;
};
// A new tag also has to be added to OnListView1AfterLabelEdit and OnMnuDeleteClick if its files
// may be renamed or deleted. As it stands, Lorvant entries can be deleted but not renamed, and 3D
// entries neither.
const Kind kKinds[] = {
    {"qsz", "Heimen", "kHeimen"},   {"qsm", "Mitumori", "kNabrel"}, {"qsv", "Mitumori", "kMitumori"},
    {"etd", "Lorvant", "kLorvant"}, {"pwd", "Kibiroi", "kKibiroi"}, {"tdd", "3D", "k3D"},
};

// The index is the number that OnSSCommand1Click switches on, not the position in the table; place
// and size are in twips.
struct Button {
    int index;
    int left, top, width, height;
    const char* picture;
    const char16_t* words;
};
const Button kButtons[] = {
    {3, 1200, 2190, 1665, 1290, "kNewPlan", u"新規作成"},
    {4, 3390, 2190, 1710, 1305, "kReferencePlans", u"参考プラン"},
    {2, 1215, 3735, 1695, 1305, "kFengShui", u"風水"},
    {5, 3420, 3765, 1710, 1290, "kMaterials", u"素材ダウンロード"},
    {1, 5640, 3360, 1605, 1575, "kUpdate", u"アップデート"},
};

QString pictureFolder() { return MainModule::ProgramFolder() + QStringLiteral("/portalon"); }

// The key is registered in the image list even when its file is missing, so entries can go on
// naming it.
QPixmap loadPicture(const QString& key, const QSize& size)
{
    QPixmap p(pictureFolder() + u'/' + key + QStringLiteral(".png"));
    if (!p.isNull())
        return p;
    // A missing picture leaves an empty place of its size.
    QPixmap blank(size);
    // A new QPixmap has undefined contents until it is filled.
    blank.fill(Qt::transparent);
    return blank;
}

// A name the user may give a document or property folder: one name in its
// folder.
bool isPlainName(const QString& name)
{
    // The name is joined to a folder path, so a separator or ".." could lead out of that folder,
    // and a NUL would cut the path short in the system call. Dots inside a name are fine: "a..b"
    // passes.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u".."
           && !name.contains(QChar(0));
}

// Portalon's own settings of the user.
QString settingsFile() { return platform::configFolder() + QStringLiteral("/portalon.ini"); }
const QString kSettingsSection = QStringLiteral("Portalon");
const QString kSamplesGivenKey = QStringLiteral("SamplesGiven");

// This read builds its path with configFolderPath(), the write in markSamplesGiven with
// configFolder(). Both have to name the same folder, or the mark is not found again.
bool samplesGiven()
{
    return platform::GetPrivateProfileString(kSettingsSection, kSamplesGivenKey, QString(),
                                             platform::configFolderPath() + QStringLiteral("/portalon.ini"))
           == QLatin1String("1");
}

void markSamplesGiven()
{
    platform::WritePrivateProfileString(kSettingsSection, kSamplesGivenKey, QStringLiteral("1"), settingsFile());
}

// Text that comes back in a padded buffer is cut at its first NUL: "/home/u" followed by two NULs
// becomes "/home/u". Text without one is returned whole.
QString cutAtNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

} // namespace

// The image list is filled before the list view is given it, and the entries later refer to its
// pictures by key, not by position.
MainForm::MainForm()
{
    setCaption(QString::fromUtf16(MainModule::kAppTitle));
    setBorderStyle(platform::vbFixedDialog);
    // Wide enough for the update button at the right (it ran past the edge).
    resize(platform::twipsToPixels(7395 - 90), platform::twipsToPixels(8490 - 405));

    Panel1 = new platform::SSPanel(this);
    Panel1->setGeometry(rect());

    ImageList2 = new platform::ImageList(this);
    for (const char* key : kPictureKeys)
        ImageList2->Add(loadPicture(QString::fromLatin1(key), QSize(32, 32)), QString::fromLatin1(key));

    // The handler captures the button's index, so one method serves the buttons and tells them
    // apart by number.
    SSCommand1.onEach([this](int index, platform::SSCommand& b) { b.Click = [this, index] { OnSSCommand1Click(index); }; });
    for (const Button& spec : kButtons) {
        auto* b = new platform::SSCommand(Panel1);
        b->Move(spec.left, spec.top, spec.width, spec.height);
        const QPixmap picture(pictureFolder() + u'/' + QString::fromLatin1(spec.picture) + QStringLiteral(".png"));
        if (picture.isNull()) {
            b->setCaption(QString::fromUtf16(spec.words));
        } else {
            b->setPicture(picture);
            b->setToolTipText(QString::fromUtf16(spec.words));
        }
        SSCommand1.add(spec.index, b);
    }
    // Hidden until OnFormLoad has looked for an update host.
    SSCommand1(1).setVisible(false);

    ListView1 = new platform::ListView(Panel1);
    ListView1->Move(1275, 5550, 3795, 2085);
    ListView1->setView(platform::lvwIcon);
    ListView1->setIcons(ImageList2);
    ListView1->setSmallIcons(ImageList2);
    ListView1->setLabelEdit(0);
    // The two callbacks work as a pair: the first remembers the entry being edited, the second
    // takes it from there.
    ListView1->BeforeLabelEdit = [this](int& cancel) { OnListView1BeforeLabelEdit(cancel); };
    ListView1->AfterLabelEdit = [this](int& cancel, QString& text) { OnListView1AfterLabelEdit(cancel, text); };
    // The presses are taken before the view sees them: a right press must
    // not select, as the view itself would.
    for (QAbstractItemView* v : ListView1->findChildren<QAbstractItemView*>())
        v->viewport()->installEventFilter(this);

    mnuConvert = &mnuPopup.AddItem(QStringLiteral("図面変換（ＤＸＦ,JWC）"));
    mnuPlintor = &mnuPopup.AddItem(QStringLiteral("Plintorで編集"));
    mnuPovRay = &mnuPopup.AddItem(QStringLiteral("PovRayに出力"));
    mnuPopup.AddItem(QStringLiteral("-"));
    mnuExproler = &mnuPopup.AddItem(QStringLiteral("ｴｸｽﾌﾟﾛｰﾗを起動する"));
    mnuUpdate = &mnuPopup.AddItem(QStringLiteral("最新の情報に更新"));
    mnuPopup.AddItem(QStringLiteral("-"));
    mnuDelete = &mnuPopup.AddItem(QStringLiteral("削除"));
    // This state only holds until the menu first opens, when OnMnuPopupClick sets it from the
    // selection. The two entries hidden below appear only if OnFormLoad finds their tools.
    mnuConvert->setEnabled(false);
    mnuPlintor->setVisible(false);
    mnuPlintor->setEnabled(false);
    mnuPovRay->setVisible(false);
    mnuPovRay->setEnabled(false);
    mnuConvert->Click = [this] { OnMnuConvertClick(); };
    mnuExproler->Click = [this] { OnMnuExprolerClick(); };
    mnuUpdate->Click = [this] { OnMnuUpdateClick(); };
    mnuDelete->Click = [this] { OnMnuDeleteClick(); };
    // aboutToShow fires before the menu is drawn, so the entries match the selection of that
    // moment.
    QObject::connect(mnuPopup.menu(), &QMenu::aboutToShow, this, [this] { OnMnuPopupClick(); });
}

MainForm::~MainForm() = default;

void MainForm::OnFormLoad()
{
    // 1. One launcher per user: a second one wakes the first and ends.
    instance_ = new platform::SingleInstance(MainModule::gInstanceName, this);
    switch (instance_->start()) {
    case platform::SingleInstance::StartResult::Secondary:
        // The return that follows matters: an instance about to end must not go on to make folders
        // and copy samples.
        MainModule::EndProgram();
        return;
    case platform::SingleInstance::StartResult::Primary:
        QObject::connect(instance_, &platform::SingleInstance::messageReceived, this,
                         [this](const platform::LocalMessage& m) {
                             if (m.kind == u"activate")
                                 onInstanceMessage();
                         });
        break;
    // When the check itself fails the launcher still starts, but it does not listen for activation
    // messages.
    case platform::SingleInstance::StartResult::Failed:
        break;
    }
    // 2. Japanese only.
    if (QLocale::system().language() != QLocale::Japanese) {
        vb::MsgBox(QStringLiteral("このソフトウエアは日本語環境で動作します。") + u'\r'
                       + QStringLiteral("日本語のロケールで起動してください（LANG=ja_JP.UTF-8 Portalon）。") + u'\r'
                       + QStringLiteral("ロケールがない場合は /etc/locale.gen の ja_JP.UTF-8 を有効にして "
                                        "locale-gen を実行してください（Debian: sudo dpkg-reconfigure locales）。"),
                   vb::vbCritical, QStringLiteral("TAMRIX"));
        MainModule::EndProgram();
        return;
    }
    // 3, 4. Entries for the tools that are installed.
    const QDir program(MainModule::ProgramFolder());
    // QDir matches name filters without regard to case unless told otherwise, so "Plintor.exe" is
    // found too.
    if (!program.entryList({QStringLiteral("plintor*")}, QDir::Files).isEmpty())
        mnuPlintor->setVisible(true);
    // Folders count here as well, so a tool installed in a directory of its own is found.
    if (!program.entryList({QStringLiteral("povray*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        mnuPovRay->setVisible(true);
    SSCommand1(1).setVisible(!FTPForm::UpdateHost().isEmpty());

    // 5. Without a documents folder the home folder stands in (the root of
    // the file system is no place for the user's documents).
    documentsFolder_ = GetMyDocumentsFolder();
    if (documentsFolder_.isEmpty())
        documentsFolder_ = platform::documentsFolder();

    // 6. The first run makes the documents root and gives the samples,
    // also when vozur made the folder before (it does at its first start).
    // The settings remember that they were given: samples the user deleted
    // do not come back, and a document of the same name is never replaced.
    const QString product = documentsFolder_ + u'/' + kProductFolder;
    const QString root = product + u'/' + kDocumentsRoot;
    if (!QFileInfo(root).isDir()) {
        // mkdir makes one level at a time, so the product folder has to come first. Its result is
        // not needed, because the isDir test below shows whether the root exists.
        QDir().mkdir(product);
        QDir().mkdir(root);
    }
    const QDir samples(MainModule::ProgramFolder() + u'/' + kPropertyFolder + u'/' + kDocumentsRoot);
    if (QFileInfo(root).isDir() && samples.exists() && !samplesGiven()) {
        // QFile::copy refuses an existing target, and that is what keeps the user's own file of
        // the same name.
        for (const QString& name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), root + u'/' + name);
        // Reached only when the samples folder exists. Without it no mark is set, and a later
        // start tries again.
        markSamplesGiven();
    }
    // 7.
    MakeFolderList(root);
    centerOnScreen();
}

// A failed lookup turns into an empty string, which makes OnFormLoad take the fallback folder.
QString MainForm::GetMyDocumentsFolder()
{
    try {
        return cutAtNul(platform::rastel::DocumentsFolder(nullptr));
    } catch (const vb::RuntimeError&) {
        return {};
    }
}

// Lies directly under the documents folder, beside the product folder and not inside it.
QString MainForm::propertyRoot() const { return documentsFolder_ + u'/' + kPropertyFolder; }

// Callers pass currentFolder_ itself, so the parameter may be a reference to that member: clearing
// the member early would empty the argument too.
void MainForm::MakeFolderList(const QString& folder)
{
    // The remembered entry and the selection are dropped before ClearItems, so that neither still
    // points at an item that is gone.
    remembered_ = nullptr;
    ListView1->setSelectedItem(nullptr);
    ListView1->ClearItems();
    currentFolder_ = folder;
    // processFolder_ changes only for a folder that exists, whereas currentFolder_ takes whatever
    // was passed.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        processFolder_ = folder;
    // Hidden files and anything but files are left out; the order is the
    // file system's.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names)
        addDocumentEntry(name);
    ListView1->setSelectedItem(nullptr);
}

// Only the last three characters count, in either case: "PLAN.QSZ" ends in "qsz" and is tagged
// Heimen. A file with another ending is not listed.
void MainForm::addDocumentEntry(const QString& name)
{
    const QString ending = name.right(3).toLower();
    for (const Kind& k : kKinds) {
        if (ending == QLatin1String(k.ending)) {
            const QString picture = QString::fromLatin1(k.picture);
            ListView1->AddItem({}, name, picture, picture).Tag = QString::fromLatin1(k.tag);
            return;
        }
    }
}

// List positions start at 1. The comparison is exact, letter case included, and the result is null
// when nothing matches.
platform::ListItem* MainForm::itemWithText(const QString& text) const
{
    for (int i = 1; i <= ListView1->ItemCount(); ++i) {
        platform::ListItem& it = ListView1->ListItems(i);
        if (it.Text() == text)
            return &it;
    }
    return nullptr;
}

// Watches the viewports of the views inside ListView1 and turns Qt mouse events into the list's
// own handlers. Returning true keeps an event from the view, so a double click does not also set
// off the view's own action.
bool MainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        if (w && ListView1->isAncestorOf(w)) {
            if (e->type() == QEvent::MouseButtonDblClick) {
                if (me->button() == Qt::LeftButton)
                    OnListView1DblClick();
                return true;
            }
            // The event position is relative to the viewport, while HitTest is given list
            // coordinates, in twips.
            const QPoint p = w->mapTo(ListView1, me->position().toPoint());
            // Left is 1, right 2 and middle 4; a further button is passed on as 1.
            const int button = me->button() == Qt::RightButton ? 2 : me->button() == Qt::MiddleButton ? 4 : 1;
            // The modifiers are added up as bits, so Shift with Alt gives 1 + 4 = 5.
            int shift = 0;
            if (me->modifiers() & Qt::ShiftModifier)
                shift |= 1;
            if (me->modifiers() & Qt::ControlModifier)
                shift |= 2;
            if (me->modifiers() & Qt::AltModifier)
                shift |= 4;
            // Must be set before the call below, which opens the menu at this point.
            popupAt_ = me->globalPosition().toPoint();
            OnListView1MouseDown(button, shift, float(platform::pixelsToTwips(p.x())),
                                 float(platform::pixelsToTwips(p.y())));
            // The view handles a left press further (focus, a click on the
            // selected entry starting its label edit); a right one is ours.
            return button == 2;
        }
    }
    return platform::DefaultForm<MainForm>::eventFilter(watched, e);
}

void MainForm::OnListView1MouseDown(int button, int, float x, float y)
{
    // The selection is left alone, so the menu acts on the entry selected before and not on the
    // one under the pointer.
    if (button & 2) {
        platform::PopupMenu(mnuPopup, &popupAt_);
        return;
    }
    // The view selects the entry under the pointer as the press reaches it
    // (selected here first, the press would count as a click on a selected
    // entry, which starts its label edit); empty space clears the selection.
    if (!ListView1->HitTest(x, y))
        ListView1->setSelectedItem(nullptr);
}

void MainForm::OnListView1DblClick() { OpenSelectedItem(*ListView1); }

// Kept because the selection may have moved by the time the edit is committed.
void MainForm::OnListView1BeforeLabelEdit(int&) { remembered_ = ListView1->SelectedItem(); }

// Setting cancel to -1 rejects the edit. Otherwise newString becomes the entry's text, and
// renameDocument may have completed it with the extension.
void MainForm::OnListView1AfterLabelEdit(int& cancel, QString& newString)
{
    platform::ListItem* item = remembered_;
    // Cleared at once, so that a later call without a matching start finds null and is cancelled.
    remembered_ = nullptr;
    if (!item) {
        cancel = -1;
        return;
    }
    const QString tag = item->Tag;
    const QString old = item->Text();
    if (newString == old)
        return; // nothing to change
    if (tag == u"NewBukken") {
        currentFolder_.clear();
        if (!createProperty(newString)) {
            vb::MsgBox(QStringLiteral("物件フォルダを作成できません"), vb::vbCritical);
            cancel = -1;
            return;
        }
        item->Tag = QStringLiteral("Bukken");
        // The fresh entry joins once the edit is over: a row added while the
        // list commits the edit is not laid out (clicks miss it).
        QTimer::singleShot(0, this, [this] {
            ListView1->AddItem({}, kNewProperty, QStringLiteral("kBukken"), QStringLiteral("kBukken")).Tag =
                QStringLiteral("NewBukken");
        });
    } else if (tag == u"Bukken") {
        if (!renameProperty(old, newString)) {
            vb::MsgBox(QStringLiteral("名前を変更できません"), vb::vbCritical);
            cancel = -1;
        }
    } else if (tag == u"Heimen" || tag == u"Mitumori" || tag == u"Kibiroi") {
        // newString is passed by reference, so that the list shows the name the file really got.
        if (!renameDocument(old, newString)) {
            vb::MsgBox(QStringLiteral("名前を変更できません"), vb::vbCritical);
            cancel = -1;
        }
    } else if (tag == u"NewHeimen" || tag == u"NewMitumori") {
        // accepted as typed
    } else {
        // Tags not handled above, such as Lorvant and 3D, keep their names.
        cancel = -1;
    }
}

// The last four characters of the old name, dot included, are taken as the extension. For
// "house.qsz", typing "villa" gives "villa.qsz", "villa.QSZ" stays as typed and "villa.txt"
// becomes "villa.txt.qsz". newText changes only on success.
bool MainForm::renameDocument(const QString& oldText, QString& newText)
{
    // With an empty folder the path below would start at the root of the file system.
    if (!isPlainName(newText) || currentFolder_.isEmpty())
        return false;
    QString text = newText;
    // The extension stays: one typed differently is added to the name.
    const QString extension = oldText.right(4);
    if (text.right(4).compare(extension, Qt::CaseInsensitive) != 0)
        text += extension;
    // Typing "house" for "house.qsz" ends up here: the caller's comparison sees two different
    // texts, yet the file name is unchanged. Without this the rename would meet the existing file
    // and fail.
    if (text == oldText) {
        newText = text;
        return true;
    }
    // Never onto an existing name: rename(2) would replace that document.
    if (!platform::renameNoReplace(currentFolder_ + u'/' + oldText, currentFolder_ + u'/' + text))
        return false;
    newText = text;
    return true;
}

// Both names become parts of a path, so the old one is checked as well as the new one.
bool MainForm::renameProperty(const QString& oldText, const QString& newText)
{
    return isPlainName(oldText) && isPlainName(newText)
           && platform::renameNoReplace(propertyRoot() + u'/' + oldText, propertyRoot() + u'/' + newText);
}

// mkdir fails when the folder already exists, so a duplicate name is reported as a failure and the
// existing folder is left alone.
bool MainForm::createProperty(const QString& newText)
{
    // The property root is never made here.
    return isPlainName(newText) && QDir(propertyRoot()).exists() && QDir(propertyRoot()).mkdir(newText);
}

// Delete is offered for any selected entry, and OnMnuDeleteClick then goes by the tag. The drawing
// tools are offered for Heimen entries only.
void MainForm::OnMnuPopupClick()
{
    platform::ListItem* selected = ListView1->SelectedItem();
    const bool plan = selected && selected->Tag == u"Heimen";
    mnuDelete->setEnabled(selected != nullptr);
    mnuConvert->setEnabled(plan);
    mnuPlintor->setEnabled(plan);
    mnuPovRay->setEnabled(plan);
}

void MainForm::OnMnuExprolerClick()
{
    platform::ListItem* selected = ListView1->SelectedItem();
    const QString folder = selected && selected->Tag == u"Bukken" ? propertyRoot() : currentFolder_;
    if (!folder.isEmpty())
        platform::OpenWithDesktop(folder);
}

void MainForm::OnMnuUpdateClick()
{
    platform::ListItem* selected = ListView1->SelectedItem();
    // The text is copied because the rebuild drops the selected item. With nothing selected it is
    // empty and matches no file, and an entry whose file has gone is simply not selected again.
    const QString text = selected ? selected->Text() : QString();
    MakeFolderList(currentFolder_);
    if (platform::ListItem* it = itemWithText(text)) {
        it->EnsureVisible();
        it->setSelected(true);
    }
}

void MainForm::OnMnuDeleteClick()
{
    platform::ListItem* selected = ListView1->SelectedItem();
    if (!selected)
        return;
    // The tag chooses between removing one file and removing a whole folder; an entry with neither
    // kind of tag is left as it is.
    const QString tag = selected->Tag;
    if (tag == u"Heimen" || tag == u"Mitumori" || tag == u"Lorvant" || tag == u"Kibiroi")
        deleteDocument(*selected);
    else if (tag == u"Bukken")
        deleteProperty(*selected);
}

// The reference is dead once the list is rebuilt at the end, so the text is copied first. The
// folder is read again even after a "no", and the No button is the default.
void MainForm::deleteDocument(platform::ListItem& item)
{
    const QString text = item.Text();
    const int answer = vb::MsgBox(u'"' + text + u'"' + QStringLiteral("を削除します。") + QStringLiteral("\r\n")
                                      + QStringLiteral("この書類は完全に失われますがよろしいですか？"),
                                  vb::vbExclamation | vb::vbYesNo | vb::vbDefaultButton2);
    if (answer == vb::vbYes) {
        if (!isPlainName(text) || !QFile::remove(currentFolder_ + u'/' + text))
            vb::MsgBox(QStringLiteral("削除出来ませんでした。"), vb::vbCritical);
    }
    MakeFolderList(currentFolder_);
}

// rmdir removes only an empty folder, so a hidden file or a subfolder makes it fail. By then the
// ordinary files are already gone, and the entry stays in the list.
void MainForm::deleteProperty(platform::ListItem& item)
{
    const QString text = item.Text();
    const int answer = vb::MsgBox(u'"' + text + u'"' + QStringLiteral("及び、その内容を削除します。")
                                      + QStringLiteral("\r\n") + QStringLiteral("この物件は完全に失われますがよろしいですか？"),
                                  vb::vbExclamation | vb::vbYesNo | vb::vbDefaultButton2);
    if (answer != vb::vbYes)
        return;
    // Its files first (hidden ones stay, so the folder does too), then the
    // folder itself.
    const QDir folder(propertyRoot() + u'/' + text);
    if (isPlainName(text))
        for (const QString& name : folder.entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
    if (!isPlainName(text) || !QDir(propertyRoot()).rmdir(text)) {
        vb::MsgBox(QStringLiteral("削除に失敗しました。"), vb::vbCritical);
        return;
    }
    // The selection is cleared while the item still exists; item must not be used after
    // RemoveItem.
    ListView1->setSelectedItem(nullptr);
    ListView1->RemoveItem(item.Index());
    currentFolder_.clear();
}

void MainForm::OnSSCommand1Click(int index)
{
    const QString site = QStringLiteral("https://") + QString::fromUtf16(kWebHost);
    switch (index) {
    case 3: {
        QString command = QStringLiteral("\\Vozur.EXE");
        ExeProcs(command);
        // Read again once ExeProcs returns, so that drawings saved by then show up.
        MakeFolderList(currentFolder_);
        break;
    }
    case 4:
        OpenWebPage(site + QStringLiteral("/plan/"));
        break;
    case 2:
        OpenWebPage(site + QStringLiteral("/pfs/fusui.html"));
        break;
    case 1:
        runUpdate();
        break;
    default:
        break;
    }
}

// The request is dropped while running_ is set or before the form has loaded.
void MainForm::onInstanceMessage()
{
    if (running_ || !isLoaded())
        return;
    show();
    // Only the minimized bit is cleared; other window states, such as maximized, are kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

// GoUpdate returns only when the check is over. The launcher window comes back if no new updater
// was put in place; otherwise the updater is started and the launcher ends.
void MainForm::runUpdate()
{
    FTPForm& ftp = FTPForm::instance();
    // Shown before this window hides, so that one of the two is on screen.
    ftp.show();
    hide();
    ftp.GoUpdate();
    // The result and the path are taken before unload, after which ftp must not be used.
    const bool updated = ftp.IsEnd();
    const QString updater = ftp.UpdaterPath();
    FTPForm::unload();
    if (!updated) {
        show();
        return;
    }
    // The other forms are closed first; this one is spared because its method is still running.
    for (platform::Form* f : platform::loadedForms()) {
        if (f == this)
            continue;
        f->hide();
        f->unloadForm();
    }
    hide();
    // Started before the program is told to end, with the program folder as its working directory.
    platform::StartDetached(updater, {QStringLiteral("/S")}, MainModule::ProgramFolder());
    MainModule::EndProgram();
    // Comes last because it unloads the form whose method is running.
    MainForm::unload();
}
