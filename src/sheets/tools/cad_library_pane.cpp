// The library pane beside the drawing-tool bar: the sheet parts of the data
// folder's "部品" folder or the pictures of a folder, as a thumbnail list to
// drag items from onto the sheet.
#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QEvent>

#include "elements/fittings/sumbnail_control.h"
#include "platform/io/user_data.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/filelists.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "sheets/editor/cad_form.h"

namespace {

// A pane of SSSplitter1, the outer splitter. The "Pane A" made in buildLibraryPane belongs to
// SSSplitter2 and is a different one.
const QString kPaneA = QStringLiteral("Pane A");
const QString kPaneLib = QStringLiteral("Pane ImgList");
// Width the tool-bar pane is locked to, with or without the library beside it.
constexpr int kToolBarTwips = 765;

// Calls `resized` after each resize of the watched widget.
class ResizeHook : public QObject {
public:
    // The watched widget becomes the parent and deletes the hook with itself, which is why callers
    // use new and keep no pointer.
    ResizeHook(QWidget* watched, std::function<void()> resized) : QObject(watched), resized_(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parent() && e->type() == QEvent::Resize)
            resized_();
        // False lets the event go on to the widget, so its own resize handling still runs, after
        // the callback.
        return false;
    }

private:
    std::function<void()> resized_;
};

// Gives null both for no widget and for one of another type, so callers test the result before
// use.
SumbnailControl* thumbsOf(QWidget* w) { return dynamic_cast<SumbnailControl*>(w); }

QString partsFolder() { return gDataFolder + QStringLiteral("/部品"); }
// The parts the user registered, listed with the installed ones.
QString ownPartsFolder() { return platform::userDataFolderPath() + QStringLiteral("/部品"); }

// A drive root that is no readable folder is a drive that is not ready.
void checkDrive(const QString& root)
{
    const QFileInfo fi(root);
    // Throws instead of returning a result, so callers need a try block. The execute test matters
    // because a folder without that right cannot be entered.
    if (root.isEmpty() || !fi.isDir() || !fi.isReadable() || !fi.isExecutable())
        throw vb::RuntimeError(vb::ErrDeviceUnavailable);
}

void showFailure(const vb::RuntimeError& e)
{
    vb::MsgBox(e.description(), vb::vbCritical, gAppTitle);
}

} // namespace

// Creates the widgets of the pane once and leaves them hidden; ShowPartsPane later puts Picture2
// into the outer splitter and takes it out again.
void CADForm::buildLibraryPane()
{
    Picture2 = new platform::PictureBox(this);
    Picture2->resize(platform::twipsToPixels(3705), platform::twipsToPixels(5835));
    Picture2->setVisible(false);
    Picture2->onResize = [this] { OnPicture2Resize(); };
    SSSplitter2 = new platform::SSSplitter(Picture2);
    new ResizeHook(Picture2, [this] { SSSplitter2->setGeometry(0, 0, Picture2->width(), Picture2->height()); });
    Picture3 = new QWidget;
    Picture4 = new QWidget;
    Picture4->setAutoFillBackground(true);
    QPalette white = Picture4->palette();
    white.setColor(QPalette::Window, Qt::white);
    Picture4->setPalette(white);
    SSSplitter2->AddPane(QStringLiteral("Pane A"));
    SSSplitter2->AddPane(QStringLiteral("Pane B"), QStringLiteral("Pane A"), platform::ssPaneBottom);
    SSSplitter2->setPaneControl(QStringLiteral("Pane A"), Picture3);
    SSSplitter2->setPaneControl(QStringLiteral("Pane B"), Picture4);
    // Picture2 got its size before its hook was installed, so the splitter is given its first size
    // by hand.
    SSSplitter2->setGeometry(0, 0, Picture2->width(), Picture2->height());
    SSSplitter2->setPaneHeight(QStringLiteral("Pane A"), 4035);

    TabStrip1 = new platform::TabStrip(Picture3);
    TabStrip1->Click = [this] { OnTabStrip1Click(); };
    SSPanel16 = new platform::SSPanel(Picture3);
    SSPanel16->setVisible(false);
    SSPanel16->resize(platform::twipsToPixels(3375), platform::twipsToPixels(3375));
    Drive1 = new platform::DriveListBox(SSPanel16);
    Drive1->Move(30, 30, 3315);
    Drive1->Change = [this] { OnDrive1Change(); };
    Drive1->Validate = [this](int& cancel) { OnDrive1Validate(cancel); };
    Dir1 = new platform::DirListBox(SSPanel16);
    Dir1->Move(30, 420, 3315, 2000);
    Dir1->Change = [this] { OnDir1Change(); };
    Frame2 = new platform::SSFrame(SSPanel16, QStringLiteral("表示"));
    Frame2->Move(30, 2700, 3315, 615);
    static const char* const captions[2] = {"ファイル名", "イメージ"};
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new platform::OptionButton(Frame2, QString::fromUtf8(captions[i]));
        Option1[i]->Move(i == 0 ? 150 : 1650, 270, 1400, 270);
        // The index is captured by value, as the loop variable is gone by the time of the click.
        Option1[i]->Click = [this, i] { OnOption1Click(int16_t(i)); };
    }
    // The hooks come last because their handlers use widgets made above, such as TabStrip1, Frame2
    // and Dir1. They also work in a chain: a resize of Picture3 moves SSPanel16, whose own hook
    // then lays out the lists.
    new ResizeHook(Picture3, [this] { OnPicture3Resize(); });
    new ResizeHook(Picture4, [this] { OnPicture4Resize(); });
    new ResizeHook(SSPanel16, [this] { OnSSPanel16Resize(); });
}

