// Books: named, ordered page lists; a page names the part that is the page.
#include "platform/ui/controls.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

// Narrows a grown count to 16 bits. 32768 raises the overflow error, where a plain cast would turn
// it into a negative index.
int16_t next16(int32_t v)
{
    if (v > 32767)
        throw vb::RuntimeError(vb::ErrOverflow);
    return int16_t(v);
}

// Removes page i with all its fields; the list keeps a spare item after the
// last page.
void dropPage(CadBookRec& b, int32_t i)
{
    auto& v = b.Pages.vector();
    if (i >= 0 && std::size_t(i) < v.size())
        v.erase(v.begin() + i);
    b.PageCount = int16_t(b.PageCount - 1);
    // A list that held exactly its pages, such as three items for three pages, has two items left
    // for two pages after the erase; this gives it back the spare one.
    if (b.Pages.ubound() < b.PageCount)
        b.Pages.redimPreserve(b.PageCount);
}

} // namespace

// Hands out the first slot with an empty name, or the next unused one. The caller must name the
// book before the next allocation, since an unnamed slot counts as free and would be handed out
// again. The old page items stay in place; a page count of 0 makes them unused.
int16_t AllocBook()
{
    if (gCadBookCount == gCadBookMax) {
        gCadBookMax = next16(int32_t(gCadBookMax) + 3);
        gCadBook.redimPreserve(gCadBookMax);
    }
    int16_t n = -1;
    for (int16_t i = 0; i < gCadBookCount; ++i)
        if (gCadBook[i].Name.isEmpty()) {
            n = i;
            break;
        }
    if (n == -1)
        n = gCadBookCount++;
    CadBookRec& b = gCadBook[n];
    b.Id = n;
    b.Style = 0;
    b.PageCount = 0;
    b.Name.clear();
    b.Paper.clear();
    return n;
}

int16_t FindBook(const QString& name)
{
    for (int16_t i = 0; i < gCadBookCount; ++i)
        if (gCadBook[i].Name == name)
            return i;
    return -1;
}

int16_t FindOrAddBook(const QString& name)
{
    int16_t b = FindBook(name);
    if (b == -1) {
        b = AllocBook();
        gCadBook[b].Name = name;
    }
    // A book never leaves here without a page: a new or emptied one gets a temporary part as its
    // first page.
    if (gCadBook[b].PageCount == 0) {
        const int16_t t = CreateTempPart();
        // The part is named before it is added, because the page stores the part's name as its
        // link.
        gCadPart[t].Name = name + QStringLiteral(":ページ1");
        gCadPart[t].Scale = 0.01f;
        FindOrAddBookPage(b, t);
    }
    return b;
}

// Turns a part into page one of a book that takes over the part's name: the part "平面図" becomes
// "平面図:ページ1" in the book "平面図". If that book already has pages, it is returned and the part is
// left alone.
int16_t MakeBookFromPart(int16_t part)
{
    // A copy, not a reference: the part is renamed below while the old name is still needed.
    const QString name = gCadPart[part].Name;
    int16_t b = FindBook(name);
    if (b >= 0 && gCadBook[b].PageCount > 0)
        return b;
    if (b == -1) {
        b = AllocBook();
        gCadBook[b].Name = name;
        gCadBook[b].Paper.clear();
    }
    gCadPart[part].Name = name + QStringLiteral(":ページ1");
    FindOrAddBookPage(b, part);
    return b;
}

// Pages and parts are linked by name, not by index. Part slots may therefore move, but a rename
// has to go through RenamePageInBooks or the page loses its part.
int16_t FindPageOfPart(int16_t book, int16_t part)
{
    const CadBookRec& b = gCadBook[book];
    const QString& name = gCadPart[part].Name;
    for (int16_t i = 0; i < b.PageCount; ++i)
        if (b.Pages[i].PartName == name)
            return i;
    return -1;
}

int16_t FindOrAddBookPage(int16_t book, int16_t part)
{
    const int16_t i = FindPageOfPart(book, part);
    if (i != -1)
        return i;
    CadBookRec& b = gCadBook[book];
    const int16_t n = b.PageCount;
    // Called for its overflow check alone, before the list or the count is touched.
    next16(int32_t(n) + 1);
    b.Pages.redimPreserve(int32_t(n) + 1);
    CadPageRec& page = b.Pages[n];
    // The item may hold the values of an earlier page, so it is reset before it is filled.
    page = CadPageRec{};
    page.PartName = gCadPart[part].Name;
    page.Style = b.Style;
    SetPartHoldFlag(part);
    b.PageCount = int16_t(n + 1);
    return n;
}

