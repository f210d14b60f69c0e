#pragma once

#include <QString>

// The queue's own user-facing texts.
namespace pelorin::texts {

inline const QString initialTeam = QStringLiteral("未接続");
inline const QString initialMessage =
    QStringLiteral("SportscodeのTeam Libraryを開き、「一覧を読み込む」を押してください。");

inline const QString guidanceStopAfterCurrent = QStringLiteral("現在の1件が終わったら停止します。");
inline const QString guidanceRunning =
    QStringLiteral("ダウンロード中です。Sportscodeを開いたままお待ちください。");
inline const QString guidanceNotLoaded =
    QStringLiteral("SportscodeでTeam Libraryを開き、右の「① 一覧を読み込む」を押してください。");
inline const QString guidanceSelectedSuffix =
    QStringLiteral("件を選択中です。下の「③ ダウンロード開始」を押してください。");
inline const QString guidanceResuming = QStringLiteral(
    "自動で再開するのを待っています。すぐに再開するときは「③ ダウンロード開始」を押してください。");
inline const QString guidanceNothingSelected =
    QStringLiteral("保存したい項目の左側にチェックを付けてください。複数選べます。");

inline const QString saveFailedPrefix = QStringLiteral("一覧を保存できませんでした：");
// Ends in a full-width colon, as do the three refusals below, because the detail is appended
// straight after it. Here that is the name the old file was kept under.
inline const QString listKeptAside = QStringLiteral(
    "保存されていた一覧を読み取れないため、空の一覧で始めます。元のファイルは次の名前で"
    "残しました：");
inline const QString listUndecodable = QStringLiteral("一覧の形式が正しくありません");
inline const QString listRefused = QStringLiteral(
    "保存されていた一覧を読み取る権限がないため、一覧を保存しません。権限を確認して起動し"
    "直してください：");
// Tells the user that saving is off to protect the stored list, so it holds only while nothing
// writes that list.
inline const QString listReadFailed = QStringLiteral(
    "保存されていた一覧を読み込めなかったため、上書きしないよう一覧を保存しません。起動し直して"
    "ください：");
inline const QString listNotMovable = QStringLiteral(
    "保存されていた一覧を読み取れず、別名で残すこともできないため、一覧を保存しません：");

// After 「操作を許可」: what to do in the settings pane, until the permission arrives.
inline const QString permissionPending = QStringLiteral(
    "システム設定の「プライバシーとセキュリティ」→「アクセシビリティ」で、Pelorinをオンにしてくだ"
    "さい。オンにしてこのウインドウに戻ると、許可を確かめます。");
inline const QString permissionGranted =
    QStringLiteral("アクセシビリティの許可を確認しました。「① 一覧を読み込む」を押してください。");
inline const QString loadingMessage =
    QStringLiteral("Sportscodeから映像・プレイリストの一覧を読み込んでいます…");
inline const QString loadedWarning =
    QStringLiteral("映像・プレイリストを種類や表示言語で除外せず表示します。追加分はSportscodeで読"
                   "み込んでから再読込してください。");
inline const QString unreadableRowsSuffix =
    QStringLiteral("行を読み取れませんでした。「接続を診断」で原因を確かめられます。");
inline const QString emptyList = QStringLiteral(
    "一覧が空です。Sportscodeのチーム・検索条件・読み込み状態を確認して再読込してください。");
inline const QString loadedSuffix =
    QStringLiteral("件を読み込みました。保存する項目を選択してください。");

inline const QString reloadList = QStringLiteral("一覧を読み込み直してください。");
inline const QString closeSheetsFirst =
    QStringLiteral("Sportscodeで既存のダウンロードまたは確認画面を終了してから開始してください。");
inline const QString itemMissing = QStringLiteral("対象項目が見つかりません。");
inline const QString sheetStillOpen =
    QStringLiteral("Sportscodeのダウンロード画面が閉じていません。");
inline const QString waitingForStart =
    QStringLiteral("Sportscodeのダウンロード開始を待っています…");
inline const QString haltSuffix =
    QStringLiteral(" 自動操作を停止しました。Sportscode側の取得は自動キャンセルしません。");
inline const QString stoppedAfterCurrent =
    QStringLiteral("現在の項目を完了し、停止しました。未処理分は選択されたままです。");
inline const QString allFinished = QStringLiteral("選択した項目のダウンロードが完了しました。");
// A run through its queue that left ticked items unsaved: those a stop interrupted, which a run
// started again by itself never presses again.
inline const QString finishedWithLeft = QStringLiteral(
    "ダウンロードを終えました。未完了の項目が%1件残っています。Sportscodeで確認してください。");
inline const QString resumedTimes = QStringLiteral("途中で%1回、自動で再開しました。");
inline const QString userStop = QStringLiteral("ユーザー操作により停止。");
// Before a Download press, when the volume of the last saved file is too full for another.
inline const QString diskFull = QStringLiteral(
    "保存先のディスクの空き容量が足りません（残り %1）。空きを作ってから、もう一度ダウンロードを"
    "開始してください。");
// The line under the message while a run goes on: items left, and minutes.
inline const QString timeLeft = QStringLiteral("残り %1 件・約 %2 分");
// The line under the message while a stopped run waits to start again by itself.
inline const QString resumeWaiting =
    QStringLiteral("Sportscodeの応答を待っています。自動で再開します（%1/%2回目、あと%3秒）");
inline const QString resumeAsking =
    QStringLiteral("Sportscodeの応答を確かめています…（%1/%2回目）");

inline const QString otherItemDetected = QStringLiteral("別の項目のダウンロードが検出されました。");
inline const QString downloading = QStringLiteral("ダウンロード中…");
// The ten minutes are written into the sentence, so the time limit and this text must change
// together.
inline const QString stalled =
    QStringLiteral("10分間、進捗が変化していません。通信状態を確認してください。");
inline const QString sheetClosedEarly =
    QStringLiteral("完了を確認する前に進捗画面が閉じられました。対象ファイルを確認してください。");
inline const QString neverStarted = QStringLiteral("ダウンロードの開始を確認できません。");
inline const QString waitingForOpen =
    QStringLiteral("取得100%・Sportscodeの処理完了を待っています…");
inline const QString checkAfterFetch = QStringLiteral("取得後の処理を確認してください。");
inline const QString confirmingCompletion = QStringLiteral("取得完了を確認しています…");
inline const QString cannotCloseSheet =
    QStringLiteral("完了後の画面を閉じられません。保存先などの確認画面があれば操作してください。");
inline const QString waitingForFile =
    QStringLiteral("拡張子を隠すため、保存したファイルの表示を待っています…");
inline const QString fileNotIdentified =
    QStringLiteral("保存ファイルを特定できないため、拡張子を隠す設定が未完了です。Sportscodeで保存"
                   "先を確認してください。");

} // namespace pelorin::texts
