/*
 * Runs the dialog in which the fixture catalogue is edited: a tree of folders and fixtures, a
 * preview, and buttons to add, delete, redraw or choose a pattern. Fixture nodes carry the index
 * into gBihinDef in their key, and the handlers go from the selected node through defIndex to the
 * shared tables, so keys and table indexes must stay in step. Changes act on those tables at once
 * and reach bihin.ini only when the dialog is closed with its button. Codes from 200 up are
 * catalogue entries that can be removed; those below keep their entry and can only lose a changed
 * pattern.
 */
#include "sheets/tools/bihin_settei_form.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <QDir>
#include <QFileInfo>

#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/bihin_select_form.h"
#include "elements/fixtures/buhin_select_form.h"
#include "plan/model/bihin_catalog.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/twips.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using platform::Node;

namespace {

// Index 7 becomes k00007. defIndex and ShowBihin read it back by dropping the first character, so
// the prefix must stay one character long.
QString nodeKey(int16_t index) { return QStringLiteral("k") + vb::Format(int32_t(index), QStringLiteral("00000")); }

// Drops the drawing part held under the fixture's code, such as :b205. It must go when the pattern
// is replaced or the fixture deleted, or the old figure would remain under that code.
void releaseSymbolPart(int16_t code)
{
    const int16_t part = CADModule::FindPart(QStringLiteral(":b") + QString::number(code));
    if (part >= 0)
        CADModule::ReleasePart(part);
}

// The nearest whole number of factor x v, or nothing outside 32 bits.
std::optional<int32_t> scaled(double factor, int32_t v)
{
    // The range is tested while the value is still a double, because converting one that does not
    // fit into int32_t is undefined. The finite test catches NaN, which would pass both
    // comparisons.
    const double r = std::nearbyint(factor * double(v));
    if (!std::isfinite(r) || r < double(std::numeric_limits<int32_t>::min())
        || r > double(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(r);
}

// A catalogue fixture may go only while nothing of the drawing holds it but
// the palette's choice.
bool deletable(const BihinDef& def)
{
    // Both tests are needed: one use may be the palette's choice or a placed fixture, and only the
    // count of placed ones tells them apart.
    return def.UseCount <= 1 && BihinModule::CountPlacedFixtures(def.Code) == 0;
}

} // namespace

BihinSetteiForm::BihinSetteiForm()
{
    setCaption(QStringLiteral("備品設定"));
    setBorderStyle(platform::vbFixedDialog);

    ImageList1 = new platform::ImageList(this);
    FillBihinImages(*ImageList1);

    TreeView1 = new platform::TreeView(this);
    TreeView1->Move(120, 120, 2895, 4815);
    TreeView1->setImageList(ImageList1);
    TreeView1->setLabelEdit(0);
    TreeView1->NodeClick = [this](Node& n) { OnTreeView1NodeClick(n); };
    TreeView1->BeforeLabelEdit = [this](int& cancel) { OnTreeView1BeforeLabelEdit(cancel); };
    TreeView1->AfterLabelEdit = [this](int& cancel, QString& text) { OnTreeView1AfterLabelEdit(cancel, text); };

    Picture1 = new platform::PictureBox(this);
    Picture1->setGeometry(platform::twipsToPixels(3135), platform::twipsToPixels(120), platform::twipsToPixels(2895),
                          platform::twipsToPixels(2415));
    // Keeps the drawn symbol in the picture, so it survives a repaint without being drawn again.
    Picture1->setAutoRedraw(true);
    Picture1->setBackColor(0xFFFFFF);

    Label1 = new platform::Label(this, QStringLiteral("ファイル"));
    Label1->Move(3135, 2640, 735, 255);
    Label2 = new platform::Label(this);
    Label2->Move(3870, 2640, 2160, 255);
    Label3 = new platform::Label(this, QStringLiteral("横"));
    Label3->Move(3135, 2955, 255, 255);
    Label4 = new platform::Label(this);
    Label4->Move(3450, 2955, 1095, 255);
    Label5 = new platform::Label(this, QStringLiteral("縦"));
    Label5->Move(4620, 2955, 255, 255);
    Label6 = new platform::Label(this);
    Label6->Move(4935, 2955, 1095, 255);

    Text1 = new platform::TextBox(this);
    Text1->Move(3135, 3300, 2895, 315);
    // The name is changed by editing the label in the tree, where it is checked; this box only
    // shows it.
    Text1->setLocked(true);

    const auto button = [this](const char16_t* caption, int left, int top, void (BihinSetteiForm::*click)()) {
        auto* b = new platform::CommandButton(this, QString::fromUtf16(caption));
        b->Move(left, top, 1395, 375);
        b->Click = [this, click] { (this->*click)(); };
        return b;
    };
    Command1 = button(u"新規登録", 3135, 3780, &BihinSetteiForm::OnCommand1Click);
    Command2 = button(u"削除", 4635, 3780, &BihinSetteiForm::OnCommand2Click);
    Command3 = button(u"パターン変更", 3135, 4200, &BihinSetteiForm::OnCommand3Click);
    Command5 = button(u"参照", 4635, 4200, &BihinSetteiForm::OnCommand5Click);
    // One row below 参照, at the rows' own pitch (4560 would overlap it).
    Command4 = button(u"閉じる", 4635, 4620, &BihinSetteiForm::OnCommand4Click);
    // These three depend on a chosen fixture, so they stay off until OnTreeView1NodeClick has one
    // to judge.
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    Command5->setEnabled(false);

    mnuFileKind = std::make_unique<platform::MenuItem>(QStringLiteral("mnuFileKind"));
    mnuHeimenBihin = &mnuFileKind->AddItem(QStringLiteral("平面備品"));
    mnuHeimenBihin->Click = [this] { OnMnuHeimenBihinClick(); };
    mnu3DBihin = &mnuFileKind->AddItem(QStringLiteral("3D備品"));
    mnu3DBihin->Click = [this] { OnMnu3DBihinClick(); };

    setWidth(6270);
    setHeight(5520);
}

BihinSetteiForm::~BihinSetteiForm() = default;

void BihinSetteiForm::OnFormLoad() { FillTree(); }

void BihinSetteiForm::OnFormUnload(int&) {}

// Gives the definition's index, or -1 for no node, a folder, a key that is no number or an index
// past the table's end. Handlers that have checked for -1 may use gBihinDef[d] directly.
int16_t BihinSetteiForm::defIndex(const Node* node)
{
    if (!node || !node->Parent())
        return -1;
    bool ok = false;
    const int v = node->Key().mid(1).toInt(&ok);
    return ok && v >= 0 && v < gBihinDef.Count ? int16_t(v) : int16_t(-1);
}

void BihinSetteiForm::FillTree()
{
    TreeView1->ClearNodes();
    for (int16_t i = 0; i < gBihinFolder.Count; ++i) {
        const BihinFolder* f = gBihinFolder.Rec.find(i);
        if (!f)
            continue;
        Node* folder = nullptr;
        try {
            folder = &TreeView1->AddNode(QString(), platform::tvwLast, f->IconKey, f->Name, f->IconKey);
        } catch (const vb::RuntimeError&) {
            // A folder that cannot be shown takes its fixtures with it: they
            // would otherwise land under another folder of the same key.
            continue;
        }
        // The tag keeps the folder's own table index, since skipped folders make the node's
        // position differ from it. OnCommand1Click reads it.
        folder->Tag = QString::number(i);
        // The count comes with the data, so the list's real range is checked as well.
        for (int16_t j = 0; j < f->ItemCount && f->Items.inRange(j); ++j) {
            const BihinDef* def = gBihinDef.find(f->Items[j]);
            if (!def)
                continue;
            // Keys are unique in the tree: a definition listed a second time raises an error here
            // and is left out, while the rest of the folder is still added.
            try {
                TreeView1->AddNode(folder, platform::tvwChild, nodeKey(f->Items[j]), def->Name);
            } catch (const vb::RuntimeError&) {
            }
        }
        folder->setExpanded(true);
    }
    // Expanding the folders can move the view, so it is brought back to the first node; Nodes
    // counts from 1.
    if (TreeView1->NodeCount() > 0)
        TreeView1->Nodes(1).EnsureVisible();
}

void BihinSetteiForm::ClearPreview()
{
    Picture1->Cls();
    Text1->setText(QString());
    Label2->setCaption(QString());
    Label2->setToolTipText(QString());
    Label4->setCaption(QString());
    Label6->setCaption(QString());
}

// Sets buttons and preview for the node. Adding and deleting call it directly too, so that the
// dialog matches the node they leave selected.
void BihinSetteiForm::OnTreeView1NodeClick(Node& node)
{
    const int16_t d = defIndex(&node);
    if (d < 0) {
        Command1->setEnabled(true);
        Command2->setEnabled(false);
        Command3->setEnabled(false);
        Command5->setEnabled(false);
        ClearPreview();
        return;
    }
    const BihinDef& def = gBihinDef[d];
    Command2->setEnabled(true);
    // For codes below 200 the delete button stays on, because there it only gives up a changed
    // pattern. Choosing another file is tied to the same condition as deleting, as it changes the
    // definition under any fixture already placed.
    if (def.Code >= 200) {
        Command3->setEnabled(true);
        const bool free = deletable(def);
        Command2->setEnabled(free);
        Command5->setEnabled(free);
    } else {
        Command3->setEnabled(false);
        Command5->setEnabled(false);
    }
    // Must come after the buttons are set, since it may switch Command2 off again.
    ShowBihin(node.Key());
    Text1->setText(node.Text());
}

void BihinSetteiForm::ShowBihin(const QString& key)
{
    bool ok = false;
    const int v = key.mid(1).toInt(&ok);
    const BihinDef* def = ok ? gBihinDef.find(v) : nullptr;
    if (!def)
        return;
    Label2->setCaption(def->SymbolFile);
    Label2->setToolTipText(def->SymbolFile);
    // A number in place of a file name means the built-in pattern, so there is no changed pattern
    // to give up.
    if (vb::IsNumeric(def->SymbolFile))
        Command2->setEnabled(false);
    DrawBihinPattern(def->Code);
}

void BihinSetteiForm::DrawBihinPattern(int16_t code)
{
    std::array<int32_t, 4> r{};
    int32_t height = 0;
    BihinModule::GetBihinRect(code, r, height);
    // The difference is taken in 64 bits and capped, since two 32-bit corners can lie further
    // apart than an int32_t holds.
    const int32_t width = int32_t(std::min<int64_t>(std::abs(int64_t(r[2]) - r[0]), INT32_MAX));
    const int32_t depth = int32_t(std::min<int64_t>(std::abs(int64_t(r[3]) - r[1]), INT32_MAX));
    // Back to pixels first: the previous preview left its own scale behind, and ScaleWidth would
    // return that instead of the picture's size.
    Picture1->setScaleMode(3);
    const double pw = Picture1->ScaleWidth();
    const double ph = Picture1->ScaleHeight();
    // A preview of four pixels or less has no room for a symbol.
    if (pw <= 4 || ph <= 4)
        return;
    double a = width, b = depth;
    // Drawing units per pixel, from the tighter direction so that both fit. With 100 by 80 usable
    // pixels, 600 by 400 gives max(6, 5) + 5 = 11 and a scale of 1100 by 880. The added 5 leaves a
    // margin and keeps the scale above zero for a symbol without size.
    const double k = std::max(a / (pw - 4), b / (ph - 4)) + 5;
    Picture1->setScaleWidth((pw - 4) * k);
    Picture1->setScaleHeight((ph - 4) * k);
    PlanPoint off{};
    int16_t flags = -1;
    BihinModule::GetBihinPlacement(code, off, flags, width, depth);
    Picture1->Cls();
    // Codes below 200 are drawn 160 larger each way. This comes after the scale is set, so it uses
    // up margin, and the size labels still show the plain measurements.
    if (code < 200) {
        a += 160;
        b += 160;
    }
    const double sw = Picture1->ScaleWidth(), sh = Picture1->ScaleHeight();
    // Centres the symbol and adds its placement offset: with a scale width of 1100 and a symbol of
    // 600 it runs from 250 to 850. Both ends share one y because the symbol is given by its upper
    // edge and its size.
    const int32_t x1 = vb::CLng((sw - a) / 2 + off.x);
    const int32_t x2 = vb::CLng((sw + a) / 2 + off.x);
    const int32_t y = vb::CLng((sh - b) / 2 + off.y);
    int16_t c = code;
    int32_t colour = 0;
    int32_t w = int32_t(a), dd = int32_t(b);
    int16_t side = -1;
    try {
        BihinModule::DrawBihinSymbol(*Picture1, c, x1, y, x2, y, colour, w, dd, side);
    } catch (const vb::RuntimeError&) {
        // A symbol that cannot be drawn leaves the preview empty.
    }
    Label4->setCaption(QString::number(width));
    Label6->setCaption(QString::number(depth));
}

void BihinSetteiForm::OnTreeView1BeforeLabelEdit(int& cancel)
{
    // Folders cannot be renamed here, nor can fixtures that still use their built-in pattern.
    const int16_t d = defIndex(TreeView1->SelectedItem());
    if (d < 0 || vb::IsNumeric(gBihinDef[d].SymbolFile))
        cancel = 1;
}

void BihinSetteiForm::OnTreeView1AfterLabelEdit(int& cancel, QString& newString)
{
    const int16_t d = defIndex(TreeView1->SelectedItem());
    if (d < 0) {
        cancel = 1;
        return;
    }
    // The first rule that is broken decides the message. Any refusal cancels the edit, so neither
    // the label nor the definition takes the new text.
    QString refusal;
    if (vb::IsNumeric(newString))
        refusal = QStringLiteral("数字は使用できません。");
    else if (newString.contains(QLatin1Char(',')))
        refusal = QStringLiteral("「,」は名前に使えません。");
    else if (std::any_of(newString.begin(), newString.end(),
                         [](QChar ch) { return vb::cp932Encode(ch.unicode()) < 0; }))
        refusal = QStringLiteral("この名前は保存できない文字を含んでいます。");
    if (!refusal.isEmpty()) {
        vb::MsgBox(refusal, vb::vbOKOnly);
        cancel = 1;
        return;
    }
    gBihinDef[d].Name = newString;
    Text1->setText(newString);
}

void BihinSetteiForm::OnCommand1Click()
{
    Node* node = TreeView1->SelectedItem();
    if (!node)
        return;
    // With a fixture selected the new one goes into the same folder, as its sibling.
    Node* folderNode = node->Parent() ? node->Parent() : node;
    bool ok = false;
    const int folder = folderNode->Tag.toInt(&ok);
    BihinFolder* f = ok ? gBihinFolder.Rec.find(folder) : nullptr;
    if (!f)
        return;
    // Returns the place in the folder's list; the definition's index is what stands in the list at
    // that place.
    const int16_t pos = BihinModule::AddBihinDefToFolder(int16_t(folder));
    if (pos < 0)
        return;
    const int16_t d = f->Items[pos];
    if (d < 0) {
        // The table is full: the folder keeps its old list.
        --f->ItemCount;
        vb::Beep();
        return;
    }
    BihinDef def;
    def.Name = QStringLiteral("新規");
    def.SymbolFile = QStringLiteral("初期.qsp");
    def.Category = int16_t(folder);
    // No code yet, so the entry does not get in the way while a free code is sought below.
    def.Code = -1;
    gBihinDef[d] = def;
    // Height and flags lie in tables of their own under the same index, and the slot may still
    // hold those of an earlier fixture.
    if (gBihinDefHeight.inRange(d))
        gBihinDefHeight[d] = 0;
    if (gBihinDefFlags.inRange(d))
        gBihinDefFlags[d] = 0;
    const int16_t code = BihinModule::NextFreeBihinCode();
    // The returned code is checked for both range and use, since two definitions with one code
    // would share a symbol part. Deleting the entry also undoes the step above.
    if (code < 200 || BihinModule::FindBihinDef(code) >= 0) {
        // Every catalogue code is taken.
        BihinModule::DeleteBihinDef(d);
        vb::Beep();
        return;
    }
    gBihinDef[d].Code = code;
    Node& added = TreeView1->AddNode(folderNode, platform::tvwChild, nodeKey(d), def.Name);
    TreeView1->setSelectedItem(&added);
    OnTreeView1NodeClick(added);
    added.EnsureVisible();
    TreeView1->SetFocus();
}

// Has two meanings by code: a catalogue fixture is deleted, a built-in one only goes back to its
// own pattern. The question to the user is worded accordingly.
void BihinSetteiForm::OnCommand2Click()
{
    Node* node = TreeView1->SelectedItem();
    const int16_t d = defIndex(node);
    if (d < 0)
        return;
    const int16_t code = gBihinDef[d].Code;
    const QString text = node->Text();
    const QString ask = code >= 200 ? QStringLiteral("「") + text + QStringLiteral("」を削除します。")
                                    : QStringLiteral("「") + text + QStringLiteral("」のパターンを解除します。");
    if (vb::MsgBox(ask, vb::vbExclamation | vb::vbYesNo) != vb::vbYes)
        return;
    if (code < 200) {
        // The fixture's own code as the file name stands for the built-in pattern: code 120 stores
        // 120. ShowBihin sees the number and turns the button off.
        gBihinDef[d].SymbolFile = QString::number(code);
        ShowBihin(node->Key());
        return;
    }
    // The button may be stale: a placed fixture keeps its definition.
    if (!deletable(gBihinDef[d]))
        return;
    // The node must go before the table entry does, so that its key is free when the moved
    // definition takes it over. From here on node must not be used; code and d were read before.
    TreeView1->RemoveNode(*node);
    if (Node* now = TreeView1->SelectedItem()) {
        OnTreeView1NodeClick(*now);
        now->EnsureVisible();
    }
    TreeView1->SetFocus();
    releaseSymbolPart(code);
    // Read before the deletion shortens the table. With 12 definitions and d = 3, last is 11, and
    // node k00011 is then renamed k00003.
    const int16_t last = int16_t(gBihinDef.Count - 1);
    BihinModule::DeleteBihinDef(d);
    // The last definition moved into the freed index: its node follows it,
    // whatever its use count, or a later click would reach another one.
    if (last != d)
        if (Node* moved = TreeView1->findNode(nodeKey(last)))
            TreeView1->setNodeKey(*moved, nodeKey(d));
}

// Opens the drawing window on the fixture's pattern and takes over the file name if the user
// confirms. The figure is worked on in a part of its own, which is released before the start, in
// case one was left over, and again at the end.
void BihinSetteiForm::OnCommand3Click()
{
    Node* node = TreeView1->SelectedItem();
    const int16_t d = defIndex(node);
    if (d < 0 || gBihinDef[d].Code < 200)
        return;
    // Key and code are copied, because after the modal window they serve to check and show the
    // fixture without relying on the node.
    const QString key = node->Key();
    const int16_t code = gBihinDef[d].Code;
    const auto releaseFigure = [] {
        const int16_t part = CADModule::FindPart(QStringLiteral("備品図"));
        if (part >= 0)
            CADModule::ReleasePart(part);
    };
    releaseFigure();
    CADForm& f = CADForm::instance();
    f.load();
    f.ChangeFormStyle(1);
    const QString file = gBihinDef[d].SymbolFile;
    // The pattern names a file of the data folder or of its "備品"; the
    // user's copy of it is the one opened.
    QString folder = gDataFolder + QStringLiteral("/備品/");
    const QString clean = QDir::cleanPath(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // Tries the name as it stands, then below 備品. The found path must end with the cleaned name,
    // so cutting that off leaves the folder: sink.qsp found in the user's 備品 gives that 備品 folder.
    // An empty name skips the search and keeps the default folder.
    for (const QString& in : {QString(), QStringLiteral("備品/")})
        if (const std::optional<QString> found = file.isEmpty() ? std::nullopt : FindDataFile(in + clean);
            found && QFileInfo(*found).isFile() && found->endsWith(clean, Qt::CaseInsensitive)) {
            folder = found->left(found->size() - clean.size());
            break;
        }
    f.InitFile(folder, file, false);
    const int16_t figure = f.GetBihinLayer();
    const int16_t own = CADModule::FindPart(QStringLiteral(":b") + QString::number(code));
    if (file.isEmpty() && own >= 0 && figure >= 0) {
        // A pattern that came with the drawing, from plan millimetres to
        // twips on paper at 1/20.
        CADModule::CopyPart(own, figure, -1);
        // 56.7 twips make a millimetre, so the factor is 2.835: 1000 mm in the plan become 2835
        // twips, or 50 mm on paper. The Scale of 0.05 set next states the same 1/20 and must
        // change together with it.
        ScalePart(figure, 56.7f / 20);
        CADModule::gCadPart[figure].Scale = 0.05f;
        CADModule::SetPartFlag4(figure, 1);
        CADModule::SetPartHoldFlag(figure);
    }
    f.showModal();
    if (f.OK()) {
        // The table is asked again after the modal window: the name is stored only if this index
        // still holds the same fixture.
        if (BihinDef* def = gBihinDef.find(d); def && def->Code == code) {
            def->SymbolFile = f.GetFileName();
            // The old figure has to go before ShowBihin draws the preview.
            releaseSymbolPart(code);
            ShowBihin(key);
        }
    }
    releaseFigure();
    CADForm::unload();
}

// Saves and closes. If either the path cannot be had or the writing fails, the dialog stays open
// with the changes still in the tables, so the user can try again.
void BihinSetteiForm::OnCommand4Click()
{
    // The installed catalogue stays as shipped: the user's copy takes the change.
    QString path, error;
    try {
        path = DataFileToWrite(QStringLiteral("bihin.ini"));
    } catch (const vb::RuntimeError& e) {
        error = UserDataWriteFailure(QStringLiteral("備品設定"), QStringLiteral("bihin.ini"),
                                     e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description());
    }
    if (error.isEmpty())
        BihinModule::WriteBihinIniFile(path, &error);
    if (!error.isEmpty()) {
        vb::MsgBox(error, vb::vbCritical);
        return;
    }
    hide();
}

void BihinSetteiForm::OnCommand5Click()
{
    if (defIndex(TreeView1->SelectedItem()) < 0)
        return;
    platform::PopupMenu(*mnuFileKind);
}

void BihinSetteiForm::OnMnuHeimenBihinClick() { PickFile(0); }

void BihinSetteiForm::OnMnu3DBihinClick() { PickFile(3); }

void BihinSetteiForm::PickFile(int16_t mode)
{
    Node* node = TreeView1->SelectedItem();
    const int16_t d = defIndex(node);
    if (d < 0)
        return;
    // The category is the folder's index; without such a folder the model search starts from an
    // empty path.
    const BihinFolder* folder = gBihinFolder.Rec.find(gBihinDef[d].Category);
    const QString modelFolder = folder ? folder->FolderPath : QString();
    // Unloads the picker on every way out, cancelling included, and only after its last use below.
    struct UnloadPicker {
        ~UnloadPicker() { BuhinSelectForm::unload(); }
    } unloadLater;
    BuhinSelectForm& picker = BuhinSelectForm::instance();
    if (mode == 0)
        picker.SetMode(0, gDataFolder + QStringLiteral("/備品"));
    else
        picker.SetMode(3, QStringLiteral("\\") + modelFolder);
    picker.showModal();
    if (!picker.OK())
        return;
    const QString p = picker.GetFileName();
    BihinDef& def = gBihinDef[d];
    // A file that is not a shape goes into SymbolFile even when the model list was opened. A shape
    // goes into FileName, and SymbolFile is emptied so that a former pattern does not stay with
    // the new model.
    if (mode == 0 || !BuhinSelectForm::IsShapeFile(p)) {
        def.SymbolFile = p;
    } else {
        // The model is kept where the picker found it.
        const QString folderName = picker.FolderName();
        def.FileName = folderName.isEmpty() ? p : folderName + QStringLiteral("\\") + p;
        def.SymbolFile.clear();
    }
    releaseSymbolPart(def.Code);
    // The fixture takes the file's name up to the first dot: desk.v2.qsp becomes desk, and a name
    // without a dot is used whole.
    const qsizetype dot = p.indexOf(QLatin1Char('.'));
    def.Name = dot < 0 ? p : p.left(dot);
    node->setText(def.Name);
    Text1->setText(def.Name);
    ShowBihin(node->Key());
}

// Multiplies the coordinates of a part's lines, polylines and images in place; other element types
// stay as they are. An element with a value that would leave 32 bits is left wholly unscaled, so
// its shape is never distorted.
void BihinSetteiForm::ScalePart(int16_t part, float factor)
{
    using namespace CADModule;
    if (!gCadPart.find(part))
        return;
    // The part is selected while its records are looked up and changed, and the former selection
    // is restored at the end. An unknown part returns before that, so the selection is not
    // disturbed.
    const int16_t before = SelectPart(part);
    const double k = double(factor);
    const CadPartRec& p = gCadPart[part];
    for (int16_t i = 0; i < p.Count && p.Elems.inRange(i); ++i) {
        const CadElemRef& e = p.Elems[i];
        switch (e.Type) {
        case kCadEntryLine:
            if (CadLineRec* r = gCadLine.find(e.Record)) {
                const auto x1 = scaled(k, r->x1), y1 = scaled(k, r->y1), x2 = scaled(k, r->x2), y2 = scaled(k, r->y2);
                if (x1 && y1 && x2 && y2)
                    r->x1 = *x1, r->y1 = *y1, r->x2 = *x2, r->y2 = *y2;
            }
            break;
        case kCadEntryPolyline:
            if (CadPolyRec* r = gCadPoly.find(e.Record)) {
                // The points are collected first and written back only if all of them fit; writing
                // at once would leave a polyline half scaled when a later point overflows.
                std::vector<PlanPoint> pts;
                bool fits = true;
                for (int16_t j = 0; fits && j < r->PointCount && r->Points.inRange(j); ++j) {
                    const auto x = scaled(k, r->Points[j].x), y = scaled(k, r->Points[j].y);
                    fits = x && y;
                    if (fits)
                        pts.push_back({*x, *y});
                }
                if (fits)
                    for (std::size_t j = 0; j < pts.size(); ++j)
                        r->Points[int64_t(j)] = pts[j];
            }
            break;
        case kCadEntryImage:
            if (CadImageRec* r = gCadImage.find(e.Record)) {
                const auto x = scaled(k, r->x), y = scaled(k, r->y), w = scaled(k, r->Width),
                           h = scaled(k, r->Height);
                if (x && y && w && h)
                    r->x = *x, r->y = *y, r->Width = *w, r->Height = *h;
            }
            break;
        default: break;
        }
    }
    SelectPart(before);
}
