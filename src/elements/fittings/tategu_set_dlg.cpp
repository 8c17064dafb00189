/*
 * Assigns a picture to each fitting type and edits two settings, the area threshold and the scope
 * of the call names. Loading copies the list table to a working table, fills the tree from it and
 * shows the first type's picture. A newly chosen picture is written to the working table at once,
 * and commitAll copies that table back over the list. The settings take another path: edits raise
 * modified_, and commitAll saves them when it is set. Unloading drops the working table, so
 * picture changes not committed by then are gone.
 */
#include "elements/fittings/tategu_set_dlg.h"

#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "program/program_globals.h"
#include "program/settings_files.h"
#include "plan/model/design_outline.h"
#include "plan/model/gaiyo.h"
#include "platform/draw/dc.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/registry.h"
#include "platform/io/user_data.h"
#include "platform/sys/database.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "textures/texture_select_form.h"

namespace {

const QString kList = QStringLiteral("\"建具リスト\"");
const QString kTemp = QStringLiteral("\"Temp建具リスト\"");
const QString kTempName = QStringLiteral("Temp建具リスト");
const QString kConnection = QStringLiteral("tategu-set-dlg");

// Kind of a type id: variants 5 to 8 carry 256 more than variants 1 to 4.
int kindOfType(int typeId)
{
    // Ids count from 1 and a kind spans eight of them: type 8 gives (8 - 1) / 8 = 0 and type 9
    // gives 1. Type 265 is first brought down to 9, so it is kind 1 as well.
    const int t = typeId > 256 ? typeId - 256 : typeId;
    return (t - 1) / 8;
}

// One small icon per fitting kind: a framed square with the kind's number.
QPixmap kindIcon(int kind)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QColor(0, 0, 128));
    p.drawRect(0, 0, 15, 15);
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(kind));
    return pm;
}

int px(int twips) { return platform::twipsToPixels(twips); }

void placePx(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// A picture's file by its name in the data folder (the user's copy first,
// then the installed one), or by its full path; none when it is not there.
std::optional<QString> dataFile(const QString& name)
{
    if (std::optional<QString> found = FindDataFile(name); found && QFileInfo::exists(*found))
        return found;
    const QString asGiven = platform::toSlashes(name);
    // A relative name is refused here, since it would be tested against the current folder instead
    // of the data folder.
    if (QFileInfo(asGiven).isAbsolute() && QFileInfo::exists(asGiven))
        return asGiven;
    return std::nullopt;
}

// Where the part box starts: beside the current part when it is found, else
// in the data folder's fitting folder (the user's copy first, as pictures
// are looked for there first).
QString partStartFolder(const QString& current)
{
    if (current.right(3).toLower() == QStringLiteral("tdd"))
        if (const std::optional<QString> found = dataFile(current))
            return QFileInfo(*found).absolutePath();
    const QStringList folders = DataFolders(QStringLiteral("建具"));
    return folders.isEmpty() ? gDataFolder : folders.front();
}

} // namespace

