/*
 * Builds the four-tab options dialog of the print preview and moves values between its controls,
 * the estimate database, the stored settings and the global outline data. The constructor makes
 * the controls, then OnFormLoad fills the font lists, area grid, company boxes and tsubo factor,
 * and the preview sets and reads the rest through the Set and Get methods. 設定 checks the factor,
 * hides the form, raises ok_ and writes the grid, the company record, gGaiyou and the factor in
 * that order. The grid itself is the only store of the area rows while the dialog is open, and
 * companyRow_ links the company boxes to their database record.
 */
#include "print/preview/preview_option_form.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

#include "estimate/areas/area_table.h"
#include "plan/draw/compass_pictures.h"
#include "plan/model/area_table.h"
#include "plan/model/design_outline.h"
#include "platform/draw/fonts.h"
#include "platform/ui/twips.h"
#include "platform/io/registry.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"
#include "print/preview/preview_vozur_form.h"
#include "program/settings_files.h"
#include "sheets/document/site_sheet.h"

namespace {

const QString kConnection = QStringLiteral("vozur-preview-options");
const char* const kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18", "24"};

// Gives false when no master database is set or its file does not exist, so each load or save can
// return early. Opened for reading and writing because the same helper serves both.
bool openDb(platform::Database& db)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        return false;
    return db.open(gMasterDBPath, kConnection, platform::Database::OpenMode::ReadWrite);
}

// A value cut to hundredths downwards, as "0.00" text.
QString cut2(double v) { return vb::Format(std::floor(v * 100.0) / 100.0, QStringLiteral("0.00")); }

// Company columns in the order of Text1 0-5.
const char16_t* const kCompanyColumns[] = {u"会社名", u"郵便番号", u"会社所在地1", u"会社所在地2", u"TEL番号", u"FAX番号"};

// The frame of a tab's labels: its check box as title, then font name and size.
void fontFrame(QWidget* tab, const QString& check, platform::SSFrame*& frame, platform::SSCheck*& box,
               platform::ComboBox*& font, platform::ComboBox*& size)
{
    // The check box is a child of the frame and sits at its top edge, where a title would be. The
    // pointers go back through the reference parameters because both the plan and the elevation
    // tab use this layout.
    frame = new platform::SSFrame(tab);
    frame->Move(120, 120, 5460, 900);
    box = new platform::SSCheck(frame, check);
    box->Move(120, 0, 1500, 255);
    auto* fontLabel = new platform::Label(frame, QStringLiteral("ﾌｫﾝﾄ名："));
    fontLabel->Move(120, 420, 900, 255);
    font = new platform::ComboBox(frame, platform::vbComboDropdownList);
    font->Move(1020, 360, 2400, 300);
    auto* sizeLabel = new platform::Label(frame, QStringLiteral("ｻｲｽﾞ："));
    sizeLabel->Move(3540, 420, 700, 255);
    size = new platform::ComboBox(frame, platform::vbComboDropdownList);
    size->Move(4260, 360, 900, 300);
}

} // namespace

