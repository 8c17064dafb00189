/*
 * Edits the default interior textures: one set of five surface textures for each room type, four
 * textures for other parts, and the table that gives each room a type. The edits live in the
 * gNaikan globals, while the captions of the labels hold the values of the tab on show. Controls
 * are filled from the globals by RefreshAll and SetTextures, and writeBackLabels carries the
 * captions back before a tab change, a save or an OK. OnFormLoad keeps a copy of the globals,
 * which OnCancelClick puts back. Named sets are stored as ini files, chosen in the combo box and
 * written by the two buttons beside it.
 */
#include "views/in_texture_form.h"

#include <algorithm>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "plan/model/interior_textures.h"
#include "plan/model/sheet_rows.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "textures/texture_remove_msg_form.h"
#include "textures/texture_select_form.h"
#include "views/dialogs/file_select_form.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }


// A set name must make a plain file name in the set folder.
bool acceptableSetName(const QString& name)
{
    // The trimmed text serves only for this test, so a name of blanks gets the message about a
    // missing name and not the one about forbidden characters. The name itself is passed on
    // untrimmed.
    if (name.trimmed().isEmpty()) {
        vb::MsgBox(QStringLiteral("名前を入力してください"), vb::vbCritical);
        return false;
    }
    // Both tests must pass: the name has to be valid as a file name and also has to yield a path
    // for the set file.
    if (!FileSelectForm::ValidFileName(name) || !NaikanModule::InteriorSetPath(name)) {
        vb::MsgBox(QStringLiteral("半角の\\/.<>*?|;:\"とスペースは使用できません。"), vb::vbCritical);
        return false;
    }
    return true;
}

// Gives a null pixmap when the name does not resolve in the texture folder or the file does not
// load as an image, so the swatch is cleared and does not go on showing the former texture.
QPixmap loadPreview(const QString& name)
{
    const std::optional<QString> file = platform::resolveInFolder(gTextFolder, name);
    QImage img;
    if (!file || !img.load(*file))
        return QPixmap();
    return QPixmap::fromImage(img);
}

// The room section beside the slot swatches: a corner of a room cut
// through, ceiling, cornice, wall, skirting and floor each marked by a dot
// whose leader runs to the right edge at the height of its swatch row
// (rowY, top to bottom: ceiling, cornice, wall, skirting, floor).
QPixmap roomSectionPicture(QSize size, const std::array<int, 5>& rowY)
{
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const int w = size.width(), h = size.height();
    // Walls and ceiling have fixed thicknesses, and the floor is measured from the bottom edge, so
    // the wall takes up any change in height. With h = 280 the floor runs from 258 to 270 and the
    // wall from 20 to 258.
    const int wallL = 6, wallR = 18, ceilT = 10, ceilB = 20, floorT = h - 22, floorB = h - 10;
    const QColor part(0xC8, 0xB4, 0x96), room(0xF4, 0xF0, 0xE6);
    p.fillRect(QRect(QPoint(wallR, ceilB), QPoint(w - 1, floorT)), room);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(part);
    // The right outline of this rectangle falls at x = w, just outside the pixmap, so the ceiling
    // stays open at the right as if the room went on. The floor below does the same.
    p.drawRect(QRect(QPoint(wallL, ceilT), QPoint(w - 1, ceilB)));   // ceiling
    p.drawRect(QRect(QPoint(wallL, ceilB), QPoint(wallR, floorT)));   // wall
    p.drawRect(QRect(QPoint(wallL, floorT), QPoint(w - 1, floorB)));  // floor
    p.setBrush(QColor(0x9A, 0x7A, 0x50));
    p.drawRect(QRect(QPoint(wallR, ceilB), QPoint(wallR + 8, ceilB + 6)));     // cornice
    p.drawRect(QRect(QPoint(wallR, floorT - 10), QPoint(wallR + 5, floorT)));  // skirting
    // The order must be that of rowY, since mark i is joined to height i. With h = 280 the wall's
    // dot lies at (12, 139), the middle of its cut.
    const QPoint marks[5] = {{w / 2, (ceilT + ceilB) / 2},
                             {wallR + 4, ceilB + 3},
                             {(wallL + wallR) / 2, (ceilB + floorT) / 2},
                             {wallR + 3, floorT - 5},
                             {w / 2, (floorT + floorB) / 2}};
    for (int i = 0; i < 5; ++i) {
        const QPoint end(w - 1, rowY[size_t(i)]);
        // Each leader slants to a knee at its swatch height and then runs level to the edge. The
        // knee is normally at w / 2 + 10, which lines all five up: with w = 120 the wall's mark at
        // x = 12 gives max(18, 70) = 70. The first term only matters in a very narrow picture,
        // where it keeps the knee right of the dot.
        const QPoint knee(std::max(marks[i].x() + 6, w / 2 + 10), end.y());
        // Lines are drawn without smoothing to stay one pixel sharp, the dots with it to look
        // round, so the hint is switched twice in each pass.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(marks[i], knee);
        p.drawLine(knee, end);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QPointF(marks[i]), 3, 3);
    }
    return pm;
}

} // namespace