TateguSetDlg::TateguSetDlg() : mnuPopup(QStringLiteral("mnuPopup"))
{
    setCaption(QStringLiteral("建具属性設定"));
    setBorderStyle(platform::vbFixedDialog);
    setWidth(6600);
    setHeight(5145);

    auto* etched = new QFrame(this);
    etched->setFrameShape(QFrame::HLine);
    etched->setFrameShadow(QFrame::Sunken);
    placePx(etched, 0, 0, 6600, 30);

    SSTab1 = new platform::SSTab(this, 2);
    SSTab1->Move(90, 60, 6405, 4545);
    SSTab1->setTabCaption(0, QStringLiteral("既定値設定"));
    SSTab1->setTabCaption(1, QStringLiteral("諸設定"));
    QWidget* page0 = SSTab1->page(0);
    QWidget* page1 = SSTab1->page(1);

    tateguList = new platform::ImageList(this);
    for (int k = 0; k <= 16; ++k)
        tateguList->Add(kindIcon(k));
    TateguTree = new platform::TreeView(page0);
    TateguTree->Move(90, 90, 2745, 3750);
    TateguTree->setImageList(tateguList);
    TateguTree->NodeClick = [this](platform::Node& n) { OnTateguTreeNodeClick(n); };

    lblName = new platform::Label(page0);
    lblName->Move(2970, 90, 3195, 300);
    fraTexture = new platform::Frame(page0, QStringLiteral("ﾃｸｽﾁｬ"));
    fraTexture->Move(2970, 450, 1905, 2490);
    ttgPicture = new platform::PictureBox(fraTexture);
    placePx(ttgPicture, 180, 270, 1545, 1590);
    ttgPicture->setAutoRedraw(true);
    ttgPicture->onDblClick = [this] { changePicture(); };
    cmdChange = new platform::CommandButton(fraTexture, QStringLiteral("変更..."));
    cmdChange->Move(180, 1980, 1545, 360);
    cmdChange->Click = [this] { changePicture(); };

    fraArea = new platform::Frame(page1, QStringLiteral("建具による面積欠如"));
    fraArea->Move(180, 180, 6000, 1500);
    pnlArea = new platform::SSPanel(fraArea, QStringLiteral("建具の面積が　　　　　　　　　㎡ 以上のとき"));
    pnlArea->Move(180, 300, 4200, 360);
    AreaText = new platform::TextBox(pnlArea);
    // In the blank of the caption, clear of "建具の面積が".
    AreaText->Move(1290, 30, 1200, 300);
    AreaText->setAlignment(1);   // right-aligned
    AreaText->setText(QStringLiteral("0.00"));
    AreaText->GotFocus = [this] { OnAreaTextGotFocus(); };
    AreaText->LostFocus = [this] { OnAreaTextLostFocus(); };
    AreaText->Change = [this] { OnAreaTextChange(); };
    AreaText->KeyPress = [this](int& k) { OnAreaTextKeyPress(k); };
    pnlArea2 = new platform::SSPanel(fraArea, QStringLiteral("壁面積を欠如させる"));
    pnlArea2->Move(180, 750, 4200, 360);
    cmdDefault = new platform::CommandButton(fraArea, QStringLiteral("初期値に設定"));
    cmdDefault->Move(4500, 300, 1350, 360);
    cmdDefault->setEnabled(false);
    cmdDefault->Click = [this] { OnCmdDefaultClick(); };

    fraKosyou = new platform::Frame(page1, QStringLiteral("建具呼称の表示"));
    fraKosyou->Move(180, 1800, 6000, 1100);
    SSOption1.onEach([this](int i, platform::SSOption& o) { o.Click = [this, i](int) { OnSSOption1Click(i); }; });
    SSOption1.add(0, new platform::SSOption(fraKosyou, QStringLiteral("外周上の建具のみ")))
        .Move(300, 300, 3000, 300);
    SSOption1.add(1, new platform::SSOption(fraKosyou, QStringLiteral("全ての建具"))).Move(300, 650, 3000, 300);

    cmdOK = new platform::CommandButton(this, QStringLiteral("OK"));
    cmdOK->Move(2580, 4680, 1215, 360);
    cmdOK->setDefault(true);
    cmdOK->Click = [this] { OnCmdOKClick(); };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("キャンセル"));
    cmdCancel->Move(3900, 4680, 1215, 360);
    cmdCancel->setCancel(true);
    cmdCancel->Click = [this] { OnCmdCancelClick(); };
    cmdApply = new platform::CommandButton(this, QStringLiteral("更新(&A)"));
    cmdApply->Move(5220, 4680, 1215, 360);
    cmdApply->setEnabled(false);
    cmdApply->Click = [this] { OnCmdApplyClick(); };

    // The menu items do no work themselves. They note the choice, and changePicture reads
    // popupChoice_ once PopupMenu has returned.
    mnuPopup.AddItem(QStringLiteral("テクスチャ")).Click = [this] { popupChoice_ = PopupChoice::Texture; };
    mnuPopup.AddItem(QStringLiteral("３次元部品")).Click = [this] { popupChoice_ = PopupChoice::Part; };
}

