#pragma once
// A recording dialog handler for tests that print on the PDF printer: when
// the printer asks for its file and no answer is queued, it answers with the
// test's own file, as a user who types that name would. Every question is
// still recorded; a queued answer (a cancel, another file) goes first.
#include <QString>

#include "platform/sys/uihooks.h"

class PdfAnsweringUiHandler : public platform::RecordingUiHandler {
public:
    explicit PdfAnsweringUiHandler(QString file) : file_(std::move(file)) {}

    platform::FileDialogResult fileDialog(const platform::FileDialogRequest& req) override
    {
        if (fileAnswers.empty() && req.save && req.defaultExt == QStringLiteral("pdf")) {
            platform::FileDialogResult r;
            r.accepted = true;
            r.fileName = file_;
            pushFileAnswer(r);
        }
        return platform::RecordingUiHandler::fileDialog(req);
    }
    // Questions the PDF printer asked.
    int pdfQuestions() const
    {
        int n = 0;
        for (const Call& c : calls)
            if (c.kind == Kind::FileDialog && c.fileDialog.defaultExt == QStringLiteral("pdf"))
                ++n;
        return n;
    }

private:
    QString file_;
};

// Queues the answers of a user who prints every page to `pdf`: OK in the
// print dialog, then the file in the PDF printer's save dialog.
inline void answerPrintAllTo(platform::RecordingUiHandler& ui, const QString& pdf)
{
    platform::PrintDialogResult all;
    all.accepted = true;
    ui.pushPrintAnswer(all);
    platform::FileDialogResult file;
    file.accepted = true;
    file.fileName = pdf;
    ui.pushFileAnswer(file);
}
