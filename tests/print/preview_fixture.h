#pragma once
// The print preview on a two-storey test house: a data folder and an
// estimate database of its own, the PDF printer on A4 portrait, message
// boxes answered by a recorder, and the window opened as an opener does.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/app_globals.h"
#include "app/sample_house.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "platform/draw/printer.h"
#include "platform/io/registry.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "support/pdf_answer.h"
#include "print/lists/list_print_module.h"
#include "print/preview/preview_option_form.h"
#include "print/preview/preview_vozur_form.h"
#include "print/sheet_page_services.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"
#include "support/master_db.h"
#include "support/control_input.h"
#include "support/user_input.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        gDataFolder = data.path();
        ui = std::make_shared<PdfAnsweringUiHandler>(data.filePath(QStringLiteral("out.pdf")));
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        PrinterModule::InstallPageRendererServices();
        CADModule::ResetSheetDocumentGlobals();
        CommonModule::InitHypotTable();
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"));
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        platform::CurrentPrinter().setOutputFileName(data.filePath(QStringLiteral("out.pdf")));
        makeDatabase();
        // Storey 1: 4 x 3 rooms of 1820 mm, storey 2: 3 x 3.
        SampleHouse::Build(4, 3, 2);
        gModule = 910;
        gNorthAngle = 0;
    }
    void TearDown() override
    {
        PreviewOptionForm::unload();
        PreviewVozurForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        FileIOModule::InitDrawingData();
        CADModule::ResetSheetDocumentGlobals();
        gGaiyou = GaiyouRec{};
        gMasterDBPath.clear();
    }

    void makeDatabase()
    {
        gMasterDBPath = data.filePath(QStringLiteral("qs_Engine3.mfl"));
        QString error;
        ASSERT_TRUE(MakeMasterDatabase(gMasterDBPath, &error)) << error.toStdString();
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("preview-exec")));
        ASSERT_TRUE(db.execute(sql, params)) << db.lastError().toStdString();
    }

    // Opens the window as an opener does: load, mode, show.
    PreviewVozurForm& open(int16_t mode = 0)
    {
        PreviewVozurForm& f = PreviewVozurForm::instance();
        f.SetMode(mode);
        f.resize(1000, 800);
        f.show();
        QCoreApplication::processEvents();
        return f;
    }
    // The fitting list of `rows` one-line groups, opened on storey 1 as the
    // list opener does.
    PreviewVozurForm& openFittingList(int rows)
    {
        std::vector<TateguListGroup> groups(static_cast<std::size_t>(rows));
        for (auto& g : groups)
            g.subRows.push_back({10, QStringLiteral("サッシ"), QString(), QStringLiteral("1"), QStringLiteral("本")});
        ListPrintModule::SetTateguListRows(groups);
        PreviewVozurForm& f = open(3);
        f.SetKai(1);
        return f;
    }
    // A toolbar key clicked where the user clicks it: at its centre on the
    // window; a hidden, disabled, covered or off-window key fails the test.
    static void click(PreviewVozurForm& f, const char* key)
    {
        QWidget* button = f.Toolbar1->Buttons(QString::fromLatin1(key)).widget();
        ASSERT_NE(button, nullptr) << key << " has no button";
        EXPECT_EQ(userinput::click(button).toStdString(), "") << "toolbar key " << key;
    }
    // An option or check button clicked on its box.
    static void clickBox(QWidget* w)
    {
        EXPECT_EQ(userinput::click(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2)).toStdString(), "");
    }
    // The widget pixel of a paper point after the last redraw.
    static QPoint pixelOf(PreviewVozurForm& f, double x, double y)
    {
        const QPointF p = f.Picture1->toPixel(x, y);
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    }

    QTemporaryDir data;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};