// Defined here because the header only forward-declares Database, and the unique_ptr needs the
// complete type to delete it.
TateguSetDlg::~TateguSetDlg() = default;

// Reuses the connection while it is open. After a failed open db_ is not null but closed, which is
// why other methods test isOpen() as well as the pointer.
bool TateguSetDlg::openDb()
{
    if (db_ && db_->isOpen())
        return true;
    db_ = std::make_unique<platform::Database>();
    return db_->open(gMasterDBPath, kConnection);
}

void TateguSetDlg::OnFormLoad()
{
    // Set again on each load, so that Cancel() does not report a commit from an earlier showing.
    cancel_ = true;
    if (openDb())
        CopyToTempList();
    FillTateguTree();
    centerOnScreen();
    platform::Node* first = TateguTree->findNode(QStringLiteral("A1"));
    // A list without type 1 starts at its first type.
    if (!first && TateguTree->NodeCount() > 0)
        first = &TateguTree->Nodes(0);
    // The handler is called directly to set currentType_ and draw the picture, without relying on
    // a selection made in code to raise NodeClick.
    if (first) {
        TateguTree->setSelectedItem(first);
        OnTateguTreeNodeClick(*first);
    }
    modified_ = false;
    LoadSaveSettings(1);
}

// Makes the working table equal to the list. Creating it with SELECT * gives it the same columns
// in the same order. The INSERT ... SELECT * here and in CommitTateguList needs that, because it
// pairs columns by position.
void TateguSetDlg::CopyToTempList()
{
    if (!db_->hasTable(kTempName)) {
        db_->execute(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(kTemp, kList));
        return;
    }
    // A working table that is still there is emptied and refilled in one step, so a failed refill
    // does not leave it half filled.
    db_->inTransaction([this] {
        return db_->execute(QStringLiteral("DELETE FROM %1").arg(kTemp)) &&
               db_->execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(kTemp, kList));
    });
}

void TateguSetDlg::FillTateguTree()
{
    TateguTree->ClearNodes();
    if (!db_ || !db_->isOpen())
        return;
    db_->forEach(QStringLiteral("SELECT \"建具種別ID\", \"建具種別\" FROM %1 ORDER BY \"DispCode\"").arg(kTemp), {},
                 [this](const QVariantList& row) {
                     const int id = row.value(0).toInt();
                     if (id <= 0)
                         return true;
                     // Type 9 gets the key "A9"; OnTateguTreeNodeClick recovers the id by cutting
                     // off the first character.
                     const QString key = QStringLiteral("A") + QString::number(id);
                     // Of rows sharing an id, the first in DispCode order gets the node.
                     if (TateguTree->findNode(key))
                         return true;
                     platform::Node& n = TateguTree->AddNode(QString(), platform::tvwLast, key,
                                                             Gaiyo::NzStr(row.value(1)));
                     // Image numbers start at 1 and the icons were added from kind 0 up, so type
                     // 9, kind 1, takes image 2. The icons end at kind 16; a node of a higher kind
                     // is given no image.
                     const int kind = kindOfType(id);
                     if (kind >= 0 && kind + 1 <= tateguList->Count())
                         n.setImage(kind + 1);
                     return true;
                 });
}

