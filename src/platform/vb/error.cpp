/*
 * Gives error numbers their Japanese text, picks out the file-system ones and builds the exception
 * that carries them. The constructor taking just a number looks up its text and delegates to the
 * other, so both fill the same fields.
 */
#include "platform/vb/error.h"

namespace vb {

QString errorDescription(int number)
{
    // The texts a Japanese system shows for these errors.
    switch (number) {
    case ErrInvalidCall: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case ErrOverflow: return QStringLiteral("オーバーフローしました。");
    case ErrOutOfMemory: return QStringLiteral("メモリが不足しています。");
    case ErrSubscript: return QStringLiteral("インデックスが有効範囲にありません。");
    case ErrArrayFixed: return QStringLiteral("この配列は固定されているか、または一時的にロックされています。");
    case ErrDivisionByZero: return QStringLiteral("0 で除算しました。");
    case ErrTypeMismatch: return QStringLiteral("型が一致しません。");
    case ErrBadFileNameOrNumber: return QStringLiteral("ファイル名または番号が不正です。");
    case ErrFileNotFound: return QStringLiteral("ファイルが見つかりません。");
    case ErrBadFileMode: return QStringLiteral("ファイル モードが不正です。");
    case ErrFileAlreadyOpen: return QStringLiteral("ファイルは既に開かれています。");
    case ErrDeviceIO: return QStringLiteral("デバイス I/O エラーです。");
    case ErrDeviceUnavailable: return QStringLiteral("デバイスが準備されていません。");
    case ErrFileExists: return QStringLiteral("既に同名のファイルが存在しています。");
    case ErrBadRecordLength: return QStringLiteral("レコード長が一致しません。");
    case ErrDiskFull: return QStringLiteral("ディスクの空き容量が不足しています。");
    case ErrInputPastEnd: return QStringLiteral("ファイルにこれ以上データがありません。");
    case ErrBadRecordNumber: return QStringLiteral("レコード番号が不正です。");
    case ErrPermissionDenied: return QStringLiteral("アクセスが拒否されました。");
    case ErrPathFileAccess: return QStringLiteral("パスまたはファイルにアクセスできません。");
    case ErrPathNotFound: return QStringLiteral("パスが見つかりません。");
    case ErrCancel: return QStringLiteral("キャンセルが選択されました。");
    // Unlisted numbers get this general text, so the description is never empty.
    default: return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
    }
}

bool isFileError(int number)
{
    // Errors 59, 62 and 63 concern the records and data inside a file and therefore fall to the
    // default.
    switch (number) {
    case ErrBadFileNameOrNumber:
    case ErrFileNotFound:
    case ErrBadFileMode:
    case ErrFileAlreadyOpen:
    case ErrDeviceIO:
    case ErrFileExists:
    case ErrDiskFull:
    case ErrPermissionDenied:
    case ErrPathFileAccess:
    case ErrPathNotFound:
        return true;
    default:
        return false;
    }
}

RuntimeError::RuntimeError(int number)
    : RuntimeError(number, errorDescription(number))
{
}

// what() holds number and text in UTF-8, for example "9: " followed by the subscript message. The
// description is inserted last so that a "%1" inside it is not taken for a placeholder.
RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(QStringLiteral("%1: %2").arg(number).arg(description).toStdString()),
      number_(number), description_(description)
{
}

} // namespace vb