// Builds the controls and their handlers only. Texture names, rooms and sets are filled in by
// OnFormLoad. Positions are in twips relative to the parent control.
InTextureForm::InTextureForm()
{
    setWindowTitle(QStringLiteral("内観テクスチャ初期設定"));
    setBorderStyle(platform::vbFixedDialog);
    resize(px(8400), px(6300));

    Combo1 = new platform::ComboBox(this, platform::vbComboDropdown);
    // As the box sorts its entries, a set's position is not known from the order of adding, and
    // fillSetList finds it by its text.
    Combo1->setSorted(true);
    Combo1->setGeometry(px(120), px(120), px(3600), px(330));
    Combo1->Click = [this] { OnCombo1Click(); };
    SSCommand2 = new platform::CommandButton(this, QStringLiteral("<< 追加"));
    SSCommand2->setGeometry(px(3840), px(120), px(1200), px(330));
    SSCommand2->Click = [this] { OnAddClick(); };
    SSCommand3 = new platform::CommandButton(this, QStringLiteral("<< 上書き"));
    SSCommand3->setGeometry(px(5160), px(120), px(1200), px(330));
    SSCommand3->Click = [this] { OnOverwriteClick(); };

    TabStrip1 = new platform::TabStrip(this);
    TabStrip1->setGeometry(px(120), px(600), px(8160), px(4980));
    // The number is the room type, which indexes gNaikanTexSets and is stored in gNaikanTexIndex;
    // it is not the tab's position. 0 stands for the remaining rooms and -1 for the page of parts
    // that belong to no room.
    const std::pair<const char16_t*, int> tabs[] = {{u"和室", 1}, {u"洋室", 2}, {u"浴室", 3}, {u"通路", 4},
                                                    {u"玄関", 5}, {u"その他の部屋", 0}, {u"その他（部屋以外）", -1}};
    for (const auto& [caption, tag] : tabs) {
        platform::Tab& t = TabStrip1->AddTab(QString(), QString::fromUtf16(caption), TabStrip1->TabCount() + 1);
        t.Tag = QString::number(tag);
    }

    roomPage = new platform::Frame(this);
    roomPage->setGeometry(px(180), px(1000), px(8040), px(4500));
    Image1 = new platform::Label(roomPage);
    Image1->setGeometry(px(120), px(120), px(1800), px(4200));
    Image1->setBorderStyle(1);
    // Top to bottom: ceiling, cornice, wall, skirting, floor; each swatch
    // named above its texture's name.
    const int order[5] = {0, 3, 1, 4, 2};
    const char16_t* slotNames[5] = {u"天井", u"壁", u"床", u"廻り縁", u"幅木"};
    std::array<int, 5> rowY{};
    for (int row = 0; row < 5; ++row) {
        // Rows follow the picture, slots follow the stored order. Row 1, for example, shows slot
        // 3, the cornice. Controls are indexed by slot, so the handlers can use the same number
        // for the texture tables; only rowY goes by row.
        const int slot = order[row];
        Image2[size_t(slot)] = new platform::ImageBox(roomPage);
        Image2[size_t(slot)]->setGeometry(px(2040), px(120 + row * 840), px(720), px(720));
        Image2[size_t(slot)]->setStretch(true);
        Image2[size_t(slot)]->Click = [this, slot] { pickRoomTexture(slot); };
        rowY[size_t(row)] = Image2[size_t(slot)]->geometry().center().y();
        SlotName[size_t(slot)] = new platform::Label(roomPage, QString::fromUtf16(slotNames[slot]));
        SlotName[size_t(slot)]->setGeometry(px(2820), px(120 + row * 840), px(1800), px(300));
        Label1[size_t(slot)] = new platform::Label(roomPage);
        Label1[size_t(slot)]->setGeometry(px(2820), px(450 + row * 840), px(1800), px(330));
        Label1[size_t(slot)]->setBorderStyle(1);
        Label1[size_t(slot)]->Click = [this, slot] { pickRoomTexture(slot); };
    }
    {
        // The leaders end at the swatch rows, in the picture's own pixels.
        const QRect inside = Image1->contentsRect();
        // The swatch centres are measured in roomPage, the leaders inside the label's border, so
        // both offsets come off. A centre at 31 with the label at y = 8 and a border of 1 gives
        // 22. The border style must be set before this, as it decides contentsRect.
        for (int& y : rowY)
            y -= Image1->y() + inside.y();
        Image1->setPixmap(roomSectionPicture(inside.size(), rowY));
    }
    List1 = new platform::ListBox(roomPage);
    List1->setGeometry(px(4740), px(120), px(1320), px(4200));
    List1->Click = [this] { updateArrows(); };
    Command1[0] = new platform::CommandButton(roomPage, QStringLiteral("<"));
    Command1[0]->setGeometry(px(6120), px(1500), px(420), px(420));
    Command1[0]->Click = [this] { moveIn(); };
    Command1[1] = new platform::CommandButton(roomPage, QStringLiteral(">"));
    Command1[1]->setGeometry(px(6120), px(2040), px(420), px(420));
    Command1[1]->Click = [this] { moveOut(); };
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(false);
    Frame1 = new platform::Frame(roomPage, QStringLiteral("その他の部屋"));
    Frame1->setGeometry(px(6600), px(120), px(1380), px(4200));
    List2 = new platform::ListBox(Frame1);
    List2->setGeometry(px(60), px(300), px(1260), px(3840));
    List2->Click = [this] { updateArrows(); };

    etcPage = new platform::Frame(this);
    etcPage->setGeometry(px(180), px(1000), px(8040), px(4500));
    const char16_t* etcCaptions[4] = {u"開口部枠", u"内部階段", u"引き込み部", u"外壁建具内側"};
    for (int i = 0; i < 4; ++i) {
        Label2[size_t(i)] = new platform::Label(etcPage, QString::fromUtf16(etcCaptions[i]));
        Label2[size_t(i)]->setGeometry(px(240), px(300 + i * 1020), px(1500), px(330));
        Image3[size_t(i)] = new platform::ImageBox(etcPage);
        Image3[size_t(i)]->setGeometry(px(1800), px(120 + i * 1020), px(720), px(720));
        Image3[size_t(i)]->setStretch(true);
        Image3[size_t(i)]->Click = [this, i] { pickEtcTexture(i); };
        Label3[size_t(i)] = new platform::Label(etcPage);
        Label3[size_t(i)]->setGeometry(px(2640), px(300 + i * 1020), px(2400), px(330));
        Label3[size_t(i)]->setBorderStyle(1);
        Label3[size_t(i)]->Click = [this, i] { pickEtcTexture(i); };
    }
    // The frames of fittings in outer walls stay in the file but not here.
    Label2[3]->setVisible(false);
    Image3[3]->setVisible(false);
    Label3[3]->setVisible(false);
    // This page covers the same area as roomPage, so just one of the two is shown at a time;
    // OnTabClick switches them.
    etcPage->setVisible(false);

    SSCommand1[0] = new platform::CommandButton(this, QStringLiteral("OK"));
    SSCommand1[0]->setGeometry(px(5760), px(5700), px(1200), px(390));
    SSCommand1[0]->Click = [this] { OnOkClick(); };
    SSCommand1[1] = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    SSCommand1[1]->setGeometry(px(7080), px(5700), px(1200), px(390));
    SSCommand1[1]->setCancel(true);
    SSCommand1[1]->Click = [this] { OnCancelClick(); };

    // The handler uses both pages and their labels, so it is attached once all of them exist.
    TabStrip1->Click = [this] { OnTabClick(); };
}