void TateguSetDlg::OnTateguTreeNodeClick(platform::Node& node)
{
    TateguTree->setSelectedItem(&node);
    currentType_ = node.Key().mid(1).toInt();
    // Both stay empty when the database is closed or the type has no row, and the picture box then
    // shows 未設定.
    QString name, picture;
    if (db_ && db_->isOpen()) {
        const platform::QueryResult r = db_->exec(
            QStringLiteral("SELECT \"建具種別\", \"画像\" FROM %1 WHERE \"建具種別ID\" = ?").arg(kTemp), {currentType_});
        if (r.ok && !r.rows.empty()) {
            name = Gaiyo::NzStr(r.rows[0].value(0));
            picture = Gaiyo::NzStr(r.rows[0].value(1));
        }
    }
    lblName->setCaption(name);
    ShowTateguPicture(picture);
}

// Draws a type's picture or a centred text in its place: 未設定 when none is set, 行方不明 when the file
// is not found. The scale is reset first because the image branch leaves its own scale in the box,
// which would upset the centring of the next text.
void TateguSetDlg::ShowTateguPicture(const QString& picture)
{
    platform::PictureBox& box = *ttgPicture;
    box.Scale();
    box.setScaleMode(3);
    box.Cls();
    auto centred = [&box](const QString& text) {
        box.setCurrentX((box.ScaleWidth() - box.TextWidth(text)) / 2);
        box.setCurrentY((box.ScaleHeight() - box.TextHeight(text)) / 2);
        box.Print(text);
    };
    if (picture.isEmpty()) {
        centred(QStringLiteral("未設定"));
        return;
    }
    // The ending alone decides the branch: for door.tdd the file looked up and drawn is door.qsp.
    if (picture.right(3).toLower() == QStringLiteral("tdd")) {
        // A 3D part shows the sheet figure beside it.
        const std::optional<QString> path = dataFile(picture.left(picture.size() - 3) + QStringLiteral("qsp"));
        if (!path) {
            centred(QStringLiteral("行方不明"));
            return;
        }
        CADModule::DrawTateguPartPreview(box, *path);
        return;
    }
    QImage image;
    bool loaded = false;
    const QString asGiven = platform::toSlashes(picture);
    // The name is tried as it stands first, a relative one against the current folder, and after
    // that in the data folder.
    if (QFileInfo::exists(asGiven)) {
        loaded = platform::LoadImage(asGiven, image);
    } else if (std::optional<QString> inData = dataFile(picture)) {
        loaded = platform::LoadImage(*inData, image);
    } else {
        centred(QStringLiteral("行方不明"));
        return;
    }
    // A file that is there but is no image ends the display silently.
    if (!loaded || image.isNull())
        return;
    const int w = image.width(), h = image.height();
    // Both axes get the longer side plus 100 units, which leaves a margin and, in a nearly square
    // box, keeps the proportions close. An image of 400 by 300 gives side = 500 and is placed at x
    // = 50, y = 100.
    const double side = (w > h ? w : h) + 100;
    box.setScaleWidth(side);
    box.setScaleHeight(side);
    box.setScaleLeft(0);
    box.setScaleTop(0);
    // A coloured picture: shrunk into the box, it is averaged.
    platform::StretchModeScope mode(box.hDC(), platform::HALFTONE);
    box.PaintPicture(image, (box.ScaleWidth() - w) / 2, (box.ScaleHeight() - h) / 2, w, h);
}

QString TateguSetDlg::SetRelPathFile(const QString& file)
{
    const QString data = platform::toSlashes(gDataFolder);
    const QString f = platform::toSlashes(file);
    // The slash is part of the comparison so that a neighbouring folder with the same beginning
    // does not match. With the data folder D:/data, D:/data/door/a.tdd becomes door/a.tdd, but
    // D:/data2/a.tdd is not cut here.
    if (!data.isEmpty() && f.startsWith(data + QLatin1Char('/')))
        return f.mid(data.size() + 1);
    // The user's copy of the data folder is looked in first by that name.
    const QString user = platform::toSlashes(platform::userDataFolderPath());
    if (!user.isEmpty() && f.startsWith(user + QLatin1Char('/')))
        return f.mid(user.size() + 1);
    // A file outside both folders keeps its full path, which dataFile accepts as long as the file
    // exists.
    return file;
}

