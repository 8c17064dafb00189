/*
 * Lets the user name an initial-settings file, pick an existing one from the list and choose
 * whether it becomes the default. The constructor builds the controls, OnFormLoad proposes a name
 * for the construction method, and OnSave checks the name and hides the dialog. No settings are
 * written here: the result is left in the controls, to be read through FileTitle, FilePath and
 * SetDefault, with cancel_ telling how the dialog ended. The folder has to be set before saving,
 * because the write check runs in it.
 */
#include "estimate/sheets/bukken_save_dlg.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>

#include "plan/model/design_outline.h"
#include "plan/model/gaiyo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/filelists.h"
#include "platform/ui/twips.h"
#include "platform/io/folders.h"
#include "platform/io/user_data.h"
#include "program/program_globals.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }
const QString kExtension = QStringLiteral(".bsd");
} // namespace

BukkenSaveDlg::BukkenSaveDlg()
{
    setWindowTitle(QStringLiteral("初期設定ファイルの保存"));
    setBorderStyle(platform::vbFixedDialog);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);
    setFormFont(QStringLiteral("ＭＳ ゴシック"), 9.75);
    // The client area holds the frames (to 3840 twips across) and the
    // buttons below them (to 4215 down) with their margins.
    resize(px(3900), px(4275));
    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);
    SSFrame1.add(0, new platform::Frame(this, QStringLiteral("初期設定ファイル名"))).setGeometry(px(45), px(90), px(3795), px(825));
    SSFrame1.add(1, new platform::Frame(this, QStringLiteral("初期設定ファイル一覧"))).setGeometry(px(45), px(990), px(3795), px(2445));
    Text1 = new platform::TextBox(&SSFrame1(0));
    Text1->setGeometry(px(135), px(360), px(3540), px(300));
    // Ties the save button to the name box, so that it can be pressed only while there is some
    // text.
    Text1->Change = [this] { Command1(0).setEnabled(!Text1->Text().isEmpty()); };
    File1 = new platform::FileListBox(&SSFrame1(1));
    File1->setGeometry(px(135), px(315), px(3510), px(1845));
    File1->setPattern(QStringLiteral("*.bsd"));
    File1->Click = [this] {
        // Without this test a click that selects no file would wipe a name already typed.
        if (!File1->FileName().isEmpty())
            Text1->setText(File1->FileName());
    };
    Check1 = new platform::CheckBox(this, QStringLiteral("通常使う初期設定に設定(&D)"));
    Check1->setGeometry(px(150), px(3510), px(3660), px(270));
    Check1->setValue(platform::vbChecked);
    // Index 0 saves and the other index cancels. Both ways only hide the form, so its controls can
    // still be read afterwards.
    Command1.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] {
            if (index == 0) {
                OnSave();
            } else {
                cancel_ = true;
                hide();
            }
        };
    });
    auto& save = Command1.add(0, new platform::CommandButton(this, QStringLiteral("保存(&S)")));
    save.setGeometry(px(1350), px(3915), px(1230), px(300));
    save.setDefault(true);
    // The name box is still empty at this point; OnFormLoad fills it and enables the button.
    save.setEnabled(false);
    auto& cancel = Command1.add(1, new platform::CommandButton(this, QStringLiteral("キャンセル")));
    cancel.setGeometry(px(2655), px(3915), px(1230), px(300));
    cancel.setCancel(true);
}

void BukkenSaveDlg::OnFormLoad()
{
    // Method 1 and 2 each bring their own name and list caption. Any other value borrows the name
    // of method 1 but keeps the plain caption from the constructor.
    switch (gInitSettingRec.Kouhou) {
    case 1:
        Text1->setText(QStringLiteral("新規在来設定.bsd"));
        SSFrame1(1).setCaption(QStringLiteral("初期設定ファイル一覧 [在来工法]"));
        break;
    case 2:
        Text1->setText(QStringLiteral("新規2x4設定.bsd"));
        SSFrame1(1).setCaption(QStringLiteral("初期設定ファイル一覧 [2x4工法]"));
        break;
    default:
        Text1->setText(QStringLiteral("新規在来設定.bsd"));
        break;
    }
    Command1(0).setEnabled(!Text1->Text().isEmpty());
    centerOnScreen();
    Gaiyo::DrawEtchedLine(*Etched);
}

