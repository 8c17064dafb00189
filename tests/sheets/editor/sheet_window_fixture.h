#pragma once
// The sheet window opened as the plan window's print preview opens it, on a
// data folder of its own with the paper frames and the logo, the PDF
// printer writing into that folder and a recording dialog handler.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/sys/uihooks.h"
#include "support/outside_tool.h"
#include "support/pdf_answer.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/printer_access.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/editor/cad_form.h"
#include "support/menu_input.h"
#include "support/user_input.h"
#include "support/opened.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using outsidetool::runTool;

class SheetWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        gDataFolder = data.path();
        gDebug = 0;
        CADModule::ResetSheetDocumentGlobals();
        const QString src = QStringLiteral(VOZUR_SOURCE_DIR "/data/用紙枠");
        QDir().mkpath(data.path() + QStringLiteral("/用紙枠"));
        for (const char* f : {"9.qsp", "9L.qsp", "8.qsp", "8L.qsp", "ロゴ.bmp"}) {
            const QString name = QString::fromUtf8(f);
            ASSERT_TRUE(QFile::copy(src + QLatin1Char('/') + name, data.path() + QStringLiteral("/用紙枠/") + name))
                << name.toStdString();
        }
        pdf = data.path() + QStringLiteral("/out.pdf");
        ui = std::make_shared<PdfAnsweringUiHandler>(pdf);
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        pdf = data.path() + QStringLiteral("/out.pdf");
        platform::CurrentPrinter().setOutputFileName(pdf);
        PrinterModule::gPrinterAccessWarned = 0;
        // The company record comes from the estimate database, which this
        // data folder has not: the title block shows a fixed one.
        installed = CADModule::GetPageRendererServices();
        CADModule::PageRendererServices s = installed;
        s.companyInfo = [](int16_t k) { return k == 0 ? QStringLiteral("山田工務店") : QStringLiteral("TEL 03-0000-0000"); };
        CADModule::SetPageRendererServices(s);
    }
    void TearDown() override
    {
        polls.clear();
        if (CADForm::existing()) {
            form().FormStyle = 0;   // closing asks nothing
            CADForm::unload();
        }
        QCoreApplication::processEvents();
        CADModule::ResetSheetDocumentGlobals();
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        gUsePaperFrame = 0;
        gCadIdDisplay = 0;
        CADModule::SetPageRendererServices(installed);
    }

    // As the plan window will: load, choose the style, show.
    CADForm& open(int16_t style)
    {
        CADForm& f = CADForm::instance();
        f.load();
        f.ChangeFormStyle(style);
        f.resize(900, 700);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.activateWindow();
        (void)QTest::qWaitForWindowActive(&f);
        if (f.FirstActivate)
        {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&f, &activate);
        }
        return f;
    }
    static CADForm& form() { return testsupport::opened(CADForm::existing(), "the sheet window"); }

    platform::ToolbarButton& main(const char* key) { return form().Toolbar1->Buttons(QString::fromLatin1(key)); }
    platform::ToolbarButton& tool(const char* key) { return form().Toolbar2->Buttons(QString::fromLatin1(key)); }
    // A click where the user clicks: at the button's centre on the window. A
    // hidden, disabled, covered or off-window button fails the test and says why.
    void click(platform::ToolbarButton& b)
    {
        ASSERT_NE(b.widget(), nullptr) << b.Key().toStdString() << " has no widget";
        EXPECT_EQ(userinput::click(b.widget()).toStdString(), "") << "toolbar button " << b.Key().toStdString();
    }
    // An item of the window's menus, chosen by clicks on the bar and on the
    // menus that open; a hidden or disabled item fails the test.
    void chooseItem(const char* name)
    {
        const QAction* item = form().mnu(QString::fromLatin1(name)).action();
        EXPECT_EQ(userinput::chooseMenuItem(&form(), item).toStdString(), "") << name;
    }
    // A mouse step at pixel p of the page, sent through the window system at
    // that point of the window, so whatever lies over the page there gets
    // it. A point no user could reach fails the test with what is in the way.
    void onCanvas(QTest::MouseAction action, QPoint p, Qt::MouseButton b = Qt::NoButton,
                  Qt::KeyboardModifiers m = {})
    {
        QWidget* canvas = form().Picture1;
        // With a button held the canvas keeps the pointer wherever it goes.
        const bool grabbed = held != Qt::NoButton && (action == QTest::MouseMove || action == QTest::MouseRelease);
        const QString why = grabbed ? QString() : userinput::whyNotClickable(canvas, p);
        if (!why.isEmpty()) {
            ADD_FAILURE() << "page pixel (" << p.x() << ", " << p.y() << "): " << why.toStdString();
            return;
        }
        QWidget* top = canvas->window();
        QTest::mouseEvent(action, top->windowHandle(), b, m, canvas->mapTo(top, p));
        if (action == QTest::MousePress)
            held |= b;
        else if (action == QTest::MouseRelease)
            held &= ~Qt::MouseButtons(b);
    }
    // Runs act once `ready` finds what it waits for (a modal dialog, an open
    // pop-up menu), looking every few milliseconds without blocking the
    // clicks that open it. Gives up after two seconds; the looks end with the
    // test.
    template <class T>
    void whenReady(std::function<T*()> ready, std::function<void(T&)> act)
    {
        QTimer* poll = polls.emplace_back(std::make_unique<QTimer>()).get();
        poll->setInterval(5);
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, ready, act, tries] {
            T* found = ready();
            if (found || ++*tries >= 400)
                poll->stop();
            if (found)
                act(*found);
        });
        poll->start();
    }
    // The modal dialog T once it waits for the user.
    template <class T>
    void whenModal(std::function<void(T&)> act)
    {
        whenReady<T>([] {
            T* d = T::existing();
            return d && d->isVisible() && d->inModalLoop() ? d : nullptr;
        }, act);
    }
    void whenPopup(std::function<void(QMenu&)> act)
    {
        whenReady<QMenu>([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, act);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&form(), Qt::Key(k), m); }

    // A book of n pages ("name:ページk"), each with one line; returns the book.
    static int16_t makeBook(const QString& name, int n, int16_t style = 0)
    {
        const int16_t b = CADModule::FindOrAddBook(name);
        CADModule::gCadBook[b].Style = style;
        for (int k = 2; k <= n; ++k) {
            const int16_t p = CADModule::FindOrAddPart(QStringLiteral("%1:ページ%2").arg(name).arg(k), 0.01f);
            CADModule::FindOrAddBookPage(b, p);
        }
        for (int k = 1; k <= n; ++k) {
            const int16_t p = CADModule::FindPart(QStringLiteral("%1:ページ%2").arg(name).arg(k));
            CADModule::SetPartHoldFlag(p);
            CADModule::SelectPart(p);
            CADModule::AddLineElement({1000 * k, 1000}, {1000 * k + 3000, 4000}, 2, 0x000000, 0);
        }
        return b;
    }
    static int16_t partNamed(const QString& name) { return CADModule::FindPart(name); }

protected:
    CADModule::PageRendererServices installed;
    QTemporaryDir data;
    QString pdf;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    std::vector<std::unique_ptr<QTimer>> polls;
    Qt::MouseButtons held;   // pressed on the canvas and not yet released
};