// Asks for the sort of picture, lets the user pick a file and writes its name to the working table
// for the current type. Backing out at the menu or in either selection window returns before the
// UPDATE, so the type keeps its picture.
void TateguSetDlg::changePicture()
{
    if (currentType_ < 0 || !db_ || !db_->isOpen())
        return;
    QString current;
    {
        const platform::QueryResult r = db_->exec(
            QStringLiteral("SELECT \"画像\" FROM %1 WHERE \"建具種別ID\" = ?").arg(kTemp), {currentType_});
        if (!r.ok || r.rows.empty())
            return;
        current = Gaiyo::NzStr(r.rows[0].value(0));
    }
    // Cleared first, because a menu closed without a choice runs no handler and the previous
    // choice would still stand.
    popupChoice_ = PopupChoice::None;
    platform::PopupMenu(mnuPopup);
    QString chosen;
    switch (popupChoice_) {
    case PopupChoice::None:
        return;
    case PopupChoice::Texture: {
        TextureSelectForm& t = TextureSelectForm::instance();
        t.SetInitName(current);
        t.showModal();
        if (!t.OK()) {
            TextureSelectForm::unload();
            return;
        }
        chosen = t.GetFileName();
        TextureSelectForm::unload();
        break;
    }
    case PopupChoice::Part: {
        platform::CommonDialog cd;
        cd.Filter = QStringLiteral("tdd (*.tdd)|*.tdd");
        cd.InitDir = partStartFolder(current);
        // The current folder is to stay as it is, since ShowTateguPicture tests relative names
        // against it.
        cd.Flags = platform::OFN_FILEMUSTEXIST | platform::OFN_NOCHANGEDIR | platform::OFN_HIDEREADONLY;
        if (!cd.ShowOpen())
            return;
        chosen = SetRelPathFile(cd.FileName);
        break;
    }
    }
    // Preview and 更新 button follow only when the row was written. modified_ is not raised: it
    // stands for the settings, while commitAll copies the list back in any case.
    if (!db_->execute(QStringLiteral("UPDATE %1 SET \"画像\" = ? WHERE \"建具種別ID\" = ?").arg(kTemp),
                      {chosen, currentType_}))
        return;
    ShowTateguPicture(chosen);
    cmdApply->setEnabled(true);
}

// Mode 1 reads both settings into the controls; another value writes the controls' state back.
void TateguSetDlg::LoadSaveSettings(int mode)
{
    if (mode == 1) {
        // "-1" tells OnAreaTextChange that the text is being set by the program, so that loading
        // does not count as an edit. It is cleared right after setText.
        areaTag_ = QStringLiteral("-1");
        const QString stored = vb::GetSetting(QStringLiteral("Tamrix2"), QStringLiteral("TateguZokusei"),
                                              QStringLiteral("KetujoMenseki"));
        AreaText->setText(stored.isEmpty() ? QStringLiteral("0.00") : stored);
        areaTag_.clear();
        const QString k = vb::GetSetting(QStringLiteral("TamrixPro"), QStringLiteral("Heimen"),
                                         QStringLiteral("TateguKosyou"));
        // The first button is the fallback: a missing or non-numeric setting selects it, and so
        // does a number other than 1.
        int index = 0;
        if (vb::IsNumeric(k)) {
            const double v = vb::Val(k);
            if (v == 1)
                index = 1;
        }
        SSOption1(index).setValue(true);
        // These resets come last, because selecting an option button can run its Click handler,
        // which raises modified_ and enables 更新.
        modified_ = false;
        cmdApply->setEnabled(false);
        cmdDefault->setEnabled(false);
        return;
    }
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"),
                    AreaText->Text());
    vb::SaveSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("TateguKosyou"),
                    SSOption1(0).Value() ? QStringLiteral("0") : QStringLiteral("1"));
}

