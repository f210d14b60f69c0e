/*
 * Builds the program's parts so that each exists before whatever borrows it: the model works
 * through references to the platform, the flag and the free space held here, while the shell takes
 * over the model and the updater.
 */
#include "Program.h"

#include "Engine.h"

#if defined(__APPLE__)
#include "mac/CFExtensionFlag.h"
#include "mac/CFFreeSpace.h"
#endif

namespace pelorin {

Program::Program(const Clock& clock, std::unique_ptr<ax::Platform> platform,
                 update::ControllerFactory makeController)
    : platform_(std::move(platform))
#if defined(__APPLE__)
    , flag_(makeCFExtensionFlag())
    , freeSpace_(makeCFFreeSpace())
#else
    , flag_(std::make_unique<XattrExtensionFlag>())
    , freeSpace_(std::make_unique<StatvfsFreeSpace>())
#endif
{
    prepareEngine(engine_);
    if (!makeController)
        makeController = AppUpdater::platformFramework(prompts_);
    auto model = std::make_unique<QueueModel>(SCUI(*platform_, *flag_), clock);
    model->setFreeSpace(freeSpace_.get());
    auto updater = std::make_unique<AppUpdater>(prompts_, std::move(makeController));
    shell_ = std::make_unique<PelorinApp>(std::move(model), std::move(updater));
}

Program::~Program() {
    // The window goes first, while the engine that made it and the prompts the updater uses still
    // stand.
    shell_.reset();
}

bool Program::show() {
    return shell_->showWindow(engine_) != nullptr;
}

} // namespace pelorin