QString BukkenSaveDlg::FileTitle() const { return Text1->Text(); }
void BukkenSaveDlg::setFileTitle(const QString& title) { Text1->setText(title); }
QString BukkenSaveDlg::FilePath() const { return File1->Path(); }

void BukkenSaveDlg::setFilePath(const QString& path)
{
    try {
        File1->setPath(path);
    } catch (const std::exception&) {
        // A folder that could not be made lists nothing; the write check
        // reports it.
    }
}

// Lists two folders but saves to one: the user's own folder, created if needed, becomes the path
// that FilePath() returns, and the folder of the same name under gDataFolder only adds its files
// to the list. If that one cannot be resolved, an empty string is passed instead.
void BukkenSaveDlg::setDataFolder(const QString& folder)
{
    const QString own = platform::userDataFolderPath() + QLatin1Char('/') + folder;
    QDir().mkpath(own);
    File1->setAlsoListed(platform::resolveInFolder(gDataFolder, folder).value_or(QString()));
    setFilePath(own);
}

bool BukkenSaveDlg::SetDefault() const { return Check1->Value() == platform::vbChecked; }

// Completes the extension: "a" becomes "a.bsd", "a.bsd" stays, and a bare ".bsd" gives an empty
// string because no name is left. The comparison is case-sensitive, so "a.BSD" becomes
// "a.BSD.bsd".
QString BukkenSaveDlg::NormalizeFileName(const QString& name)
{
    if (name.size() > kExtension.size() && name.endsWith(kExtension))
        return name;
    if (name == kExtension)
        return QString();
    return name + kExtension;
}

// Tries the path by really creating the file, which tests the folder, the rights and the name in
// one go, and then removes it again. An existing file passes at once, so overwriting raises no
// question here.
bool BukkenSaveDlg::CanWriteFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return true;
    QFile f(path);
    // NewOnly makes the open fail if the file has appeared since the test above, so the remove
    // below can only hit the empty file made here.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        vb::MsgBox(f.errorString(), vb::vbExclamation, gAppTitle);
        return false;
    }
    f.close();
    f.remove();
    return true;
}

void BukkenSaveDlg::OnSave()
{
    const QString warning = QStringLiteral("ファイル名を入力して下さい。");
    if (Text1->Text().isEmpty()) {
        vb::MsgBox(warning, vb::vbExclamation, gAppTitle);
        return;
    }
    // The set is saved in the method folder: a name that names another
    // folder is refused.
    const QString typed = Text1->Text();
    // Two dots are refused anywhere in the name, so "a..b" is turned down too.
    if (typed.contains(QLatin1Char('/')) || typed.contains(QLatin1Char('\\')) || typed.contains(QStringLiteral(".."))) {
        vb::MsgBox(QStringLiteral("ファイル名に \"/\"、\"\\\"、\"..\" は使えません。"), vb::vbExclamation, gAppTitle);
        return;
    }
    const QString name = NormalizeFileName(typed);
    // Catches a bare ".bsd", which is not empty as typed but has no name before the extension.
    if (name.isEmpty()) {
        vb::MsgBox(warning, vb::vbExclamation, gAppTitle);
        return;
    }
    // The completed name goes back into the box because FileTitle() reads it from there.
    if (name != Text1->Text())
        Text1->setText(name);
    // Like the checks above, a failure returns with the dialog still open, so the user can correct
    // the name and try again.
    if (!CanWriteFile(FilePath() + QLatin1Char('/') + name))
        return;
    cancel_ = false;
    hide();
}
