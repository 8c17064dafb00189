#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

#include "platform/sys/translations.h"

namespace {
bool hasJapanese(const QString& s)
{
    for (QChar c : s)
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
            return true;
    return false;
}
} // namespace

// The standard dialogs speak Japanese like the rest of the program.
TEST(QtTranslations, StandardDialogsInJapanese)
{
    ASSERT_TRUE(platform::InstallQtTranslations());
    struct Case {
        const char* context;
        const char* source;
    } cases[] = {
        {"QFileDialog", "File &name:"},
        {"QFileDialog", "Open"},
        {"QColorDialog", "Select Color"},
        {"QFontDialog", "Select Font"},
        {"QPlatformTheme", "Cancel"},
    };
    for (const Case& c : cases) {
        const QString t = QCoreApplication::translate(c.context, c.source);
        EXPECT_TRUE(hasJapanese(t)) << c.context << " " << c.source << " -> " << t.toStdString();
    }

    // The file dialog as the user sees it: its labels come out translated.
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    auto* label = dlg.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(hasJapanese(label->text())) << label->text().toStdString();

    // A second call keeps the one translator.
    EXPECT_TRUE(platform::InstallQtTranslations());
    EXPECT_TRUE(hasJapanese(QCoreApplication::translate("QFileDialog", "Open")));
}
