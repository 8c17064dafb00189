/*
 * Edits the default exterior textures slot by slot, with the path labels in Label1 as the working
 * copy: picking and right-clicking change labels, and onOK copies them into gTextureTable.
 * Choosing a named set works the other way round, loading the set first and then refilling the
 * labels from the table through InitCtrl. That is why OnFormLoad snapshots the table into saved_
 * and onCancel puts it back. The slot number ties everything together: it indexes the table, the
 * labels, the thumbnails and the lines of a set file.
 */
#include "textures/set_texture_form.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "plan/model/exterior_textures.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/textfile.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "program/settings_files.h"
#include "program/program_globals.h"
#include "textures/texture_remove_msg_form.h"
#include "textures/texture_select_form.h"
#include "views/dialogs/file_select_form.h"

namespace {

// The tab position and the page number differ near the end: the sixth tab has key "k6" and opens
// Frame3[6], the seventh has "k5" and opens Frame3[5]. onTabClick reads the page from the key, so
// tabs can be reordered here without touching the frames.
struct TabDef {
    const char* caption;
    const char* key;
};
// Tab order; the key's number names the page.
const TabDef kTabs[7] = {{"屋根", "k0"}, {"外壁", "k1"}, {"庇", "k2"},  {"雨戸", "k3"},
                         {"面格子", "k4"}, {"建具", "k6"}, {"その他", "k5"}};

// One row per texture slot. Each of the slots 0 to 30 has to appear exactly once, because
// InitCtrl, SaveMapFile and onOK use Label1[0] to Label1[30] without a null check.
struct Picker {
    int slot;
    // Index into Frame3, not the position of the tab.
    int page;
    int column;   // 0 left, 1 right
    int row;
    const char* caption;
};
// Where each slot sits, page by page, top to bottom.
const Picker kPickers[SetTextureForm::kSlots] = {
    {7, 0, 0, 0, "天窓"},           {0, 0, 0, 1, "屋根面"},         {2, 0, 0, 2, "けらば裏"},
    {12, 0, 0, 3, "換気口"},        {1, 0, 0, 4, "鼻隠し"},         {10, 1, 0, 0, "２階外壁"},
    {11, 1, 0, 1, "胴差し帯"},      {3, 1, 0, 2, "１階外壁"},       {8, 1, 0, 3, "基礎"},
    {13, 2, 0, 0, "庇上面"},        {14, 2, 0, 1, "庇前面"},        {15, 2, 0, 2, "出窓屋根上面"},
    {16, 2, 0, 3, "出窓屋根帯"},    {17, 3, 0, 0, "雨戸表面"},      {18, 3, 0, 1, "雨戸側面"},
    {19, 3, 0, 2, "戸袋上面"},      {20, 3, 0, 3, "戸袋前面"},      {24, 4, 0, 0, "格子"},
    {25, 4, 0, 1, "枠"},            {27, 6, 0, 0, "外"},            {28, 6, 0, 1, "内"},
    {29, 6, 0, 2, "ガラス"},        {30, 6, 0, 3, "ケーシング"},    {6, 5, 0, 0, "ポーチ"},
    {21, 5, 0, 1, "ベランダ・バルコニー"}, {4, 5, 0, 2, "地面"},   {9, 5, 0, 3, "手摺"},
    {22, 5, 1, 0, "パース背景"},    {5, 5, 1, 1, "木"},             {23, 5, 1, 2, "階段"},
    {26, 5, 1, 3, "仮開口（外観で開口をふさぐ）"},
};

// The part each picker stands for, as a dot on its page's illustration
// (pixels of the drawn picture).
struct Dot {
    // -1 marks an unused place in the fixed array of five; painting skips it.
    int slot;
    int x, y;
};
// Page 5 has no entry: its pickers fill a second column where the other pages show the picture.
struct Illustration {
    int page;
    const char* picture;
    Dot dots[5];
};
const Illustration kIllustrations[] = {
    {0, "roof", {{7, 198, 170}, {0, 140, 178}, {2, 60, 186}, {12, 90, 197}, {1, 208, 231}}},
    {1, "wall", {{10, 130, 170}, {11, 130, 197}, {3, 125, 280}, {8, 130, 345}, {-1, 0, 0}}},
    {2, "canopy", {{13, 120, 128}, {14, 120, 150}, {15, 120, 280}, {16, 120, 306}, {-1, 0, 0}}},
    {3, "shutter", {{17, 100, 206}, {18, 172, 200}, {19, 205, 59}, {20, 215, 200}, {-1, 0, 0}}},
    {4, "grille", {{24, 133, 200}, {25, 46, 200}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
    {6, "fittings", {{27, 44, 120}, {28, 60, 170}, {29, 150, 250}, {30, 28, 300}, {-1, 0, 0}}},
};

// The page's picture of the part, under the pickers, with a line from each
// picker's path label to the dot of its part.
class PartIllustration : public QWidget {
public:
    // Keeps a reference to `what` and a pointer to the label array rather than copies, so both
    // must outlive the widget. The table is static and the array is a member of the form. Labels
    // are looked up only while painting, so their positions at that time count.
    PartIllustration(QWidget* page, const Illustration& what, platform::Label* const* labels)
        : QWidget(page), what_(what), labels_(labels),
          picture_(QStringLiteral(":/textures/sets/%1.png").arg(QLatin1String(what.picture)))
    {
        // The widget covers the page from its top left corner, so without this it could take
        // clicks meant for other controls.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 640, 480);
        // Puts the drawing behind the pickers, so the lines never cover a thumbnail or a path.
        lower();
    }
    static constexpr int kLeft = 330, kTop = 4, kStub = 10;
    static QColor lineColour() { return QColor(192, 0, 0); }

protected:
    // Draws the picture first and the lines over it. Because the widget sits at (0, 0) of the
    // page, label positions and drawing positions share one coordinate system. Slot 7, with its
    // dot at (198, 170), gets its circle at (330 + 198, 4 + 170) = (528, 174).
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(kLeft, kTop, picture_);
        p.setPen(lineColour());
        p.setBrush(lineColour());
        for (const Dot& d : what_.dots) {
            if (d.slot < 0)
                continue;
            const QRect label = labels_[d.slot]->geometry();
            // The line leaves the label level for 10 pixels and then slants to the dot.
            const QPoint from(label.right() + 1, label.center().y()), bend = from + QPoint(kStub, 0);
            const QPoint dot(kLeft + d.x, kTop + d.y);
            p.drawLine(from, bend);
            p.drawLine(bend, dot);
            p.drawEllipse(dot, 3, 3);
        }
    }

private:
    const Illustration& what_;
    platform::Label* const* labels_;
    QPixmap picture_;
};

} // namespace

// Empty when the folder cannot be resolved, so callers have to test for that.
QString SetTextureForm::SetFolder()
{
    return platform::resolveInFolder(gDataFolder, QStringLiteral("テクスチャ設定/外観")).value_or(QString());
}

// Builds the controls from the tables above and wires the handlers; the tabs and the contents come
// later, in OnFormLoad.
SetTextureForm::SetTextureForm()
{
    setCaption(QStringLiteral("テクスチャ初期設定"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    resize(640, 640);
    TabStrip1 = new platform::TabStrip(this);
    // Tall enough for the roof page's five pickers.
    TabStrip1->Move(120, 120, 9360, 7800);
    for (int p = 0; p < 7; ++p) {
        Frame3[p] = new platform::Frame(this);
        Frame3[p]->setBorderStyle(0);
        Frame3[p]->hide();
    }
    for (const Picker& k : kPickers) {
        QWidget* page = Frame3[k.page];
        // Column 1 starts at 120 + 4560 = 4680 and row 4 at 120 + 4 * 1440 = 5880. With 300 for
        // the caption and 1000 for the thumbnail, row 4 ends at 7180, within the strip's height of
        // 7800.
        const int x = 120 + k.column * 4560, y = 120 + k.row * 1440;
        auto* caption = new platform::Label(page, QString::fromUtf8(k.caption));
        caption->Move(x, y, 4300, 260);
        Image2[k.slot] = new platform::ImageBox(page);
        Image2[k.slot]->setStretch(true);
        Image2[k.slot]->Move(x, y + 300, 1000, 1000);
        Image2[k.slot]->Tag = QString::number(k.slot);
        Label1[k.slot] = new platform::Label(page);
        Label1[k.slot]->setBorderStyle(1);
        Label1[k.slot]->setWordWrap(true);
        Label1[k.slot]->Move(x + 1100, y + 300, 3200, 1000);
        const int slot = k.slot;
        // The thumbnail and the label behave alike. The press is handled first and leaves
        // rightClick_ for the click handler to read; slot is captured by value, so each handler
        // keeps its own number.
        for (platform::Control* c : {static_cast<platform::Control*>(Image2[slot]),
                                     static_cast<platform::Control*>(Label1[slot])})
            c->MouseDown = [this, slot](int button, int, float, float) { rightPress(slot, button); };
        Image2[slot]->Click = [this, slot] { pickSlot(slot); };
        Label1[slot]->Click = [this, slot] { pickSlot(slot); };
    }
    // The page frame becomes the Qt parent and deletes the illustration, so no pointer is kept.
    for (const Illustration& i : kIllustrations)
        new PartIllustration(Frame3[i.page], i, Label1);
    Combo1 = new platform::ComboBox(this);
    Combo1->Move(1560, 8100, 3600, 330);
    SSCommand2 = new platform::SSCommand(this, QStringLiteral("<< 追加"));
    SSCommand2->Move(5280, 8080, 1200, 380);
    SSCommand3 = new platform::SSCommand(this, QStringLiteral("<< 上書き"));
    SSCommand3->Move(6600, 8080, 1200, 380);
    auto* setLabel = new platform::Label(this, QStringLiteral("設定ファイル"));
    setLabel->Move(120, 8140, 1400, 300);
    SSCommand1[0] = new platform::SSCommand(this, QStringLiteral("OK"));
    SSCommand1[0]->Move(6600, 8760, 1320, 420);
    SSCommand1[1] = new platform::SSCommand(this, QStringLiteral("ｷｬﾝｾﾙ"));
    SSCommand1[1]->Move(8040, 8760, 1320, 420);

    TabStrip1->Click = [this] { onTabClick(); };
    // A click that arrives while fillSetList has the list disabled is dropped. Otherwise selecting
    // an entry during the fill could load a set and start another fill from inside the first.
    Combo1->Click = [this] {
        if (!Combo1->isEnabled())
            return;
        CommonETCModule::LoadExteriorTextureSet(Combo1->Text());
        InitCtrl();
    };
    SSCommand2->Click = [this] { onAdd(); };
    SSCommand3->Click = [this] { onOverwrite(); };
    SSCommand1[0]->Click = [this] { onOK(); };
    SSCommand1[1]->Click = [this] { onCancel(); };
}

// Clears setOnly_ and ok_, so SetOnly() has an effect only when called after this has run.
void SetTextureForm::OnFormLoad()
{
    setOnly_ = 0;
    ok_ = 0;
    centerOnScreen();
    // Grows a short table to 31 entries and keeps what it holds, since the loops below index it up
    // to 30.
    if (gTextureTable.ubound() < kSlots - 1)
        gTextureTable.redimPreserve(kSlots - 1);
    // The state onCancel returns to; it must be taken before a set can be loaded over the table.
    saved_.clear();
    for (int i = 0; i < kSlots; ++i)
        saved_ << gTextureTable[i];
    TabStrip1->ClearTabs();
    for (const TabDef& t : kTabs)
        TabStrip1->AddTab(QString::fromUtf8(t.key), QString::fromUtf8(t.caption));
    // Only the first load needs this: shownPage_ starts at -1, and without a page the tab area
    // would stay empty.
    if (shownPage_ < 0)
        onTabClick();
    InitCtrl();
}

// Swaps the visible page frame for the one named by the selected tab. With no selection it takes
// the first tab, counted from 1; with no tabs at all it does nothing.
void SetTextureForm::onTabClick()
{
    platform::Tab* tab = TabStrip1->SelectedItem();
    if (!tab && TabStrip1->TabCount() > 0)
        tab = &TabStrip1->Tabs(1);
    if (!tab)
        return;
    const int page = tab->Key().mid(1).toInt();
    // The page already shown must leave here: further down it would be shown and then hidden again
    // as the old page.
    if (page == shownPage_ || page < 0 || page > 6)
        return;
    // Placed at each switch from the strip's current client area, because the frames are children
    // of the form and not of the strip.
    Frame3[page]->Move(TabStrip1->Left() + TabStrip1->ClientLeft() + 100, TabStrip1->Top() + TabStrip1->ClientTop() + 100,
                       TabStrip1->ClientWidth() - 100, TabStrip1->ClientHeight() - 100);
    Frame3[page]->show();
    Frame3[page]->raise();
    if (shownPage_ >= 0)
        Frame3[shownPage_]->hide();
    shownPage_ = page;
}

// Shows the picture named by the slot's label. An empty name, a path that does not resolve and a
// failed load all end in a blank thumbnail, so the previous picture never stays beside a new name.
void SetTextureForm::loadThumbnail(int slot)
{
    QImage image;
    const QString name = Label1[slot]->Caption();
    const std::optional<QString> p =
        name.isEmpty() ? std::nullopt : platform::resolveInFolder(gTextFolder, name);
    if (!p || !platform::LoadImage(*p, image))
        image = QImage();
    Image2[slot]->setPicture(image);
}

// Overwrites the labels from the table, so picks not yet stored with OK are lost when another set
// is chosen.
void SetTextureForm::InitCtrl()
{
    for (int i = 0; i < kSlots; ++i) {
        Label1[i]->setCaption(gTextureTable[i]);
        loadThumbnail(i);
    }
    fillSetList(gTextureSetName);
}

// Lists the set files without their extension and selects `select`, ignoring case; without a match
// no entry is selected here. The list is disabled meanwhile, which makes the Combo1 handler ignore
// clicks caused by the selection.
void SetTextureForm::fillSetList(const QString& select)
{
    Combo1->setEnabled(false);
    Combo1->Clear();
    {
        const QStringList files = DataFolderEntries(QStringLiteral("テクスチャ設定/外観"), {QStringLiteral("*.dat")});
        for (const QString& f : files) {
            // Cuts at the first dot: "wood.dat" is listed as "wood".
            const QString name = f.section(QLatin1Char('.'), 0, 0);
            Combo1->AddItem(name);
            if (name.compare(select, Qt::CaseInsensitive) == 0)
                Combo1->setListIndex(Combo1->NewIndex());
        }
    }
    Combo1->setEnabled(true);
}

// Button 2, the right one, empties the slot. Only the label and thumbnail change; the table
// follows on OK. The flag is set on every press, so a later left click works again.
void SetTextureForm::rightPress(int slot, int button)
{
    if (button == 2) {
        Label1[slot]->setCaption(QString());
        Image2[slot]->setPicture(QImage());
        rightClick_ = true;
    } else {
        rightClick_ = false;
    }
}

// Opens the texture browser on the slot's current path and takes over its choice; a cancel leaves
// the slot alone. The results are read before unload() lets the browser go.
void SetTextureForm::pickSlot(int slot)
{
    if (rightClick_)
        return;
    TextureSelectForm& t = TextureSelectForm::instance();
    t.SetInitName(Label1[slot]->Caption());
    t.showModal();
    if (t.OK()) {
        Label1[slot]->setCaption(t.GetFileName());
        loadThumbnail(slot);
    }
    TextureSelectForm::unload();
}

// Writes the 31 label texts in slot order, so the file holds what is on screen even when OK has
// not stored it yet. The table is not touched, and a later cancel does not take the saved file
// back.
void SetTextureForm::SaveMapFile(const QString& name)
{
    // A typed name must not lead out of the set folder.
    const QString relative = QStringLiteral("テクスチャ設定/外観/") + name + QStringLiteral(".dat");
    // An empty name would give a file called just ".dat", and a name such as "a/b" would land in a
    // subfolder that fillSetList does not list. Both are refused without a message.
    if (!platform::staysInFolder(relative) || name.isEmpty() || name.contains(QLatin1Char('/')))
        return;
    try {
        // Saved into the user's copy: the installed sets stay as shipped.
        platform::TextWriter out = platform::TextWriter::createFile(DataFileToWrite(relative));
        for (int i = 0; i < kSlots; ++i) {
            out.writeString(Label1[i]->Caption());
            out.endWrite();
        }
        // Reached only when every line was written; an error in the loop skips it and goes to the
        // message.
        out.commit();
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(QStringLiteral("「") + name + QStringLiteral("」を保存できませんでした。\n") + vb::errorDescription(e.number()),
                   vb::vbExclamation);
    }
}

// Takes the name shown in the list and writes only after a yes.
void SetTextureForm::onOverwrite()
{
    const QString name = Combo1->Text();
    if (vb::MsgBox(QStringLiteral("「") + name + QStringLiteral("」に上書き保存します。"),
                   vb::vbYesNo | vb::vbExclamation) == vb::vbYes)
        SaveMapFile(name);
}

// Asks for a name, starting from the current set's, and saves the labels under it. Refilling the
// list selects the new name without loading the set, so the picks on screen stay.
void SetTextureForm::onAdd()
{
    FileSelectForm& f = FileSelectForm::instance();
    f.setTitle(QStringLiteral("外観用テクスチャ設定の追加"));
    f.setDataFolder(QStringLiteral("テクスチャ設定/外観"));
    f.setFileExt(QStringLiteral("dat"));
    f.setFileTitle(Combo1->Text());
    f.GetFiles();
    f.showModal();
    if (f.OK())
        SaveMapFile(f.FileTitle());
    // After a cancel the title is still the text passed in.
    const QString title = f.FileTitle();
    FileSelectForm::unload();
    fillSetList(title);
}

// Records the chosen set's name, stores the labels in the table and closes. Failing to record the
// name only brings a message; the textures are still stored.
void SetTextureForm::onOK()
{
    {
        // Which set new drawings start with is the user's: kept in the user's copy.
        const QString file = QStringLiteral("テクスチャ設定/外観.ini");
        QString cause;
        try {
            // A false return carries no reason itself, so the last profile error is asked for,
            // with 75 standing in when that is 0. `cause` must not stay empty, because an empty
            // one counts as success below.
            if (!platform::WritePrivateProfileString(QStringLiteral("INIT"), QStringLiteral("NAME"), Combo1->Text(),
                                                     DataFileToWrite(file)))
                cause = vb::errorDescription(platform::ProfileWriteError() ? platform::ProfileWriteError() : 75);
        } catch (const vb::RuntimeError& e) {
            cause = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
        }
        if (!cause.isEmpty())
            vb::MsgBox(UserDataWriteFailure(QStringLiteral("外観テクスチャの選択"), file, cause), vb::vbExclamation);
    }
    for (int i = 0; i < kSlots; ++i)
        gTextureTable[i] = Label1[i]->Caption();
    if (setOnly_) {
        ok_ = -1;
    } else {
        // The question is put only when there are face marks to lose; any answer other than yes
        // keeps them.
        if (gFaceMarkCount > 0) {
            TextureRemoveMsgForm& m = TextureRemoveMsgForm::instance();
            m.showModal();
            if (m.OK() == 1)
                TDMarkModule::ClearMarks();
            TextureRemoveMsgForm::unload();
        }
        // Reset whatever the answer was, and also when there were no marks to ask about.
        gTDFaceCount = 0;
    }
    SetTextureForm::unload();
}

// Undoes what choosing sets in the list did to the table. Edits made in the labels need no
// undoing, as they never reached it.
void SetTextureForm::onCancel()
{
    for (int i = 0; i < kSlots; ++i)
        gTextureTable[i] = saved_[i];
    SetTextureForm::unload();
}
