#pragma once
// The texture chooser. Pending: the texture libraries are not built yet, so
// the chooser offers nothing and is never confirmed; callers keep what they had.
#include <QString>

class TextureSelectForm {
public:
    static TextureSelectForm& instance();
    static void unload();

    void SetInitName(const QString& name) { initName_ = name; }
    int showModal() { return 0; }
    bool OK() const { return false; }
    QString GetFileName() const { return initName_; }

private:
    QString initName_;
};
