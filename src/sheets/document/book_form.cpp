/*
 * Keeps a tree of books and their pages in step with the global sheet document. The tree is built
 * once on load; after that, adding or deleting a page changes the document first and then patches
 * only the nodes concerned. Nodes find their data through Tag: a book node holds its index, a page
 * node its book and page position. Top-level nodes are books and nodes with a parent are pages,
 * and the click handler enables the add and delete buttons by that test.
 */
#include "sheets/document/book_form.h"

#include "sheets/document/cad_module.h"

namespace {

// Three digits each for book and page, so book 2, page 15 gives "002015". Readers take it apart
// with left(3) and right(3), which holds only while both numbers stay below 1000.
QString pageTag(int book, int page)
{
    return QStringLiteral("%1%2").arg(book, 3, 10, QLatin1Char('0')).arg(page, 3, 10, QLatin1Char('0'));
}

QString bookKey(int book) { return QStringLiteral("k") + QString::number(book); }

} // namespace

BookForm::BookForm()
{
    setCaption(QStringLiteral("ページ管理"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);
    TreeView1 = new platform::TreeView(this);
    TreeView1->Move(45, 0, 3435, 3795);
    TreeView1->setLabelEdit(0);
    TreeView1->NodeClick = [this](platform::Node& n) { OnTreeView1NodeClick(n); };
    TreeView1->BeforeLabelEdit = [this](int& cancel) { OnTreeView1BeforeLabelEdit(cancel); };
    Command1.onEach([this](int i, platform::CommandButton& b) { b.Click = [this, i] { OnCommand1Click(i); }; });
    const struct {
        int index;
        const char16_t* caption;
        int top;
    } buttons[] = {{1, u"追加", 90}, {2, u"削除", 990}, {0, u"閉じる", 3375}};
    for (const auto& b : buttons) {
        auto* c = new platform::CommandButton(this, QString::fromUtf16(b.caption));
        Command1.add(b.index, c);
        c->Move(3645, b.top, 915, 330);
    }
    // Stays off until a click lands on a page node.
    Command1(2).setEnabled(false);
    setWidth(4680);
    setHeight(3840);
    centerOnScreen();
}

void BookForm::OnFormLoad()
{
    // The nodes must exist before findNode can look one up. With no current part the key becomes
    // "k-1", which fillTree gives to no node, so nothing is selected.
    fillTree();
    const int16_t b = CADModule::gCadCurPart == -1 ? int16_t(-1) : CADModule::FindBookOfPart(CADModule::gCadCurPart);
    if (platform::Node* n = TreeView1->findNode(bookKey(b)))
        TreeView1->setSelectedItem(n);
}

void BookForm::fillTree()
{
    using namespace CADModule;
    TreeView1->ClearNodes();
    for (int16_t i = 0; i < gCadBookCount; ++i) {
        const CadBookRec& book = gCadBook[i];
        platform::Node& top = TreeView1->AddNode(QString(), platform::tvwLast, bookKey(i),
                                                 book.Name + QLatin1Char(' ') +
                                                     CADSubModule::GetPaperSizeName(book.Paper));
        top.Tag = QString::number(i);
        // Pages go in by position, so a node's place among its siblings equals its page index;
        // deletePage renumbers on that basis.
        for (int16_t j = 0; j < book.PageCount; ++j) {
            platform::Node& page = TreeView1->AddNode(&top, platform::tvwChild, QString(), GetPageTitle(i, j));
            page.Tag = pageTag(i, j);
        }
        top.setExpanded(true);
    }
    if (platform::Node* first = TreeView1->findNode(bookKey(0)))
        first->EnsureVisible();
}

void BookForm::OnTreeView1NodeClick(platform::Node& node)
{
    using namespace CADModule;
    if (!node.Parent()) {
        Command1(1).setEnabled(true);
        Command1(2).setEnabled(false);
        return;
    }
    Command1(1).setEnabled(false);
    const int b = node.Tag.left(3).toInt(), p = node.Tag.right(3).toInt();
    int16_t part = -1;
    // A page whose part is not found leaves part at -1 and can still be deleted; deletePage then
    // removes it by position.
    if (b < gCadBookCount && p < gCadBook[b].PageCount)
        part = FindPart(gCadBook[b].Pages[p].PartName);
    // The page the sheet window shows is never deleted here.
    Command1(2).setEnabled(part == -1 || part != gCadCurPart);
}

void BookForm::OnTreeView1BeforeLabelEdit(int& cancel)
{
    platform::Node* n = TreeView1->SelectedItem();
    // Only book labels are refused; for a page node cancel is left as it came in.
    if (n && !n->Parent())
        cancel = 1;
}

void BookForm::OnCommand1Click(int index)
{
    switch (index) {
    case 0: hide(); break;
    case 1: addPage(); break;
    case 2: deletePage(); break;
    default: break;
    }
}

void BookForm::addPage()
{
    using namespace CADModule;
    platform::Node* sel = TreeView1->SelectedItem();
    // Pages can only be added under a selected book node, whose Tag is the plain book index.
    if (!sel || sel->Parent())
        return;
    const int16_t b = int16_t(sel->Tag.toInt());
    const int16_t t = CreateTempPart();
    const int16_t p = FindOrAddBookPage(b, t);
    gCadPart[t].Scale = 0.01f;
    platform::Node& n = TreeView1->AddNode(sel, platform::tvwChild, QString(), GetPageTitle(b, p));
    n.Tag = pageTag(b, p);
    TreeView1->setSelectedItem(&n);
    // Called directly so the buttons fit the new page: add goes off, since a page is now selected.
    OnTreeView1NodeClick(n);
    n.EnsureVisible();
    TreeView1->SetFocus();
}

void BookForm::deletePage()
{
    using namespace CADModule;
    platform::Node* sel = TreeView1->SelectedItem();
    if (!sel || !sel->Parent())
        return;
    const int16_t b = int16_t(sel->Tag.left(3).toInt()), p = int16_t(sel->Tag.right(3).toInt());
    if (b >= gCadBookCount || p >= gCadBook[b].PageCount)
        return;
    const int16_t part = FindPart(gCadBook[b].Pages[p].PartName);
    // Repeats the button's test, because the current part may have changed since the node was
    // clicked.
    if (part != -1 && part == gCadCurPart)
        return;
    if (part != -1) {
        // The page is looked up through its part, so it leaves the book before the part is
        // released.
        RemovePageFromBook(b, part);
        ReleasePart(part);
    } else {
        // A page whose part is gone leaves the book too, so the pages after
        // it keep their places.
        CADSubModule::RemoveBookPageAt(b, p);
    }
    // Fetched before RemoveNode, after which sel must not be used.
    platform::Node* book = sel->Parent();
    TreeView1->RemoveNode(*sel);
    int k = 0;
    // Later pages moved down one place. After deleting page 1 of book 0, the node tagged "000002"
    // becomes "000001"; with a stale tag, the next click or delete would address the wrong page.
    for (platform::Node* c = book->Child(); c; c = c->Next(), ++k) {
        c->setText(GetPageTitle(b, int16_t(k)));
        if (c->Tag.right(3).toInt() != k)
            c->Tag = pageTag(b, k);
    }
    if (platform::Node* now = TreeView1->SelectedItem()) {
        now->EnsureVisible();
        TreeView1->SetFocus();
        OnTreeView1NodeClick(*now);
    }
}
