// The replay of a sent diagnostic file: any bytes are replayed or refused with an error, never
// a crash; what replays reads through the driver and exports again as a file that replays.
#include "FuzzSupport.h"
#include "SCUI.h"
#include "TreeExport.h"
#include "TreeReplay.h"

#include <cstdint>

namespace {

class NoFlag final : public pelorin::ExtensionFlag {
public:
    void set(const QString&) override {}
    void forgetCached(const QString&) override {}
    std::optional<bool> read(const QString&) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json file =
        nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (file.is_discarded())
        return 0;
    ax::MemoryTree tree;
    ax::Element application;
    try {
        application = pelorin::replayTree(tree, file);
    } catch (const std::runtime_error&) {
        return 0;
    }
    NoFlag flag;
    try {
        pelorin::SCUI(tree, flag).snapshot();
    } catch (const pelorin::SCError&) {
    }
    pelorin::ExportOptions options;
    options.bounds.elements = 2000;
    const nlohmann::json again =
        nlohmann::json::parse(pelorin::exportTree(tree, application, options)
                                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    ax::MemoryTree replayed;
    try {
        pelorin::replayTree(replayed, again);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "the export of a replayed tree does not replay: %s\n", e.what());
        std::abort();
    }
    return 0;
}
