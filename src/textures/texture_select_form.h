#pragma once
// The texture browser: the library folders as a tree read from the cache
// "Texture.dat" in the temporary folder, a preview of the selected picture
// and its display name. Callers: SetInitName, showModal, OK, GetFileName
// (relative to the text folder), unload.
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/ui/form.h"

namespace platform {
class TreeView;
class Node;
class TextBox;
class ImageBox;
class SSCommand;
} // namespace platform

class TextureSelectForm : public platform::DefaultForm<TextureSelectForm> {
public:
    TextureSelectForm();

    void SetInitName(const QString& name);
    int16_t OK() const { return ok_; }
    QString GetFileName() const;
    void SetFileExt(const QString& list);
    // Writes the cache; false when it could not be written (the walk then
    // stays in memory for the next read).
    bool MakeFolderList();
    // Appends the blocks of one folder (relative to the text folder) and of
    // its sub-folders.
    void MakeFolderListSub(QString& out, const QString& relFolder);
    void ReadFolderList();
    void InitTreeView();
    void MakeTreeSubFolder(platform::Node* parent, const QString& folder);

    // The cache file in the temporary folder.
    static QString CacheFilePath();
    // The attribute file of a picture: everything after the last "." becomes "atd".
    static QString AttributeFileOf(const QString& picture);

    platform::TreeView* TreeView1 = nullptr;
    platform::TextBox* Combo1 = nullptr;
    platform::ImageBox* Image1 = nullptr;
    platform::TextBox* Text2 = nullptr;
    platform::SSCommand* SSCommand1[2] = {nullptr, nullptr};
    platform::SSCommand* SSCommand3 = nullptr;

protected:
    void OnFormLoad() override;

private:
    bool isPicture(const QString& name) const;
    void preview();
    void refresh();
    void readCache(const QByteArray& bytes);
    static QStringList topFolders();

    QStringList ext_;
    int16_t ok_ = 0;
    QByteArray memoryCache_;   // the walk when the cache file could not be written
};