// The copies are taken before RefreshAll, because that call can add rooms to the global tables; a
// cancel then removes these too. setOnly_ returns to false here, so a value set before the load
// does not last.
void InTextureForm::OnFormLoad()
{
    centerOnScreen();
    setOnly_ = false;
    result_ = false;
    backupSets_ = gNaikanTexSets;
    backupNames_ = gNaikanTexName;
    backupIndexes_ = gNaikanTexIndex;
    backupCount_ = gNaikanTexCount;
    backupSetName_ = gNaikanTexSetName;
    backupEtc_ = gNaikanEtcTex;
    backupEtcCount_ = gNaikanEtcTexCount;
    shownTag_ = selectedTag();
    RefreshAll();
}

void InTextureForm::OnFormQueryUnload(int& cancel, int unloadMode)
{
    // The close box keeps the edits, as OK does, without touching the model.
    if (unloadMode == platform::vbFormControlMenu) {
        writeBackLabels(shownTag_);
        // The unload is refused and the form just hidden, as the buttons do. Other unload modes
        // pass through unchanged.
        cancel = 1;
        hide();
    }
}

// Without a selected tab the answer is 0, the type of the remaining rooms.
int InTextureForm::selectedTag() const
{
    const platform::Tab* t = TabStrip1->SelectedItem();
    return t ? t->Tag.toInt() : 0;
}

