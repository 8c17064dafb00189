#pragma once
// The update window: fetches a newer updater from the update server by
// anonymous passive FTP, with a progress bar the user can stop, and puts it
// in place of the local "Update.EXE".
#include <memory>

#include <QDateTime>
#include <QString>

#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class FtpSession;
class Label;
class PictureBox;
} // namespace platform

class FTPForm : public platform::DefaultForm<FTPForm> {
public:
    FTPForm();
    ~FTPForm() override;

    // The whole check and download; reports at its end and hides the window.
    void GoUpdate();
    // True when a downloaded updater was put in place.
    bool IsEnd() const { return done_; }
    // Deletes the local updater; errors are ignored.
    void DelUpdateFile();
    // The local updater (found without regard to letter case).
    QString UpdaterPath() const;

    // The server's host from "heimen.ini" ([PROGRAM] "UpdateHost", "host" or
    // "host:port"); empty when no update server is set up.
    static QString UpdateHost();
    // The keyring of public keys an updater must be signed with.
    static QString UpdateKeyring();

    platform::Label* Label1 = nullptr;      // "0"
    platform::Label* Label2 = nullptr;      // "100％"
    platform::PictureBox* Picture1 = nullptr;
    platform::Label* Label3 = nullptr;      // "ファイルサイズ"
    platform::Label* lblFileSize = nullptr;
    platform::CommandButton* Command1 = nullptr; // "中止"

protected:
    void OnFormLoad() override;

private:
    void OnCommand1Click();
    bool DownloadUpdater(qint64 size);
    void DrawProgress(int percent);
    QDateTime localUpdaterTime() const;
    bool verifyUpdater();
    bool install();
    void cleanUp();

    bool connected_ = false;
    QString server_;
    int port_ = 21;
    QString user_;
    QString password_;
    QString serverFolder_;
    QString localName_;
    QString serverName_;
    bool cancelled_ = false;
    int lastError_ = 0;
    bool done_ = false;
    int shownPercent_ = -1;
    std::unique_ptr<platform::FtpSession> session_;
};
