#pragma once
// The hidden work window, loaded for the program's lifetime: the scratch
// pictures of the image and export code live here, and it answers the other
// instances of the same user (a second start activates the plan window, a
// drawing handed over opens in it).
#include <QImage>
#include <QString>

#include "platform/ui/form.h"

class QTimer;

namespace platform {
class PictureBox;
struct LocalMessage;
} // namespace platform

class WorkForm : public platform::DefaultForm<WorkForm> {
public:
    WorkForm();
    platform::PictureBox* Picture1 = nullptr;
    // A message from another start of the program: "activate", or "open"
    // with the full path of a drawing (UTF-8).
    void OnLocalMessage(const platform::LocalMessage& message);
    // Opens a handed-over drawing in the plan window unless another window
    // is busy; only an existing regular file given by a full path is read.
    // While a question or dialog is open the drawing is refused, and the
    // refusal shows once that is answered.
    void OnLabel1Change(const QString& text);

    // Fetches http://host/path (backslashes as slashes) into "temp.dat" in
    // the current folder. True when the server answered 200 and the whole
    // body arrived; nothing fetched is run.
    bool WWWLoadBitmap(const QString& host, const QString& path);
    // "\img\\a.jpg" -> "img/a.jpg": empty pieces are dropped.
    static QString UnixPath(const QString& path);
    // Saves the picture of the work buffer as JPEG, quality 50.
    bool SaveLead1ToFile(const QString& fileName);
    bool LoadLead1FromFile(const QString& fileName);
    QImage lead1;

private:
    void RefuseWhenAnswered();
    QTimer* refusalWait_ = nullptr;
};
