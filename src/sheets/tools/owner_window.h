#pragma once
// Placement shared by the sheet editor's dialogs: centred on the window that
// opens them and kept above it.
namespace platform {
class Form;
}

namespace SheetDialogs {
// Centres the dialog on the active window (the screen when there is none)
// and makes it transient for that window, so it has no task-bar entry.
void CentreOnOwner(platform::Form& dialog);
} // namespace SheetDialogs