// Adds the library pane for a nonzero argument and removes it for 0. In both directions the tool
// bar is taken out of its pane and the width unlocked while the panes change, then locked and put
// back.
void CADForm::ShowPartsPane(int16_t show)
{
    platform::SSSplitter& s = *SSSplitter1;
    SumbnailControl* thumbs = thumbsOf(LibraryThumbs);
    if (show) {
        if (s.hasPane(kPaneLib))
            ShowPartsPane(0);   // one library pane at most
        s.setPaneControl(kPaneA, nullptr);
        s.setLockWidth(kPaneA, false);
        // Pane A is first made wide enough for both parts: a bar of 60 twips, a picture of 3705
        // and the tool bar's 765 come to 4530. After the split it goes back to 765, which leaves
        // the rest to the new pane.
        s.setPaneWidth(kPaneA, s.SplitterBarWidth() * platform::kTwipsPerPixel
                                   + platform::pixelsToTwips(Picture2->width()) + kToolBarTwips);
        s.AddPane(kPaneLib, kPaneA, platform::ssPaneRight);
        s.setPaneWidth(kPaneA, kToolBarTwips);
        s.setLockWidth(kPaneA, true);
        s.setLockWidth(kPaneLib, false);
        s.setPaneControl(kPaneA, SSPanel5);
        s.setPaneControl(kPaneLib, Picture2);
        TabStrip1->ClearTabs();
        TabStrip1->AddTab(QStringLiteral("parts"), QStringLiteral("部品"));
        TabStrip1->AddTab(QStringLiteral("image"), QStringLiteral("画像"));
        TabStrip1->setSelectedItem(&TabStrip1->Tabs(QStringLiteral("parts")));
        // If the first option is already on, the display style is applied directly; otherwise the
        // option is switched on.
        if (Option1[0]->Value()) {
            if (thumbs)
                thumbs->setDispStyle(1);
        } else {
            Option1[0]->setValue(true);
        }
        // The tabs have just been rebuilt, so the layout is run now instead of waiting for a
        // resize.
        OnPicture3Resize();
        Picture2->setVisible(true);
        if (thumbs) {
            // In this code type 1 goes with the two parts folders and type 0 with a single picture
            // folder.
            thumbs->setFileType(1);
            thumbs->setPath(partsFolder(), ownPartsFolder());
        }
    } else if (s.hasPane(kPaneLib)) {
        s.setPaneControl(kPaneA, nullptr);
        Picture2->setVisible(false);
        s.setLockWidth(kPaneA, false);
        // Picture2 leaves the pane before the pane is removed, because the next show uses the same
        // widget again.
        s.setPaneControl(kPaneLib, nullptr);
        s.RemovePane(kPaneLib);
        s.setPaneWidth(kPaneA, kToolBarTwips);
        s.setLockWidth(kPaneA, true);
        s.setPaneControl(kPaneA, SSPanel5);
    }
    ResizeControls();
}