PreviewOptionForm::PreviewOptionForm()
{
    setCaption(QStringLiteral("ｵﾌﾟｼｮﾝ"));
    setBorderStyle(platform::vbFixedDialog);
    resize(platform::twipsToPixels(6000), platform::twipsToPixels(4305));

    SSTab1 = new platform::SSTab(this, 4);
    SSTab1->Move(60, 60, 5820, 3600);
    const char16_t* tabs[] = {u"平面図", u"立面図", u"面積表", u"用紙"};
    for (int i = 0; i < 4; ++i)
        SSTab1->setTabCaption(i, QString::fromUtf16(tabs[i]));

    // 平面図
    QWidget* t0 = SSTab1->page(0);
    fontFrame(t0, QStringLiteral("階数表示"), SSFrame1, SSCheck2, Combo1, Combo2);
    SSFrame6 = new platform::SSFrame(t0, QStringLiteral("縮尺"));
    SSFrame6->Move(120, 1140, 2400, 1200);
    SSCheck4 = new platform::SSCheck(t0, QStringLiteral("寸法線を表示する"));
    SSCheck4->Move(2700, 1260, 2700, 255);
    SSCheck1 = new platform::SSCheck(t0, QStringLiteral("屋根の線を表示する"));
    SSCheck1->Move(2700, 1620, 2700, 255);

    // 立面図
    QWidget* t1 = SSTab1->page(1);
    fontFrame(t1, QStringLiteral("方向表示"), SSFrame2, SSCheck3, Combo3, Combo4);
    SSFrame5 = new platform::SSFrame(t1, QStringLiteral("縮尺"));
    SSFrame5->Move(120, 1140, 2400, 1200);
    SSFrame4 = new platform::SSFrame(t1, QStringLiteral("方位"));
    SSFrame4->Move(2700, 1140, 2700, 2000);

    const char16_t* scaleCaptions[] = {u"１／２００", u"１／１５０", u"１／１００"};
    const char* scaleTags[] = {"200", "150", "100"};
    // Options 3 to 5 are the elevation scales and 6 to 8 the plan scales; the Set and Get scale
    // methods depend on this numbering. For i = 7, j is 1, so the option reads 1/150, goes into
    // SSFrame6 and stands at 600, between 1/100 at 300 and 1/200 at 900.
    for (int i = 3; i <= 8; ++i) {
        const int j = (i - 3) % 3;
        auto* o = new platform::SSOption(i <= 5 ? SSFrame5 : SSFrame6, QString::fromUtf16(scaleCaptions[j]));
        o->Move(240, 300 + (2 - j) * 300, 1800, 255);
        // The scale travels as digits in Tag, so the getters can return it without reading the
        // full-width caption.
        o->Tag = QString::fromLatin1(scaleTags[j]);
        SSOption1.add(i, o);
    }

    // Ribbons above, right, below and left of the north cross, each with an
    // arrow out to its own side, black while pressed.
    const int rx[] = {1200, 1980, 1200, 420}, ry[] = {300, 900, 1500, 900};
    const char16_t* sides[4] = {u"北を上に", u"北を右に", u"北を下に", u"北を左に"};
    // Each handler captures its own index, because OnSSRibbon1Click turns that index into an
    // angle.
    SSRibbon1.onEach([this](int i, platform::SSRibbon& r) { r.Click = [this, i](int v) { OnSSRibbon1Click(i, v); }; });
    for (int i = 0; i < 4; ++i) {
        auto* r = new platform::SSRibbon(SSFrame4);
        r->setGroupNumber(1);
        // All ribbons may be up at once, so SetDir can release one before it presses another.
        r->setGroupAllowAllUp(true);
        r->Move(rx[i], ry[i], 300, 300);
        const int picture = std::max(8, r->height() - 6);
        r->setPictureUp(CompassPictures::NorthArrow(i, picture, false));
        r->setPictureDn(CompassPictures::NorthArrow(i, picture, true));
        r->setToolTipText(QString::fromUtf16(sides[i]));
        SSRibbon1.add(i, r);
    }
    // The compass between them, clear of the ribbons.
    Compass = new platform::ImageBox(SSFrame4);
    Compass->Move(930, 630, 840, 840);
    Compass->setPicture(CompassPictures::Compass(Compass->height()));

    // 面積表
    QWidget* t2 = SSTab1->page(2);
    Combo5 = new platform::ComboBox(t2, platform::vbComboDropdown);
    Combo5->Move(120, 120, 2600, 300);
    Combo6 = new platform::ComboBox(t2, platform::vbComboDropdown);
    Combo6->Move(2820, 120, 900, 300);
    // Only three columns are visible; the database ID is kept as user data on the check item in
    // column 0.
    TDBGrid1 = new QTableWidget(0, 3, t2);
    TDBGrid1->setHorizontalHeaderLabels({QStringLiteral("表示"), QStringLiteral("項目"), QStringLiteral("面積（㎡）")});
    TDBGrid1->verticalHeader()->hide();
    // setGeometry is Qt's own call and counts in pixels, while the Move calls around it use twips.
    TDBGrid1->setGeometry(8, 32, 370, 150);
    // The row below the grid stays inside the page the tabs leave.
    SSCommand2 = new platform::SSCommand(t2, QStringLiteral("面積を計算する"));
    SSCommand2->Move(120, 2840, 1800, 330);
    SSCommand2->Click = [this] { OnSSCommand2Click(); };
    auto* l5 = new platform::Label(t2, QStringLiteral("一坪 を"));
    l5->Move(2400, 2880, 800, 255);
    Text2 = new platform::TextBox(t2);
    Text2->setAlignment(platform::vbRightJustify);
    Text2->Move(3240, 2855, 900, 300);
    Text2->KeyPress = [this](int& k) { OnText2KeyPress(k); };
    auto* l6 = new platform::Label(t2, QStringLiteral("㎡ とする"));
    l6->Move(4200, 2880, 1000, 255);

    // 用紙
    QWidget* t3 = SSTab1->page(3);
    Check1 = new platform::CheckBox(t3, QStringLiteral("用紙枠が存在すれば使用する"));
    Check1->Move(120, 120, 4000, 255);
    Check2 = new platform::CheckBox(t3, QStringLiteral("グリッド表示"));
    Check2->Move(120, 450, 4000, 255);
    const char16_t* companyCaptions[] = {u"社名", u"〒", u"住所", u"住所２", u"ＴＥＬ", u"ＦＡＸ"};
    for (int i = 0; i < 6; ++i) {
        auto* l = new platform::Label(t3, QString::fromUtf16(companyCaptions[i]));
        l->Move(120, 840 + i * 390, 800, 255);
        auto* t = new platform::TextBox(t3);
        t->Move(960, 800 + i * 390, 4500, 300);
        Text1.add(i, t);
    }

    // The sizes are fixed, so they are added once here; the font lists depend on the installed
    // fonts and are filled in OnFormLoad.
    for (platform::ComboBox* c : {Combo2, Combo4, Combo6})
        for (const char* s : kSizes)
            c->AddItem(QString::fromLatin1(s));

    // The plan font and size can be chosen only while the storey title is switched on. SSCheck3
    // does the same for the elevation titles.
    SSCheck2->Click = [this](int v) {
        Combo1->setEnabled(v != 0);
        Combo2->setEnabled(v != 0);
    };
    SSCheck3->Click = [this](int v) {
        Combo3->setEnabled(v != 0);
        Combo4->setEnabled(v != 0);
    };

    SSCommand1.onEach([this](int i, platform::SSCommand& b) { b.Click = [this, i] { OnSSCommand1Click(i); }; });
    const char16_t* captions[] = {u"設定", u"ｷｬﾝｾﾙ"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new platform::SSCommand(this, QString::fromUtf16(captions[i]));
        b->Move(i == 0 ? 3480 : 4740, 3780, 1140, 360);
        SSCommand1.add(i, b);
    }
}

