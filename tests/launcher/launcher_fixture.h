#pragma once
// Portalon driven as the user drives it: a scratch home with a documents
// folder, a scratch program folder, stub programs that record how they were
// started, and the main window shown offscreen with mouse and key events.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "launcher/ftp_form.h"
#include "launcher/main_form.h"
#include "launcher/main_module.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Paths of the scratch world.
    QString home() const { return root.path() + QStringLiteral("/home"); }
    QString documents() const { return home() + QStringLiteral("/Documents"); }
    QString drawings() const { return documents() + QStringLiteral("/ドミラ2010/図面"); }
    QString program() const { return root.path() + QStringLiteral("/prog"); }
    QString temp() const { return root.path() + QStringLiteral("/tmp"); }
    QString chainFile() const { return temp() + QStringLiteral("/chain.dat"); }
    QString stubs() const { return root.path() + QStringLiteral("/stubs"); }
    QString settings() const { return root.path() + QStringLiteral("/config/vozur/portalon.ini"); }
    QString logOf(const QString& stub) const { return root.path() + QStringLiteral("/log/") + stub + QStringLiteral(".log"); }

    // Starts the launcher (its load runs); null when the load ended it.
    MainForm* start();
    // Unloads the windows and lets their deletion run, as the end does.
    void stop();

    static void writeFile(const QString& path, const QByteArray& bytes = "x");
    // An executable shell script that appends "cwd=<folder>", one
    // "arg=<argument>" per argument and "end" to logOf(name), then runs
    // `more` (shell lines). Written at path (default: the program folder).
    void stub(const QString& name, const QString& more = {}, QString path = {});
    // The runs a stub recorded: each is {cwd, arguments...}.
    QList<QStringList> runs(const QString& name) const;
    // chain.dat holding these lines, CP932, CR LF.
    void writeChain(const QStringList& lines) const;
    // A shell line that writes chain.dat with the line.
    QString chainLine(const QString& line) const;

    // The list's view, an entry's centre, an entry by text.
    QAbstractItemView* view() const;
    QPoint centreOf(const QString& text) const;
    platform::ListItem* entry(const QString& text) const;
    QStringList entryTexts() const;
    QString selectedText() const;
    // Mouse on the list as the user does it.
    void click(const QString& text);
    void clickEmpty(Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(const QString& text);
    // Right click on the entry (empty text: on empty space); while the popup
    // is open `inside` sees it; then the item `pick` is chosen (or it is
    // closed). False when no popup opened.
    bool rightClick(const QString& text, const QString& pick = {},
                    std::function<void(QMenu*)> inside = nullptr);
    // Edits the entry's label: select, F2, type, Enter. False when no
    // editor opened.
    bool editLabel(const QString& text, const QString& typed);
    void processEvents();

    QStringList messages() const { return ui->msgBoxPrompts(); }

    QTemporaryDir root;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scopedUi;
    MainForm* form = nullptr;

private:
    QByteArray savedHome_, savedPath_, savedDataHome_, savedConfigHome_;
};

// The enabled state of the visible items of an open popup, by caption.
QMap<QString, bool> enabledItems(QMenu* menu);
