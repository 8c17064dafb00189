#pragma once
// The files of one folder as a scrollable grid of thumbnails with their
// names (or as a plain list of names): images (file type 0) or sheet part
// files (file type 1). A click selects a file and raises Click with its
// name; with dragging enabled a press starts a drag of the control, and the
// drop target asks GetFileName, FileType, GetWidth/GetHeight or GetPicture.
//
// Only names and sizes are kept: every paint of the pane loads, resamples or
// renders the visible files again, and nothing is drawn outside paintEvent.
#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QString>
#include <QWidget>

#include "platform/draw/dc.h"
#include "platform/vb/array.h"

class TDClass;
namespace platform {
class FileListBox;
class ImageList;
class VScrollBar;
} // namespace platform

struct SumbnailItem {
    QString FileName;
    int16_t Loaded = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

class SumbnailControl : public QWidget {
public:
    explicit SumbnailControl(QWidget* parent = nullptr);
    ~SumbnailControl() override;

    // Makes the class known to VozurModule::AddProjectControl as
    // "DOMIRA.SumbnailControl", the name the windows create it by.
    static void RegisterClass();

    void DrawPic(bool clear);
    void DrawSelect(bool show);
    void ResizeCalc();

    QString Path() const { return path_; }
    // Lists path; the files of preferred (when given) join the list and a
    // name found in both is read from preferred, the user's own copy of
    // the folder.
    void setPath(const QString& path, const QString& preferred = QString());
    // The file an entry of the list is read from.
    QString filePath(const QString& name) const;
    QImage GetPicture();
    QString GetFileName();
    int16_t FileType() const { return fileType_; }
    void setFileType(int16_t type);
    int32_t GetWidth();
    int32_t GetHeight();
    int16_t DispStyle() const { return dispStyle_; }
    void setDispStyle(int16_t style);
    void setBackColor(platform::COLORREF color);
    platform::COLORREF BackColor() const { return backColor_; }
    void setDragEnabled(bool on) { dragEnabled_ = on; }
    bool DragEnabled() const { return dragEnabled_; }
    int16_t ListCount() const;
    int32_t ListIndex() const { return listIndex_; }
    void setListIndex(int32_t index);
    bool Enabled() const { return isEnabled(); }
    void setEnabledState(bool on) { setEnabled(on); }
    QString List(int32_t index) const;
    int32_t ImageSize() const { return imageSize_; }
    void setImageSize(int32_t size) { imageSize_ = size; }
    void setTextRows(int16_t rows) { textRows_ = rows; }

    // Events: the file name without folder, "" for none.
    std::function<void(QString& file)> Click, DblClick;

    // Layout results, for the windows that place things by them.
    int16_t columns() const { return mColumns; }
    int16_t rows() const { return mRows; }
    int16_t cellWidth() const { return mCellWidth; }
    int16_t cellHeight() const { return mCellHeight; }
    int16_t topIndex() const { return mTopIndex; }
    const SumbnailItem* item(int32_t index) const { return mItems.find(index); }
    // The text the drag hands to the drop target (folder and name).
    QString dragTag() const { return dragTag_; }

    QWidget* Picture1 = nullptr;
    platform::VScrollBar* VScroll1 = nullptr;
    platform::FileListBox* File1 = nullptr;
    platform::ImageList* ImageList1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    class Pane;
    friend class Pane;

    void paintPass(QPainter& p);
    void paintSelectFrame(QPainter& p, bool show);
    int lineHeight() const;
    void cellOrigin(int32_t index, int& x0, int& y0) const;
    int32_t ItemAtPoint(QPoint pt) const;
    void LoadItemInfo(int32_t index);
    void growItems(int32_t index);
    bool loadPartItem(int32_t index, const QString& name, QImage* render);
    void paneResized();
    void paneMousePress(QMouseEvent* e);
    void startDrag(const QString& name);
    void raiseClick(bool dbl);

    vb::Array<SumbnailItem> mItems;
    int16_t fileType_ = 0;
    QString path_;
    QString preferred_;
    int16_t mTopIndex = 0;
    int16_t mColumns = 1;
    int16_t mRows = 1;
    int16_t mCellWidth = 104;
    int16_t mCellHeight = 104;
    bool mBusy = false;
    int32_t imageSize_ = 64;
    int32_t listIndex_ = -1;
    int16_t dispStyle_ = 0;
    int16_t textRows_ = 2;
    bool dragEnabled_ = true;
    int32_t mDragIndex = -1;
    QImage mDragPicture;
    std::shared_ptr<TDClass> mDriver;
    platform::COLORREF backColor_ = 0xF0F0F0;
    QString dragTag_;
};