// The font lists must be filled before the preview presets a font, because setFontStyle picks from
// the entries it finds. Both database loads may leave their controls empty without stopping the
// form from opening.
void PreviewOptionForm::OnFormLoad()
{
    centerOnScreen();
    // Stays false until 設定 passes its check, so a cancelled dialog is told apart from an accepted
    // one by GetOK.
    ok_ = false;
    InitFontList(*Combo1);
    InitFontList(*Combo3);
    InitFontList(*Combo5);
    LoadAreaGrid();
    LoadCompany();
    Text2->setText(vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"),
                                  QStringLiteral("3.306")));
}

void PreviewOptionForm::InitFontList(platform::ComboBox& list)
{
    list.Clear();
    for (const QString& face : platform::InstalledFontFaces())
        if (!face.startsWith(QLatin1Char('@')))
            list.AddItem(face);
}

// ---- area rows and company record ----

void PreviewOptionForm::LoadAreaGrid()
{
    // Emptied before the database is opened, so after a failed load the grid has no rows and
    // SaveAreaGrid has nothing to write.
    TDBGrid1->setRowCount(0);
    platform::Database db;
    if (!openDb(db))
        return;
    // The cells below are read by position: 0 is the ID, 1 the caption, 2 the area and 3 the
    // display flag. A changed column order here has to be followed there.
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT ID, \"項目\", \"面積\", DispFlag FROM \"面積表\" ORDER BY ID"));
    if (!r.ok)
        return;
    TDBGrid1->setRowCount(int(r.rows.size()));
    for (int i = 0; i < int(r.rows.size()); ++i) {
        const QVariantList& row = r.rows[std::size_t(i)];
        auto* shown = new QTableWidgetItem();
        // Without the editable flag the cell can only be ticked. The caption and area items keep
        // Qt's default flags and can be edited in place.
        shown->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        shown->setCheckState(row.value(3).toInt() != 0 ? Qt::Checked : Qt::Unchecked);
        // The ID rides along unseen and gives SaveAreaGrid its WHERE value and
        // ModifySekkeigaiyouMenseki its key.
        shown->setData(Qt::UserRole, row.value(0).toInt());
        TDBGrid1->setItem(i, 0, shown);
        TDBGrid1->setItem(i, 1, new QTableWidgetItem(row.value(1).toString()));
        TDBGrid1->setItem(i, 2, new QTableWidgetItem(row.value(2).toString()));
    }
}

