#pragma once
// The buttons of the plan window's toolbar and which buttons a click
// releases. Keys are compared exactly (letter case counts).
#include <vector>

#include <QString>
#include <QStringList>

struct ToolbarButtonDef {
    const char* key;       // empty for a separator
    const char* tooltip;
    int style;             // platform::ButtonStyleConstants
    bool shown;            // before start-up completes the toolbar
};

// The buttons in their order, as the window is built ("kSunpou" is added by
// start-up after "kGaikou").
const std::vector<ToolbarButtonDef>& ToolbarButtonDefs();

// The keys of the input group whose click releases the sheet display.
const QStringList& InputGroupKeys();

struct ToolbarRelease {
    QStringList keys;           // buttons to release
    bool allGroupButtons = false; // every button of the button-group style
    bool endAreaZoom = false;
};
// What the button update does after a click on `key`.
ToolbarRelease ReleaseAfterClick(const QString& key);
