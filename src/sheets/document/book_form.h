#pragma once
// "ページ管理": the books of the sheet document as a tree, one node per page;
// pages are added to a book and deleted.
#include "platform/ui/comctl.h"
#include "platform/ui/control_array.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class BookForm : public platform::DefaultForm<BookForm> {
public:
    BookForm();

    platform::TreeView* TreeView1 = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 0 閉じる, 1 追加, 2 削除

protected:
    void OnFormLoad() override;

private:
    void fillTree();
    void OnTreeView1NodeClick(platform::Node& node);
    void OnTreeView1BeforeLabelEdit(int& cancel);
    void OnCommand1Click(int index);
    void addPage();
    void deletePage();
};