// Reads the rows back from the grid with the user's edits. Every row needs an item in all three
// columns, since item() gives a null pointer for an empty cell; LoadAreaGrid sets all three.
std::vector<PreviewOptionForm::AreaGridRow> PreviewOptionForm::AreaRows() const
{
    std::vector<AreaGridRow> out;
    for (int i = 0; i < TDBGrid1->rowCount(); ++i) {
        AreaGridRow a;
        a.id = TDBGrid1->item(i, 0)->data(Qt::UserRole).toInt();
        a.shown = TDBGrid1->item(i, 0)->checkState() == Qt::Checked;
        a.caption = TDBGrid1->item(i, 1)->text();
        a.area = TDBGrid1->item(i, 2)->text();
        out.push_back(a);
    }
    return out;
}

void PreviewOptionForm::SaveAreaGrid()
{
    platform::Database db;
    if (!openDb(db))
        return;
    // All rows go through one transaction. The first UPDATE that fails ends the loop and passes
    // false to inTransaction. A ticked row is stored as -1, an unticked one as 0.
    db.inTransaction([&] {
        for (const AreaGridRow& a : AreaRows())
            if (!db.execute(QStringLiteral("UPDATE \"面積表\" SET \"項目\" = ?, \"面積\" = ?, DispFlag = ? WHERE ID = ?"),
                            {a.caption, a.area, a.shown ? -1 : 0, a.id}))
                return false;
        return true;
    });
}

void PreviewOptionForm::LoadCompany()
{
    // -1 means that no record is shown. It stays so on every early return below, and SaveCompany
    // then writes nothing.
    companyRow_ = -1;
    platform::Database db;
    if (!openDb(db))
        return;
    // rowid and Mark come first and the six texts follow in the order of Text1, so box i is column
    // 2 + i; box 3, for example, takes column 5, 会社所在地2.
    const QString select = QStringLiteral("SELECT rowid, Mark, \"会社名\", \"郵便番号\", \"会社所在地1\" AS \"会社所在地\", "
                                          "\"会社所在地2\", \"TEL番号\", \"FAX番号\" FROM \"会社情報\"");
    platform::QueryResult r = db.exec(select);
    if (!r.ok)
        return;
    if (r.rows.empty()) {
        // The text boxes always have a record to show.
        if (!db.execute(QStringLiteral("INSERT INTO \"会社情報\" (Mark) VALUES (NULL)")))
            return;
        // Read again after the insert, because the rowid of the new blank record is needed for the
        // later UPDATE.
        r = db.exec(select);
        if (!r.ok || r.rows.empty())
            return;
    }
    // The first record whose Mark is 1 is shown; if none has it, the first record of the table is
    // used.
    std::size_t at = 0;
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        if (r.rows[i].value(1).toInt() == 1) {
            at = i;
            break;
        }
    companyRow_ = r.rows[at].value(0).toLongLong();
    for (int i = 0; i < 6; ++i)
        Text1(i).setText(r.rows[at].value(2 + i).toString());
}