void CADForm::OnOption1Click(int16_t index)
{
    // Button and style numbers run opposite ways: index 0 (file names) sets style 1, index 1
    // (images) sets style 0.
    if (SumbnailControl* thumbs = thumbsOf(LibraryThumbs))
        thumbs->setDispStyle(index == 0 ? 1 : 0);
}

void CADForm::OnTabStrip1Click()
{
    SSPanel16->setParent(Picture3);
    SSPanel16->raise();
    SSPanel16->setVisible(true);
    SSPanel16->Move(TabStrip1->ClientLeft(), TabStrip1->ClientTop(), TabStrip1->ClientWidth(),
                    TabStrip1->ClientHeight());
    SumbnailControl* thumbs = thumbsOf(LibraryThumbs);
    const platform::Tab* tab = TabStrip1->SelectedItem();
    try {
        // With no tab selected the parts branch below is taken.
        if (tab && tab->Key() == QStringLiteral("image")) {
            if (thumbs) {
                thumbs->setFileType(0);
                thumbs->setPath(Dir1->Path());
            }
            Drive1->setDrive(gVozurFolder);
            Dir1->setPath(gVozurFolder);
        } else {
            // The drive is set before the folder: OnDrive1Change sends Dir1 to the drive's path,
            // which in the other order could replace the folder chosen here.
            Drive1->setDrive(gDataFolder);
            Dir1->setPath(partsFolder());
            if (thumbs) {
                thumbs->setFileType(1);
                thumbs->setPath(partsFolder(), ownPartsFolder());
            }
        }
    } catch (const vb::RuntimeError& e) {
        // A missing folder: the lists stay as they were.
        showFailure(e);
    }
}

void CADForm::OnPicture2Resize() {}

void CADForm::OnPicture3Resize()
{
    const int w = platform::pixelsToTwips(Picture3->width());
    const int h = platform::pixelsToTwips(Picture3->height());
    // Move works in twips, hence the conversion above. The limit of 0 keeps a very small pane from
    // giving a negative size.
    TabStrip1->Move(10, 10, std::max(0, w - 20), std::max(0, h - 20));
    // Follows the move of TabStrip1, whose client area supplies these values.
    SSPanel16->Move(TabStrip1->ClientLeft(), TabStrip1->ClientTop(), TabStrip1->ClientWidth(),
                    TabStrip1->ClientHeight());
}

void CADForm::OnPicture4Resize()
{
    if (LibraryThumbs)
        LibraryThumbs->setGeometry(0, 0, Picture4->width(), Picture4->height());
}

// Keeps Frame2 at the bottom and gives the space between to Dir1. With a height of 3375, a frame
// of 615 and Dir1 at 420, the frame starts at 2730 and Dir1 is 2280 high, ending at 2700, 30 above
// it.
void CADForm::OnSSPanel16Resize()
{
    const int w = SSPanel16->Width();
    const int h = SSPanel16->Height();
    const int frameH = Frame2->Height();
    Frame2->Move(30, std::max(0, h - frameH - 30), std::max(0, w - 60));
    Drive1->Move(30, Drive1->Top(), std::max(0, w - 60));
    Dir1->Move(30, Dir1->Top(), std::max(0, w - 60), std::max(0, h - Dir1->Top() - frameH - 60));
}

void CADForm::OnDrive1Change()
{
    try {
        // Throws for a drive that is not ready, so Dir1 keeps its present folder and the user gets
        // a message.
        checkDrive(Drive1->Drive());
        Dir1->setPath(Drive1->Drive());
    } catch (const vb::RuntimeError& e) {
        showFailure(e);
    }
}

void CADForm::OnDrive1Validate(int& cancel)
{
    try {
        checkDrive(Drive1->Drive());
    } catch (const vb::RuntimeError& e) {
        showFailure(e);
        // A nonzero value reports to the control that the choice is refused.
        cancel = -1;
    }
}

void CADForm::OnDir1Change()
{
    SumbnailControl* thumbs = thumbsOf(LibraryThumbs);
    if (!thumbs)
        return;
    // Back in the parts folder from elsewhere: the user's parts join it again.
    if (QDir(Dir1->Path()) == QDir(partsFolder()))
        thumbs->setPath(partsFolder(), ownPartsFolder());
    else
        thumbs->setPath(Dir1->Path());
}
