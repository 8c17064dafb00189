#pragma once
// Qt's own texts (standard dialogs, their labels and buttons) in Japanese.

namespace platform {

// Loads Qt's Japanese translation from Qt's translation folder and installs it
// in the application; call once a QApplication exists. Returns false when the
// translation is not installed (the dialogs then stay in English). Calling it
// again does nothing more.
bool InstallQtTranslations();

} // namespace platform
