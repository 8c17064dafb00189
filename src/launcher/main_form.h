#pragma once
// The launcher's main window: the user's documents as large pictures, the
// picture buttons (new plan, web pages, update) and the list's popup menu.
// Double-clicking a document starts its program on it and runs the chain of
// follow-up commands the programs leave in "chain.dat".
#include <functional>

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"
#include "platform/ui/menu.h"

namespace platform {
class ImageList;
class ListItem;
class ListView;
class SSCommand;
class SSPanel;
class SingleInstance;
} // namespace platform

class MainForm : public platform::DefaultForm<MainForm> {
public:
    MainForm();
    ~MainForm() override;

    // Lists the documents of `folder` and makes it the current folder.
    void MakeFolderList(const QString& folder);
    // The user's documents folder (GetSpecialFolder); empty when unknown.
    QString GetMyDocumentsFolder();

    // Opens the selected entry of the list with its program.
    void OpenSelectedItem(platform::ListView& list);
    // Runs the command (relative to the program folder, "\Vozur.EXE ...")
    // and the chain that follows it; `command` holds the last one run.
    void ExeProcs(QString& command);
    // The same with the arguments given apart: `command` names the program
    // only, so a name holding quotes or blanks passes as it is.
    void ExeProcs(QString& command, const QStringList& arguments);
    // Opens the address in the browser that opens "index.html".
    void OpenWebPage(const QString& address);

    QString CurrentFolder() const { return currentFolder_; }
    QString DocumentsFolder() const { return documentsFolder_; }
    // True while a started program runs (the window is hidden meanwhile).
    bool IsRunningProgram() const { return running_; }

    platform::SSPanel* Panel1 = nullptr;
    platform::ControlArray<platform::SSCommand> SSCommand1;
    platform::ListView* ListView1 = nullptr;
    platform::ImageList* ImageList2 = nullptr;
    platform::MenuItem mnuPopup{QStringLiteral("Popup")};
    platform::MenuItem* mnuConvert = nullptr;
    platform::MenuItem* mnuPlintor = nullptr;
    platform::MenuItem* mnuPovRay = nullptr;
    platform::MenuItem* mnuExproler = nullptr;
    platform::MenuItem* mnuUpdate = nullptr;
    platform::MenuItem* mnuDelete = nullptr;

    // The web site's host; the buttons open "https://" + host + a page.
    static constexpr char16_t kWebHost[] = u"www.domira.example";

    // Told each started program's process id once it runs (benchmarks).
    std::function<void(qint64 pid)> ProgramStarted;

protected:
    void OnFormLoad() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnListView1MouseDown(int button, int shift, float x, float y);
    void OnListView1DblClick();
    void OnListView1BeforeLabelEdit(int& cancel);
    void OnListView1AfterLabelEdit(int& cancel, QString& newString);
    void OnMnuPopupClick();
    void OnMnuConvertClick();
    void OnMnuExprolerClick();
    void OnMnuUpdateClick();
    void OnMnuDeleteClick();
    void OnSSCommand1Click(int index);

    void addDocumentEntry(const QString& name);
    bool renameDocument(const QString& oldText, QString& newText);
    bool renameProperty(const QString& oldText, const QString& newText);
    bool createProperty(const QString& newText);
    void deleteDocument(platform::ListItem& item);
    void deleteProperty(platform::ListItem& item);
    void reselect(const QString& text);
    platform::ListItem* itemWithText(const QString& text) const;
    void runUpdate();
    void onInstanceMessage();
    QString propertyRoot() const;

    QString currentFolder_;
    QString documentsFolder_;
    // The folder started programs run in: the process's current folder of
    // the original, set by every listing of an existing folder.
    QString processFolder_;
    platform::ListItem* remembered_ = nullptr;
    QPoint popupAt_;
    platform::SingleInstance* instance_ = nullptr;
    bool running_ = false;
};