// Writes the six boxes back to the record LoadCompany chose, found by its rowid. The column names
// come from kCompanyColumns, while the typed texts are bound as parameters, so quotes in a company
// name do no harm to the statement.
void PreviewOptionForm::SaveCompany()
{
    if (companyRow_ < 0)
        return;
    platform::Database db;
    if (!openDb(db))
        return;
    QString sql = QStringLiteral("UPDATE \"会社情報\" SET ");
    QVariantList params;
    for (int i = 0; i < 6; ++i) {
        sql += (i ? QStringLiteral(", \"") : QStringLiteral("\"")) + QString::fromUtf16(kCompanyColumns[i])
               + QStringLiteral("\" = ?");
        params << Text1(i).Text();
    }
    sql += QStringLiteral(" WHERE rowid = ?");
    // Has to be appended last, as the parameters are matched to the question marks by position and
    // the rowid belongs to the final one.
    params << companyRow_;
    db.execute(sql, params);
}

// ---- flags ----

void PreviewOptionForm::SetHeimenFlag(int16_t flag) { SSCheck2->setValue(flag != 0); }
// The getters give -1 for on and 0 for off, the Basic values of True and False; the setters take
// any nonzero value as on.
int16_t PreviewOptionForm::GetHeimenFlag() const { return SSCheck2->Value() ? -1 : 0; }
void PreviewOptionForm::SetYanesenFlag(int16_t flag) { SSCheck1->setValue(flag != 0); }
int16_t PreviewOptionForm::GetYanesenFlag() const { return SSCheck1->Value() ? -1 : 0; }
void PreviewOptionForm::SetSunpouFlag(int16_t flag) { SSCheck4->setValue(flag != 0); }
int16_t PreviewOptionForm::GetSunpouFlag() const { return SSCheck4->Value() ? -1 : 0; }
void PreviewOptionForm::SetRitumenFlag(int16_t flag) { SSCheck3->setValue(flag != 0); }
int16_t PreviewOptionForm::GetRitumenFlag() const { return SSCheck3->Value() ? -1 : 0; }
void PreviewOptionForm::SetYousiwakuFlag(int16_t flag) { Check1->setValue(flag != 0); }
int16_t PreviewOptionForm::GetYousiwakuFlag() const { return Check1->Value() ? -1 : 0; }
void PreviewOptionForm::SetGridDisp(int16_t flag) { Check2->setValue(flag != 0); }
int16_t PreviewOptionForm::GetGridDisp() const { return Check2->Value() ? -1 : 0; }

// ---- fonts ----

void PreviewOptionForm::setFontStyle(platform::ComboBox& fonts, platform::ComboBox& sizes, const QString& name,
                                     int16_t size)
{
    // The name has to match an entry exactly. If none does, the present selection is kept, and
    // only a list without a selection falls back to its first entry.
    for (int i = 0; i < fonts.ListCount(); ++i)
        if (fonts.List(i) == name) {
            fonts.setListIndex(i);
            break;
        }
    if (fonts.ListIndex() < 0 && fonts.ListCount() > 0)
        fonts.setListIndex(0);
    // Sizes are compared as numbers. A size such as 13, which is not in the list, keeps the
    // selected entry, or takes the first one, 8, when nothing is selected.
    for (int i = 0; i < sizes.ListCount(); ++i)
        if (sizes.List(i).toInt() == size) {
            sizes.setListIndex(i);
            return;
        }
    if (sizes.ListIndex() < 0 && sizes.ListCount() > 0)
        sizes.setListIndex(0);
}

void PreviewOptionForm::getFontStyle(const platform::ComboBox& fonts, const platform::ComboBox& sizes, QString& name,
                                     int16_t& size)
{
    // Combo5 and Combo6 accept typed text, so with no list entry selected the text itself is the
    // answer.
    name = fonts.ListIndex() >= 0 ? fonts.List(fonts.ListIndex()) : fonts.Text();
    const QString s = sizes.ListIndex() >= 0 ? sizes.List(sizes.ListIndex()) : sizes.Text();
    // A typed size can be any number; it is rounded and held between 0 and 32767 before the cast,
    // so 40000 becomes 32767 and a negative size 0.
    size = int16_t(std::clamp(vb::RoundEven(double(RoomModule::ToSingleOrZero(s))), 0.0, 32767.0));
}

