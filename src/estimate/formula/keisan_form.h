#pragma once
// The formula editor. Until its own window exists it edits the formula in
// the platform's input box: OK gives the text, cancel gives nothing.
#include <QString>

class KeisanForm {
public:
    static KeisanForm& instance();
    static void unload();
    void SetMode(const QString& mode) { mode_ = mode; }
    void SetText(const QString& text) { text_ = text; }
    void showModal();
    bool GetOK() const { return ok_; }
    QString GetText() const { return text_; }

private:
    QString mode_;
    QString text_;
    bool ok_ = false;
};
