/*
 * Offers the files of one folder by base name, takes a picked or typed name, and hands an accepted
 * one back through fileTitle_ and ok_. GetFiles fills List1 and the map files_ together, and the
 * delete command takes its path from that map instead of building it again. nameLeft_ carries the
 * news that the name box lost the focus over to the list, which then runs validateName. Folder and
 * extension have to be set before GetFiles.
 */
#include "views/dialogs/file_select_form.h"

#include <QDir>
#include <QFile>

#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/io/user_data.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }
} // namespace

FileSelectForm::FileSelectForm()
{
    setBorderStyle(platform::vbFixedDialog);
    resize(px(4710), px(4005));

    Text1 = new platform::TextBox(this);
    Text1->setGeometry(px(120), px(120), px(4380), px(330));
    // Text made of blanks enables OK as well; validateName trims it and refuses it on the click.
    Text1->Change = [this] { Command1[0]->setEnabled(!Text1->Text().isEmpty()); };
    Text1->GotFocus = [this] { nameLeft_ = false; };
    Text1->LostFocus = [this] { nameLeft_ = true; };
    Text1->KeyPress = [](int& key) {
        if (key == platform::vbKeySpace) {
            vb::Beep();
            key = 0;
            return;
        }
        // Control codes such as Backspace (8) pass, so that editing keeps working; a key set to 0
        // is dropped.
        if (key < 32)
            return;
        if (CommonModule::HasIllegalFileChar(QString(QChar(key)))) {
            vb::Beep();
            key = 0;
        }
    };

    Frame1 = new platform::Frame(this, QStringLiteral("リスト"));
    Frame1->setGeometry(px(120), px(540), px(4380), px(2700));
    List1 = new platform::ListBox(Frame1);
    List1->setSorted(true);
    List1->setGeometry(px(120), px(300), px(3120), px(2280));
    List1->Click = [this] { updateDelete(); };
    List1->DblClick = [this] {
        if (List1->ListIndex() >= 0)
            Text1->setText(List1->List(List1->ListIndex()));
    };
    // The list validates the name box only when the focus comes from it
    // (directly or by way of the buttons that do not validate).
    List1->GotFocus = [this] {
        if (nameLeft_) {
            nameLeft_ = false;
            validateName();
        }
    };
    Command2 = new platform::CommandButton(Frame1, QStringLiteral("削除"));
    Command2->setGeometry(px(3360), px(300), px(900), px(360));
    Command2->Click = [this] { OnCommand2Click(); };

    Command1[0] = new platform::CommandButton(this, QStringLiteral("OK"));
    Command1[0]->setGeometry(px(1980), px(3360), px(1200), px(390));
    Command1[0]->setEnabled(false);
    Command1[0]->Click = [this] {
        // Cleared first, so that the list does not check the same name again when it next gets the
        // focus.
        nameLeft_ = false;
        if (!validateName())
            return;
        fileTitle_ = Text1->Text();
        ok_ = true;
        hide();
    };
    Command1[1] = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    Command1[1]->setGeometry(px(3300), px(3360), px(1200), px(390));
    Command1[1]->setCancel(true);
    // Cancel changes neither ok_ nor fileTitle_; the caller sees false because OnFormLoad reset
    // ok_.
    Command1[1]->Click = [this] { hide(); };
}

void FileSelectForm::OnFormLoad()
{
    ok_ = false;
    Text1->setText(QString());
}

// An empty name passes here, so validateName tests for emptiness on its own.
bool FileSelectForm::ValidFileName(const QString& name)
{
    for (const QChar c : name)
        if (CommonModule::HasIllegalFileChar(QString(c)))
            return false;
    return true;
}

void FileSelectForm::NoDelete() { Command2->setVisible(false); }

void FileSelectForm::setDataFolder(const QString& folder)
{
    // GetFiles goes by dataFolder_ first and by path_ only when that is empty, which is why
    // setPath clears it: the later of the two calls decides.
    dataFolder_ = folder;
    path_ = gDataFolder + QLatin1Char('/') + folder;
}

void FileSelectForm::GetFiles()
{
    List1->Clear();
    files_.clear();
    if (!dataFolder_.isEmpty()) {
        for (const QString& name : DataFolderEntries(dataFolder_, {QStringLiteral("*.") + ext_})) {
            // Cuts the dot and three letters, so ext_ must be three characters long: "plan.dat"
            // gives "plan".
            const QString item = name.left(name.size() - 4);
            // The first file of a name wins, which keeps the list and the map one to one; a bare
            // ".dat" has no name to show.
            if (item.isEmpty() || files_.contains(item))
                continue;
            files_.insert(item, DataFileToRead(dataFolder_ + QLatin1Char('/') + name));
            List1->AddItem(item);
        }
    } else if (!path_.isEmpty()) {
        const QDir dir(path_);
        const QStringList names =
            dir.entryList({QStringLiteral("*.") + ext_}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : names) {
            const QString item = name.left(name.size() - 4);
            if (item.isEmpty() || files_.contains(item))
                continue;
            files_.insert(item, path_ + QLatin1Char('/') + name);
            List1->AddItem(item);
        }
    }
    updateDelete();
}

void FileSelectForm::updateDelete()
{
    // With one item left the button is off, so the dialog cannot empty the list.
    Command2->setEnabled(List1->ListIndex() >= 0 && List1->ListCount() >= 2);
}

bool FileSelectForm::validateName()
{
    if (Text1->Text().trimmed().isEmpty()) {
        vb::MsgBox(QStringLiteral("名前を入力してください"), vb::vbCritical);
        Text1->setFocus();
        return false;
    }
    if (!ValidFileName(Text1->Text())) {
        vb::MsgBox(QStringLiteral("半角の\\/.<>*?|;:\"とスペースは使用できません。"), vb::vbCritical);
        Text1->setFocus();
        return false;
    }
    return true;
}

void FileSelectForm::OnCommand2Click()
{
    const int i = List1->ListIndex();
    if (i < 0 || List1->ListCount() < 2)
        return;
    const QString item = List1->List(i);
    // The second button, No, is the default, so a stray Enter keeps the file.
    if (vb::MsgBox(QStringLiteral("「") + item + QStringLiteral("」を削除しますか？"),
                   vb::vbYesNo | vb::vbDefaultButton2) == vb::vbYes) {
        const auto file = files_.constFind(item);
        // An installed file is shared: only the user's own copy goes.
        if (file != files_.constEnd() && !dataFolder_.isEmpty() && !platform::isUserDataFile(*file)) {
            vb::MsgBox(QStringLiteral("「") + item + QStringLiteral("」は最初から入っている設定なので削除できません。"),
                       vb::vbExclamation);
        } else if (file != files_.constEnd() && QFile::remove(*file)) {
            files_.remove(item);
            List1->RemoveItem(i);
        }
    }
    updateDelete();
}
