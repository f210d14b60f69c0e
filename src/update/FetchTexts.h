#pragma once

#include "FeedErrors.h"

#include <QString>

namespace pelorin::update {

// What the user reads when fetching fails, worded for the feed or for the update file.
struct FetchTexts {
    QString notAllowed;  // + address
    QString cannotRead;  // + path（reason）
    QString notRegular;  // + path
    QString cannotFetch; // + reason
    QString tooLarge;
    QString noAnswer; // the answer's head did not arrive in time
    QString stalled;
    QString tooSlow;
    QString cannotSave; // + reason
};

inline const FetchTexts& fetchTexts(Subject subject) {
    static const FetchTexts feed{
        QStringLiteral("この場所からは更新情報を取得しません："),
        QStringLiteral("更新情報を読み込めません："),
        QStringLiteral("更新情報が通常のファイルではありません："),
        QStringLiteral("更新情報を取得できません："),
        QStringLiteral("更新情報が大きすぎるため、取得を中止しました。"),
        QStringLiteral("更新情報のサーバーが時間内に応答しなかったため、中止しました。"),
        QStringLiteral("更新情報の取得が途中で止まったため、中止しました。"),
        QStringLiteral("更新情報の取得に時間がかかりすぎたため、中止しました。"),
        QStringLiteral("更新情報を保存できません："),
    };
    static const FetchTexts file{
        QStringLiteral("この場所からは更新ファイルを取得しません："),
        QStringLiteral("更新ファイルを読み込めません："),
        QStringLiteral("更新ファイルが通常のファイルではありません："),
        QStringLiteral("更新ファイルを取得できません："),
        QStringLiteral("更新ファイルが更新情報の大きさを超えたため、取得を中止しました。"),
        QStringLiteral("更新ファイルのサーバーが時間内に応答しなかったため、中止しました。"),
        QStringLiteral("更新ファイルの取得が途中で止まったため、中止しました。"),
        QStringLiteral("更新ファイルの取得に時間がかかりすぎたため、中止しました。"),
        QStringLiteral("更新ファイルを保存できません："),
    };
    return subject == Subject::Feed ? feed : file;
}

} // namespace pelorin::update