void PreviewOptionForm::SetHeimenFontStyle(const QString& name, int16_t size) { setFontStyle(*Combo1, *Combo2, name, size); }
void PreviewOptionForm::GetHeimenFontStyle(QString& name, int16_t& size) const { getFontStyle(*Combo1, *Combo2, name, size); }
void PreviewOptionForm::SetRitumenFontStyle(const QString& name, int16_t size) { setFontStyle(*Combo3, *Combo4, name, size); }
void PreviewOptionForm::GetRitumenFontStyle(QString& name, int16_t& size) const { getFontStyle(*Combo3, *Combo4, name, size); }
void PreviewOptionForm::SetMensekiFontStyle(const QString& name, int16_t size) { setFontStyle(*Combo5, *Combo6, name, size); }
void PreviewOptionForm::GetMensekiFontStyle(QString& name, int16_t& size) const { getFontStyle(*Combo5, *Combo6, name, size); }

// ---- scales ----

void PreviewOptionForm::SetHeiSyukusyaku(int16_t scale)
{
    // Any scale other than 150 or 200 selects option 8, which is 1/100.
    SSOption1(scale == 150 ? 7 : scale == 200 ? 6 : 8).setValue(true);
}

int16_t PreviewOptionForm::GetHeiSyukusyaku() const
{
    // The pressed option's Tag is the answer; with none pressed the scale is 100, the same
    // fallback the setter uses.
    for (int i = 6; i <= 8; ++i)
        if (SSOption1(i).Value())
            return int16_t(SSOption1(i).Tag.toInt());
    return 100;
}

void PreviewOptionForm::SetRitSyukusyaku(int16_t scale)
{
    // Same choice as for the plan, on options 3 to 5; 1/100 is option 5 and again takes every
    // other value.
    SSOption1(scale == 150 ? 4 : scale == 200 ? 3 : 5).setValue(true);
}

int16_t PreviewOptionForm::GetRitSyukusyaku() const
{
    for (int i = 3; i <= 5; ++i)
        if (SSOption1(i).Value())
            return int16_t(SSOption1(i).Tag.toInt());
    return 100;
}

// ---- direction ----

void PreviewOptionForm::SetDir(float angle)
{
    dir_ = angle;
    // The nearest quarter turn picks the ribbon: 100 degrees gives 1.11, rounded to 1, so the
    // right-hand ribbon goes down while dir_ remains 100.
    const double k = vb::RoundEven(double(angle) / 90.0);
    // Pressing the ribbon here shows the preset; the kept angle stays as given.
    settingDir_ = true;
    for (int i = 0; i < 4; ++i)
        SSRibbon1(i).setValue(k == i);
    settingDir_ = false;
}

// Only a press by the user sets the angle, in steps of 90, so ribbon 3 gives 270. Presses made by
// SetDir are ignored, or a preset of 100 would turn into 90. Releasing a ribbon leaves the last
// angle standing.
void PreviewOptionForm::OnSSRibbon1Click(int index, int value)
{
    if (settingDir_ || value == 0)
        return;
    dir_ = float(index * 90);
}

// ---- tabs ----

void PreviewOptionForm::ShowHeimen() { SSTab1->setTab(0); }
void PreviewOptionForm::ShowRitumen() { SSTab1->setTab(1); }
void PreviewOptionForm::ShowMenseki() { SSTab1->setTab(2); }
void PreviewOptionForm::ShowGaiyou() { SSTab1->setTab(3); }

// ---- tsubo factor ----

void PreviewOptionForm::OnText2KeyPress(int& keyAscii)
{
    // Setting the key to 0 drops it. Enter is dropped without a sound.
    if (keyAscii == 13) {
        keyAscii = 0;
        return;
    }
    // Control keys such as Backspace (8) pass unchanged, as does the space (32); OnSSCommand1Click
    // trims spaces at the ends before its check.
    if (keyAscii <= 32)
        return;
    if (keyAscii == '.') {
        // One decimal point is enough, so a second one is refused with a beep.
        if (Text2->Text().contains(QLatin1Char('.'))) {
            vb::Beep();
            keyAscii = 0;
        }
        return;
    }
    if (!CommonETCModule::IsDigitKey(int16_t(keyAscii)))
        keyAscii = 0;
}

// ---- buttons ----

