// The shipped sample house opened as a user opens it: a copy of the drawing
// named on the command line of a program started on a copy of the build's
// data, on the PDF printer.
#pragma once

#include <QFile>

#include "estimate/finish/preview_heya_dat.h"
#include "plan/model/object_store.h"
#include "platform/draw/printer.h"
#include "start_fixture.h"
#include "support/menu_input.h"
#include "support/opened.h"

namespace SamplePlan {

inline const QString kFile = QStringLiteral(VOZUR_SOURCE_DIR "/data/program/物件/図面/サンプルプラン.qsz");

// Elements of a kind on the draw lists first to last.
inline int count(int16_t first, int16_t last, int16_t kind)
{
    int n = 0;
    for (int16_t list = first; list <= last; ++list)
        for (int16_t i = Drawlinks[list].First; i != -1; i = gDrawNode[i].Next)
            if (IsKindOf(gDrawNode[i], kind))
                ++n;
    return n;
}

} // namespace SamplePlan

class SamplePlanWindowTest : public ProgramStartTest {
protected:
    void SetUp() override
    {
        ProgramStartTest::SetUp();
        // A copy: the program may write beside the drawing it opened.
        path = dir.filePath(QStringLiteral("サンプルプラン.qsz"));
        ASSERT_TRUE(QFile::copy(SamplePlan::kFile, path));
        StartModule::StartOptions opt;
        opt.programFolder = makeProgramFolder(dir);
        opt.singleInstance = false;
        opt.show = false;
        ASSERT_EQ(StartModule::Main(path, opt), -1);
        form = &VozurForm::instance();
        form->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        platform::CurrentPrinter().setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    }
    void TearDown() override
    {
        if (PreviewHeyaDat* w = PreviewHeyaDat::existing())
            w->unloadForm();
        QCoreApplication::processEvents();
        ProgramStartTest::TearDown();
    }
    // File > 印刷 > item, clicked through the menu bar and its menus.
    void choosePrintItem(const char* item)
    {
        ASSERT_EQ(userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(item)).action()), QString());
        QCoreApplication::processEvents();
    }
    PreviewHeyaDat& preview(const char* item)
    {
        form->mnu(QString::fromLatin1(item)).Click();
        return testsupport::opened(PreviewHeyaDat::existing(), std::string("the preview of ") + item);
    }
    QString path;
    VozurForm* form = nullptr;
};
