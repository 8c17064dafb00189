#pragma once
// The network service window "ネットワークサービス": sends the drawing to the
// estimate service over one TCP connection and asks for an estimate or a
// feng-shui diagnosis; in the same exchange it fetches the service's banner
// (kept in the user's copy of the data folder) or, when the service has none, the result
// file "sekisan.txt". The server list and its port come from the data
// folder's Vozur.dat, section "EstServer"; nothing of the service is built in.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "platform/ui/form.h"

class QTcpSocket;
class QTimer;

namespace platform {
class CheckBox;
class ComboBox;
class ImageList;
class SSCommand;
class SSFrame;
class SSPanel;
class TextBox;
class Toolbar;
class ToolbarButton;
} // namespace platform

class ClientForm : public platform::DefaultForm<ClientForm> {
public:
    // Exchange states.
    enum : int16_t {
        StIdle = 0, StConnected = 1, StSendPlan = 2, StPlanReply = 3, StRequestReply = 5, StRecvResult = 6,
        StUserReply = 7, StLoadReply = 11, StRecvLoadIni = 12, StResultReply = 13, StBannerReply = 17,
        StRecvBanner = 18, StQuit = 20,
    };

    ClientForm();
    ~ClientForm() override;

    // The login name of the user, or empty.
    static QString userName();
    // Not empty and 7-bit ASCII only.
    static bool ValidMailAddr(const QString& text);
    // Sends the rest of the open drawing in blocks of at most 1024 bytes.
    void SendFileData();
    bool OK() const { return OkFlag; }
    // Installs a received banner and its settings in the user's copy of the
    // data folder.
    void success();

    int16_t State() const { return state_; }
    int16_t ServiceKind() const { return serviceKind_; }
    bool AnimationOn() const { return animation_; }
    // The sizes of the blocks of the last upload, in order.
    const std::vector<qint64>& SentBlocks() const { return sentBlocks_; }

    // What the opener provides: writing the drawing (0 when written) and
    // showing a new banner.
    // The folder "sekisan.txt" comes back to (the drawing's folder).
    static void SetResultFolder(const QString& folder);
    static QString ResultPath();
    std::function<int32_t(const QString& path)> WriteDrawing;
    std::function<void()> BannerChanged;
    // Pause before "FILE ESTM" is asked again after "403".
    int RetryDelayMs = 1000;
    // How long connecting may take.
    int ConnectTimeoutMs = 60000;

    platform::SSFrame* SSFrame2 = nullptr;
    platform::ImageList* ImageList1 = nullptr;
    platform::Toolbar* Toolbar1 = nullptr;
    platform::SSFrame* SSFrame1 = nullptr;
    platform::SSPanel* SSPanel3 = nullptr;
    platform::TextBox* Text1 = nullptr;
    platform::SSPanel* SSPanel4 = nullptr;
    platform::TextBox* Text2 = nullptr;
    platform::SSPanel* SSPanel5 = nullptr;
    platform::CheckBox* Check1 = nullptr;
    platform::SSPanel* SSPanel2 = nullptr;
    platform::ComboBox* Combo1 = nullptr;
    platform::SSPanel* SSPanel1 = nullptr;
    platform::SSCommand* SSCommand1 = nullptr;
    platform::SSCommand* SSCommand2 = nullptr;
    QTcpSocket* Winsock1 = nullptr;

    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnSSCommand1Click();
    void OnSSCommand2Click();
    void OnWinsock1Connect();
    void OnWinsock1DataArrival();
    void OnWinsock1Close();
    void OnWinsock1Error();

protected:
    void OnFormLoad() override;
    void OnFormUnload(int& cancel) override;

private:
    void LoadServerList();
    void SaveServerList();
    void SetServiceKind(int16_t kind, bool apply);
    void Connect();
    void startConnecting();
    void sendLine(const QString& line);
    void closeSocket();
    void setStatus(const QString& text);
    void refuse(const QString& reply);
    void reply(const QString& line);
    // Starts receiving an announced file into path; false when its size
    // is not a number or above limit (the link is then closed).
    bool beginReceive(const QString& reply, const QString& path, qint64 limit, int16_t next, const QString& gets);
    void receivePiece(const QByteArray& bytes);
    void pieceComplete();
    void askResultAgain();
    // Notes that the banner file being received could not be kept.
    void keepFailure(const QString& cause);
    QString port() const;

    int16_t state_ = StIdle;
    QString TempPath;
    QFile sendFile_;
    QFile recvFile_;
    QString recvTarget_;      // where a complete result goes
    QString progressHead_;
    qint64 FileSize = 0;
    qint64 Transferred = 0;
    bool LoadPrevious = false;
    bool OkFlag = false;
    bool CancelFlag = false;
    bool BannerDone = false;
    int16_t serviceKind_ = 1;
    bool animation_ = false;
    bool closing_ = false;
    bool connecting_ = false;
    QByteArray lineBuffer_;
    QString bannerName_;
    QString bannerExt_;
    QString unsaved_;   // why the banner was not kept, told when the exchange ends
    std::vector<qint64> sentBlocks_;
    QTimer* retry_ = nullptr;
};