// Returns the index of the first exact match, or gNaikanTexCount when there is none. Callers must
// compare the result with the count before they use it as an index.
int16_t InTextureForm::SearchRoomName(const QString& name)
{
    for (int16_t i = 0; i < gNaikanTexCount; ++i) {
        const QString* n = gNaikanTexName.find(i);
        if (n && *n == name)
            return i;
    }
    return gNaikanTexCount;
}

// Adds the rooms of the open sheet that the table lacks, in display order. Rooms already listed
// keep their type, and a repeated name is entered once. With no open database the table stays as
// it is.
void InTextureForm::GetAllRoomName()
{
    if (!gSheetDB.isOpen())
        return;
    gSheetDB.forEach(QStringLiteral("SELECT \"部屋名\", \"部屋ID\" FROM \"部屋リスト\" ORDER BY \"DispCode\""), {},
                     [](const QVariantList& row) {
                         const QString name = row.value(0).toString();
                         if (SearchRoomName(name) < gNaikanTexCount)
                             return true;
                         // Counts and indexes are int16_t, so the table stops growing before the
                         // counter could overflow.
                         if (gNaikanTexCount >= INT16_MAX - 1)
                             return false;
                         // Both arrays are resized together because they share one index: the name
                         // at i has its type at i. The extra room saves a resize for every new
                         // entry.
                         if (gNaikanTexCount > gNaikanTexName.ubound()) {
                             gNaikanTexName.redimPreserve(gNaikanTexCount + 10);
                             gNaikanTexIndex.redimPreserve(gNaikanTexCount + 10);
                         }
                         gNaikanTexName[gNaikanTexCount] = name;
                         gNaikanTexIndex[gNaikanTexCount] = 0;
                         ++gNaikanTexCount;
                         return true;
                     });
}

// Rooms are read first so that new ones show up in the lists. SetTextures then fills List1 for the
// current tab, and List2 gets each room of type 0 whatever the tab.
void InTextureForm::RefreshAll()
{
    GetAllRoomName();
    SetTextures();
    List2->Clear();
    for (int16_t i = 0; i < gNaikanTexCount; ++i)
        if (gNaikanTexIndex.find(i) && gNaikanTexIndex[i] == 0)
            List2->AddItem(gNaikanTexName[i]);
    fillSetList(gNaikanTexSetName);
}