bool IsBookPage(int16_t book, int16_t part)
{
    return book != -1 && FindPageOfPart(book, part) != -1;
}

// A part that is not in the book also gives 0, the index of the first page; IsBookPage tells the
// two cases apart.
int16_t FindPageIndex(int16_t book, int16_t part)
{
    const int16_t i = FindPageOfPart(book, part);
    return i == -1 ? 0 : i;
}

int16_t GetBookPageCount(int16_t book) { return gCadBook[book].PageCount; }

// If several books list the part, the first in table order is the answer.
int16_t FindBookOfPart(int16_t part)
{
    for (int16_t b = 0; b < gCadBookCount; ++b)
        if (FindPageOfPart(b, part) != -1)
            return b;
    return -1;
}

int16_t GetPageIndex()
{
    if (gCadCurPart == -1)
        return 0;
    const int16_t b = FindBookOfPart(gCadCurPart);
    return b == -1 ? 0 : FindPageIndex(b, gCadCurPart);
}

int16_t GetPageCount()
{
    if (gCadCurPart == -1)
        return 0;
    const int16_t b = FindBookOfPart(gCadCurPart);
    return b == -1 ? 0 : gCadBook[b].PageCount;
}

// Takes the page out of the list but does not release the part; ClearBookPages does that itself.
void RemovePageFromBook(int16_t book, int16_t part)
{
    if (part < 0)
        return;
    const int16_t i = FindPageOfPart(book, part);
    if (i == -1)
        return;
    // Whole page items move, so each page keeps its own style copy and values.
    dropPage(gCadBook[book], i);
}

QString GetPageTitle(int16_t book, int16_t page)
{
    if (book == -1)
        return QString();
    const CadBookRec& b = gCadBook[book];
    if (page < 0 || page >= b.PageCount)
        return QString();
    QString title = QStringLiteral("ページ") + QString::number(page + 1);
    const int16_t p = FindPart(b.Pages[page].PartName);
    if (p != -1) {
        // A part name that starts with character 7 carries a title of its own: followed by "A" on
        // page index 0 it gives "ページ1 A".
        const QString& name = gCadPart[p].Name;
        if (name.startsWith(QChar(7)))
            title += QLatin1Char(' ') + name.mid(1);
    }
    return title;
}

} // namespace CADModule

namespace CADSubModule {

using namespace CADModule;

void ClearBookPages(int16_t book)
{
    if (book == -1)
        return;
    CadBookRec& b = gCadBook[book];
    while (b.PageCount > 0) {
        const int16_t p = FindPart(b.Pages[0].PartName);
        if (p != -1) {
            // The page goes before the part is released, since the removal finds it through the
            // part's name. A page whose part no longer exists is dropped by its position instead.
            RemovePageFromBook(book, p);
            ReleasePart(p);
        } else {
            dropPage(b, 0);
        }
    }
}

void RemoveBookPageAt(int16_t book, int16_t page)
{
    CadBookRec& b = gCadBook[book];
    if (page >= 0 && page < b.PageCount)
        dropPage(b, page);
}

void DeleteBook(int16_t book)
{
    if (book == -1)
        return;
    ClearBookPages(book);
    auto& v = gCadBook.vector();
    // The books behind move down by one, so book indexes kept by a caller from before this call no
    // longer fit.
    v.erase(v.begin() + book);
    v.emplace_back();   // the table keeps its capacity
    --gCadBookCount;
}

void RenamePageInBooks(int16_t part, const QString& newName)
{
    // The old name is copied and the part itself renamed last, so the comparison with the pages
    // holds through the whole loop.
    const QString old = gCadPart[part].Name;
    for (int16_t b = 0; b < gCadBookCount; ++b) {
        CadBookRec& book = gCadBook[b];
        if (book.Name.isEmpty())
            continue;
        for (int16_t k = 0; k < book.PageCount; ++k)
            if (book.Pages[k].PartName == old)
                book.Pages[k].PartName = newName;
    }
    gCadPart[part].Name = newName;
}

void FillBookCombo(platform::ComboBox& combo)
{
    combo.Clear();
    for (int16_t i = 0; i < gCadBookCount; ++i) {
        combo.AddItem(gCadBook[i].Name);
        combo.setItemData(combo.NewIndex(), gCadBook[i].Style);
    }
}

} // namespace CADSubModule