void PreviewOptionForm::OnSSCommand1Click(int index)
{
    if (index == 0) {
        // A tsubo factor of nothing or zero would divide the areas by 0.
        const QString t = Text2->Text().trimmed();
        if (t.isEmpty() || t == QLatin1String(".") || RoomModule::ToSingleOrZero(t) <= 0) {
            vb::Beep();
            return;
        }
    }
    // Comes after the check, so a refused factor leaves the dialog open with all entries. キャンセル
    // skips the check and returns just below without saving.
    hide();
    if (index != 0)
        return;
    ok_ = true;
    SaveAreaGrid();
    SaveCompany();
    ModifySekkeigaiyouMenseki();
    try {
        // Stored last, so an error raised here leaves the area rows, company record and outline
        // areas already handled.
        vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"), Text2->Text());
    } catch (const vb::RuntimeError&) {
    }
}

// Copies the areas shown in the grid into the design outline, looking rows up by ID and not by
// position. A missing ID leaves its target as it was. The IDs do not follow the order of the
// targets: row 6 goes to Text[6], but row 5 to Text[7].
void PreviewOptionForm::ModifySekkeigaiyouMenseki()
{
    const std::vector<AreaGridRow> rows = AreaRows();
    const auto value = [&](int id, QString& target) {
        for (const AreaGridRow& a : rows)
            if (a.id == id) {
                // Full-width digits are made narrow before the number is read, so １２.５ typed in
                // the grid arrives as 12.5.
                target = vb::CStr(RoomModule::ToSingleOrZero(vb::StrConv(a.area, vb::vbNarrow)));
                return;
            }
    };
    value(1, gGaiyou.Text[5]);
    value(6, gGaiyou.Text[6]);
    value(5, gGaiyou.Text[7]);
    value(2, gGaiyou.Text[8]);
    value(3, gGaiyou.Text[9]);
    value(4, gGaiyou.Text[10]);
    value(8, gGaiyou.Text[13]);
    value(7, gGaiyou.Text[14]);
    value(9, gAreaSummary[1]);
    value(10, gAreaSummary[0]);
}

// Recalculates the areas, puts them into the design outline, has the area table brought up to date
// and then reads the grid again. Edits in the grid that were not yet saved are replaced by that
// last step.
void PreviewOptionForm::OnSSCommand2Click()
{
    RoomModule::CalcAreaTable();
    const auto E = [](int k) { return gAreaTable[std::size_t(k)]; };
    // Cuts downwards to hundredths, as cut2 does, but keeps a number for adding up.
    const auto c = [](double v) { return float(std::floor(v * 100.0) / 100.0); };
    // Each storey is cut before the sum, so the total agrees with the three figures shown. Three
    // areas of 10.009 give 30.00, whereas cutting their sum of 30.027 would give 30.02.
    const float total = c(E(0)) + c(E(1)) + c(E(2));
    // Areas the user fixed in the area basis stay as they are.
    if (!gAreaFixed[0])
        gGaiyou.Text[6] = cut2(E(43));
    if (!gAreaFixed[1])
        gGaiyou.Text[7] = vb::Format(double(total), QStringLiteral("0.00"));
    // Flags 2 to 4 guard the storey areas in Text[8] to Text[10]; for k = 1 that is flag 3,
    // Text[9] and E(1).
    for (int k = 0; k < 3; ++k)
        if (!gAreaFixed[std::size_t(2 + k)])
            gGaiyou.Text[std::size_t(8 + k)] = cut2(E(k));
    // These last three figures have no fixed flag and are replaced on every calculation.
    gGaiyou.Text[13] = cut2(E(151));
    gGaiyou.Text[14] = vb::Format(double(c(E(33)) + c(E(34))), QStringLiteral("0.00"));
    gGaiyou.Text[5] = cut2(ShikichiModule::GetShikichiArea());
    QString text;
    // An open preview updates the table through its own method; without one the table is updated
    // directly.
    if (PreviewVozurForm* preview = PreviewVozurForm::existing())
        preview->SetupMensekihyou(text);
    else
        try {
            CommonVozurModule::UpdateAreaTable(text);
        } catch (const vb::RuntimeError&) {
        }
    LoadAreaGrid();
}
