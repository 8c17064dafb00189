// Books and pages of the sheet window: the book and scale lists, the page
// buttons and the page menus.
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "sheets/document/book_form.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

// Moves the sheet window between books and pages and keeps its controls in step. WorkLayer holds
// the part number of the page being worked on and CurBook the book index; the page position is
// looked up from these two and not stored. A move by button or menu checks its target with
// pagePart, clears selection and handles, sets WorkLayer, calls activateWorkPage, redraws, and
// ends in PageButton. ChangeBook runs its stages under skipFailure, so a vb::RuntimeError in one
// does not stop the next.
template <class F>
void skipFailure(F&& f)
{
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

CadBookRec* bookAt(int16_t book) { return gCadBook.find(book); }

// The part named by page `page` of the book, -1 when there is none.
int16_t pagePart(int16_t book, int16_t page)
{
    const CadBookRec* b = bookAt(book);
    // PageCount and the bounds of Pages are tested separately, so a count larger than the array
    // still ends in -1.
    if (!b || page < 0 || page >= b->PageCount || !b->Pages.inRange(page))
        return -1;
    return FindPart(b->Pages[page].PartName);
}

} // namespace

// Derived from WorkLayer on each call, so it can differ from CurBook when the work page lies
// outside the open book.
int16_t CADForm::workBook() const { return FindBookOfPart(WorkLayer); }

void CADForm::SetWorkLayer(int16_t part) { WorkLayer = part; }

// Acts on whatever WorkLayer holds, so callers assign WorkLayer first.
void CADForm::activateWorkPage()
{
    SetPartFlag4(WorkLayer, -1);
    SetPartHoldFlag(WorkLayer);
    SelectPart(WorkLayer);
}

// The order matters: the work page is chosen before the style change, and the fit and the drawing
// come last because they depend on both.
void CADForm::ChangeBook(const QString& name)
{
    skipFailure([] { ClearCurrentSelection(); });
    skipFailure([this] { AllHandleClear1(); });
    skipFailure([this] {
        if (SSSplitter1->hasPane(QStringLiteral("Pane D"))) {
            if (QWidget* strip = SSSplitter1->PaneControl(QStringLiteral("Pane D")))
                strip->setVisible(false);
            SSSplitter1->setPaneControl(QStringLiteral("Pane D"), nullptr);
            SSSplitter1->RemovePane(QStringLiteral("Pane D"));
        }
        SSSplitter1->setPaneControl(QStringLiteral("Pane C"), nullptr);
    });
    int16_t book = -1;
    skipFailure([&] {
        book = FindBook(name);
        // A book that is missing or has no pages goes through FindOrAddBook, so the stages below
        // get an index to work with.
        if (book < 0 || GetBookPageCount(book) < 1) {
            book = FindOrAddBook(name);
            CurBook = book;
        }
    });
    skipFailure([&] {
        const int16_t part = pagePart(book, 0);
        if (part >= 0)
            SetWorkLayer(part);
    });
    skipFailure([&] {
        const CadBookRec* b = bookAt(book);
        // Without a book record the present FormStyle is applied again.
        ChangeFormStyle(b ? b->Style : FormStyle);
    });
    skipFailure([this] { CadFitNoDisp(); });
    skipFailure([this] { AllDraw(); });
}

// Does not redraw. An unknown name leaves WorkLayer as it was, yet the buttons are still
// refreshed.
void CADForm::SetPage(const QString& name)
{
    ClearCurrentSelection();
    AllHandleClear1();
    const int16_t part = FindPart(name);
    if (part >= 0) {
        WorkLayer = part;
        activateWorkPage();
    }
    PageButton();
}

void CADForm::PageButton()
{
    platform::ToolbarButton& next = Toolbar1->Buttons(QStringLiteral("kNext"));
    platform::ToolbarButton& back = Toolbar1->Buttons(QStringLiteral("kBack"));
    // In these form styles both buttons stay off and the caption is left alone.
    if (FormStyle == 1 || FormStyle == 4 || FormStyle == 5) {
        next.setEnabled(false);
        back.setEnabled(false);
        return;
    }
    const CadBookRec* b = bookAt(CurBook);
    if (CurBook == -1 || !b)
        return;
    // p counts from 0 and is -1 for a part outside the book; then p + 1 is 0 and "kBack" stays
    // off.
    const int16_t p = FindPageOfPart(CurBook, WorkLayer);
    const int16_t n = b->PageCount;
    // A work page outside the book: "kNext" leads to its first page.
    next.setEnabled(p + 1 < n);
    back.setEnabled(p - 1 >= 0);
    // Tooltips number pages from 1: on the third page p is 2, so next shows 4 and back shows 2.
    next.setToolTipText(next.Enabled() ? QStringLiteral("%1:ページ%2").arg(b->Name).arg(p + 2) : QString());
    back.setToolTipText(back.Enabled() ? QStringLiteral("%1:ページ%2").arg(b->Name).arg(p) : QString());
    QString caption = Caption();
    const int dash = caption.indexOf(QStringLiteral(" - "));
    // Cuts off the title added by the last call; without this, titles would pile up at each page
    // change.
    if (dash >= 0)
        caption = caption.left(dash);
    if (p >= 0)
        caption += QStringLiteral(" - ") + GetPageTitle(CurBook, p);
    setCaption(caption);
}

