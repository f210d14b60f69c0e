#pragma once

#include "InstallGate.h"
#include "QueueModel.h"
#include "UpdateFramework.h"
#include "UpdatePrompts.h"

#include <QPointer>
#include <memory>

namespace pelorin {

// Stands between the update framework and the program: starts the framework once, mirrors
// whether a check is possible and whether checks are automatic, and holds checks and
// relaunches back while the queue is loading or running. Main thread only.
class AppUpdater : public InstallGate, public update::UpdaterDelegate {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks NOTIFY
                   automaticallyChecksChanged)
    Q_PROPERTY(QString configurationError READ configurationError NOTIFY configurationErrorChanged)
    Q_PROPERTY(
        bool hasConfigurationError READ hasConfigurationError NOTIFY configurationErrorChanged)

public:
    static inline const QString errorDomain = QStringLiteral("Pelorin.Update");
    static constexpr int busyErrorCode = 1;
    static inline const QString busyErrorText =
        QStringLiteral("ダウンロードと一覧の読み込みが終わってから更新を確認してください。");
    static inline const QString startFailurePrefix = QStringLiteral("更新の初期化に失敗しました：");
    static inline const QString busyAlertMessage =
        QStringLiteral("処理が終わってから更新してください");
    static inline const QString busyAlertInformative =
        QStringLiteral("ダウンロードの完了後に、もう一度更新を実行してください。");

    // `prompts` shows the busy alert (and the framework's windows); it must outlive this
    // object. `makeController` makes the framework's standard controller on first use.
    AppUpdater(update::UpdatePrompts& prompts, update::ControllerFactory makeController,
               QObject* parent = nullptr);
    // The platform's framework, set up from the build settings: Sparkle on the Mac, the
    // program's own feed-based one elsewhere.
    explicit AppUpdater(update::UpdatePrompts& prompts, QObject* parent = nullptr);
    ~AppUpdater() override;
    // That framework's controllers, set up from the build settings.
    static update::ControllerFactory platformFramework(update::UpdatePrompts& prompts);

    bool canCheck() const { return canCheck_; }
    bool installing() const { return installing_; }
    bool isInstalling() const override { return installing_; }
    bool automaticallyChecks() const { return automaticallyChecks_; }
    void setAutomaticallyChecks(bool value);
    QString configurationError() const { return configurationError_.value_or(QString()); }
    bool hasConfigurationError() const { return configurationError_.has_value(); }
    bool started() const { return started_; }
    QueueModel* model() const { return model_; }

    Q_INVOKABLE void start(pelorin::QueueModel* model);
    Q_INVOKABLE void check();

    // Hooks called by the framework.
    std::optional<DomainError> updateCheckRefusal(update::CheckKind kind) override;
    void willInstallUpdate(const update::UpdateItem& item) override;
    void didAbortWithError(const Error& error) override;
    bool shouldRelaunchApplication() override;

signals:
    void canCheckChanged();
    void installingChanged();
    void automaticallyChecksChanged();
    void configurationErrorChanged();

private:
    update::UpdateController& controller();
    // The model is running or loading (never without a model).
    bool busy() const;
    void setCanCheck(bool value);
    void setInstalling(bool value);
    void observeFramework();

    update::UpdatePrompts& prompts_;
    update::ControllerFactory makeController_;

    bool canCheck_ = false;
    bool installing_ = false;
    bool automaticallyChecks_ = false;
    std::optional<QString> configurationError_;
    QPointer<QueueModel> model_;
    bool started_ = false;
    std::unique_ptr<update::UpdateController> controller_;
    // Declared after the controller, so the observations end before it goes.
    std::vector<update::Subscription> observations_;
};

} // namespace pelorin
