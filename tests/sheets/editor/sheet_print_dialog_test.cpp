// Printing from the sheet window to the PDF printer through the real print
// dialog: the file is asked for once, in the program's own dialog.
#include <algorithm>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

#include "sheet_window_fixture.h"

namespace {

// The print dialog as the user sees it (the real one, shown offscreen);
// everything else recorded, the PDF printer's question answered with the
// test's file.
class RealPrintDialog : public PdfAnsweringUiHandler {
public:
    using PdfAnsweringUiHandler::PdfAnsweringUiHandler;
    platform::PrintDialogResult printDialog(const platform::PrintDialogRequest& req) override
    {
        Call c{Kind::PrintDialog, {}, {}, {}, {}, {}, {}, {}};
        c.printDialog = req;
        calls.push_back(std::move(c));
        platform::GuiUiHandler gui;
        gui.showHeadless = true;
        return gui.printDialog(req);
    }
};

} // namespace

TEST_F(SheetWindowTest, PrintingToThePdfPrinterAsksForTheFileOnceInTheProgramsOwnDialog)
{
    makeBook(QStringLiteral("平面図"), 2);
    // The PDF of an earlier print is still there under the printer's name.
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("%PDF-1.4 earlier print\n");
    }
    auto real = std::make_shared<RealPrintDialog>(pdf);
    platform::ScopedUiHandler scope(real);
    open(0);

    QStringList fileLines;     // what the print dialog offered as a file
    QStringList questions;     // message boxes the print dialog asked
    whenReady<QPrintDialog>([] { return qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()); },
                            [&](QPrintDialog& dlg) {
                                for (QLineEdit* e : dlg.findChildren<QLineEdit*>())
                                    if (e->isVisible() && e->text().endsWith(QStringLiteral(".pdf")))
                                        fileLines << e->text();
                                auto* buttons = dlg.findChild<QDialogButtonBox*>();
                                ASSERT_TRUE(buttons);
                                EXPECT_EQ(userinput::click(buttons->button(QDialogButtonBox::Ok)).toStdString(), "");
                            });
    // An overwrite question is answered as it stands (いいえ) and the print
    // dialog then left with its cancel, so the test goes on.
    whenReady<QMessageBox>([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                           [&](QMessageBox& box) {
                               questions << box.text();
                               box.reject();
                               QTimer::singleShot(0, [] {
                                   if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                                       d->reject();
                               });
                           });
    click(main("kPrint"));

    EXPECT_TRUE(fileLines.isEmpty()) << "the print dialog offered " << fileLines.join(u' ').toStdString();
    EXPECT_TRUE(questions.isEmpty()) << "the print dialog asked: " << questions.join(u' ').toStdString();
    EXPECT_EQ(real->count(platform::RecordingUiHandler::Kind::PrintDialog), 1);
    ASSERT_EQ(real->pdfQuestions(), 1) << "the program's own question, once";
    const auto& asked = *std::find_if(real->calls.begin(), real->calls.end(), [](const auto& c) {
        return c.kind == platform::RecordingUiHandler::Kind::FileDialog;
    });
    EXPECT_EQ(asked.fileDialog.title, QStringLiteral("PDFファイルに印刷"));
    EXPECT_EQ(outsidetool::pdfPages(pdf), 2) << "the earlier PDF is replaced by the book's two pages";
}
