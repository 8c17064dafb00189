#pragma once
// Picks a picture in the open texture browser as a user does: the folder
// tree scrolled to the picture's line (its folders opened), then a click on
// that line by position on the browser's window.
#include <QString>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "platform/ui/comctl.h"
#include "support/user_input.h"
#include "textures/texture_select_form.h"

// `path`: the library root's folder, then sub-folders and the file name,
// separated by backslashes ("外観\\d9.bmp").
inline void pickInBrowser(TextureSelectForm& b, const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('\\'));
    platform::Node* n = b.TreeView1->findNode(parts.value(0));
    for (int i = 1; n && i < parts.size(); ++i) {
        platform::Node* c = n->Child();
        while (c && c->Text() != parts[i])
            c = c->Next();
        n = c;
    }
    ASSERT_NE(n, nullptr) << "no line " << path.toStdString() << " in the browser";
    n->EnsureVisible();
    QTreeWidget* tree = b.TreeView1->treeWidget();
    const QPoint at = tree->visualItemRect(n->item()).center();
    EXPECT_EQ(userinput::click(tree->viewport(), Qt::LeftButton, {}, at).toStdString(), "") << path.toStdString();
}