void CADForm::NextPage()
{
    const CadBookRec* b = bookAt(CurBook);
    if (CurBook != -1 && b) {
        const int16_t p = FindPageOfPart(CurBook, WorkLayer);
        const int16_t part = pagePart(CurBook, int16_t(p + 1));
        if (p + 1 < b->PageCount && part >= 0) {
            // Comes before WorkLayer changes, for the reason given in OnMnuPageListClick.
            ResetUndoPart();
            ClearCurrentSelection();
            AllHandleClear1();
            WorkLayer = part;
            activateWorkPage();
            AllDraw();
        }
    }
    PageButton();
}

void CADForm::BackPage()
{
    const CadBookRec* b = bookAt(CurBook);
    if (CurBook != -1 && b) {
        const int16_t p = FindPageOfPart(CurBook, WorkLayer);
        const int16_t part = pagePart(CurBook, int16_t(p - 1));
        if (p - 1 >= 0 && part >= 0) {
            ResetUndoPart();
            ClearCurrentSelection();
            AllHandleClear1();
            WorkLayer = part;
            activateWorkPage();
            AllDraw();
        }
    }
    PageButton();
}

// An index below 0 gets -1 from pagePart and one past the last page fails the count test, so
// either only refreshes the buttons.
void CADForm::OnMnuPageListClick(int index)
{
    const CadBookRec* b = bookAt(CurBook);
    if (CurBook != -1 && b && index < b->PageCount) {
        const int16_t part = pagePart(CurBook, int16_t(index));
        if (part >= 0) {
            // Another page: its undo snapshot would swap this page's content in.
            ResetUndoPart();
            ClearCurrentSelection();
            AllHandleClear1();
            WorkLayer = part;
            activateWorkPage();
            AllDraw();
        }
    }
    PageButton();
}

void CADForm::ShowPageMenu(const QPoint* globalPos)
{
    platform::MenuItem& pop = mnu(QStringLiteral("mnuPopPageSel"));
    pop.ClearItems();
    const int16_t b = CurBook;
    const int16_t n = bookAt(b) ? bookAt(b)->PageCount : 0;
    for (int16_t i = 0; i < n; ++i) {
        QString title;
        // A title that cannot be read leaves a blank entry instead of dropping it, so each entry's
        // index still equals its page.
        skipFailure([&] { title = GetPageTitle(b, i); });
        platform::MenuItem& item = pop.AddItem(title);
        item.setIndex(i);
        item.Click = [this, i] { OnMnuPageListClick(i); };
    }
    platform::PopupMenu(pop, globalPos);
}

void CADForm::OnMnuPageClick()
{
    BookForm& f = BookForm::instance();
    f.showModal();
    // The page chosen in the tree when the dialog closes is the page shown.
    int16_t book = -1, page = -1;
    // A page node has a parent and a six-character tag, three digits of book and three of page:
    // "002005" is book 2, page 5.
    if (const platform::Node* n = f.TreeView1->SelectedItem(); n && n->Parent() && n->Tag.size() == 6) {
        book = int16_t(n->Tag.left(3).toInt());
        page = int16_t(n->Tag.right(3).toInt());
    }
    // The tag has been read into plain numbers by now, so no node is used after the form is
    // unloaded.
    BookForm::unload();
    if (book >= 0 && book != CurBook && book < gCadBookCount && Combo3->isVisible() && Combo3->isEnabled() &&
        book < Combo3->ListCount())
        Combo3->setListIndex(book);   // its click opens that book in its style
    // Reached with the new book only if the list click above changed CurBook. If the chosen page
    // is already the work page, just the buttons are refreshed.
    if (book >= 0 && book == CurBook && pagePart(book, page) != WorkLayer) {
        OnMnuPageListClick(page);
        return;
    }
    PageButton();
}

void CADForm::OnCombo3Click()
{
    if (!Combo3->isEnabled() || Combo3->ListIndex() < 0)
        return;
    ChangeBook(Combo3->List(Combo3->ListIndex()));
}

void CADForm::OnCombo2Click()
{
    const int i = Combo2->ListIndex();
    // Item data is the scale's denominator, so 100 gives 0.01; an entry with 0 is refused because
    // it would divide by zero.
    if (i < 0 || Combo2->ItemData(i) == 0)
        return;
    CurScale = 1.0f / float(Combo2->ItemData(i));
    if (CadPartRec* p = gCadPart.find(GetCurrentPart()))
        p->Scale = CurScale;
    AllDraw();
}

void CADForm::OnCombo1Click()
{
    ClearCurrentSelection();
    AllHandleClear1();
    if (Combo1->ListIndex() < 0)
        return;
    const int16_t part = FindPart(Combo1->List(Combo1->ListIndex()));
    if (part < 0)
        return;
    SelectPart(part);
    // The scale is read before selectScale, which looks for CurScale in the list.
    CurScale = gCadPart[part].Scale;
    selectScale();
    AllDraw();
}

// Leaves CurScale unchanged when the work page has no record.
void CADForm::takePageScale()
{
    if (const CadPartRec* p = gCadPart.find(WorkLayer))
        CurScale = p->Scale;
}

void CADForm::selectScale()
{
    for (int i = 0; i < Combo2->ListCount(); ++i) {
        // The difference is signed, so the first entry not noticeably larger than CurScale wins,
        // which relies on larger scales standing first. With 50, 100, 150 and CurScale 0.01, the
        // first entry differs by 0.01 and is passed over, the second by 0 and is taken.
        if (1.0f / float(Combo2->ItemData(i)) - CurScale < 0.001f) {
            if (Combo2->ListIndex() == i)
                OnCombo2Click();   // the list raises no click for its own entry
            else
                Combo2->setListIndex(i);
            return;
        }
    }
}