QStringList InTextureForm::setNames()
{
    QStringList names;
    const QStringList files = DataFolderEntries(QStringLiteral("テクスチャ設定/内観"), {QStringLiteral("*.ini")});
    for (const QString& f : files) {
        // The name ends at the first dot, so "a.ini" and "a.b.ini" would both give "a"; the test
        // below keeps such a name from being listed twice.
        const QString name = f.left(f.indexOf(QLatin1Char('.')));
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

void InTextureForm::fillSetList(const QString& select)
{
    // While this flag is set, OnCombo1Click ignores the selection made below. Otherwise it would
    // load the set and come back here through RefreshAll. If no entry equals the wanted name, none
    // is selected.
    filling_ = true;
    Combo1->setEnabled(false);
    Combo1->Clear();
    for (const QString& name : setNames())
        Combo1->AddItem(name);
    for (int i = 0; i < Combo1->ListCount(); ++i)
        if (Combo1->List(i) == select)
            Combo1->setListIndex(i);
    Combo1->setEnabled(true);
    filling_ = false;
}

void InTextureForm::SetTextures()
{
    const int t = selectedTag();
    // Must come before the arrows are set, since it refills List1 and so changes what is selected
    // there.
    SetControl(t);
    // On the tab of type 0 both lists hold the same rooms, so nothing can be moved and List2 and
    // the two arrows are off.
    List2->setEnabled(t != 0);
    Command1[0]->setEnabled(List2->isEnabled() && List2->ListIndex() >= 0);
    Command1[1]->setEnabled(List2->isEnabled() && List1->ListIndex() >= 0);
}

void InTextureForm::SetControl(int type)
{
    if (type == -1) {
        for (int i = 0; i < 4; ++i) {
            // Entries beyond the count are shown blank. The hidden fourth label is filled as well,
            // because writeBackLabels stores its caption again and would otherwise wipe the value.
            const QString* t = i < gNaikanEtcTexCount ? gNaikanEtcTex.find(i) : nullptr;
            Label3[size_t(i)]->setCaption(t ? *t : QString());
            ShowEtcTexturePreview(i);
        }
        return;
    }
    // The type is used as an index below, so an unknown one leaves the controls unchanged.
    if (type < 0 || type > 5)
        return;
    for (int slot = 0; slot < 5; ++slot) {
        Label1[size_t(slot)]->setCaption(gNaikanTexSets[size_t(type)][size_t(slot)]);
        ShowRoomTexturePreview(slot);
    }
    List1->Clear();
    for (int16_t i = 0; i < gNaikanTexCount; ++i)
        if (gNaikanTexIndex.find(i) && gNaikanTexIndex[i] == type)
            List1->AddItem(gNaikanTexName[i]);
}

void InTextureForm::ShowRoomTexturePreview(int slot)
{
    Image2[size_t(slot)]->setPicture(loadPreview(Label1[size_t(slot)]->Caption()));
}

void InTextureForm::ShowEtcTexturePreview(int slot)
{
    Image3[size_t(slot)]->setPicture(loadPreview(Label3[size_t(slot)]->Caption()));
}

// Stores the captions under the given tag, which must be the tab they were filled for. Entries of
// the parts page that do not exist are skipped and not created; other tags do nothing.
void InTextureForm::writeBackLabels(int tag)
{
    if (tag == -1) {
        for (int i = 0; i < 4 && i < gNaikanEtcTexCount; ++i)
            if (QString* t = gNaikanEtcTex.find(i))
                *t = Label3[size_t(i)]->Caption();
    } else if (tag >= 0 && tag <= 5) {
        for (int slot = 0; slot < 5; ++slot)
            gNaikanTexSets[size_t(tag)][size_t(slot)] = Label1[size_t(slot)]->Caption();
    }
}

void InTextureForm::OnTabClick()
{
    // The strip has already moved on, so the old tag has to come from shownTag_. Going from 1 to
    // 3, the captions go into set 1 and are then refilled from set 3; with selectedTag() set 1's
    // textures would overwrite set 3.
    writeBackLabels(shownTag_);
    shownTag_ = selectedTag();
    SetTextures();
    etcPage->setVisible(shownTag_ == -1);
    roomPage->setVisible(shownTag_ != -1);
    if (shownTag_ == -1)
        etcPage->raise();
}

void InTextureForm::pickRoomTexture(int slot)
{
    const int t = selectedTag();
    if (t < 0 || t > 5)
        return;
    TextureSelectForm& browser = TextureSelectForm::instance();
    browser.SetInitName(Label1[size_t(slot)]->Caption());
    browser.showModal();
    // The chosen name goes to the label and to the table at once, so the two agree. When the
    // browser is left without OK, the old texture stays. The name is read before the browser is
    // unloaded.
    if (browser.OK()) {
        Label1[size_t(slot)]->setCaption(browser.GetFileName());
        gNaikanTexSets[size_t(t)][size_t(slot)] = Label1[size_t(slot)]->Caption();
    }
    TextureSelectForm::unload();
    ShowRoomTexturePreview(slot);
}

void InTextureForm::pickEtcTexture(int slot)
{
    TextureSelectForm& browser = TextureSelectForm::instance();
    browser.SetInitName(Label3[size_t(slot)]->Caption());
    browser.showModal();
    if (browser.OK()) {
        Label3[size_t(slot)]->setCaption(browser.GetFileName());
        // An entry that the table does not hold is skipped, so the choice then shows in the label
        // only.
        if (QString* t = gNaikanEtcTex.find(slot))
            *t = browser.GetFileName();
    }
    TextureSelectForm::unload();
    ShowEtcTexturePreview(slot);
}

// Gives the room selected in List2 the type of the current tab. On tab 3 its entry in
// gNaikanTexIndex goes from 0 to 3. The lists and the table must change together, or the next
// refill would undo the move.
void InTextureForm::moveIn()
{
    const int i = List2->ListIndex();
    const int t = selectedTag();
    if (i < 0 || t < 0)
        return;
    const QString name = List2->List(i);
    List1->AddItem(name);
    // The table is searched by name because a list position is not an index into it: each list
    // shows only the rooms of one type.
    const int16_t k = SearchRoomName(name);
    if (k < gNaikanTexCount)
        gNaikanTexIndex[k] = int16_t(t);
    List2->RemoveItem(i);
    updateArrows();
}

// The reverse of moveIn: the room goes back to type 0, which is what List2 shows.
void InTextureForm::moveOut()
{
    const int i = List1->ListIndex();
    if (i < 0)
        return;
    const QString name = List1->List(i);
    List2->AddItem(name);
    const int16_t k = SearchRoomName(name);
    if (k < gNaikanTexCount)
        gNaikanTexIndex[k] = 0;
    List1->RemoveItem(i);
    updateArrows();
}

// An arrow works only while its source list has a selection. It runs after each click and move,
// since removing an item can end the selection.
void InTextureForm::updateArrows()
{
    Command1[0]->setEnabled(List2->isEnabled() && List2->ListIndex() >= 0);
    Command1[1]->setEnabled(List2->isEnabled() && List1->ListIndex() >= 0);
}

void InTextureForm::OnCombo1Click()
{
    // Leaves out clicks caused by refilling the box, and text that matches no entry.
    if (filling_ || !Combo1->isEnabled() || Combo1->ListIndex() < 0)
        return;
    const QString name = Combo1->List(Combo1->ListIndex());
    if (!acceptableSetName(name))
        return;
    NaikanModule::LoadInteriorRoomTextures(name);
    NaikanModule::SaveInteriorSelector(name);
    // Fills the controls from the loaded set and adds sheet rooms it does not name as type 0. The
    // captions must not be written back after the load, as they still belong to the former set.
    RefreshAll();
}

void InTextureForm::OnAddClick()
{
    // The save works from the globals, so captions on show must reach them first.
    writeBackLabels(shownTag_);
    FileSelectForm& f = FileSelectForm::instance();
    f.setTitle(QStringLiteral("内観用テクスチャ設定の追加"));
    f.setDataFolder(QStringLiteral("テクスチャ設定/内観"));
    f.setFileExt(QStringLiteral("ini"));
    f.setFileTitle(Combo1->currentText());
    f.GetFiles();
    f.showModal();
    if (f.OK() && acceptableSetName(f.FileTitle())) {
        const QString name = f.FileTitle();
        // The new name becomes the current one only once the file is written. The box is refilled
        // in either case and selects whichever name is current.
        if (NaikanModule::SaveInteriorTextureIni(name))
            gNaikanTexSetName = name;
    }
    FileSelectForm::unload();
    fillSetList(gNaikanTexSetName);
}

void InTextureForm::OnOverwriteClick()
{
    writeBackLabels(shownTag_);
    // Takes the text in the box, which may be typed and need not be in the list, so it is checked
    // before the question is asked.
    const QString name = Combo1->currentText();
    if (!acceptableSetName(name))
        return;
    if (vb::MsgBox(QStringLiteral("「") + name + QStringLiteral("」に上書き保存します。"),
                   vb::vbYesNo | vb::vbExclamation) != vb::vbYes)
        return;
    NaikanModule::SaveInteriorTextureIni(name);
}

void InTextureForm::OnOkClick()
{
    writeBackLabels(shownTag_);
    // In this mode the caller only learns that OK was pressed; face marks and the built model are
    // left alone.
    if (setOnly_) {
        result_ = true;
    } else {
        // The question appears only when there are marks to lose, and they are cleared for answer
        // 1 alone. The form closes after any answer.
        if (gFaceMarkCount > 0) {
            TextureRemoveMsgForm& ask = TextureRemoveMsgForm::instance();
            ask.showModal();
            if (ask.OK() == 1)
                TDMarkModule::ClearMarks();
            TextureRemoveMsgForm::unload();
        }
        // The next 3D view builds the model again with the new textures.
        gTDFaceCount = 0;
    }
    hide();
}

// Arrays and their counts go back together, since a count that does not fit its array would break
// the loops over it. Only memory is restored: sets already saved to disk stay as written.
void InTextureForm::OnCancelClick()
{
    gNaikanTexSets = backupSets_;
    gNaikanTexName = backupNames_;
    gNaikanTexIndex = backupIndexes_;
    gNaikanTexCount = backupCount_;
    gNaikanTexSetName = backupSetName_;
    gNaikanEtcTex = backupEtc_;
    gNaikanEtcTexCount = backupEtcCount_;
    hide();
}
