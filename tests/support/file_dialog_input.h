#pragma once
// Typing into the next modal file dialog as a user does: picks the file type
// by keys in its combo, types the name and presses Return. An overwrite
// question, if one comes, is answered No and its text kept; the dialog is
// then closed. `folder`, when given, gets the folder the dialog showed.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/modal_guard.h"

namespace userinput {

inline void saveLater(int typeSteps, const QString& name, QString* question, QString* folder = nullptr,
                      int tries = 1000)
{
    QTimer::singleShot(tries == 1000 ? 0 : 5, [=] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) {
            if (tries > 0)
                return saveLater(typeSteps, name, question, folder, tries - 1);
            ADD_FAILURE() << "no file dialog shown";
            return;
        }
        // Guarded: a failed check closes the dialog instead of leaving its
        // loop waiting; Return may leave it open for the overwrite question.
        modalguard::answerModal(dlg, [&] {
            if (folder)
                *folder = dlg->directory().absolutePath();
            auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(combo && edit);
            for (int i = 0; i < std::abs(typeSteps); ++i)
                QTest::keyClick(combo, typeSteps < 0 ? Qt::Key_Up : Qt::Key_Down);
            edit->clear();
            // Character by character, as an input method hands them over.
            for (const QChar ch : name) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(edit, &press);
            }
            // The name box's suggestions waved off with Esc when they show:
            // Return would take the suggestion.
            QCoreApplication::processEvents();
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            // Runs only if Return left the dialog open (an overwrite question).
            QTimer::singleShot(0, [=, alive = QPointer<QFileDialog>(dlg)] {
                if (!alive)
                    return;
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    if (question)
                        *question = box->text();
                    box->button(QMessageBox::No)->click();
                }
                alive->reject();
            });
            QTest::keyClick(edit, Qt::Key_Return);
        }, false);
    });
}

} // namespace userinput
