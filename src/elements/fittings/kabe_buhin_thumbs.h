#pragma once
// The thumbnail part files of the outer-wall parts library: one line drawing
// of the front view (".qsp") beside every 3D part (".tdd"). Missing ones are
// made from the 3D part; orphans that this code wrote are deleted.
#include <QByteArray>
#include <QString>

class frmKabeBuhin {
public:
    // The library folder ("外構部品/外壁部品" of the data folder).
    QString mBuhinFolder;

    // Brings the thumbnails of mBuhinFolder in step with its 3D parts. An
    // existing thumbnail is never remade; one without a 3D part is deleted
    // only when it is in the exact form MakeBuhinThumbnail writes.
    void SyncBuhinThumbnails();
    // Writes the thumbnail of one 3D part (empty qspPath: the part's path
    // with ".qsp"). The file is written under a temporary name and renamed,
    // so an existing thumbnail stays whole when writing fails. False when
    // the part cannot be read or the thumbnail cannot be written.
    static bool MakeBuhinThumbnail(const QString& tddPath, QString& qspPath);

    // The thumbnail text of a 3D part's text, exactly as written.
    static bool BuhinThumbnailText(const QByteArray& tdd, QByteArray& out);
    // True when the bytes are a thumbnail in the form written here.
    static bool IsBuhinThumbnail(const QByteArray& bytes);
};
