#pragma once
// The area rows ("面積表") and the company record ("会社情報") of the
// estimate database.
#include <cstdint>

#include <QString>

namespace CommonVozurModule {
// Writes the design-outline areas into rows 1-8 and the computed areas into
// rows 9 and 10. text is working storage (holds row 10's value on return).
// Throws vb::RuntimeError when the database or its table cannot be used or
// an area does not read as a number.
void UpdateAreaTable(QString& text);
// The company record ("会社情報", the row with Mark = 1); Null as "".
struct CompanyRecord {
    QString Name, Address1, Address2, Zip, Tel, Fax;
};
// Read through gSheetDB when it is open, else from gMasterDBPath. Throws
// vb::RuntimeError when it cannot be read or there is no such row.
CompanyRecord ReadCompanyRecord();
// Whether the item of that code comes from the company record (0-5, 9, 10).
bool IsCompanyRecordCode(int16_t code);
// One item by code (0-10) from a record read before; "" for other codes.
QString CompanyInfoText(const CompanyRecord& company, int16_t code);
// One item of the company record or the design outline by code (0-10).
QString GetCompanyInfo(int16_t code);
} // namespace CommonVozurModule