bool TateguSetDlg::CommitTateguList()
{
    if (!openDb())
        return false;
    // One transaction: a failure leaves the fitting list as it was.
    return db_->inTransaction([this] {
        return db_->execute(QStringLiteral("DELETE FROM %1").arg(kList)) &&
               db_->execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(kList, kTemp));
    });
}

void TateguSetDlg::ShowWarning(int which)
{
    const QString text = which == 1 ? QStringLiteral("無効なファイルが指定されました。")
                                    : QStringLiteral("不正な値が入力されました。");
    vb::MsgBox(text, vb::vbExclamation, vb::AppTitle());
}

// The box shows two decimals while thresholdArea_ keeps the value as passed: 0.456 is shown as
// 0.46. commitAll later takes the area from the text, so the rounded figure holds from then on.
void TateguSetDlg::setThresholdArea(float value)
{
    AreaText->setText(vb::Format(value, QStringLiteral("0.00")));
    thresholdArea_ = value;
}

// Keeps the text that OnAreaTextLostFocus puts back when it rejects an edit.
void TateguSetDlg::OnAreaTextGotFocus() { areaTag_ = AreaText->Text(); }

void TateguSetDlg::OnAreaTextChange()
{
    if (areaTag_ == QStringLiteral("-1"))
        return;
    cmdDefault->setEnabled(true);
    cmdApply->setEnabled(true);
    modified_ = true;
}

void TateguSetDlg::OnAreaTextKeyPress(int& keyAscii)
{
    // Enter moves the focus to OK, and leaving the box is what runs the check of the value.
    // Zeroing the key keeps the box from handling it further.
    if (keyAscii == 13) {
        keyAscii = 0;
        cmdOK->setFocus();
    }
}

// Accepts numbers from 0 to 3.4e38, just below the largest float, so the conversion cannot
// overflow. An accepted value is rewritten with two decimals, 12.5 as 12.50. Other input brings a
// warning and the text from when the box got the focus.
void TateguSetDlg::OnAreaTextLostFocus()
{
    const QString t = AreaText->Text();
    if (vb::IsNumeric(t)) {
        const double v = vb::Val(t);
        if (v >= 0 && v <= 3.4e38) {
            AreaText->setText(vb::Format(float(v), QStringLiteral("0.00")));
            return;
        }
    }
    ShowWarning(2);
    const QString back = areaTag_;
    AreaText->setText(back);
}

void TateguSetDlg::OnCmdDefaultClick()
{
    modified_ = true;
    cmdDefault->setEnabled(false);
}

void TateguSetDlg::OnSSOption1Click(int)
{
    cmdApply->setEnabled(true);
    modified_ = true;
}

// Shared by OK and 更新; OK hides the dialog only when this returns true.
bool TateguSetDlg::commitAll()
{
    // The list goes first. If it cannot be saved, the settings are not written and cancel_ keeps
    // its value.
    if (!CommitTateguList()) {
        vb::MsgBox(QStringLiteral("建具リストを保存できませんでした。"), vb::vbExclamation, vb::AppTitle());
        return false;
    }
    if (modified_)
        LoadSaveSettings(2);
    const QString t = AreaText->Text();
    // Text that is not a number counts as an area of 0.
    thresholdArea_ = vb::IsNumeric(t) ? float(vb::Val(t)) : 0.0f;
    cancel_ = false;
    return true;
}

void TateguSetDlg::OnCmdOKClick()
{
    if (commitAll())
        hide();
}

void TateguSetDlg::OnCmdApplyClick() { commitAll(); }

// Only hides the dialog. Pictures already committed with 更新 stay in the list, and Cancel() goes on
// returning false after such a commit.
void TateguSetDlg::OnCmdCancelClick() { hide(); }

void TateguSetDlg::OnFormUnload(int&)
{
    if (!openDb())
        return;
    // The table has to go while the connection is still there; the next load creates it again from
    // the list.
    db_->execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kTemp));
    db_.reset();
}
